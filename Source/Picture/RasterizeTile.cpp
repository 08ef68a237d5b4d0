#include "RasterizeTile.h"

#include "TileReduction.h"

#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/RIPViewTransfer.h"
#include "Utility/ColorOps.h"

#include "Platform/Renderer/Impasto.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

RasterizeSettings rasterize_settings;

RenderParams& shared_render_params()
{
    static RenderParams params;
    return params;
}

namespace
{
constexpr int32_t kDepthLimit = 0x78000; // 7.5 in 16.16
// A run copied in place: reduced tiles give many short runs (60 pixels at
// 25 %), where a call to memcpy for each costs more than the copy.
inline void CopyRun(uint32_t* out, const uint32_t* in, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(out + i, in + i, 32);
    for (; i < n; ++i)
        out[i] = in[i];
}

// A tile is read row after row from memory: the run kPrefetchRows rows below
// is asked for while this one is used, so the loads find it in the cache.
// Always inlined: called from two places, g++ kept it out of line, found it
// without effects and dropped every call.
constexpr int kPrefetchRows = 4;
[[gnu::always_inline]] inline void PrefetchRowsBelow(const uint32_t* line, int row, int stride, int count)
{
    if (row + kPrefetchRows >= stride)
        return;
    const uint32_t* below = line + size_t(kPrefetchRows) * size_t(stride);
    for (int i = 0; i < count; i += 16) // one 64-byte line each
        __builtin_prefetch(below + i);
}

// The first store into a window line fetches it from memory, and the rows
// of a wide window lie a page or more apart, where the processor's own
// prefetch starts afresh on every row: a long copied run asks for the
// destination kDestinationRowsAhead rows below, for writing, while it
// copies this one. Short runs (reduced copies) gained nothing from it.
constexpr int kDestinationRowsAhead = 2;
constexpr int kDestinationPrefetchMinimum = 128;
[[gnu::always_inline]] inline void PrefetchForWriting(const uint32_t* out, int count)
{
    for (int i = 0; i < count; i += 16)
        __builtin_prefetch(out + i, 1);
    __builtin_prefetch(out + count - 1, 1);
}

int64_t CeilDiv(int64_t n, int64_t d)
{
    // d > 0, n >= 0
    return (n + d - 1) / d;
}

// The entry index and end (exclusive) of one axis, for n pixels from p by
// step s within [low, high). False when the run never lies inside.
bool AxisRun(int64_t p, int64_t s, int64_t low, int64_t high, int64_t n, int64_t& entry, int64_t& end)
{
    if (low >= high)
        return false;
    if (s == 0)
    {
        entry = 0, end = n;
        return p >= low && p < high;
    }
    if (p < low)
    {
        if (s < 0)
            return false;
        entry = CeilDiv(low - p, s);
    }
    else if (p >= high)
    {
        if (s > 0)
            return false;
        entry = CeilDiv(p - high + 1, -s);
    }
    else
        entry = 0;
    // Pixels with positions still inside on the far side.
    end = s > 0 ? CeilDiv(high - p, s) : (p - low) / (-s) + 1;
    return entry < n;
}

inline uint32_t Channel(uint32_t p, int shift)
{
    return (p >> shift) & 255;
}

// Opaque bilinear: each channel mixed with weights (255 - f) and f, / 65025;
// the transparency byte is p00's.
uint32_t BilinearOpaque(uint32_t fx, uint32_t fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11)
{
    uint32_t out = p00 & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t v = ((Channel(p00, shift) * (255 - fx) + Channel(p01, shift) * fx) * (255 - fy) +
                            Channel(p10, shift) * (255 - fx) * fy + Channel(p11, shift) * fx * fy) /
                           65025;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

struct Source
{
    const uint32_t* tile;
    const uint32_t* right;
    const uint32_t* lower;
    const uint32_t* lower_right;
    int stride;

    uint32_t At(int x, int y) const { return tile[size_t(y) * size_t(stride) + size_t(x)]; }
    // The four samples of (x, y) per the edge table.
    void Quad(int x, int y, uint32_t& p00, uint32_t& p01, uint32_t& p10, uint32_t& p11) const
    {
        p00 = At(x, y);
        const bool outX = x + 1 >= stride, outY = y + 1 >= stride;
        if (!outX)
            p01 = At(x + 1, y);
        else
            p01 = right ? right[size_t(y) * size_t(stride)] : p00;
        if (!outY)
            p10 = At(x, y + 1);
        else
            p10 = lower ? lower[size_t(x)] : p00;
        if (!outX && !outY)
            p11 = At(x + 1, y + 1);
        else if (outX && !outY)
            p11 = right ? right[size_t(y + 1) * size_t(stride)] : p10;
        else if (!outX && outY)
            p11 = lower ? lower[size_t(x + 1)] : p10;
        else
            p11 = lower_right ? lower_right[0] : p10;
    }
};

// Opacity scaled by the mask value: t' = 255 - ((m (255 - t)) >> 8). A full
// mask leaves the pixel: the shifted product alone would make opaque pixels
// show a trace of what lies below.
inline uint32_t Masked(uint32_t p, uint32_t m)
{
    const uint32_t t = p >> 24;
    if (t == 255 || m == 255)
        return p;
    const uint32_t shown = (m * (255 - t)) >> 8;
    return (p & 0x00FFFFFFu) | ((255 - shown) << 24);
}

inline uint32_t Transferred(uint32_t p)
{
    return (p & 0xFF000000u) | uint32_t(_transfer_table_red[Channel(p, 16)]) << 16 |
           uint32_t(_transfer_table_green[Channel(p, 8)]) << 8 | _transfer_table_blue[Channel(p, 0)];
}

// Impasto normal cache shared by all mode-13 calls (one at a time).
struct NormalCache
{
    size_t capacity = 0;
    uint32_t* cached_normals = nullptr;
    uint8_t* is_normal_cached = nullptr;

    bool Prepare(size_t needed)
    {
        if (needed > capacity)
        {
            std::free(cached_normals);
            std::free(is_normal_cached);
            capacity = needed + needed / 2;
            cached_normals = static_cast<uint32_t*>(std::malloc(capacity * sizeof(uint32_t)));
            is_normal_cached = static_cast<uint8_t*>(std::malloc(capacity));
            if (!cached_normals || !is_normal_cached)
            {
                std::free(cached_normals);
                std::free(is_normal_cached);
                cached_normals = nullptr, is_normal_cached = nullptr, capacity = 0;
                return false;
            }
        }
        std::memset(is_normal_cached, 0, needed);
        return true;
    }
};
NormalCache& Normals()
{
    static NormalCache cache;
    return cache;
}
} // namespace

PixelExtents DetermineRotatedPixelExtents(uint32_t* row_first, uint32_t* row_end, int32_t x0, int32_t y0,
                                          int32_t dx, int32_t dy, int32_t minX, int32_t minY, int32_t maxX,
                                          int32_t maxY)
{
    PixelExtents e;
    e.variant = dy == 0 ? 1 : dx == 0 ? 2 : 0;
    const int64_t n = row_end - row_first;
    if (n <= 0)
        return e;
    int64_t ex, endx, ey, endy;
    if (!AxisRun(x0, dx, minX, maxX, n, ex, endx) || !AxisRun(y0, dy, minY, maxY, n, ey, endy))
        return e;
    const int64_t first = std::max(ex, ey), end = std::min({n, endx, endy});
    if (first >= end)
        return e;
    e.first = row_first + first;
    e.count = int32_t(end - first);
    e.x = int32_t(x0 + first * dx);
    e.y = int32_t(y0 + first * dy);
    return e;
}

uint32_t bilinear_alpha(uint32_t fx, uint32_t fy, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11)
{
    const uint32_t w[4] = {(255 - fx) * (255 - fy), fx * (255 - fy), (255 - fx) * fy, fx * fy};
    const uint32_t p[4] = {p00, p01, p10, p11};
    uint32_t t = 0;
    uint64_t sum[3] = {0, 0, 0}, weight = 0;
    for (int k = 0; k < 4; ++k)
    {
        t += w[k] * (p[k] >> 24);
        if ((p[k] >> 24) < 255)
        {
            weight += w[k];
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t(w[k]) * Channel(p[k], 8 * c);
        }
    }
    const uint32_t transparency = std::min<uint32_t>(t / 65025, 255);
    if (weight == 0)
        return (transparency << 24) | (p00 & 0x00FFFFFFu);
    uint32_t out = transparency << 24;
    for (int c = 0; c < 3; ++c)
        out |= uint32_t(std::min<uint64_t>(sum[c] / weight, 255)) << (8 * c);
    return out;
}

void RasterizeTile(int16_t mode, const COffsetAffine2D& transform, const Rect& area, const int32_t start[2],
                   uint32_t* tile, uint32_t* right, uint32_t* lower, uint32_t* lower_right, Rect tile_rect,
                   int16_t stride, Rect valid, uint32_t* destination, const Rect& destination_rect,
                   uint32_t* scratch, void* extra, uint8_t* mask, uint8_t*, uint8_t*, uint8_t*, int32_t zoom,
                   bool smooth, ITileControl* control, ITileControl* control_right,
                   ITileControl* control_lower, ITileControl* control_lower_right)
{
    if (mode >= kRasterMaskGrey && mode <= kRasterMaskTintInside)
        return;
    if (!destination || !start || stride <= 0 || area.bottom <= area.top || area.right <= area.left)
        return;
    if (mode != kRasterCheckerboard && !tile)
        return;
    if ((mode == kRasterComposite || mode == kRasterTransferComposite || mode == kRasterDepthAdd ||
         mode == kRasterDepthCombine) &&
        !scratch)
        return;
    if (mode == kRasterImpasto && !extra)
        return;
    int32_t a = transform.a, b = transform.b, c = transform.c, d = transform.d;
    const int rowLength = destination_rect.right - destination_rect.left;
    uint32_t* rowStart = destination + (area.top - destination_rect.top) * rowLength;
    int32_t x0 = start[0] - int32_t(tile_rect.left) * 65536;
    int32_t y0 = start[1] - int32_t(tile_rect.top) * 65536;
    int32_t minX = std::max(0, valid.left - 2) * 65536, minY = std::max(0, valid.top - 2) * 65536;
    int32_t maxX = int32_t(valid.right) * 65536, maxY = int32_t(valid.bottom) * 65536;

    const int16_t fullStride = stride;
    const bool averaging = rasterize_settings.area_averaging && !(rasterize_settings.auto_painting_running &&
                                                                  rasterize_settings.auto_painting_running());
    if (averaging && mode != kRasterCheckerboard)
    {
        const bool opaque = mode == kRasterCopy || mode == kRasterTransfer;
        tile = adjust_tb(tile, mask, zoom, stride, opaque, 0, control);
        if (smooth)
        {
            uint8_t* none = nullptr;
            right = adjust_tb(right, none, zoom, stride, opaque, 1, control_right);
            lower = adjust_tb(lower, none, zoom, stride, opaque, 2, control_lower);
            lower_right = adjust_tb(lower_right, none, zoom, stride, opaque, 3, control_lower_right);
        }
        adjust_tb_params(zoom, stride, a, b, c, d, x0, y0, minX, minY, maxX, maxY);
        if (stride <= 0)
            return;
    }
    // Never past the buffer actually sampled (a reduced copy is smaller than
    // a tile).
    maxX = std::min(maxX, int32_t(stride) * 65536);
    maxY = std::min(maxY, int32_t(stride) * 65536);
    const int64_t bufferPixels = int64_t(stride) * stride;
    const Source src{tile, right, lower, lower_right, stride};
    // Source pixels of a reduced copy stand for this many of the tile's.
    const int reduction = std::max(1, fullStride / stride);
    // Asked once: most kernels take no position, and handing one over costs
    // a walk over the threads' entries on every run.
    const bool positional =
        (mode == kRasterComposite || mode == kRasterTransferComposite) && IRIP::CombineTakesCoordinates();

    // Unrotated 1:1 copy (a reduced copy at 25 % or 50 %, a tile at 100 %):
    // the run's columns are the same on every row and whole source pixels
    // stay whole, so a row is a check of its source line and a copy. Inside
    // [minX, maxX) x [minY, maxY) every index lies in the buffer.
    if (mode == kRasterCopy && a == 0x10000 && b == 0 && c == 0 && (d & 0xFFFF) == 0 && minX >= 0 &&
        minY >= 0 && minY < maxY)
    {
        uint32_t* first = rowStart + (area.left - destination_rect.left);
        const PixelExtents run = DetermineRotatedPixelExtents(first, first + (area.right - area.left), x0,
                                                              minY, a, b, minX, minY, maxX, maxY);
        if (run.count <= 0)
            return;
        if (!smooth || ((run.x | y0) & 0xFF00) == 0)
        {
            const std::ptrdiff_t offset = run.first - first;
            const size_t column = size_t(run.x >> 16);
            const bool ahead = run.count >= kDestinationPrefetchMinimum;
            for (int row = area.top; row < area.bottom; ++row, rowStart += rowLength, y0 += d)
            {
                uint32_t* out = rowStart + (area.left - destination_rect.left) + offset;
                if (ahead && row == area.top)
                    for (int k = 1; k < kDestinationRowsAhead && row + k < area.bottom; ++k)
                        PrefetchForWriting(out + size_t(k) * size_t(rowLength), run.count);
                if (ahead && row + kDestinationRowsAhead < area.bottom)
                    PrefetchForWriting(out + size_t(kDestinationRowsAhead) * size_t(rowLength), run.count);
                if (y0 >= minY && y0 < maxY)
                    CopyRun(out, tile + size_t(y0 >> 16) * size_t(stride) + column, run.count);
            }
            return;
        }
    }

    // Unrotated 1:1 composite without a mask, the same for the layer's
    // kernel: each row is a check of its source line and one kernel call on
    // the tile's row in place (kernels never write their source).
    if (mode == kRasterComposite && !mask && a == 0x10000 && b == 0 && c == 0 && (d & 0xFFFF) == 0 &&
        minX >= 0 && minY >= 0 && minY < maxY)
    {
        uint32_t* first = rowStart + (area.left - destination_rect.left);
        const PixelExtents run = DetermineRotatedPixelExtents(first, first + (area.right - area.left), x0,
                                                              minY, a, b, minX, minY, maxX, maxY);
        if (run.count <= 0)
            return;
        if (!smooth || ((run.x | y0) & 0xFF00) == 0)
        {
            const RIPCombineProc combine = IRIP::GetFloatCombineProc();
            const std::ptrdiff_t offset = run.first - first;
            const size_t column = size_t(run.x >> 16);
            const int32_t layerColumn = tile_rect.left + (run.x >> 16) * reduction;
            const int16_t n = int16_t(run.count);
            for (int row = area.top; row < area.bottom; ++row, rowStart += rowLength, y0 += d)
                if (y0 >= minY && y0 < maxY)
                {
                    const int sy = y0 >> 16;
                    const uint32_t* line = tile + size_t(sy) * size_t(stride) + column;
                    // Position-dependent kernels (dissolve) key on the layer
                    // pixel the run starts at.
                    if (positional)
                        IRIP::SetCombineCoordinates(layerColumn, tile_rect.top + sy * reduction);
                    PrefetchRowsBelow(line, sy, stride, n);
                    combine(rowStart + (area.left - destination_rect.left) + offset,
                            const_cast<uint32_t*>(line), n);
                }
            return;
        }
    }

    // Impasto set-up.
    const CEmap* map = static_cast<const CEmap*>(extra);
    double s = 0;
    NormalCache* cache = nullptr;
    if (mode == kRasterImpasto)
    {
        s = double(rasterize_settings.impasto_amount) * double(map->relief) / 100.0 / 65536.0;
        shared_render_params() = map->params;
        if (smooth)
        {
            cache = &Normals();
            if (!cache->Prepare(size_t(stride + 2) * size_t(stride + 2)))
                cache = nullptr;
        }
    }
    auto depth = [&](int x, int y) -> double
    {
        x = std::clamp(x, 0, stride - 1), y = std::clamp(y, 0, stride - 1);
        return double(src.At(x, y) & Renderer::kDepthHeightMask);
    };
    auto normalAt = [&](int x, int y) -> uint32_t
    {
        const double h = depth(x, y);
        return CEmap::NormalFromDifferences((depth(x - 1, y) - h) * s, (h - depth(x, y - 1)) * s);
    };
    auto cachedNormal = [&](int x, int y) -> uint32_t
    {
        if (!cache)
            return normalAt(x, y);
        const size_t i = size_t(y + 1) * size_t(stride + 2) + size_t(x + 1);
        if (!cache->is_normal_cached[i])
        {
            cache->cached_normals[i] = normalAt(x, y);
            cache->is_normal_cached[i] = 1;
        }
        return cache->cached_normals[i];
    };

    // The layer's kernel, looked up once for the tile rather than per row.
    const RIPCombineProc combine =
        mode == kRasterComposite || mode == kRasterTransferComposite ? IRIP::GetFloatCombineProc() : nullptr;
    // Unrotated: the source column of a window column is the same on every
    // row, so the run's columns are found once for the tile and each row only
    // asks whether its source line lies inside.
    const bool aligned = b == 0 && c == 0;
    bool alignedFound = false;
    PixelExtents alignedRun;
    std::ptrdiff_t alignedOffset = 0;
    for (int row = area.top; row < area.bottom; ++row, rowStart += rowLength, x0 += c, y0 += d)
    {
        uint32_t* first = rowStart + (area.left - destination_rect.left);
        PixelExtents run;
        if (aligned)
        {
            if (y0 < minY || y0 >= maxY)
                continue;
            if (!alignedFound)
            {
                alignedRun = DetermineRotatedPixelExtents(first, first + (area.right - area.left), x0, y0, a,
                                                          b, minX, minY, maxX, maxY);
                alignedOffset = alignedRun.count > 0 ? alignedRun.first - first : 0;
                alignedFound = true;
            }
            run = alignedRun;
            run.first = first + alignedOffset;
            run.y = y0;
        }
        else
            run = DetermineRotatedPixelExtents(first, first + (area.right - area.left), x0, y0, a, b, minX,
                                               minY, maxX, maxY);
        if (run.count <= 0)
            continue;
        // Guard by the real size of the sampled buffer.
        auto index = [&](int32_t x, int32_t y) { return int64_t(x >> 16) + int64_t(y >> 16) * stride; };
        int64_t i0 = index(run.x, run.y);
        if (i0 < 0 || i0 >= bufferPixels)
        {
            ++run.first, --run.count, run.x += a, run.y += b;
        }
        if (run.count > 0)
        {
            const int64_t last = index(run.x + (run.count - 1) * a, run.y + (run.count - 1) * b);
            if (last < 0 || last >= bufferPixels)
                --run.count;
        }
        if (run.count <= 0)
            continue;
        uint32_t* out = run.first;
        const int n = run.count;
        int32_t x = run.x, y = run.y;
        // One to one along a row from a whole source pixel (to the mixes'
        // eighth bits) gives every pixel weights 255 x 255, 0, 0, 0: both
        // bilinear mixes return their first sample exactly, so the row is
        // sampled as nearest, a straight copy or one kernel call.
        const bool mixes = smooth && !(run.variant == 1 && a == 0x10000 && ((x | y) & 0xFF00) == 0);
        switch (mode)
        {
        case kRasterCopy:
            if (!mixes && run.variant == 1 && a == 0x10000)
            {
                // 1:1 along a fixed source row: a straight copy.
                CopyRun(out, tile + size_t(y >> 16) * size_t(stride) + size_t(x >> 16), n);
            }
            else if (!mixes && run.variant == 1)
            {
                const uint32_t* line = tile + size_t(y >> 16) * size_t(stride);
                for (int i = 0; i < n; ++i, x += a)
                    out[i] = line[x >> 16];
            }
            else
                for (int i = 0; i < n; ++i, x += a, y += b)
                {
                    if (!mixes)
                    {
                        out[i] = src.At(x >> 16, y >> 16);
                        continue;
                    }
                    uint32_t p00, p01, p10, p11;
                    src.Quad(x >> 16, y >> 16, p00, p01, p10, p11);
                    out[i] =
                        BilinearOpaque(uint32_t(x >> 8) & 255, uint32_t(y >> 8) & 255, p00, p01, p10, p11);
                }
            break;
        case kRasterCheckerboard:
        {
            const int column0 = int(out - rowStart) + destination_rect.left;
            for (int i = 0; i < n; ++i)
                out[i] = (((row >> 3) + ((column0 + i) >> 3)) & 1) ? 0x00FFFFFFu : 0x00CCCCCCu;
            break;
        }
        case kRasterTransfer:
            for (int i = 0; i < n; ++i, x += a, y += b)
                out[i] = Transferred(src.At(x >> 16, y >> 16));
            break;
        case kRasterComposite:
        case kRasterTransferComposite:
        {
            // Position-dependent kernels (dissolve) key on the layer pixel
            // the run starts at, so a redraw shows the same pattern.
            if (positional)
                IRIP::SetCombineCoordinates(tile_rect.left + (x >> 16) * reduction,
                                            tile_rect.top + (y >> 16) * reduction);
            if (mode == kRasterComposite && !mixes && !mask && run.variant == 1 && a == 0x10000)
            {
                // 1:1 along a source row: the kernel reads the tile's row in
                // place (kernels never write their source).
                const uint32_t* line = tile + size_t(y >> 16) * size_t(stride) + size_t(x >> 16);
                PrefetchRowsBelow(line, y >> 16, stride, n);
                combine(out, const_cast<uint32_t*>(line), int16_t(n));
                break;
            }
            for (int i = 0; i < n; ++i, x += a, y += b)
            {
                const int sx = x >> 16, sy = y >> 16;
                uint32_t p;
                if (mode == kRasterTransferComposite)
                    p = Transferred(src.At(sx, sy));
                else if (mixes)
                {
                    uint32_t p00, p01, p10, p11;
                    src.Quad(sx, sy, p00, p01, p10, p11);
                    p = bilinear_alpha(uint32_t(x >> 8) & 255, uint32_t(y >> 8) & 255, p00, p01, p10, p11);
                }
                else
                    p = src.At(sx, sy);
                if (mode == kRasterComposite && mask)
                    p = Masked(p, mask[size_t(sy) * size_t(4 * stride) + size_t(sx)]);
                scratch[i] = p;
            }
            combine(out, scratch, int16_t(n));
            break;
        }
        case kRasterDepthAdd:
            for (int i = 0; i < n; ++i, x += a, y += b)
                scratch[i] = src.At(x >> 16, y >> 16);
            Renderer::depth_composite_add(out, scratch, nullptr, 0, n);
            break;
        case kRasterDepthCombine:
        {
            const uint32_t* second = static_cast<const uint32_t*>(extra);
            uint32_t* scratch2 = scratch + (area.right - area.left);
            for (int i = 0; i < n; ++i, x += a, y += b)
            {
                const size_t k = size_t(y >> 16) * size_t(stride) + size_t(x >> 16);
                scratch[i] = tile[k];
                if (second)
                    scratch2[i] = second[k];
            }
            Renderer::call_depth_combine_proc(out, scratch, second ? scratch2 : nullptr, kDepthLimit, n);
            break;
        }
        case kRasterImpasto:
        {
            const RenderParams& params = shared_render_params();
            bool have = false;
            double lastHx = 0, lastHy = 0;
            uint32_t lastIn = 0, lastOut = 0;
            for (int i = 0; i < n; ++i, x += a, y += b)
            {
                const int sx = x >> 16, sy = y >> 16;
                uint32_t normal;
                double hx = 0, hy = 0;
                if (smooth)
                {
                    const uint32_t fx = uint32_t(x >> 8) & 255, fy = uint32_t(y >> 8) & 255;
                    const uint32_t n00 = cachedNormal(sx, sy), n01 = cachedNormal(sx + 1, sy);
                    const uint32_t n10 = cachedNormal(sx, sy + 1), n11 = cachedNormal(sx + 1, sy + 1);
                    const uint32_t w00 = (255 - fx) * (255 - fy), w01 = fx * (255 - fy),
                                   w10 = (255 - fx) * fy, w11 = fx * fy;
                    const int nx = (NormalX(n00) * int(w00) + NormalX(n01) * int(w01) +
                                    NormalX(n10) * int(w10) + NormalX(n11) * int(w11)) /
                                   65025;
                    const int ny = (NormalY(n00) * int(w00) + NormalY(n01) * int(w01) +
                                    NormalY(n10) * int(w10) + NormalY(n11) * int(w11)) /
                                   65025;
                    normal = PackNormal(nx, ny);
                }
                else
                {
                    const double h = depth(sx, sy);
                    hx = depth(sx - 1, sy) - h;
                    hy = h - depth(sx, sy - 1);
                    if (have && hx == lastHx && hy == lastHy && out[i] == lastIn)
                    {
                        out[i] = lastOut;
                        continue;
                    }
                    normal = CEmap::NormalFromDifferences(hx * s, hy * s);
                }
                const uint32_t p = out[i];
                const uint16_t rgb12[3] = {uint16_t(Channel(p, 16) * 16), uint16_t(Channel(p, 8) * 16),
                                           uint16_t(Channel(p, 0) * 16)};
                const uint32_t shaded = (p & 0xFF000000u) | CEmap::xrender_shade(map, normal, params, rgb12);
                lastHx = hx, lastHy = hy, lastIn = p, lastOut = shaded, have = !smooth;
                out[i] = shaded;
            }
            break;
        }
        default:
            break;
        }
    }
}

void RasterizeMaskTile(int16_t mode, const COffsetAffine2D& transform, const Rect& area,
                       const int32_t start[2], const uint8_t* mask, Rect tile_rect, int16_t pitch, Rect valid,
                       uint32_t* destination, const Rect& destination_rect, uint32_t* scratch,
                       uint32_t colour, uint16_t amount)
{
    if (mode < kRasterMaskGrey || mode > kRasterMaskTintInside || !mask || !destination || !start ||
        pitch <= 0)
        return;
    if ((mode == kRasterMaskComposite || mode == kRasterMaskTransferComposite) && !scratch)
        return;
    const int32_t a = transform.a, b = transform.b, c = transform.c, d = transform.d;
    const int rowLength = destination_rect.right - destination_rect.left;
    uint32_t* rowStart = destination + (area.top - destination_rect.top) * rowLength;
    int32_t x0 = start[0] - int32_t(tile_rect.left) * 65536;
    int32_t y0 = start[1] - int32_t(tile_rect.top) * 65536;
    const int32_t minX = std::max(0, valid.left - 2) * 65536, minY = std::max(0, valid.top - 2) * 65536;
    const int32_t maxX = std::min<int32_t>(valid.right, pitch) * 65536;
    const int32_t maxY = std::min<int32_t>(valid.bottom, kTileSide) * 65536;
    const RIPCombineProc combine = mode == kRasterMaskComposite || mode == kRasterMaskTransferComposite
                                       ? IRIP::GetFloatCombineProc()
                                       : nullptr;
    for (int row = area.top; row < area.bottom; ++row, rowStart += rowLength, x0 += c, y0 += d)
    {
        uint32_t* first = rowStart + (area.left - destination_rect.left);
        PixelExtents run = DetermineRotatedPixelExtents(first, first + (area.right - area.left), x0, y0, a, b,
                                                        minX, minY, maxX, maxY);
        if (run.count <= 0)
            continue;
        uint32_t* out = run.first;
        int32_t x = run.x, y = run.y;
        for (int i = 0; i < run.count; ++i, x += a, y += b)
        {
            const uint32_t m = mask[size_t(y >> 16) * size_t(pitch) + size_t(x >> 16)];
            switch (mode)
            {
            case kRasterMaskGrey:
                out[i] = m * 0x010101u;
                break;
            case kRasterMaskTransferGrey:
                out[i] = uint32_t(_transfer_table_alpha[m]) * 0x010101u;
                break;
            case kRasterMaskComposite:
                scratch[i] = m * 0x01010101u;
                break;
            case kRasterMaskTransferComposite:
                scratch[i] = uint32_t(_transfer_table_alpha[m]) * 0x010101u;
                break;
            case kRasterMaskTintOutside:
                if (m != 255)
                    out[i] = (out[i] & 0xFF000000u) |
                             (mix_colors(out[i], colour, uint16_t(((255 - m) * amount + 0x8000) >> 8)) &
                              0xFFFFFFu);
                break;
            default: // tint inside
                if (m != 0)
                    out[i] = (out[i] & 0xFF000000u) |
                             (mix_colors(out[i], colour, uint16_t((m * amount + 0x8000) >> 8)) & 0xFFFFFFu);
                break;
            }
        }
        if (mode == kRasterMaskComposite || mode == kRasterMaskTransferComposite)
            combine(out, scratch, int16_t(run.count));
    }
}
