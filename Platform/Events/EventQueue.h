// The program's own event queue and the pointer position. Headless there is
// no window system: events posted here are the only ones, and the pointer
// is where the event driver (or a test) last put it.
#pragma once

#include "Events.h"

#include <cstddef>

// Appends an event to the program's queue; noErr.
OSErr PostEventRecord(const EventRecord& event);
// The pointer in screen coordinates.
void GetGlobalMouse(Point* where);

namespace Platform
{
void SetGlobalMouse(Point where);
// Takes the oldest queued event; false when the queue is empty.
bool TakeQueuedEvent(EventRecord& event);
// The same for the oldest event whose kind is in the mask (bit 1 << what).
bool TakeQueuedEventMatching(uint16_t mask, EventRecord& event);
bool PeekQueuedEvent(uint16_t mask, EventRecord& event);
// Removes the events of whichMask up to the first one of stopMask.
void RemoveQueuedEvents(uint16_t whichMask, uint16_t stopMask);
// Blocks until an event is queued or the time has passed; whether one is.
bool WaitForQueuedEvent(uint32_t milliseconds);
inline bool EventMaskMatches(uint16_t mask, EventKind what)
{
    return what < 16 ? (mask >> what) & 1 : what == kHighLevelEvent && (mask & 0x0400);
}
size_t QueuedEventCount();
void FlushQueuedEvents();
} // namespace Platform
