// The drawing target and redraw bookkeeping of a brush stroke, as recording
// and playback keep them: the picture and document the brush paints into,
// the stroke's running values the brush engine reads and writes, and the
// extents painted since the last redraw.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class mask_entry;
class IPictureDatabase;

// A colour procedure: answers a message about the dab colour, which it may
// change in place (message 1: works on the packed HSV word?; 2: active?;
// 3: modify the colour of the dab of state).
struct BrushTrackingState;
typedef bool (*StrokeColorModifyProc)(int16_t message, BrushTrackingState* state, uint32_t* colour);

// The document holding the drawing target (main_drawing_picture, the
// picture painted into, is the picture library's).
extern canvas* main_drawing_buffer;
// The channel that limits painting, null when none.
extern mask_entry* main_drawing_mask;
// The stroke's undo database.
extern IPictureDatabase* main_drawing_undo;
extern int32_t cur_radius; // 16.16 pixels
extern uint32_t last_dab_color;
extern int32_t stroke_direc; // 16.16 radians
// Tick count of the last redraw batch.
extern uint32_t draw_extents_timestamp;
// Set while a recorded dab is replayed.
extern uint8_t replaying_stroke;
extern StrokeColorModifyProc colormodifyproc;
extern StrokeColorModifyProc standard_colormodifyproc;

// What the stroke needs from the parts above: the document window's redraw
// and the undo library's stroke record. Each owner installs its entry at
// start-up; a missing entry is a part that is not there (nothing shown,
// strokes not undoable).
struct StrokeDrawingHost
{
    void (*redraw)(canvas* document, const Rect& area) = nullptr;
    void (*open_stroke_undo)(canvas* document, mask_entry* mask) = nullptr;
};
extern StrokeDrawingHost stroke_drawing_host;

// Selects the drawing target: the current document's selected layer, or
// the document itself. False, with no target, when no document is open.
bool set_drawing_buffer();
// Opens the undo record of the stroke on the drawing target.
void start_undo_stroke_start();
// Adds a painted rectangle to the extents waiting for redraw; an empty
// rectangle adds nothing. The mode and flag are the engine's (0, true).
void output_point_update(const Rect* area, int16_t mode, bool flag);
// Redraws the waiting extents and restarts draw_extents_timestamp.
void finish_batch_draw();
// The extents waiting for redraw (empty: none).
Rect pending_stroke_extents();
