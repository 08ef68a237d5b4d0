#include "ByteFilters_p.h"

#include "Utility/FixedMath.h"
#include "Utility/PixelBucket.h"

#include <algorithm>
#include <cmath>

namespace
{
// The value a missing tap has at byte i of a row.
template <int Bpp> inline int32_t Missing(int32_t i)
{
    if constexpr (Bpp == 4)
        return (i & 3) == 3 ? 255 : 0;
    else
        return 0;
}

// out[i] = (a[i] + 2 b[i] + c[i]) >> 2 over bytes [begin, end); a or c may
// be missing. With Blend, out[i] moves toward that by f / 65536.
template <int Bpp, bool HasA, bool HasC, bool Blend>
void Taps(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c, int32_t begin, int32_t end,
          int32_t f)
{
    for (int32_t i = begin; i < end; ++i)
    {
        int32_t av = HasA ? a[i] : Missing<Bpp>(i);
        int32_t cv = HasC ? c[i] : Missing<Bpp>(i);
        int32_t g = (av + 2 * int32_t(b[i]) + cv) >> 2;
        if constexpr (Blend)
        {
            int32_t base = out[i];
            out[i] = uint8_t(base + (int32_t(uint32_t(g - base) * uint32_t(f)) >> 16));
        }
        else
            out[i] = uint8_t(g);
    }
}

template <int Bpp, bool Blend>
void TapsFor(bool hasA, bool hasC, uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c,
             int32_t begin, int32_t end, int32_t f)
{
    if (hasA && hasC)
        Taps<Bpp, true, true, Blend>(out, a, b, c, begin, end, f);
    else if (hasA)
        Taps<Bpp, true, false, Blend>(out, a, b, c, begin, end, f);
    else if (hasC)
        Taps<Bpp, false, true, Blend>(out, a, b, c, begin, end, f);
    else
        Taps<Bpp, false, false, Blend>(out, a, b, c, begin, end, f);
}

template <int Bpp> void Vertical(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k)
{
    const int32_t n = src.width * Bpp;
    for (int32_t y = 0; y < src.height; ++y)
    {
        bool hasA = y - k >= 0, hasC = int64_t(y) + k < src.height;
        const uint8_t* a = hasA ? reinterpret_cast<const uint8_t*>(src.RowPointer(y - k)) : nullptr;
        const uint8_t* c = hasC ? reinterpret_cast<const uint8_t*>(src.RowPointer(y + k)) : nullptr;
        TapsFor<Bpp, false>(hasA, hasC, reinterpret_cast<uint8_t*>(dst.RowPointer(y)), a,
                            reinterpret_cast<const uint8_t*>(src.RowPointer(y)), c, 0, n, 0);
    }
}

template <int Bpp, bool Blend>
void Horizontal(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k, int32_t f)
{
    const int32_t n = src.width * Bpp;
    const int64_t kb = int64_t(k) * Bpp;
    // Segments between the edges: [0, kb) lacks the left tap, [n - kb, n) the right.
    int32_t cuts[4] = {0, int32_t(std::min<int64_t>(kb, n)), int32_t(std::max<int64_t>(n - kb, 0)), n};
    std::sort(cuts, cuts + 4);
    for (int32_t y = 0; y < src.height; ++y)
    {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(src.RowPointer(y));
        uint8_t* out = reinterpret_cast<uint8_t*>(dst.RowPointer(y));
        for (int s = 0; s < 3; ++s)
        {
            int32_t begin = cuts[s], end = cuts[s + 1];
            if (begin >= end)
                continue;
            bool hasA = begin >= kb, hasC = begin + kb < n;
            // Pointers offset so that a[i] and c[i] are the taps of byte i.
            const uint8_t* a = hasA ? row - kb : nullptr;
            const uint8_t* c = hasC ? row + kb : nullptr;
            TapsFor<Bpp, Blend>(hasA, hasC, out, a, row, c, begin, end, f);
        }
    }
}
} // namespace

namespace byte_filters
{
void VerticalPass(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k)
{
    if (src.bytesPerPixel == 4)
        Vertical<4>(src, dst, k);
    else
        Vertical<1>(src, dst, k);
}

void HorizontalPass(const TZkPixelBucket& src, const TZkPixelBucket& dst, int32_t k, bool blend, int32_t f)
{
    if (src.bytesPerPixel == 4)
        blend ? Horizontal<4, true>(src, dst, k, f) : Horizontal<4, false>(src, dst, k, f);
    else
        blend ? Horizontal<1, true>(src, dst, k, f) : Horizontal<1, false>(src, dst, k, f);
}

bool PassPlan(int32_t radius, int32_t& passes, int32_t& fraction)
{
    if (radius <= 0)
        return false;
    Fixed l = NearestFixed16_16(std::log2(radius / 65536.0));
    passes = l >> 16;
    fraction = l & 0xFFFF;
    return true;
}

int32_t PassStep(int32_t n)
{
    if (n >= 0)
        return int32_t(1) << std::min(n, 30);
    return int32_t((uint32_t(1) << (uint32_t(n) & 31)) & 0xFFFF);
}
} // namespace byte_filters
