#include "PaletteEventResponder.h"

#include "ProxyEvents.h"

namespace Halvane::Tavrin::DataBinding
{

std::map<std::string, PaletteEventResponder*>& PaletteEventResponders::Directory()
{
    static auto* directory = new std::map<std::string, PaletteEventResponder*>;
    return *directory;
}

PaletteEventResponder* PaletteEventResponders::registered(const std::string& name)
{
    auto it = Directory().find(name);
    return it == Directory().end() ? nullptr : it->second;
}

PaletteEventResponder* PaletteEventResponders::find(const std::string& name)
{
    if (PaletteEventResponder* responder = registered(name))
        return responder;
    return ProxyEvents::instance()->create(name);
}

PaletteEventResponder::PaletteEventResponder(const std::string& name) : mName(name)
{
    if (!mName.empty())
        PaletteEventResponders::Directory()[mName] = this;
}

PaletteEventResponder::~PaletteEventResponder()
{
    if (mName.empty())
        return;
    auto& directory = PaletteEventResponders::Directory();
    auto it = directory.find(mName);
    if (it != directory.end() && it->second == this)
        directory.erase(it);
}

void PaletteEventResponder::onEvent(PaletteEventKind kind)
{
    switch (kind)
    {
    case PaletteEventKind::Click:
        onClick();
        break;
    case PaletteEventKind::DoubleClick:
        onDoubleClick();
        break;
    case PaletteEventKind::ClickAndHold:
        onClickAndHold();
        break;
    case PaletteEventKind::Drag:
        onDrag();
        break;
    case PaletteEventKind::RightClick:
        onRightClick();
        break;
    }
}

} // namespace Halvane::Tavrin::DataBinding
