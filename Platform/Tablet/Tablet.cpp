#include "Tablet.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/Events/Events.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace Platform::Tablet
{
struct HandlerEntry
{
    Handler handler;
    uint32_t kinds;
    void* userData;
};
} // namespace Platform::Tablet

namespace
{
using Platform::Tablet::HandlerEntry;

// Handlers run without the lock held: they may dispatch again (a resent
// proximity event) or install and remove handlers.
struct State
{
    std::mutex mutex;
    std::vector<HandlerEntry*> handlers; // newest last
    std::deque<TabletEvent> queue;
    bool buttonDown = false;
    bool coalescing = true;
    bool driverAvailable = false;
    bool hasLastProximity = false;
    TabletProximityRec lastProximity{};
};

State& TheState()
{
    static State* state = new State;
    return *state;
}

bool IsMouseDraggedOrUp(const TabletEvent& e)
{
    return e.kind == TabletEventKind::MouseDragged || e.kind == TabletEventKind::MouseUp;
}
} // namespace

namespace Platform::Tablet
{
OSStatus InstallHandler(Handler handler, uint32_t kinds, void* userData, HandlerRef* outRef)
{
    if (!handler)
        return paramErr;
    auto* entry = new HandlerEntry{handler, kinds, userData};
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handlers.push_back(entry);
    if (outRef)
        *outRef = entry;
    return noErr;
}

void RemoveHandler(HandlerRef ref)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find(s.handlers.begin(), s.handlers.end(), ref);
    if (it != s.handlers.end())
    {
        delete *it;
        s.handlers.erase(it);
    }
}

void DispatchEvent(const TabletEvent& event)
{
    State& s = TheState();
    std::vector<HandlerEntry> targets;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (event.data == TabletEventData::Proximity)
        {
            s.lastProximity = event.proximity;
            s.hasLastProximity = true;
        }
        for (auto it = s.handlers.rbegin(); it != s.handlers.rend(); ++it)
            if ((*it)->kinds & KindBit(event.kind))
                targets.push_back(**it);
    }
    for (const HandlerEntry& target : targets)
        if (target.handler(event, target.userData) != eventNotHandledErr)
            break;
}

void PostEvent(const TabletEvent& event)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(event);
}

bool PeekMouseEvent(TabletEvent* event)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.queue.begin(), s.queue.end(), IsMouseDraggedOrUp);
    if (it == s.queue.end())
        return false;
    if (event)
        *event = *it;
    return true;
}

bool TakeMouseDragged(TabletEvent* event)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = std::find_if(s.queue.begin(), s.queue.end(),
                           [](const TabletEvent& e) { return e.kind == TabletEventKind::MouseDragged; });
    if (it == s.queue.end())
        return false;
    if (event)
        *event = *it;
    s.queue.erase(it);
    return true;
}

bool TakeNextEvent(TabletEvent* event)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.queue.empty())
        return false;
    if (event)
        *event = s.queue.front();
    s.queue.pop_front();
    return true;
}

size_t PendingEventCount()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.queue.size();
}

void SetMouseButtonDown(bool down)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.buttonDown = down;
}

bool IsMouseButtonDown()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.buttonDown;
}

void SetMouseCoalescingEnabled(bool enabled)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.coalescing = enabled;
}

bool IsMouseCoalescingEnabled()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.coalescing;
}

void SetDriverAvailable(bool available)
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.driverAvailable = available;
}

bool IsDriverAvailable()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.driverAvailable;
}

OSErr DriverResendLastEvent(FourCharCode type)
{
    TabletEvent resent;
    {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.driverAvailable)
            return procNotFound;
        if (type != kTabletResendProximity)
            return errAEEventNotHandled;
        if (!s.hasLastProximity)
            return noErr;
        resent.kind = TabletEventKind::TabletProximity;
        resent.data = TabletEventData::Proximity;
        resent.proximity = s.lastProximity;
    }
    DispatchEvent(resent);
    return noErr;
}

OSErr DriverAnswerOtherRequest()
{
    return IsDriverAvailable() ? OSErr(errAEEventNotHandled) : OSErr(procNotFound);
}

void Reset()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (HandlerEntry* entry : s.handlers)
        delete entry;
    s.handlers.clear();
    s.queue.clear();
    s.buttonDown = false;
    s.coalescing = true;
    s.driverAvailable = false;
    s.hasLastProximity = false;
    s.lastProximity = TabletProximityRec{};
}
} // namespace Platform::Tablet
