// The part of a palette-object proxy that answers a panel's events: a
// responder known by a name, found through a small directory of names. A
// name the directory does not know is read as a proxy event declaration.
// Main thread only.
#pragma once

#include <map>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

enum class PaletteEventKind
{
    Click,
    DoubleClick,
    ClickAndHold,
    Drag,
    RightClick
};

class PaletteEventResponder
{
public:
    // Enters the directory under the name, unless the name is empty.
    explicit PaletteEventResponder(const std::string& name);
    PaletteEventResponder(const PaletteEventResponder&) = delete;
    PaletteEventResponder& operator=(const PaletteEventResponder&) = delete;
    // Leaves the directory.
    virtual ~PaletteEventResponder();

    const std::string& getName() const { return mName; }
    // Hands the event to the operation of its kind.
    void onEvent(PaletteEventKind kind);

    virtual void onClick() {}
    virtual void onDoubleClick() {}
    virtual void onClickAndHold() {}
    virtual void onDrag() {}
    virtual void onRightClick() {}

private:
    std::string mName;
};

class PaletteEventResponders
{
public:
    // The responder registered under the name, else the proxy responder a
    // proxy declaration of that text makes, else null.
    static PaletteEventResponder* find(const std::string& name);
    // The responder registered under the name, without making one.
    static PaletteEventResponder* registered(const std::string& name);

private:
    friend class PaletteEventResponder;
    static std::map<std::string, PaletteEventResponder*>& Directory();
};

} // namespace Halvane::Tavrin::DataBinding
