// How new layers come into being: an empty layer over the selection or the
// whole canvas (with its script token), a layer copied from the canvas, new
// layers via copy and cut, and the copy of a layer of any kind.
//
// This sits above the canvas (it links layers into a document, opens undo
// entries and reads the selection). Main thread only.
#pragma once

#include "Source/Scripts/ScriptTypes.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class cruiser;
class layer;

// The script token that records a new layer, its alert and its undo label.
constexpr short kCreateFloaterToken = 288;
constexpr int16_t kNewLayerFailedAlert = 590;
constexpr int16_t kNewLayerUndoOperation = 288;
// Item of string list 1: the title of the progress of copying layers.
constexpr int16_t kCopyLayerProgressItem = 230;
// Bit 0 of the token's flag word: a watercolour layer.
constexpr int16_t kCreateWaterColorFlag = 0x0001;

// A mouse event in a document window, as the layer commands read it.
struct LayerToolEvent
{
    canvas* document = nullptr;
    void* edit_area = nullptr;
    Point where = {0, 0};            // document pixels (v, h)
    int32_t where_fixed[2] = {0, 0}; // 16.16 document point (h, v)
    uint16_t modifiers = 0;
};

// What making layers asks of the parts above and beside it. Each installs
// its entry at start-up; a missing entry is a part that is not there.
struct LayerCreationHost
{
    // The Layers panel wraps a layer that was just linked into document.
    void (*layer_linked)(canvas* document, cruiser* item) = nullptr;
    // Redraws the layer's area (inval_floating_selection).
    void (*inval_floating_selection)(canvas* document, cruiser* item) = nullptr;
    void (*menu_update)() = nullptr;

    // Selection tools: the point lies in the selection; the selection's
    // hot-spot display in an edit area; the layer tool's mouse-down that
    // lifts or copies the selected pixels into a new layer.
    bool (*in_a_selection)(canvas* document, Point where) = nullptr;
    void (*set_frisket_hotspot_display)(void* edit_area, bool on) = nullptr;
    void (*ptr_down)(const LayerToolEvent& event, bool copy, bool, bool, bool) = nullptr;

    // Copies of the kinds kept by other parts: shapes, text, plug-in layers.
    cruiser* (*copyshape)(cruiser* source) = nullptr;
    cruiser* (*copytext)(cruiser* source) = nullptr;
    cruiser* (*pf_copy)(cruiser* source) = nullptr;
    // Selection paths copied from one list to another, moved by (dh, dv).
    bool (*copy_frisket_queue)(queue* from, queue* to, int16_t dh, int16_t dv) = nullptr;
    // Wet layers: a new watercolour or liquid-ink layer over area filled with
    // fill (water_color_layer::Create, liquid_ink_layer::Create), and the
    // copy of their settings.
    layer* (*create_wet_layer)(int16_t kind, const Rect& area, uint32_t fill) = nullptr;
    void (*copy_wet_settings)(const layer* from, layer* to) = nullptr;
};

extern LayerCreationHost layer_creation_host;

// A new layer over the current document's selection bounds (or its current
// layer's), else over the whole canvas; stop alert 590 when it cannot be
// made. The New Layer command: (false, true, 0xFF000000); the brush tool:
// (false, false, 0xFF000000).
layer* do_new_floater(bool watercolour, bool above_current, uint32_t fill);

layer* create_floater(canvas* document, int left, int top, int width, int height, bool watercolour,
                      bool above_current, uint32_t fill, bool select, bool with_undo, bool auto_name,
                      bool exact_bounds, int h_margin, int v_margin, bool busy_cursor, bool redraw,
                      bool record);

// The script handler of token 288 ("create_floater", "create_water_color").
bool proc_create_floater(short mode, session_channel* channel, token_header* header, char** text, bool flag);
// Binds the handler by its name before scripting starts.
void bind_layer_creation_script_handlers();

// A new, unlinked pixel layer holding a copy of the canvas's raster and
// planes; null when memory is short or the user cancels.
layer* create_layer_from_canvas(canvas* document);

// New Layer via Copy (copy true) and via Cut (copy false).
void new_layer_via(const LayerToolEvent& event, bool copy);

// An unlinked copy of a layer of any kind, or null. area, when given, is
// the area the copy's raster covers. The second form makes the copy of a
// pixel or watercolour layer inside the caller's object into (and no area).
cruiser* duplicate_cruiser(cruiser* source, const Rect* area);
cruiser* duplicate_cruiser(layer* into, cruiser* source, const Rect* area);
