#include "ProxyEvents.h"

#include "PaletteObjectProxy.h"
#include "ProxyDataSources.h"

namespace Halvane::Tavrin::DataBinding
{

ProxyEvents* ProxyEvents::mpInstance = nullptr;

ProxyEvents* ProxyEvents::instance()
{
    if (!mpInstance)
        mpInstance = new ProxyEvents;
    return mpInstance;
}

void ProxyEvents::finalize()
{
    delete mpInstance;
    mpInstance = nullptr;
}

ProxyEvents::~ProxyEvents()
{
    std::set<PaletteEventResponder*> responders;
    responders.swap(mResponders);
    for (PaletteEventResponder* responder : responders)
        delete responder;
}

PaletteEventResponder* ProxyEvents::create(const std::string& text)
{
    ProxyDataSources* sources = ProxyDataSources::instance();
    if (text.compare(0, 5, "proxy") != 0)
        return nullptr;
    std::string function;
    if (!sources->getFunction(text, function))
        return nullptr;
    std::string name = "event-proxy-" + function;
    if (PaletteEventResponder* found = PaletteEventResponders::find(name))
        return found;
    return create(name, function);
}

PaletteEventResponder* ProxyEvents::create(const std::string& responderName, const std::string& function)
{
    auto* proxy = new _PaletteObjectProxy(nullptr, _PaletteObjectProxy::kProxyEvent, responderName);
    proxy->setFunction(function);
    mResponders.insert(proxy);
    return proxy;
}

} // namespace Halvane::Tavrin::DataBinding
