// Making the raster of every new pixel layer: layers floating in a document,
// free-standing scraps (clipboard contents, nozzle and pattern images, merged
// copies, movie frames), and copies of pixels between pictures.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;
class layer;

// The widest tile grid a layer can have: its sides are 16-bit.
constexpr int kMaxLayerTiles = 32767 / 240; // 136 tiles, 32,640 pixels

// A layer for area, floating in document (any picture; callers pass their
// canvas). Exact: the area itself, with the given margins; otherwise the
// area grown by 50 pixels united with the document grown by 50, both
// margins 50. The margins say where the area starts inside the layer's grid;
// the layer's size is its whole tile grid. Without a document the layer is
// exactly the area's size and does not float. Null for an empty area, one
// whose grid would not fit 16-bit sides, or when memory runs out. Placing the
// layer in the document is the caller's.
picture* make_floating_picture(picture* document, const Rect* area, uint32_t fill, bool exact, int h_margin,
                               int v_margin, bool busy);
// A free-standing layer of height x width filled with fill, or null.
picture* make_picture_scrap(int16_t height, int16_t width, uint32_t fill, bool busy);
// Sets up a layer object the caller made (of layer or a derived class) as
// such a scrap; whatever its lists held is freed. Null for a null object or
// a non-positive size (the object is left as it was).
layer* make_picture_scrap(layer* object, int16_t height, int16_t width, uint32_t fill, bool busy);

// Copies the source area of source's pixels to (destination_left,
// destination_top) of destination, clipped to both; per pixel
// (mask & source) | (~mask & destination). Within one picture an overlapping
// copy downward runs from the last row up. Nothing happens when row buffers
// cannot be had.
void blit_pd(const Rect* source_area, int destination_left, int destination_top, uint32_t mask,
             picture* source, picture* destination);
