#include "WindowEvents.h"

#include "MainDispatcher.h"
#include "MenuHandling.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Menus/Menus.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Windows/Windows.h"
#include "Source/Scripts/Playback.h"
#include "Source/Startup/WindowObjects.h"
#include "Source/Thumbnails/Cursor.h"

namespace
{
WindowRef EventWindow(const EventRecord& event)
{
    return WindowFromNumber(event.message);
}

// The window's local coordinates of a global point.
Point ToLocal(WindowRef window, Point where)
{
    Point origin{0, 0};
    LocalToGlobal(window, &origin);
    return Point{int16_t(where.v - origin.v), int16_t(where.h - origin.h)};
}

void Redraw(WindowRef window, window_obj* object, EventRecord* event)
{
    BeginUpdate(window);
    if (object && object->update_event)
        object->update_event(object, event);
    EndUpdate(window);
}
} // namespace

void do_mouse_down(EventRecord* event, bool)
{
    if (!event)
        return;
    WindowRef window = nullptr;
    const int16_t part = FindWindow(event->where, &window);
    window_obj* object = find_object(window);
    mouse_up_object = nullptr;
    switch (part)
    {
    case inMenuBar:
        CCursor::set_cursor(-1);
        Halvane::Tavrin::Events::do_menu(MenuSelect(event->where), short(event->modifiers), nullptr);
        break;
    case inContent:
        if (object)
        {
            event->where = ToLocal(window, event->where);
            mouse_up_object = object;
            if (object->mouse_down_event)
                object->mouse_down_event(object, event);
        }
        break;
    case inDrag:
        if (object && object->drag)
            object->drag(object, event);
        break;
    case inGrow:
        if (object && object->grow)
            object->grow(object, event);
        break;
    case inGoAway:
        CCursor::set_cursor(-1);
        // Released outside the box, nothing closes.
        if (TrackGoAway(window, event->where) && object && object->go_away)
            object->go_away(object);
        break;
    default:
        break;
    }
}

namespace Halvane::Tavrin::Events
{
void window_mouse_up(EventRecord& event)
{
    if (mouse_up_object && mouse_up_object->mouse_up_event)
        mouse_up_object->mouse_up_event(mouse_up_object, &event);
}

bool window_update_is_idle(const EventRecord& event, bool edit_area_wants_idle)
{
    window_obj* object = find_object(EventWindow(event));
    return object && member(object, kEditWindowKind) && edit_area_wants_idle;
}

void window_update(EventRecord& event, bool quitting)
{
    WindowRef window = EventWindow(event);
    if (!window)
        return;
    Redraw(window, quitting ? nullptr : find_object(window), &event);
}

void window_activate(EventRecord& event)
{
    window_obj* object = find_object(EventWindow(event));
    if (object && object->activate_event)
        object->activate_event(object, &event);
}

WindowHit window_under(Point where)
{
    WindowRef window = nullptr;
    const int16_t part = FindWindow(where, &window);
    return WindowHit{part, window};
}

bool is_application_window(const void* window)
{
    return window && GetWindowKind(static_cast<WindowRef>(const_cast<void*>(window))) >= 0;
}

void window_track_cursor(const void* window, EventRecord& event)
{
    auto* ref = static_cast<WindowRef>(const_cast<void*>(window));
    window_obj* object = find_object(ref);
    if (!object || !object->track_cursor)
        return;
    event.where = ToLocal(ref, event.where);
    object->track_cursor(object, &event);
}

void MainDispatcher::HandleOldUpdateEvents()
{
    EventRecord event{};
    WindowRef previous = nullptr;
    while (GetNextEvent(updateMask, &event))
    {
        WindowRef window = EventWindow(event);
        if (window == previous)
            break;
        previous = window;
        EventRecord null{};
        if (window)
            Redraw(window, find_object(window), &null);
    }
}
} // namespace Halvane::Tavrin::Events

void handleKeyDownEvent(const EventRecord& event)
{
    const unsigned char character = static_cast<unsigned char>(event.message & 0xFF);
    if (isFullPlayback())
    {
        if (((event.modifiers & cmdKey) && character == '.') || character == 27)
            handleScriptStopEvent();
        return;
    }
}
