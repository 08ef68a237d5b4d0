// Layer bounds measured against the current document.
#pragma once

#include <cstdint>

class layer;

// Sets a pixel, watercolour or liquid-ink layer's bounds to its content
// (pixels by mask byte, joined by depth and wet paint), or to the current
// document's area within the layer when it has none, and covers the
// current document with its mask. Returns the result of the final cover;
// 0 for other kinds, the canvas itself, reference layers and without a
// current document. Clears stroke_dirty.
int16_t recompute_mask_bounds(layer* l, bool skip_cover);
// normalize_orphan_layer_border against the current document; nothing
// without one.
void normalize_layer_border(layer* l);
