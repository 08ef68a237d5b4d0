#include "CompositedPixels.h"

#include "PixelFetch.h"
#include "PixelFetch_p.h"
#include "PixelNeighborhood.h"
#include "PixelReads.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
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

DyeSampleTarget (*dye_sample_target)() = nullptr;

namespace
{
// 255 - floor(((255 - c) (65535 - 257 E) + 32768) / 65536) per channel; a
// mask byte of 255 gives white, 0 leaves the colour.
uint32_t Lighten(uint32_t colour)
{
    const uint32_t E = colour >> 24;
    if (E == 0)
        return colour;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t c = colour >> shift & 0xFF;
        out |= (255u - (((255u - c) * (65535u - 257u * E) + 32768u) >> 16)) << shift;
    }
    return out;
}

struct DyeRead
{
    DyeSampleTarget t;
    picture* P;
    int16_t plane;
    bool main;
    bool channel;
    int16_t ox = 0, oy = 0;

    uint32_t Grey(int32_t x, int32_t y) const
    {
        const uint32_t m = load_pixel_mask(P, t.mask, t.mask_kind, x, y) >> 24;
        return m * 0x010101u;
    }
    // The cell of P over the composite below it at the canvas position.
    uint32_t OverBelow(uint32_t cell, int32_t x, int32_t y) const
    {
        if ((cell >> 24) == 0 || !t.drawing_buffer)
            return cell;
        uint32_t below = load_pixel_composited_below_floater(t.drawing_buffer, P, x + ox, y + oy);
        pixel_combine(static_cast<layer*>(P), &below, &cell, false);
        return below;
    }
    uint32_t Sample(int32_t x, int32_t y) const
    {
        if (channel)
            return Grey(x, y);
        if (plane != kPlaneImage)
            return load_pixel_layer(P, plane, x, y);
        if (!main)
            return load_pixel(P, x, y);
        const uint32_t cell = load_pixel_layer(P, kPlaneImage, x, y);
        if (t.seen_over_below && static_cast<picture*>(t.drawing_buffer) != P)
            return OverBelow(cell, x, y);
        return t.lighten ? Lighten(cell) : cell;
    }
    // The drawing buffer's mask lets the sample count.
    bool Counted(int32_t x, int32_t y, uint32_t sample) const
    {
        const uint32_t excluded = t.drawing_buffer->mask_inverted ? 255u : 0u;
        if (static_cast<picture*>(t.drawing_buffer) == P && !channel)
            return (sample >> 24) != excluded;
        return (load_pixel(t.drawing_buffer, x + ox, y + oy) >> 24) != excluded;
    }
};
} // namespace

uint32_t load_median_dye_pixel(picture* source, int16_t plane, int32_t x, int32_t y, int32_t radius)
{
    if (!source || !dye_sample_target)
        return 0;
    DyeRead d{dye_sample_target(), source, plane, false, false};
    if (!d.t.absorption || !d.t.density)
        return 0;
    d.main = source == d.t.drawing_picture;
    d.channel = d.t.mask && d.t.mask_kind >= 2 && d.t.mask_kind <= 4;
    if (d.main && static_cast<picture*>(d.t.drawing_buffer) != source)
        d.ox = source->origin_h, d.oy = source->origin_v;
    if (radius < 0x18000)
        return d.Sample(x, y) & 0x00FFFFFFu;

    const int32_t h = (radius / 2 + 0x8000) >> 16;
    const int32_t xs[5] = {x - h, x + h, x, x, x}, ys[5] = {y, y, y - h, y + h, y};
    const bool masked = d.main && d.t.drawing_buffer && d.t.drawing_buffer->mask_used;
    int32_t sums[3] = {0, 0, 0}, largest[3] = {0, 0, 0};
    int n = 0;
    for (int i = 0; i < 5; ++i)
    {
        const uint32_t s = d.Sample(xs[i], ys[i]);
        // The centre counts when no other sample did.
        if (masked && !d.Counted(xs[i], ys[i], s) && !(i == 4 && n == 0))
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const int32_t a = d.t.absorption[s >> (8 * k) & 0xFF];
            sums[k] += a;
            largest[k] = std::max(largest[k], a);
        }
        ++n;
    }
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
    {
        // (sum + (n + 1) / 2) / n rounds one past a lone sample: the mean is
        // held to the largest absorbance taken, an index the table has.
        const int32_t mean = std::clamp<int32_t>((sums[k] + (n + 1) / 2) / n, 0, largest[k]);
        out |= uint32_t(d.t.density[mean]) << (8 * k);
    }
    return out;
}
