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
size_t QueuedEventCount();
void FlushQueuedEvents();
} // namespace Platform
