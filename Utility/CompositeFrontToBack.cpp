// Front-to-back compositing: the new run goes behind what the destination
// already holds; the destination's mask byte T is the transparency left.
#include "CompositeScans.h"
#include "CompositeScans_p.h"

namespace
{
using namespace composite_detail;

// One pixel with effective coverage q (already scaled by the opacity).
inline uint32_t Behind(uint32_t d, uint32_t s, int32_t q)
{
    int32_t t = int32_t(d >> 24);
    if (t == 255)
        return (s & 0x00FFFFFFu) | (uint32_t((255 - q) & 0xFF) << 24);
    if (q == 255)
        return Mix(d, s, t * 257) & 0x00FFFFFFu;
    // Union of opacities: h = A + q - Aq/255, the source's share of it l.
    int32_t a = 255 - t;
    int32_t h = a + q - ((a * q * 257) >> 16);
    int32_t l = h > 0 ? int32_t((int64_t(h - a) * 65536) / h) : 0;
    uint32_t colour = Mix(d, s, l);
    // Mix gives s whole (with its mask byte) at l >= 0x10000; the mask is replaced anyway.
    return (colour & 0x00FFFFFFu) | (uint32_t((255 - h) & 0xFF) << 24);
}

inline int32_t Effective(int32_t q, int32_t opacity)
{
    return opacity == 0x10000 ? q : int32_t((int64_t(q) * opacity) >> 16);
}

inline uint32_t* Words(CPixel* p)
{
    return reinterpret_cast<uint32_t*>(p);
}
inline const uint32_t* Words(const CPixel* p)
{
    return reinterpret_cast<const uint32_t*>(p);
}
} // namespace

void f2b_composite_scan8(int32_t opacity, CPixel* destination, const CPixel* source, const uint8_t* coverage,
                         int16_t count)
{
    if (opacity == 0 || count < 1)
        return;
    uint32_t* dst = Words(destination);
    const uint32_t* src = Words(source);
    for (int i = 0; i < count; ++i)
    {
        if ((dst[i] >> 24) == 0 || coverage[i] == 0)
            continue;
        dst[i] = Behind(dst[i], src[i], Effective(coverage[i], opacity));
    }
}

void f2b_composite_scan32(int32_t opacity, CPixel* destination, const CPixel* source, int16_t count)
{
    if (opacity == 0 || count < 1)
        return;
    uint32_t* dst = Words(destination);
    const uint32_t* src = Words(source);
    for (int i = 0; i < count; ++i)
    {
        int32_t sourceMask = int32_t(src[i] >> 24);
        if ((dst[i] >> 24) == 0 || sourceMask == 255)
            continue;
        dst[i] = Behind(dst[i], src[i], Effective(255 - sourceMask, opacity));
    }
}

void f2b_composite_flat_color8(int32_t opacity, CPixel* destination, CPixel colour, const uint8_t* coverage,
                               int16_t count)
{
    if (opacity == 0 || count < 1)
        return;
    uint32_t* dst = Words(destination);
    for (int i = 0; i < count; ++i)
    {
        if ((dst[i] >> 24) == 0 || coverage[i] == 0)
            continue;
        dst[i] = Behind(dst[i], colour, Effective(coverage[i], opacity));
    }
}

void f2b_composite_flat_color(int32_t opacity, CPixel* destination, CPixel colour, int16_t count)
{
    if (opacity == 0 || count < 1)
        return;
    // One coverage for the whole run, not scaled again.
    const int32_t q = int32_t((int64_t(opacity) * 255) >> 16);
    uint32_t* dst = Words(destination);
    for (int i = 0; i < count; ++i)
    {
        if ((dst[i] >> 24) == 0)
            continue;
        dst[i] = Behind(dst[i], colour, q);
    }
}
