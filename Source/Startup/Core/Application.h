// The application's life: the core entry point that prepares the platform,
// the ordered initialisation (main_init2), the classic event loop, the quit
// check and the shut-down sequence.
//
// Main thread only.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct OpaqueRgnHandle;

// Set as the very first step of the core entry point.
extern bool tavrinCoreEnviromentInitialized;
// The quit flag that ends the event loop, and the quit check's completion.
extern bool gDoneTavrin;
// Start-up has passed the menu update; the document-opening code reads it.
extern bool g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266;
// Set when the platform's terminate request was agreed to.
extern bool applicationTerminateIssued;

// Window metrics measured at start-up.
extern int16_t window_scroll_bar_width, window_scroll_bar_height;
extern int16_t palette_top_structure_height, palette_left_structure_width, palette_right_structure_width,
    palette_bottom_structure_height;
extern int16_t window_top_structure_height, window_left_structure_width, window_right_structure_width,
    window_bottom_structure_height;
extern int16_t screen_top_gap, screen_left_gap, screen_right_gap, screen_bottom_gap;
extern int16_t inter_window_h_gap, inter_window_v_gap;
// The whole plane, for clipping.
extern Rect qd_plane;

// The loop's regions (made by the ordered initialisation).
extern OpaqueRgnHandle* save_GrayRgn;
extern OpaqueRgnHandle* outRgn;
extern OpaqueRgnHandle* outRectRgn;
extern OpaqueRgnHandle* tracking_rgn;

namespace Halvane::Tavrin
{
// The whole life of the application after main. Returns the exit status:
// 0, or with a job on the command line the job's (0 every script played and
// every output written, 1 otherwise, 2 a bad command line).
int callTavrinCoreEntryPoint(int argc, char** argv);
} // namespace Halvane::Tavrin

// Inserts the tool menu (menu 9), makes the root menu, builds the menu bar
// (the framework's "MainTavrinMenuBar"), binds the run-time lists (open
// documents, templates, custom palettes, palette layouts) to their menu
// items and finds the dynamic plug-in menu. A menu bar that cannot be built does not stop
// start-up: menu_bar_error() then says why (empty when it was built).
void load_menus();
// Annotations are shown; the menu loading switches them on.
extern bool display_annotations;
// Disposes the menus load_menus built (shut-down).
void unload_menus();
const std::string& menu_bar_error();
// The tool menu when its resource was there; null otherwise.
extern struct OpaqueMenuRef* tool_menu;
// The menu of "MenuLayers|Dynamic_Plugins"; -1 when there is none.
extern SInt16 MenuIDPFloaters;

// The ordered initialisation; true when the event loop may run.
bool main_init2();
// The raster core's error report: the message box of "Str#|1_{code}".
void ReportError(short code);
bool RIP_init();
// The initialisation's steps by number as they ran, the last one failed
// when main_init2 returned false (for tests and the start-up trace).
const std::vector<short>& startup_steps_run();
// Replaces one step's work (tests): a step answering false fails as that
// step fails. Null restores the step.
void set_startup_step_override(short step, bool (*work)());
// The step whose work is not in this build: it passes without work.
bool startup_step_is_absent(short step);
bool InitializeBrushes();
// Binds the script handlers of the layer operations by their names.
void bind_layer_operation_handlers();

// The classic event loop; returns when gDoneTavrin is set.
void run_event_loop();
// The mouse-tracking region for the cursor point (global coordinates).
void set_tracking_region(Point where);
// The desktop the headless screen is: the main monitor's rectangle.
Rect desktop_bounds();
// Whether Reselect may run: a current document without a selection in force
// whose kept selection (its backup, else its selection paths or its
// rendered selection mask) can come back.
bool can_reselect();
// The backup's own answer (true unless it keeps no paths and no mask); the
// selection code installs it with the backup. Without it a backup counts
// as restorable.
extern bool (*frisket_backup_can_reselect)(const struct frisket_backup* backup);

// Quitting.
bool quit_check();
bool serialize_quit();
void finalize_application(bool freeLoopState);
// The loop's regions and the shape defaults are freed (after the loop).
void free_event_loop_state();
// Back to a state before start-up (tests that run the life twice).
void reset_application_state();

// What the core entry point asks of the system, replaceable in tests.
struct CoreEntryHooks
{
    // The system version in the 0x1040 form.
    uint16_t (*system_version)() = nullptr;
    // Loads the UI framework; false when no user-interface object was made.
    bool (*load_framework)() = nullptr;
    // Ends the process (too old a system, no transfer tables).
    void (*exit_to_shell)(int status) = nullptr;
    // Whether the probe windows can be made.
    bool (*probe_windows)() = nullptr;
};
extern CoreEntryHooks core_entry_hooks;
