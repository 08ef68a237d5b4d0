#include "WetPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Renderer
{
namespace
{
// The three absorptions of a wet pixel after the fringe, blue first.
struct Absorption
{
    int a[3];
};

Absorption AbsorptionOf(uint32_t w, float fringe)
{
    Absorption out;
    const int m = int(w >> 24);
    // NaN or a negative fringe counts as none.
    const float deepen = fringe > 0.0f ? 1.0f + fringe * float(255 - m) / 255.0f : 1.0f;
    for (int k = 0; k < 3; ++k)
    {
        const int a = 255 - int((w >> (8 * k)) & 0xFF);
        if (deepen == 1.0f || a == 0)
            out.a[k] = a;
        else
            out.a[k] = int(std::min(255.0f, std::nearbyint(float(a) * deepen)));
    }
    return out;
}

// c (255 - a) / 255, rounded.
inline uint32_t Filter(uint32_t c, int a)
{
    return (c * uint32_t(255 - a) + 127) / 255;
}

uint32_t OverCanvas(uint32_t d, const Absorption& A)
{
    uint32_t out = d & 0xFF000000u;
    for (int k = 0; k < 3; ++k)
        out |= Filter((d >> (8 * k)) & 0xFF, A.a[k]) << (8 * k);
    return out;
}

uint32_t OverLayer(uint32_t d, const Absorption& A)
{
    const int t = int(d >> 24);
    if (t == 0)
        return OverCanvas(d, A);
    const float o = float(255 - t);
    const int strongest = std::max({A.a[0], A.a[1], A.a[2]});
    const float o2 = o + float(strongest) * (255.0f - o) / 255.0f;
    if (o2 <= 0.0f)
        return d; // nothing opaque before or after: no paint shows
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
    {
        const float c = float((d >> (8 * k)) & 0xFF);
        const float seen = (c * o + 255.0f * (255.0f - o)) / 255.0f;
        const float filtered = seen * float(255 - A.a[k]) / 255.0f;
        const float c2 = (255.0f * filtered - 255.0f * (255.0f - o2)) / o2;
        out |= uint32_t(std::clamp(std::nearbyint(c2), 0.0f, 255.0f)) << (8 * k);
    }
    const int t2 = 255 - int(std::nearbyint(o2));
    return out | uint32_t(std::clamp(t2, 0, 255)) << 24;
}

template <bool Layer> void Apply(unsigned* dst, const unsigned* wet, long count, float fringe)
{
    if (!dst || !wet)
        return;
    for (long i = 0; i < count; ++i)
    {
        const uint32_t w = wet[i];
        if (w == 0)
            continue;
        const Absorption A = AbsorptionOf(w, fringe);
        dst[i] = Layer ? OverLayer(dst[i], A) : OverCanvas(dst[i], A);
    }
}
} // namespace

void applyWetPaint(unsigned* dst, const unsigned* wet, long count, float fringe)
{
    Apply<false>(dst, wet, count, fringe);
}

void applyWetPaintLayer(unsigned* dst, const unsigned* wet, long count, float fringe)
{
    Apply<true>(dst, wet, count, fringe);
}
} // namespace Renderer
