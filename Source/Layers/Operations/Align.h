// The Align command: each selected layer of the current document is moved so
// that its left edge, centre or right edge (and its top, centre or bottom)
// meets the same of the union of all selected layers. Pixel layers are
// measured by their non-transparent pixels, shapes by their 16.16 path
// bounds. The command asks through dialog 308, opens an undo entry and
// records token 172, which playback repeats without the dialog.
//
// Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class cruiser;
class picture;
class shape;

constexpr short kAlignToken = 172;
constexpr int16_t kAlignUndoOperation = 172;
constexpr int16_t kAlignDialog = 308;

// Justification: horizontal 0 left, 1 centre, 2 right, 3 none; vertical 0
// top, 1 centre, 2 bottom, 3 none.
enum : int16_t
{
    kAlignStart = 0,
    kAlignCentre = 1,
    kAlignEnd = 2,
    kAlignNone = 3,
};

// What aligning asks of the parts above it; a missing entry is a part that
// is not there (no dialog: cancelled; no shape code: shapes stay).
struct AlignHost
{
    // Dialog 308 from the given choices; true with the confirmed ones.
    bool (*run_align_dialog)(int16_t* h_just, int16_t* v_just) = nullptr;
    // Moves a shape's points and handles by the 16.16 delta and recomputes
    // its bounds (shape_trans_fixed).
    void (*shape_trans_fixed)(shape* item, int32_t dh, int32_t dv) = nullptr;
    // The bounds of a shape's points and handles, 16.16 (shape_wing_rect).
    bool (*shape_wing_rect)(shape* item, int32_t bounds[4]) = nullptr;
    // Asks for a redraw of a document rectangle.
    void (*inval_rect)(const Rect& area) = nullptr;
};
extern AlignHost align_host;

// The dialog's last confirmed choices (left and none at start).
extern int16_t last_hjust;
extern int16_t last_vjust;

// The moves of one edge pair: the delta that brings [low, high) to the
// target's start, centre or end (centring truncates towards zero), computed
// in 32 bits so documents near 16,384 pixels don't overflow.
int32_t align_delta(int16_t justification, int32_t target_low, int32_t target_high, int32_t low,
                    int32_t high);

// The rectangle of a picture's non-transparent pixels in document
// coordinates; false when it has none.
bool compute_minimum_picture_bounds(picture* item, Rect* out);

bool get_align(int16_t* h_just, int16_t* v_just);
// The command, and its body as playback runs it.
void align();
void align_with(int16_t h_just, int16_t v_just);

bool proc_align(short mode, session_channel* channel, token_header* header, char** text, bool flag);

// Binds the script handlers of the layer operations by their names.
void bind_layer_operation_script_handlers();
