// Window objects: the records the application keeps in the reference
// constants of the windows it drives, each with kind bits and a table of
// procedures, all hanging in one doubly linked list headed by `windows`.
// The dispatcher finds a window's object with find_object and calls its
// procedures for mouse, update, activate and cursor events.
#pragma once

#include "Platform/Events/Events.h"
#include "Platform/Windows/Windows.h"

#include <cstdint>

struct OpaqueRgnHandle;
struct window_obj;

// Kinds (blessD) and their masks: each kind's bit and the bits of the kinds
// it is built on, except that the edit window leaves out the window bit.
enum : int32_t
{
    kPlainObjectKind = 1,
    kWindowObjectKind = 2,
    kMenuWindowKind = 4,
    kEditWindowKind = 8,
    kWindoidKind = 0x10,
    kFrameStackKind = 0x100000
};

struct window_obj
{
    // The list links.
    window_obj* next;
    window_obj* prev;
    int32_t kind_mask;
    void (*InsQueue)(window_obj* self, window_obj* after, window_obj* item);
    void (*RemQueue)(window_obj* self, window_obj* item);
    void (*InitQueue)(window_obj* self, window_obj* head);
    int (*EmptyQueue)(window_obj* self, window_obj* head);
    int (*CountQueue)(window_obj* self, window_obj* head);
    // Window objects.
    WindowRef window;
    SRefCon saved_ref_con;
    uint8_t open;
    void (*Init)(window_obj* self, WindowRef window);
    void (*Destroy)(window_obj* self);
    void (*update_event)(window_obj* self, EventRecord* event);
    void (*activate_event)(window_obj* self, EventRecord* event);
    void (*mouse_down_event)(window_obj* self, EventRecord* event);
    void (*mouse_up_event)(window_obj* self, EventRecord* event);
    void (*track_cursor)(window_obj* self, EventRecord* event);
    int16_t (*cursor_region)(window_obj* self, Point where, bool ownWindow, OpaqueRgnHandle** region);
    void (*go_away)(window_obj* self);
    void (*drag)(window_obj* self, EventRecord* event);
    void (*grow)(window_obj* self, EventRecord* event);
    void (*zoom)(window_obj* self, bool zoomOut);
    // Menu windows, windoids and the frame stack.
    int16_t menu_item;
    uint8_t visible;
    void* menu;
    void (*show_hide)(window_obj* self, bool show);
    int (*window_menu)(window_obj* self);
    void (*process_item)(window_obj* self, int16_t item, EventRecord* event);
};

// The head of the window list (a plain object).
extern window_obj* windows;
// The object that took the last content mouse-down.
extern window_obj* mouse_up_object;
// Where windows may be dragged (global); start-up sets it to the desktop
// less a margin.
extern Rect dragLimitRect;

// Installs the kind's mask and procedures; every other field keeps its
// value. An unknown kind gets mask 0 and no procedures.
void blessD(window_obj* object, int32_t kind);
bool member(const window_obj* object, int32_t kinds);
// The window's object, or null: no window, a system window, a reference
// constant below 256, or an object that belongs to another window.
window_obj* find_object(WindowRef window);
// Moves the object to the second place of the list (behind the first
// object), or to the first when it is alone.
void move_forward(window_obj* object);

// The edit-window procedures come from the document-window code: it sets
// them here before making its first edit window. Unset, an edit window
// gets the plain window procedures.
struct EditWindowProcedures
{
    void (*update_event)(window_obj*, EventRecord*) = nullptr;
    void (*activate_event)(window_obj*, EventRecord*) = nullptr;
    void (*mouse_down_event)(window_obj*, EventRecord*) = nullptr;
    void (*mouse_up_event)(window_obj*, EventRecord*) = nullptr;
    void (*track_cursor)(window_obj*, EventRecord*) = nullptr;
    int16_t (*cursor_region)(window_obj*, Point, bool, OpaqueRgnHandle**) = nullptr;
    void (*go_away)(window_obj*) = nullptr;
    void (*drag)(window_obj*, EventRecord*) = nullptr;
    void (*grow)(window_obj*, EventRecord*) = nullptr;
    void (*zoom)(window_obj*, bool) = nullptr;
};
void SetEditWindowProcedures(const EditWindowProcedures& procedures);
// Called when an object attaches to a window: the current tool stops its
// action (installed by the tools code).
void SetStopToolActionHook(void (*hook)());
// Sets the cursor by number (-1 the arrow); the cursor code above this
// library installs it at start-up. Unset, window objects leave the cursor.
void SetWindowCursorHook(void (*set_cursor)(int16_t number));

// A windoid's dialog and the program's dialog-select routine, from the
// dialog code above this library. The routine answers whether the event hit
// an item of the dialog and which.
struct WindoidDialogHooks
{
    // Draws every item of the window's dialog.
    void (*draw_dialog)(WindowRef window) = nullptr;
    bool (*dialog_select)(WindowRef window, const EventRecord* event, int16_t* item) = nullptr;
};
void SetWindoidDialogHooks(const WindoidDialogHooks& hooks);
