#include "CompositedPixels.h"

#include "PixelFetch.h"
#include "PixelFetch_p.h"
#include "PixelNeighborhood.h"
#include "PixelReads.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "TavrinRIPLib/IRIP.h"
#include "Utility/queue.h"

#include <algorithm>

namespace
{
bool HasLayers(canvas* document)
{
    return !emptyqueue(&document->members);
}

int16_t Coordinate(int32_t v)
{
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

uint32_t Composite(int16_t x, int16_t y, void* context)
{
    uint32_t v = 0;
    pb_get_composited(static_cast<canvas*>(context), y, x, 1, &v, false, false, false);
    return v;
}

struct BelowFloater
{
    canvas* document;
    cruiser* floater;
};
uint32_t CompositeBelow(int16_t x, int16_t y, void* context)
{
    auto* below = static_cast<BelowFloater*>(context);
    uint32_t v = 0;
    pb_get_composited_below_floater(below->document, below->floater, y, x, 1, &v);
    return v;
}

uint32_t PointComposite(canvas* document, int32_t x, int32_t y)
{
    int16_t cx = Coordinate(x), cy = Coordinate(y);
    wrap_coord(document, cx, cy);
    const uint32_t v = Composite(cx, cy, document);
    if (HasLayers(document))
        return v & 0x00FFFFFFu;
    // Without layers the canvas cell stands as it is, mask byte included.
    return (v & 0x00FFFFFFu) | (load_pixel(document, cx, cy) & 0xFF000000u);
}
} // namespace

uint32_t load_pixel_composited(canvas* document, int32_t x, int32_t y)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return 0;
    return PointComposite(document, x, y);
}

uint32_t load_pixel_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return 0;
    int16_t cx = Coordinate(x), cy = Coordinate(y);
    wrap_coord(document, cx, cy);
    BelowFloater below{document, floater};
    return CompositeBelow(cx, cy, &below) & 0x00FFFFFFu;
}

uint32_t load_averaged_pixel_composited(canvas* document, int32_t x, int32_t y, int32_t radius)
{
    int32_t xs[5], ys[5];
    if (averaged_samples(x, y, radius, xs, ys) == 1)
        return load_pixel_composited(document, x, y);
    uint32_t cells[5];
    for (int i = 0; i < 5; ++i)
        cells[i] = load_pixel_composited(document, xs[i], ys[i]);
    return mean_of_five(cells);
}

uint32_t pb_get_tmap_composited(canvas* document, int32_t x, int32_t y)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return 0;
    uint32_t cells[4];
    int16_t fx, fy;
    bilinear_composited_cells(document, x, y, Composite, document, cells, &fx, &fy);
    return interpolate_neighborhood(cells, cells + 2, fx, fy) & 0x00FFFFFFu;
}

uint32_t pb_get_tmap_composited_below_floater(canvas* document, cruiser* floater, int32_t x, int32_t y)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return 0;
    BelowFloater below{document, floater};
    uint32_t cells[4];
    int16_t fx, fy;
    bilinear_composited_cells(document, x, y, CompositeBelow, &below, cells, &fx, &fy);
    return interpolate_neighborhood(cells, cells + 2, fx, fy) & 0x00FFFFFFu;
}

void pixel_combine(layer* target, uint32_t* destination, uint32_t* source, bool flag)
{
    if (!target || !destination || !source)
        return;
    float_combine_setup(target, false, flag);
    if (RIPCombineProc combine = IRIP::GetFloatCombineProc())
        combine(destination, source, 1);
}
