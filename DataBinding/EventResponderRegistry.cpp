#include "EventResponderRegistry.h"

#include "Events.h"

namespace Halvane::Tavrin::DataBinding
{
namespace
{
// The tag of SharedNames, kept here as a literal: responders are found from
// static initialisers, before that string may have been made.
constexpr char kTag[] = "event-responder:";

EventResponderRegistry::NameFactory& Factory()
{
    static EventResponderRegistry::NameFactory factory = nullptr;
    return factory;
}

// The token between the tag and the next ";", trimmed of spaces; empty when
// there is no tag, no ";" after it, or nothing but spaces between.
std::string TokenAfterTag(const std::string& binding)
{
    const std::string tag = kTag;
    size_t open = binding.find(tag);
    if (open == std::string::npos)
        return std::string();
    size_t start = open + tag.size();
    size_t close = binding.find(';', start);
    if (close == std::string::npos)
        return std::string();
    size_t first = binding.find_first_not_of(' ', start);
    if (first == std::string::npos || first >= close)
        return std::string();
    size_t last = binding.find_last_not_of(' ', close - 1);
    return binding.substr(first, last - first + 1);
}
} // namespace

// Constant-initialised, so it is null before any static initialiser runs.
EventResponderRegistry* EventResponderRegistry::mpInstance = nullptr;

EventResponderRegistry* EventResponderRegistry::instance()
{
    if (!mpInstance)
        mpInstance = new EventResponderRegistry;
    return mpInstance;
}

void EventResponderRegistry::setNameFactory(NameFactory factory)
{
    Factory() = factory;
}

void EventResponderRegistry::add(IEventResponder* responder)
{
    if (!responder)
        return;
    std::string name = responder->getName();
    if (!name.empty())
        mResponders[name] = responder;
}

void EventResponderRegistry::remove(IEventResponder* responder)
{
    if (!responder)
        return;
    std::string name = responder->getName();
    if (!name.empty())
        mResponders.erase(name);
}

IEventResponder* EventResponderRegistry::find(const std::string& name)
{
    // Only a leading tag is the binding string's; a name holding the tag
    // elsewhere is looked up whole rather than losing its first characters.
    std::string key = name;
    const std::string tag = kTag;
    if (key.compare(0, tag.size(), tag) == 0)
        key.erase(0, tag.size());
    auto found = mResponders.find(key);
    if (found != mResponders.end())
        return found->second;
    if (NameFactory factory = Factory())
        return factory(key);
    return nullptr;
}

bool EventResponderRegistry::bind(const std::string& binding, IEvent* event)
{
    std::string name = TokenAfterTag(binding);
    if (name.empty())
        name = binding;
    IEventResponder* responder = find(name);
    if (!responder || !event)
        return false;
    event->registerForEvent(responder);
    return true;
}

} // namespace Halvane::Tavrin::DataBinding
