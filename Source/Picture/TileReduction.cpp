#include "TileReduction.h"

#include "DisplaySettings.h"
#include "RasterizeTile.h"
#include "ThreadBuffers.h"

#include "TavrinRIPLib/ITile.h"

#include "Platform/MacTypes/MacTypes.h"

#include <algorithm>

const int16_t zoomVals[17] = {0, 0, 2, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 16};

int cache_from_zoom_lookup(int factor)
{
    switch (factor)
    {
    case 2:
        return 0;
    case 4:
        return 1;
    case 8:
        return 2;
    case 16:
        return 3;
    default:
        return -1;
    }
}

namespace
{
// 65536 / zoom in 16.16, held to 32 bits; a zoom of 0 or less counts as
// the smallest.
int32_t InverseZoom(int32_t zoom)
{
    if (zoom <= 0)
        return INT32_MAX;
    const int64_t inverse = (int64_t(65536) << 16) / zoom;
    return int32_t(std::min<int64_t>(inverse, INT32_MAX));
}

int FactorOf(int32_t inverse)
{
    return zoomVals[std::min(16, inverse >> 16)];
}
} // namespace

void adjust_rect_for_areaav(Rect& r, int32_t zoom)
{
    if (!rasterize_settings.area_averaging)
        return;
    const int factor = FactorOf(InverseZoom(zoom));
    if (factor < 2)
        return;
    // Truncating remainders: negative edges move toward zero. The block
    // sizes divide 240, so edges inside a tile stay inside it.
    auto down = [&](int16_t v) { return int16_t(v - v % factor); };
    auto up = [&](int16_t v) { return int16_t(v % factor ? v - v % factor + factor : v); };
    r.top = down(r.top), r.left = down(r.left);
    r.bottom = up(r.bottom), r.right = up(r.right);
}

namespace
{
// Division of a numerator below 2^24 by w (1 .. 65535) as a multiply:
// n / w = (n x m) >> 40 with m = floor(2^40 / w) + 1, exact because the
// error n (m - 2^40 / w) / 2^40 stays below 2^-16 <= 1 / w, less than the
// gap from n / w to the next whole number.
struct Reciprocals
{
    uint64_t m[65536];
    Reciprocals()
    {
        m[0] = 0;
        for (uint32_t w = 1; w < 65536; ++w)
            m[w] = (uint64_t(1) << 40) / w + 1;
    }
};
const Reciprocals& reciprocals()
{
    static const Reciprocals table;
    return table;
}

inline uint32_t Divide(uint32_t n, uint64_t m)
{
    return uint32_t((uint64_t(n) * m) >> 40);
}
} // namespace

void reduce_tile(const uint32_t* source, int stride, int factor, bool opaque, uint32_t* out)
{
    const int side = stride / factor;
    const int area = factor * factor;
    // Every sum stays below 2^24 (255 x 255 x 256) up to factor 16; larger
    // factors divide plainly.
    const bool quick = factor <= 16;
    const uint64_t* m = reciprocals().m;
    auto divide = [&](uint32_t n, uint32_t d) { return quick ? Divide(n, m[d]) : n / d; };
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            // 32 bits hold every sum up to factor 256 (255 x 255 x 65536).
            uint32_t sum[3] = {0, 0, 0}, weight = 0, transparency = 0;
            for (int j = 0; j < factor; ++j)
            {
                const uint32_t* row = source + size_t(y * factor + j) * size_t(stride) + size_t(x * factor);
                for (int i = 0; i < factor; ++i)
                {
                    const uint32_t p = row[i];
                    const uint32_t t = p >> 24, w = opaque ? 1 : 255 - t;
                    sum[0] += (p & 255) * w;
                    sum[1] += (p >> 8 & 255) * w;
                    sum[2] += (p >> 16 & 255) * w;
                    weight += w;
                    transparency += t;
                }
            }
            const uint32_t area32 = uint32_t(area);
            uint32_t result;
            if (opaque)
                // Each channel = sum / (f x f); transparency 0.
                result = divide(sum[0], area32) | divide(sum[1], area32) << 8 | divide(sum[2], area32) << 16;
            else if (weight == 0)
                result = 0xFFFFFFFFu; // a fully transparent block
            else
                // Colour = sum(c w) / sum(w), w = 255 - t; transparency = sum(t) / (f x f).
                result = divide(sum[0], weight) | divide(sum[1], weight) << 8 | divide(sum[2], weight) << 16 |
                         divide(transparency, area32) << 24;
            out[size_t(y) * size_t(side) + size_t(x)] = result;
        }
    }
}

void reduce_mask(const uint8_t* source, int stride, int factor, uint8_t* out)
{
    const int side = stride / factor;
    const int pitch = 4 * stride, outPitch = 4 * side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            uint32_t sum = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i)
                    sum += source[size_t(y * factor + j) * size_t(pitch) + size_t(x * factor + i)];
            out[size_t(y) * size_t(outPitch) + size_t(x)] = uint8_t(sum / uint32_t(factor * factor));
        }
}

namespace
{
// The factor a zoom (16.16) reduces by, 0 when it samples the tile itself.
int ReductionFactor(int32_t zoom, int16_t stride)
{
    if (stride <= 0)
        return 0;
    const int32_t inverse = InverseZoom(zoom);
    if (inverse < 131072)
        return 0;
    const int f = FactorOf(inverse);
    if (f <= 0 || cache_from_zoom_lookup(f) < 0 || stride % f != 0)
        return 0;
    return f;
}

// The cached reduction by f of a tile, brought up to date; null when that
// factor is not cached or no cache can be had.
uint32_t* CachedReduction(const uint32_t* pixels, int f, int16_t stride, bool opaque, ITileControl* control)
{
    const int level = cache_from_zoom_lookup(f);
    if (f < sZoomFactorCached || !control ||
        size_t(stride / f) * size_t(stride / f) * 4 > ITileControl::cache_type_to_size[level])
        return nullptr;
    void* buffer = nullptr;
    const bool recompute = control->GetCacheTile(ITileControl::cache_type(level), buffer);
    if (!buffer)
        return nullptr;
    auto* target = static_cast<uint32_t*>(buffer);
    if (!recompute)
        return target;
    // A valid finer level is reduced by two instead of the tile by f.
    const int finer = level - 1;
    if (finer >= 0 && control->caches[finer] && !control->IsCacheStale(finer))
        reduce_tile(static_cast<const uint32_t*>(control->caches[finer]), stride * 2 / f, 2, opaque, target);
    else
        reduce_tile(pixels, stride, f, opaque, target);
    control->ValidateCache(ITileControl::cache_type(level));
    return target;
}

bool Reducible(const uint32_t* pixels, ITileControl* control)
{
    return pixels && !(control && control->HasFlags(kSlotConstant));
}
} // namespace

bool reduced_copy_cached(int32_t zoom, int16_t stride)
{
    const int f = ReductionFactor(zoom, stride);
    return f > 0 && f >= sZoomFactorCached;
}

bool reduced_copy_current(int32_t zoom, int16_t stride, const ITileControl* control)
{
    const int f = ReductionFactor(zoom, stride);
    if (f <= 0 || !control)
        return false;
    const int level = cache_from_zoom_lookup(f);
    return control->caches[level] && !control->IsCacheStale(level);
}

void prefetch_reduced_copy(int32_t zoom, int16_t stride, const ITileControl* control, int firstRow,
                           int endRow)
{
    const int f = ReductionFactor(zoom, stride);
    if (f <= 0 || f < sZoomFactorCached || !control)
        return;
    const int level = cache_from_zoom_lookup(f);
    const char* copy = static_cast<const char*>(control->caches[level]);
    if (!copy || control->IsCacheStale(level))
        return;
    const int side = stride / f;
    const int first = std::clamp(firstRow / f, 0, side);
    const int end = std::clamp((endRow + f - 1) / f, first, side);
    const size_t from = size_t(first) * size_t(side) * 4, to = size_t(end) * size_t(side) * 4;
    for (size_t i = from; i < to; i += 64) // one line each
        __builtin_prefetch(copy + i);
}

void prepare_reduced_copy(const uint32_t* pixels, int32_t zoom, int16_t stride, bool opaque,
                          ITileControl* control)
{
    const int f = ReductionFactor(zoom, stride);
    if (f > 0 && Reducible(pixels, control))
        CachedReduction(pixels, f, stride, opaque, control);
}

uint32_t* adjust_tb(uint32_t* pixels, uint8_t*& mask, int32_t zoom, int16_t stride, bool opaque, int guard,
                    ITileControl* control)
{
    if (!Reducible(pixels, control))
        return pixels;
    const int f = ReductionFactor(zoom, stride);
    if (f <= 0)
        return pixels;
    buffer_guard* buffers = get_buffer_guard();
    guard = std::clamp(guard, 0, 3);

    uint32_t* target = CachedReduction(pixels, f, stride, opaque, control);
    if (!target)
    {
        if (!buffers)
            return pixels;
        target = buffers->pixels[guard];
        reduce_tile(pixels, stride, f, opaque, target);
    }
    if (mask && buffers)
    {
        reduce_mask(mask, stride, f, reinterpret_cast<uint8_t*>(buffers->pixels[4]));
        mask = reinterpret_cast<uint8_t*>(buffers->pixels[4]);
    }
    return target;
}

void adjust_tb_params(int32_t& zoom, int16_t& stride, int32_t& a, int32_t& b, int32_t& c, int32_t& d,
                      int32_t& x0, int32_t& y0, int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY)
{
    zoom = InverseZoom(zoom);
    if (zoom < 131072)
        return;
    const int f = FactorOf(zoom);
    if (f <= 0)
        return;
    stride = int16_t(stride / f);
    for (int32_t* v : {&a, &b, &c, &d, &x0, &y0, &minX, &minY, &maxX, &maxY})
        *v /= f;
}
