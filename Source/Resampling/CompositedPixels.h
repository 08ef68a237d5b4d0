// What the document shows at a pixel or at a fractional position: the
// canvas with every visible layer over it, or only the layers below a
// floating one; and one pixel combined onto another by a layer's method.
#pragma once

#include <cstdint>

class canvas;
class cruiser;
class layer;

// The document's colour at (x, y) after the canvas's edge rule; the mask
// byte is 0 unless the document has no layers (then the canvas cell's).
uint32_t load_pixel_composited(canvas* document, int32_t x, int32_t y);
// The canvas and the layers below floater at (x, y); mask byte 0.
uint32_t load_pixel_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y);
// The cross average of load_averaged_pixel over composited colours.
uint32_t load_averaged_pixel_composited(canvas* document, int32_t x, int32_t y, int32_t radius);
// Bilinear reads (16.16, centres at half-integers) of the same two
// composites; mask byte 0.
uint32_t pb_get_tmap_composited(canvas* document, int32_t x, int32_t y);
uint32_t pb_get_tmap_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y);
// Combines source onto *destination with the layer's composite method,
// opacity and masks (the second set-up flag is flag).
void pixel_combine(layer* target, uint32_t* destination, uint32_t* source, bool flag);
