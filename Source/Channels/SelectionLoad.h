// Loading a channel or a layer's transparency into the document's selection.
// The selection lives in the top byte of the document's pixels: 0 selects
// a pixel fully, 255 leaves it out.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class cruiser;
class mask_entry;
class picture;

// How incoming values combine with the selection.
enum mask_operation : short
{
    mask_replace = 0,
    mask_add = 1,
    mask_subtract = 2,
    mask_intersect = 3,
};

// One selection byte after loading mask value m over selection byte a
// (both 0 = selected), with the channel's values read as they are shown:
// replace a = m; add max(0, a + m - 255); subtract min(255, a + 255 - m);
// intersect 255 - ((255 - m)(255 - a) + 127) / 255.
uint8_t load_mask_value(short op, uint8_t m, uint8_t a);

// True when the layer's own mask is the document's current channel.
bool IsLayerMaskSelected(cruiser* layer, canvas* document);

// Combines the entry's values (a document channel, type 2, or a layer mask,
// type 4) into the document's selection, with undo. False, with nothing
// changed, for another type, an operation outside 0 to 3, or missing input.
bool load_mask_to_selection(canvas* document, mask_entry* entry, short op);

// Combines the picture's transparency (its top byte, 0 opaque), placed at its
// bounds, into the document's selection, with undo; the area outside the
// picture counts as no coverage. False, with nothing changed, when the
// picture lies wholly outside the document, the operation is outside 0 to 3,
// or memory is short.
bool select_layer_transparency(canvas* document, picture* layer, short op);

// What loading asks of the parts above the channels; a missing entry is a
// part that is not there.
struct selection_load_hooks
{
    // Saves the document's selection over rect for undo under operation.
    static inline void (*save_selection_undo)(canvas* document, Rect* rect, int16_t operation) = nullptr;
    // The selection changed everywhere: marquee traced again, menus refreshed.
    static inline void (*selection_changed)(canvas* document) = nullptr;
};

// The undo operation of loading a selection.
constexpr int16_t kLoadSelectionOperation = 271;
