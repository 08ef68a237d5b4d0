// The dispatcher's window steps: a mouse-down by the window part under it,
// mouse-ups to the object of the last content click, update and activate
// events to the window's object, and the redraw of pending updates during
// mouse-tracking loops. Windows without an object of the application get
// nothing but the update brackets.
#pragma once

#include "MainDispatcher.h"

#include "Platform/Events/Events.h"

// By part: the menu bar goes to do_menu, the content to the window object
// (which then takes the mouse-ups), the title bar, grow box and close box
// to its drag, grow and go-away procedures. The bool is not used.
void do_mouse_down(EventRecord* event, bool unused);

namespace Halvane::Tavrin::Events
{
// The mouse-up goes to the object of the last content click, which stays
// set until the next mouse-down.
void window_mouse_up(EventRecord& event);
// Redraws the event's window through its object between the update
// brackets; nothing is drawn once the quit flag is set.
void window_update(EventRecord& event, bool quitting);
// Whether an update event of this window is to be taken as a null event:
// a document edit window whose edit area wants idle events.
bool window_update_is_idle(const EventRecord& event, bool edit_area_wants_idle);
// The activate procedure of the event's window object, when it has one.
void window_activate(EventRecord& event);
// The window (WindowRef) under a global point and the part hit.
WindowHit window_under(Point where);
// Whether a window belongs to the application (its window kind is not
// negative).
bool is_application_window(const void* window);
// The track-cursor procedure of the window's object, with the event's
// point in the window's local coordinates; a window without an object of
// the application is left alone.
void window_track_cursor(const void* window, EventRecord& event);
} // namespace Halvane::Tavrin::Events

// A key-down or auto-key event for the document windows. During a full
// script playback command-period or Escape stops the playback and every key
// is taken; otherwise the key is the edit area's (its key handling, the
// shortcuts, the text tool and the tools' Return and Escape, is not part of
// this build, so it goes no further).
void handleKeyDownEvent(const EventRecord& event);
