#include "WindowObjects.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Menus/Menus.h"

#include <cstdint>

window_obj* windows = nullptr;
window_obj* mouse_up_object = nullptr;
Rect dragLimitRect = {0, 0, 0, 0};

namespace
{
EditWindowProcedures gEdit;
void (*gStopToolAction)() = nullptr;
void (*gSetCursor)(int16_t) = nullptr;
WindoidDialogHooks gWindoid;

void SetArrowCursor()
{
    if (gSetCursor)
        gSetCursor(-1);
}

void Q__InsQueue(window_obj*, window_obj* after, window_obj* item)
{
    item->next = after->next;
    item->prev = after;
    after->next->prev = item;
    after->next = item;
}

void Q__RemQueue(window_obj*, window_obj* item)
{
    item->prev->next = item->next;
    item->next->prev = item->prev;
}

void Q__InitQueue(window_obj*, window_obj* head)
{
    head->next = head;
    head->prev = head;
}

int Q__EmptyQueue(window_obj*, window_obj* head)
{
    return head->next == head ? 1 : 0;
}

int Q__CountQueue(window_obj*, window_obj* head)
{
    int count = 0;
    for (window_obj* item = head->next; item != head; item = item->next)
        ++count;
    return count;
}

void Attach(window_obj* self, WindowRef window)
{
    self->open = 0;
    self->window = window;
    if (gStopToolAction)
        gStopToolAction();
    self->saved_ref_con = GetWRefCon(window);
    SetWRefCon(window, self);
}

void WIN__Init(window_obj* self, WindowRef window)
{
    Attach(self, window);
    if (windows)
        self->InsQueue(self, windows->prev, self);
}

void MWN__Init(window_obj* self, WindowRef window)
{
    WIN__Init(self, window);
    self->menu_item = 0;
    self->visible = 0;
}

// The close box of a window shown through its menu item: the item loses
// its check mark (an item of -1, the frame stack's, has none), and a window
// the object opened itself is hidden.
void MWN__go_away(window_obj* self)
{
    if (self->menu_item > 0 && self->menu)
        CheckMenuItem(static_cast<MenuRef>(self->menu), MenuItemIndex(self->menu_item), false);
    if (self->open)
        HideWindow(self->window);
    self->visible = 0;
    self->open = 0;
}

// The window's menu item chosen: a shown window closes as by its close box
// (0); otherwise it comes to the front, shown and open (1).
int MWN__window_menu(window_obj* self)
{
    if (self->visible)
    {
        if (self->go_away)
            self->go_away(self);
        return 0;
    }
    SelectWindow(self->window);
    move_forward(self);
    ShowWindow(self->window);
    self->visible = 1;
    self->open = 1;
    return 1;
}

void MWN__show_hide(window_obj* self, bool show)
{
    if (show)
        ShowWindow(self->window);
    else
        HideWindow(self->window);
}

// Edit windows stay together, newest first, behind every other object
// that was in front of them.
void EDI__Init(window_obj* self, WindowRef window)
{
    Attach(self, window);
    if (!windows)
        return;
    for (window_obj* item = windows->next; item != windows; item = item->next)
        if (item->kind_mask & kEditWindowKind)
        {
            self->InsQueue(self, item->prev, self);
            return;
        }
    self->InsQueue(self, windows->prev, self);
}

void WIN__Destroy(window_obj* self)
{
    self->RemQueue(self, self);
    if (mouse_up_object == self)
        mouse_up_object = nullptr;
}

void WIN__update_event(window_obj* self, EventRecord*)
{
    // Accepts the update without drawing.
    BeginUpdate(self->window);
    EndUpdate(self->window);
}

void WIN__nothing(window_obj*, EventRecord*) {}
void WIN__go_away(window_obj*) {}
void WIN__zoom(window_obj*, bool) {}
int16_t WIN__cursor_region(window_obj*, Point, bool, OpaqueRgnHandle**)
{
    return 0;
}

void WIN__track_cursor(window_obj*, EventRecord*)
{
    SetArrowCursor();
}

void WIN__drag(window_obj* self, EventRecord* event)
{
    SetArrowCursor();
    if (event)
        DragWindow(self->window, event->where, &dragLimitRect);
    move_forward(self);
}

void WOI__update_event(window_obj* self, EventRecord*)
{
    if (gWindoid.draw_dialog)
        gWindoid.draw_dialog(self->window);
}

// With the command key a click only brings the windoid forward; any other
// click goes to the dialog, and a hit item to the object.
void WOI__mouse_down_event(window_obj* self, EventRecord* event)
{
    if (event->modifiers & cmdKey)
    {
        SelectWindow(self->window);
        move_forward(self);
        return;
    }
    int16_t item = 0;
    if (gWindoid.dialog_select && gWindoid.dialog_select(self->window, event, &item) && self->process_item)
        self->process_item(self, item, event);
}

void WOI__process_item(window_obj*, int16_t, EventRecord*) {}

void InstallQueue(window_obj* object)
{
    object->InsQueue = Q__InsQueue;
    object->RemQueue = Q__RemQueue;
    object->InitQueue = Q__InitQueue;
    object->EmptyQueue = Q__EmptyQueue;
    object->CountQueue = Q__CountQueue;
}

void InstallWindow(window_obj* object)
{
    InstallQueue(object);
    object->Init = WIN__Init;
    object->Destroy = WIN__Destroy;
    object->update_event = WIN__update_event;
    object->activate_event = WIN__nothing;
    object->mouse_down_event = WIN__nothing;
    object->mouse_up_event = WIN__nothing;
    object->track_cursor = WIN__track_cursor;
    object->cursor_region = WIN__cursor_region;
    object->go_away = WIN__go_away;
    object->drag = WIN__drag;
    object->grow = WIN__nothing;
    object->zoom = WIN__zoom;
}

template <class Slot, class Procedure> void Set(Slot& slot, Procedure procedure)
{
    if (procedure)
        slot = procedure;
}
} // namespace

void blessD(window_obj* object, int32_t kind)
{
    switch (kind)
    {
    case kPlainObjectKind:
        object->kind_mask = 1;
        InstallQueue(object);
        break;
    case kWindowObjectKind:
        object->kind_mask = 3;
        InstallWindow(object);
        break;
    case kMenuWindowKind:
    case kWindoidKind:
    case kFrameStackKind:
        // The frame stack's own close box and items belong to the movie
        // code.
        object->kind_mask = kind == kMenuWindowKind ? 7 : kind == kWindoidKind ? 0x17 : 0x100017;
        InstallWindow(object);
        object->Init = MWN__Init;
        object->go_away = MWN__go_away;
        object->show_hide = MWN__show_hide;
        object->window_menu = MWN__window_menu;
        if (kind != kMenuWindowKind)
        {
            object->update_event = WOI__update_event;
            object->mouse_down_event = WOI__mouse_down_event;
            object->process_item = WOI__process_item;
        }
        break;
    case kEditWindowKind:
        object->kind_mask = 9;
        InstallWindow(object);
        object->Init = EDI__Init;
        Set(object->update_event, gEdit.update_event);
        Set(object->activate_event, gEdit.activate_event);
        Set(object->mouse_down_event, gEdit.mouse_down_event);
        Set(object->mouse_up_event, gEdit.mouse_up_event);
        Set(object->track_cursor, gEdit.track_cursor);
        Set(object->cursor_region, gEdit.cursor_region);
        Set(object->go_away, gEdit.go_away);
        Set(object->drag, gEdit.drag);
        Set(object->grow, gEdit.grow);
        Set(object->zoom, gEdit.zoom);
        break;
    default:
        object->kind_mask = 0;
        break;
    }
}

bool member(const window_obj* object, int32_t kinds)
{
    return object && (object->kind_mask & kinds) != 0;
}

window_obj* find_object(WindowRef window)
{
    if (!window || GetWindowKind(window) < 0)
        return nullptr;
    auto reference = reinterpret_cast<uintptr_t>(GetWRefCon(window));
    // Small numbers are tags some windows keep, not objects.
    if (reference < 256)
        return nullptr;
    auto* object = reinterpret_cast<window_obj*>(reference);
    // Only objects this program made point back at their window; anything
    // else in the reference constant is not read further.
    if (!windows)
        return nullptr;
    for (window_obj* item = windows->next; item != windows; item = item->next)
        if (item == object)
            return object->window == window ? object : nullptr;
    return nullptr;
}

void move_forward(window_obj* object)
{
    if (!windows)
        return;
    object->RemQueue(object, object);
    window_obj* first = windows->next;
    object->InsQueue(object, first == windows ? windows : first, object);
}

void SetEditWindowProcedures(const EditWindowProcedures& procedures)
{
    gEdit = procedures;
}

void SetStopToolActionHook(void (*hook)())
{
    gStopToolAction = hook;
}

void SetWindowCursorHook(void (*set_cursor)(int16_t number))
{
    gSetCursor = set_cursor;
}

void SetWindoidDialogHooks(const WindoidDialogHooks& hooks)
{
    gWindoid = hooks;
}
