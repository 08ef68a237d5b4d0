#include "CarbonEvents.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

struct OpaqueEventRef
{
    UInt32 eventClass;
    UInt32 kind;
    struct Parameter
    {
        UInt32 type;
        std::vector<uint8_t> bytes;
    };
    std::map<UInt32, Parameter> parameters;
};

struct OpaqueEventTargetRef
{
    std::vector<OpaqueEventHandlerRef*> handlers; // oldest first
};

struct OpaqueEventHandlerRef
{
    EventTargetRef target;
    EventHandlerUPP handler;
    std::vector<EventTypeSpec> types;
    void* userData;
};

OSStatus CreateEvent(void*, UInt32 eventClass, UInt32 kind, double, UInt32, EventRef* outEvent)
{
    if (!outEvent)
        return paramErr;
    *outEvent = new (std::nothrow) OpaqueEventRef{eventClass, kind, {}};
    return *outEvent ? noErr : memFullErr;
}

void ReleaseEvent(EventRef event)
{
    delete event;
}

UInt32 GetEventClass(EventRef event)
{
    return event ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
    return event ? event->kind : 0;
}

OSStatus SetEventParameter(EventRef event, UInt32 name, UInt32 type, UInt32 size, const void* data)
{
    if (!event || (size && !data))
        return paramErr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    event->parameters[name] = OpaqueEventRef::Parameter{type, std::vector<uint8_t>(bytes, bytes + size)};
    return noErr;
}

OSStatus GetEventParameter(EventRef event, UInt32 name, UInt32 desiredType, UInt32* actualType,
                           UInt32 bufferSize, UInt32* actualSize, void* data)
{
    if (!event)
        return paramErr;
    auto found = event->parameters.find(name);
    if (found == event->parameters.end())
        return eventParameterNotFoundErr;
    const OpaqueEventRef::Parameter& p = found->second;
    if (p.type != desiredType)
        return eventParameterTypeErr;
    if (actualType)
        *actualType = p.type;
    if (actualSize)
        *actualSize = UInt32(p.bytes.size());
    if (!data)
        return noErr;
    if (bufferSize < p.bytes.size())
        return paramErr;
    if (!p.bytes.empty())
        std::memcpy(data, p.bytes.data(), p.bytes.size());
    return noErr;
}

EventTargetRef GetApplicationEventTarget()
{
    static OpaqueEventTargetRef* application = new OpaqueEventTargetRef;
    return application;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    if (!target || !handler || (numTypes && !list))
        return paramErr;
    auto* installed = new (std::nothrow)
        OpaqueEventHandlerRef{target, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData};
    if (!installed)
        return memFullErr;
    target->handlers.push_back(installed);
    if (outRef)
        *outRef = installed;
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    if (!handler)
        return paramErr;
    auto& list = handler->target->handlers;
    auto found = std::find(list.begin(), list.end(), handler);
    if (found == list.end())
        return paramErr;
    list.erase(found);
    delete handler;
    return noErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (!event || !target)
        return paramErr;
    // A copy: a handler may install or remove handlers while it runs.
    const std::vector<OpaqueEventHandlerRef*> handlers = target->handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    {
        const OpaqueEventHandlerRef* h = *it;
        if (std::find(target->handlers.begin(), target->handlers.end(), h) == target->handlers.end())
            continue;
        const bool listens =
            std::any_of(h->types.begin(), h->types.end(),
                        [&](const EventTypeSpec& t)
                        { return t.eventClass == event->eventClass && t.eventKind == event->kind; });
        if (!listens)
            continue;
        const OSStatus status = h->handler(nullptr, event, h->userData);
        if (status != eventNotHandledErr)
            return status;
    }
    return eventNotHandledErr;
}
