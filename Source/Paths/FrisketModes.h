// The drawing mode of the selection paths: whether painting and effects obey
// the selection (anywhere, outside, inside), and the refresh of the path
// state of the current edit area.
#pragma once

#include <cstdint>

class canvas;

// 0 Anywhere, 1 Outside, 2 Inside; 3 is the top of the clamped range and
// changes nothing.
enum FrisketMode : int16_t
{
    kFrisketAnywhere = 0,
    kFrisketOutside = 1,
    kFrisketInside = 2,
    kFrisketNoChange = 3
};

// v of 0 or less gives 0, 3 or more gives 3.
FrisketMode Frisket(int16_t v);
// The current document's mode: 0 without a document or with the path
// drawing byte (paths_active) clear, else 2 when draw_inside is set, else 1.
int16_t get_pencil_value();
// Sets the mode of the current edit area's document without recording it:
// 0 clears paths_active; 1 and 2 set it and selection_active, show the
// marquee and set draw_inside to 0 or 1. The brush procedures follow, and
// update 222 shows the current document's mode.
void external_set_pencil(FrisketMode mode);
// Shows the paths of the current edit area: mode 2, shown and recorded.
void assure_frisket_display();
// With no paths and no raster selection left, mode 0 and the marquee hidden.
void redo_fri_list(canvas* document);
// Refresh the path state of the current edit area (through redo_fri_list),
// unless dont_flo_reset holds the refreshes back; fri_reset only when its
// flag is set.
void fri_reset(bool reset);
void inval_frisket_commands();

// Also holds back flo_reset of the layer controls.
extern bool dont_flo_reset;

// Update identifier of the drawing mode.
constexpr int16_t kUpdateFrisketDrawMode = 222;
// Token of the recorded drawing mode, and its length with the mode.
constexpr int16_t kFrisketDrawModeToken = 28;

// What the modes ask of the edit area above this library; a missing entry
// is a part that is not there.
struct frisket_hooks
{
    // Shows or hides the marquee of the document's edit area (its menu
    // caption and redraw), after the document's marquee flag changed.
    static inline void (*set_marquee_state)(canvas* document, bool show) = nullptr;
    static inline void (*menu_update)() = nullptr;
};
