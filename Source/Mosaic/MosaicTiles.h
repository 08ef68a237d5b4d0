// Mosaic tiles as the document keeps them (its mosaic_tiles list): so far
// what undo needs of a tile, freeing one, and the re-render of the tiles
// within a rectangle, which the mosaic renderer installs.
//
// Main thread only.
#pragma once

#include "Utility/queue.h"

#include <cstdint>

class canvas;

// True while the mosaic dialog lays a mosaic; the application does not quit
// then.
extern bool doing_mosaic;

struct mosaic_tile
{
    queue link;
    int32_t colour = 0;
    // left, top, right, bottom in 16.16.
    int32_t bounds[4] = {0, 0, 0, 0};
    // The tile's two outline buffers, owned.
    int32_t* outlines[2] = {nullptr, nullptr};
};

// A new tile over bounds (16.16, left, top, right, bottom), unlinked; null
// when memory runs out.
mosaic_tile* make_mosaic_tile(int32_t colour, const int32_t bounds[4]);
// Frees the tile's outline buffers and the tile.
void free_mosaic_tile(mosaic_tile* tile);

// b (left, top, right, bottom) widened to cover a.
void add_bounds_to_bounds(const int32_t* a, int32_t* b);

// Re-renders the document's tiles within the rectangle (16.16, left, top,
// right, bottom); nothing until the renderer installs itself.
struct MosaicRenderHost
{
    void (*rerender)(canvas* document, const int32_t* rectangle, bool whole) = nullptr;
};
extern MosaicRenderHost mosaic_render_host;
void rerender_mosaic_rect(canvas* document, const int32_t* rectangle, bool whole);
