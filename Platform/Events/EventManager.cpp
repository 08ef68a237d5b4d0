#include "EventManager.h"

#include "EventQueue.h"
#include "Ticks.h"

#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Windows/Windows.h"

#include <atomic>

namespace
{
Platform::EventDriver* gDriver = nullptr;
std::atomic<bool> gButton{false};

void NullEvent(EventRecord* event)
{
    *event = EventRecord{};
    event->what = nullEvent;
    event->when = TickCount();
    GetGlobalMouse(&event->where);
}
// A visible window with areas left to redraw gives an update event, after
// every queued event; it comes again until the window has been redrawn.
bool UpdateEvent(EventMask mask, EventRecord* event)
{
    if (!(mask & updateMask))
        return false;
    uint32_t number = Platform::NextWindowNeedingUpdate(0);
    if (number == 0)
        return false;
    NullEvent(event);
    event->what = updateEvt;
    event->message = number;
    return true;
}
} // namespace

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRegion)
{
    if (!event)
        return false;
    if (Platform::TakeQueuedEventMatching(mask, *event) || UpdateEvent(mask, event))
        return true;
    if (gDriver && gDriver->Pump(sleep) &&
        (Platform::TakeQueuedEventMatching(mask, *event) || UpdateEvent(mask, event)))
        return true;
    // The mouse has left the tracking region: a mouse-moved event at once.
    Point mouse;
    GetGlobalMouse(&mouse);
    if (mouseRegion && (mask & osMask) && !EmptyRgn(mouseRegion) && !PtInRgn(mouse, mouseRegion))
    {
        NullEvent(event);
        event->what = osEvt;
        event->message = uint32_t(mouseMovedMessage) << 24;
        return true;
    }
    if (Platform::IsVirtualTicks())
        Platform::AdvanceVirtualTicks(sleep);
    else if (sleep > 0 && Platform::WaitForQueuedEvent(uint32_t(uint64_t(sleep) * 1000 / 60)) &&
             Platform::TakeQueuedEventMatching(mask, *event))
        return true;
    NullEvent(event);
    return false;
}

Boolean GetNextEvent(EventMask mask, EventRecord* event)
{
    if (!event)
        return false;
    if (Platform::TakeQueuedEventMatching(mask, *event) || UpdateEvent(mask, event))
        return true;
    NullEvent(event);
    return false;
}

Boolean EventAvail(EventMask mask, EventRecord* event)
{
    if (!event)
        return false;
    if (Platform::PeekQueuedEvent(mask, *event) || UpdateEvent(mask, event))
        return true;
    NullEvent(event);
    return false;
}

void FlushEvents(EventMask whichMask, EventMask stopMask)
{
    Platform::RemoveQueuedEvents(whichMask, stopMask);
}

OSErr PostEvent(EventKind kind, UInt32 message)
{
    EventRecord event{};
    event.what = kind;
    event.message = message;
    event.when = TickCount();
    GetGlobalMouse(&event.where);
    return PostEventRecord(event);
}

Boolean Button()
{
    return gButton.load();
}

Boolean TrackGoAway(WindowRef window, Point)
{
    if (!window)
        return false;
    Point release;
    EventRecord up{};
    if (Platform::TakeQueuedEventMatching(mUpMask, up))
        release = up.where;
    else
        GetGlobalMouse(&release);
    WindowRef under = nullptr;
    return FindWindow(release, &under) == inGoAway && under == window;
}

void DragWindow(WindowRef window, Point start, const Rect* limit)
{
    if (!window)
        return;
    Point release;
    EventModifiers modifiers = 0;
    EventRecord up{};
    if (Platform::TakeQueuedEventMatching(mUpMask, up))
    {
        release = up.where;
        modifiers = up.modifiers;
    }
    else
        GetGlobalMouse(&release);
    const bool inside = !limit || (release.v >= limit->top && release.v < limit->bottom &&
                                   release.h >= limit->left && release.h < limit->right);
    Rect bounds;
    if (inside && GetWindowBounds(window, kWindowStructureRgn, &bounds) == noErr)
    {
        const int dh = release.h - start.h, dv = release.v - start.v;
        bounds.left = int16_t(bounds.left + dh);
        bounds.right = int16_t(bounds.right + dh);
        bounds.top = int16_t(bounds.top + dv);
        bounds.bottom = int16_t(bounds.bottom + dv);
        SetWindowBounds(window, kWindowStructureRgn, &bounds);
    }
    if (!(modifiers & cmdKey))
        SelectWindow(window);
}

namespace Platform
{
void SetEventDriver(EventDriver* driver)
{
    gDriver = driver;
}

void SetMouseButton(bool down)
{
    gButton.store(down);
}
} // namespace Platform
