// The drawing target and the life cycle of a brush stroke, as painting,
// recording and playback share them: the picture and document the brush
// paints into, the stroke's running values the brush engine reads and
// writes, the changed-area bookkeeping and its limited-rate redraw, and the
// first / next / end sample driver every producer of samples calls.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Source/Variants/BrushSavePnt.h"

#include <cstdint>

class canvas;
class mask_entry;
class IPictureDatabase;
class layer;
class picture;
struct StructuredCloneParams;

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
// Tick count of the last redraw.
extern uint32_t draw_extents_timestamp;
// Set while a recorded dab is replayed.
extern uint8_t replaying_stroke;
extern StrokeColorModifyProc colormodifyproc;
// The clone source's colour under a Multi stroke's first sample (RGB, and
// HSV when colours are varied in HSV): the colour of its sub-strokes.
extern uint32_t jitter_color, jitter_fore_rgb_color, jitter_fore_hsv_color;
extern StrokeColorModifyProc standard_colormodifyproc;

// Changed-area bookkeeping, in target coordinates.
extern Rect draw_extents, global_extents, stroke_extents;
extern bool draw_extents_virgin, global_extents_virgin, stroke_extents_virgin;
// Redraws happen while the stroke is painted (off for the sub-strokes of a
// Multi stroke).
extern bool draw_in_output_point;

// The stroke's state.
extern bool recording_stroke;    // samples go to the stored stroke
extern bool recording_for_multi; // a Multi stroke: dabs laid at the end
extern bool stroke_record;       // capture the next single stroke
extern bool stroke_playback;
extern bool stroke_aborted;
extern bool stroking_selections;
extern bool use_stroke_data; // substitute the stored stroke's stylus values
extern int16_t gstrokeoffset;
// Window area of the one-pixel marks a Multi stroke leaves while the pen
// moves; erased (grown by a pixel at the bottom and right) at pen-up.
extern Rect jitter_stroke_rect;
extern int32_t stroke_ox, stroke_oy, stroke_px, stroke_py; // 16.16
extern uint32_t stroke_color;
// Bit 0x800 is handed to the engine with every sample.
extern int32_t stroke_modifiers;

// The stored stroke: at most kStoredStrokeSamples samples.
constexpr int kStoredStrokeSamples = 1200;
extern BrushSavePnt stroke_array[kStoredStrokeSamples];
extern int16_t nstroke;
void start_stroke();
// Appends a copy while there is room; a full array is left as it is.
void save_stroke(const BrushSavePnt* sample);

// The stored stroke's geometry (16.16): its first sample before centring,
// its bounding box's centre then, the centred bounds (min x, min y, max x,
// max y) and the move that puts the first sample at (0, 0).
extern int32_t stroke_original_start[2], stroke_original_center[2], stroke_bounds[4];
extern int32_t stroke_center_x, stroke_center_y;
void center_stroke();
void uncenter_stroke(bool on);
// The stored stroke's whole-pixel bounds, one pixel larger on every side.
void stroke_max_rect(Rect* r);
// Paints the stored stroke once at an offset: every step-th sample (the
// stride grows while a replay with a period in ticks falls behind), always
// ending with the last. True when the replay reached the end.
bool replay_stroke(int32_t ox, int32_t oy, int32_t px, int32_t py, uint32_t colour, bool cancelCheck,
                   short step, short period);
// Paints the stored stroke "njitter" times at random offsets within
// "jitter" dab radii: what a Multi stroke does at its end.
void replay_multi(int32_t x, int32_t y, bool cancelCheck);

// What the stroke needs from the parts above: the document window's redraw,
// the undo library's stroke record, the layer panel's composite method, the
// end of an operation's undo and the user's cancel key. Each owner installs
// its entry at start-up; a missing entry is a part that is not there
// (nothing shown, strokes not undoable, never cancelled).
struct StrokeDrawingHost
{
    void (*redraw)(canvas* document, const Rect& area) = nullptr;
    void (*open_stroke_undo)(canvas* document, mask_entry* mask) = nullptr;
    void (*set_composite_method)(short method) = nullptr;
    void (*set_composite_depth_method)(short method) = nullptr;
    // Switches the current document's impasto display; without it the
    // document's flag is set directly.
    void (*toggle_impasto)() = nullptr;
    void (*done_with_undo)() = nullptr;
    // Redraws the document's marquee over an area whose selection a
    // cloning stroke copied.
    void (*dirty_selection)(canvas* document, const Rect& area) = nullptr;
    // A plug-in layer's base picture, which painting goes into while
    // plug-in base drawing is on; null when it has none.
    picture* (*plugin_layer_base)(layer* plugin) = nullptr;
    bool (*user_cancel)() = nullptr;
};
extern StrokeDrawingHost stroke_drawing_host;

// What the stroke life cycle tells the engine; the engine's own entries by
// default, a test may watch them instead.
struct StrokeEngineEntries
{
    void (*first_point)(BrushSavePnt* sample) = nullptr;
    void (*next_point)(BrushSavePnt* sample) = nullptr;
    void (*draw_end)() = nullptr;
    // The paint well and pixel wells filled at a single stroke's start.
    void (*start_wells)(BrushSavePnt* sample, bool cloneSample) = nullptr;
    // The clone mapping from a document point to the source.
    void (*map_clone_point)(const Point* in, Point* out) = nullptr;
};
extern StrokeEngineEntries stroke_engine_entries;

// Selects the drawing target: the current document's selected layer, or
// the document itself. False when no document is open or the layer is
// locked. A fresh layer under a buildup brush becomes Gel; a brush that
// paints depth gives the document and the target their depth and shows it.
bool set_drawing_buffer();
// The layer painting would go into, changing nothing.
class picture;
picture* get_drawing_buffer();
void clear_drawing_buffer();
// True without a document, or when the current layer is locked.
bool IsLayerLocked();
// Opens the undo record of the stroke on the drawing target.
void start_undo_stroke_start();
// The engine's report of painted pixels: joins the changed area and, while
// draw_in_output_point is set, redraws at most once every two ticks (at
// once when forced). The mode is the engine's and not used.
void output_point_update(const Rect* area, int16_t mode, bool force);
// Redraws the waiting changed area and restarts draw_extents_timestamp.
void flush_draw_extents();
void finish_batch_draw();
// The changed area waiting for redraw (empty: none).
Rect pending_stroke_extents();

// The position of the target's origin, 16.16 (0 for the document).
int32_t drawing_origin_x();
int32_t drawing_origin_y();

// The current nozzle as the engine's image hose reads it at each dab: its
// grid copied, its row buffers and sequential counters by address.
void fill_structured_clone_params(StructuredCloneParams& params);

// Stroke life cycle; samples in document coordinates, converted in place.
void draw_first_point(BrushSavePnt* sample);
void draw_next_point(BrushSavePnt* sample);
void draw_end();
// The engine halves.
void brush_first_point(BrushSavePnt* sample);
void brush_next_point(BrushSavePnt* sample, bool cancelCheck);
// Whether the user asked to cancel, asking at most once per interval ticks.
bool CheckForUserCancelEx(long interval);

// The brush caution icon: shown when the current pixel layer's composite
// method does not suit the brush (a covering brush on a non-Default layer,
// a buildup brush on a non-Gel one). Recomputed after method, dab type,
// source, stroke type, composite method and layer changes; a change of the
// shown state refreshes update id 19.
extern bool show_brush_caution_icon;
void display_brush_caution_icon();
