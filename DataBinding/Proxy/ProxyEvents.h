// Panel events bound to legacy palette functions: a responder name nobody
// registered that begins with "proxy" and names a function after
// "function='" makes a responder, "event-proxy-" and the function name,
// that runs the function on a click or double click. The event-responder
// registry asks for them through its name factory. The responders live
// until the process ends. Main thread only.
#pragma once

#include "DataBinding/BindingStringMaker.h"

#include <set>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class EventResponder;

class ProxyEvents : public BindingStringMaker<ProxyEvents>
{
public:
    // Lets the event-responder registry read names it does not know as
    // proxy declarations.
    static void installNameFactory();

    // The responder of the declaration's function, made on its first
    // lookup; null for a text that is no proxy declaration or has no
    // function. Category, type and default of the text are ignored.
    EventResponder* create(const std::string& text);
    // A new responder under that name, without looking it up.
    EventResponder* create(const std::string& responderName, const std::string& function);

    const std::set<EventResponder*>& responders() const { return mResponders; }

private:
    friend class BindingStringMaker<ProxyEvents>;
    ProxyEvents() = default;
    ~ProxyEvents();

    std::set<EventResponder*> mResponders;
};

} // namespace Halvane::Tavrin::DataBinding
