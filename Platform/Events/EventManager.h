// The Event Manager calls over the program's queue. WaitNextEvent takes a
// queued event, else lets the installed driver post input or run work,
// else sleeps on the tick clock and answers a null event: the virtual
// clock (tests) simply moves on by the sleep, the real one blocks until
// the sleep has passed or an event is posted. Nothing polls.
#pragma once

#include "Events.h"

struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
typedef uint16_t EventMask;
enum : EventMask
{
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = static_cast<EventMask>(1u << osEvt),
    everyEvent = 0xFFFF
};

// True with an event of the mask, or with a mouse-moved OS event when the
// mouse is outside the (non-empty) tracking region; false with a null
// event after the sleep.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRegion);
// The oldest queued event of the mask without waiting; false (a null
// event) when there is none.
Boolean GetNextEvent(EventMask mask, EventRecord* event);
// The same without taking it from the queue.
Boolean EventAvail(EventMask mask, EventRecord* event);
void FlushEvents(EventMask whichMask, EventMask stopMask);
OSErr PostEvent(EventKind kind, UInt32 message);
// Whether the mouse button is down.
Boolean Button();
// Follows a press in the window's close box until the button is released:
// at the next queued mouse-up (taken from the queue), or without one where
// the mouse is now. True when the release falls in the same window's close
// box.
Boolean TrackGoAway(WindowRef window, Point start);
// Follows a drag of the window's title bar from start (global) until the
// button is released, as TrackGoAway does. A release inside limit moves the
// window by the distance the mouse went; one outside leaves it where it
// was. Unless the command key is held at the release, the window comes to
// the front.
void DragWindow(WindowRef window, Point start, const Rect* limit);

namespace Platform
{
// Tests and the front door drive the program through a driver: asked
// whenever the queue is empty, it may post events or run work between
// events, and answers whether it posted anything.
class EventDriver
{
public:
    virtual ~EventDriver() = default;
    virtual bool Pump(UInt32 sleep) = 0;
};
void SetEventDriver(EventDriver* driver);
void SetMouseButton(bool down);
} // namespace Platform
