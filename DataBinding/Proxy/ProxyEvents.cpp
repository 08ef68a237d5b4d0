#include "ProxyEvents.h"

#include "DataBinding/EventResponderRegistry.h"
#include "PaletteObjectProxy.h"
#include "ProxyDataSources.h"

namespace Halvane::Tavrin::DataBinding
{
namespace
{
IEventResponder* MakeFromBindingString(const std::string& name)
{
    return ProxyEvents::instance()->create(name);
}
} // namespace

void ProxyEvents::installNameFactory()
{
    EventResponderRegistry::setNameFactory(&MakeFromBindingString);
}

ProxyEvents::~ProxyEvents()
{
    std::set<EventResponder*> responders;
    responders.swap(mResponders);
    for (EventResponder* responder : responders)
        delete responder;
}

EventResponder* ProxyEvents::create(const std::string& text)
{
    ProxyDataSources* sources = ProxyDataSources::instance();
    if (text.compare(0, 5, "proxy") != 0)
        return nullptr;
    std::string function;
    if (!sources->getFunction(text, function))
        return nullptr;
    std::string name = "event-proxy-" + function;
    // The name is no proxy declaration, so this lookup makes nothing.
    if (auto* found = dynamic_cast<EventResponder*>(FindEventResponder(name)))
        return found;
    return create(name, function);
}

EventResponder* ProxyEvents::create(const std::string& responderName, const std::string& function)
{
    auto* proxy = new _PaletteObjectProxy(nullptr, _PaletteObjectProxy::kProxyEvent, responderName);
    proxy->setFunction(function);
    mResponders.insert(proxy);
    return proxy;
}

} // namespace Halvane::Tavrin::DataBinding
