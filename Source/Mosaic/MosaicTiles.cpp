#include "MosaicTiles.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/OwnedPart.h"

#include <algorithm>
#include <new>

MosaicRenderHost mosaic_render_host;
bool doing_mosaic = false;

mosaic_tile* make_mosaic_tile(int32_t colour, const int32_t bounds[4])
{
    // The document frees its tiles through this library.
    OwnedPartRelease<mosaic_tile>::Install(free_mosaic_tile);
    auto* tile = new (std::nothrow) mosaic_tile();
    if (!tile)
        return nullptr;
    tile->link = {nullptr, nullptr};
    tile->colour = colour;
    std::copy(bounds, bounds + 4, tile->bounds);
    return tile;
}

void free_mosaic_tile(mosaic_tile* tile)
{
    if (!tile)
        return;
    delete[] tile->outlines[0];
    delete[] tile->outlines[1];
    delete tile;
}

void add_bounds_to_bounds(const int32_t* a, int32_t* b)
{
    b[0] = std::min(b[0], a[0]);
    b[1] = std::min(b[1], a[1]);
    b[2] = std::max(b[2], a[2]);
    b[3] = std::max(b[3], a[3]);
}

void rerender_mosaic_rect(canvas* document, const int32_t* rectangle, bool whole)
{
    if (mosaic_render_host.rerender)
        mosaic_render_host.rerender(document, rectangle, whole);
}
