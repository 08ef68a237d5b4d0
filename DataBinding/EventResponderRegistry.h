// The process-wide directory of event responders by name.
//
// A responder adds itself under its name; a control is bound to a responder
// through a binding string naming it ("event-responder:" name ";"). A name
// nobody registered is handed to the name factory (the proxy events), which
// may make a responder for it. The registry never owns a responder. Main
// thread only.
#pragma once

#include <map>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class IEvent;
class IEventResponder;

class EventResponderRegistry
{
public:
    // Makes a responder for a name no responder is registered under, or
    // returns null.
    using NameFactory = IEventResponder* (*)(const std::string& name);

    // The one registry, made empty on the first call; it lives until exit.
    static EventResponderRegistry* instance();
    // The code that understands unregistered names installs its factory;
    // null (the default) makes none.
    static void setNameFactory(NameFactory factory);

    // Stores the responder under its name, replacing an earlier one of that
    // name; an empty name is never stored.
    void add(IEventResponder* responder);
    // Removes the entry of the responder's name, whichever responder it holds.
    void remove(IEventResponder* responder);
    // The responder of the name, a leading "event-responder:" dropped; else
    // what the name factory makes of it; else null.
    IEventResponder* find(const std::string& name);
    // Subscribes the responder the binding string names to the event: the
    // name between the tag and the next ";" with spaces trimmed, else the
    // whole string. False when no responder comes of it.
    bool bind(const std::string& binding, IEvent* event);

private:
    EventResponderRegistry() = default;

    static EventResponderRegistry* mpInstance;

    std::map<std::string, IEventResponder*> mResponders;
};

} // namespace Halvane::Tavrin::DataBinding
