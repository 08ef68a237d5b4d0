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

#include "Platform/Dialogs/Dialogs.h"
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
// is not there.
struct AlignHost
{
    // Asks for a redraw of a document rectangle.
    void (*inval_rect)(const Rect& area) = nullptr;
};
extern AlignHost align_host;

// The dialog's last confirmed choices (left and none at start), and the
// choices shown while it is open.
extern int16_t last_hjust;
extern int16_t last_vjust;
extern int16_t current_hjust;
extern int16_t current_vjust;

// Items of dialog 308: OK, Cancel, the horizontal radio buttons (left,
// centre, right, none), the vertical ones (top, centre, bottom, none) and
// the preview, which shows colour icon 133 + 4 x horizontal + vertical.
enum : DialogItemIndex
{
    kAlignOK = 1,
    kAlignCancel = 2,
    kAlignFirstHorizontal = 3,
    kAlignFirstVertical = 7,
    kAlignPreview = 11,
};
constexpr SInt16 kAlignFirstIcon = 133;
void align_draw_item_proc(DialogRef dialog, DialogItemIndex item);

// Moves a shape's points and handles by the 16.16 delta (a segment walk
// with align_cp, align_last closing each outline) and recomputes its bounds.
void shape_trans_fixed(shape* item, int32_t dh, int32_t dv);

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
