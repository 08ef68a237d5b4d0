#include "ImpastoProcs.h"

#include "BrushState.h"
#include "PenSpans.h"
#include "StandardStores.h"

#include "Utility/ColorOps.h"

#include <algorithm>

namespace
{
// What the amount of a pixel is made of.
enum class Kind
{
    Pen,     // the dab depth
    Limit,   // the dab depth, never across the flat level
    Grain,   // the dab depth times the paper grain
    Lum,     // the dab depth times the clone pixel's luminance
    Weaving, // the dab depth times the clone pixel's saturation
};

constexpr int32_t kFlat = 0x8000;
constexpr uint8_t kInvert = 4, kSubtract = 8; // bits of z_drawing_mask

struct DepthSpan
{
    int n = 0;
    int mode = 1;
    const uint8_t* cov = nullptr;
    uint32_t* depth = nullptr;
    const uint32_t* frisket = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* clone = nullptr;
};

// False when the span has nothing to change or lacks a row it reads.
bool SpanOf(const VectorBrushMessage* m, Kind kind, bool readsClone, DepthSpan& c)
{
    c.n = m->count;
    c.cov = m->coverage;
    c.depth = m->depth;
    c.frisket = m->frisket;
    c.grain = m->grain;
    c.clone = m->clone;
    const int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    if (c.n <= 0 || !c.cov || !c.depth)
        return false;
    if (c.mode != 1 && !c.frisket)
        return false;
    if (kind == Kind::Grain && !c.grain)
        return false;
    return !(readsClone && !c.clone);
}

// w by selection mode: cov 257 (0..65535); (257 s cov + 128) >> 8; ((65535 -
// 257 s) cov + 128) >> 8 (at most 65279).
template <int Mode> inline uint32_t Weight(uint32_t cov, uint32_t s)
{
    if constexpr (Mode == 1)
        return cov * 257u;
    else if constexpr (Mode == 2)
        return (257u * s * cov + 128u) >> 8;
    else
        return ((65535u - 257u * s) * cov + 128u) >> 8;
}

inline uint32_t WeightOf(int mode, uint32_t cov, uint32_t s)
{
    return mode == 1 ? Weight<1>(cov, s) : mode == 2 ? Weight<2>(cov, s) : Weight<3>(cov, s);
}

// The average height under the dab: the low 16 bits of the averaged cell,
// as in every depth cell, so that the pull never leaves the range.
inline int32_t AverageHeight()
{
    return z_average & 0xFFFF;
}

// L = 77 red + 152 green + 28 blue (0..65535).
inline uint32_t Luminance(uint32_t p)
{
    return 77u * ((p >> 16) & 0xFF) + 152u * ((p >> 8) & 0xFF) + 28u * (p & 0xFF);
}

// ---- Plain forms: every product in 64 bits, so depths of 128.0 and more
// and any height difference stay exact; heights are held to 0..65535.
template <Kind K> void DepthScalar(VectorBrushMessage* m, BrushStateRec* st)
{
    DepthSpan c;
    if (!st || !SpanOf(m, K, K == Kind::Lum || K == Kind::Weaving, c))
        return;
    const int64_t D = st->depth_8_8, S = st->smoothing_8_8, z = AverageHeight();
    const bool smooth = st->smoothing > 0;
    const bool invert = st->z_drawing_mask & kInvert, subtract = st->z_drawing_mask & kSubtract;
    for (int i = 0; i < c.n; ++i)
    {
        const uint32_t cov = c.cov[i];
        if (!cov)
            continue;
        const int64_t w = WeightOf(c.mode, cov, c.mode == 1 ? 0u : c.frisket[i] >> 24);
        int64_t h = c.depth[i] & 0xFFFF;
        // h + ((S ((z - h) w >> 16)) >> 8): toward the average by the weight.
        if (smooth)
            h = std::clamp<int64_t>(h + ((S * (((z - h) * w) >> 16)) >> 8), 0, 65535);
        int64_t a = 0;
        switch (K)
        {
        case Kind::Pen:
        case Kind::Limit:
            a = (D * w) >> 15;
            break;
        case Kind::Grain:
        {
            const int64_t k = invert ? 255 - c.grain[i] : c.grain[i];
            a = (k * ((D * w) >> 8)) >> 15;
            break;
        }
        case Kind::Lum:
        {
            const int64_t L = Luminance(c.clone[i]);
            const int64_t t = invert ? (65535 - L) >> 4 : L >> 4;
            a = (t * ((D * w) >> 8)) >> 19;
            break;
        }
        case Kind::Weaving:
        {
            int64_t b = (rgb2hsv(c.clone[i]) >> 16) & 0xFF;
            if (invert)
                b = 255 - b;
            a = (b * ((D * w) >> 8)) >> 12;
            break;
        }
        }
        if (K == Kind::Limit)
            h = h > kFlat ? std::max<int64_t>(h - a, kFlat) : std::min<int64_t>(h + a, kFlat);
        else
            h = std::clamp<int64_t>(subtract ? h - a : h + a, 0, 65535);
        c.depth[i] = (c.depth[i] & 0xFFFF0000u) | uint32_t(h);
    }
}

// h' = (c w + h (65535 - w)) >> 16: the well's height by the weight.
void VectorScalar(VectorBrushMessage* m, BrushStateRec*)
{
    DepthSpan c;
    if (!SpanOf(m, Kind::Pen, true, c))
        return;
    for (int i = 0; i < c.n; ++i)
    {
        const uint32_t cov = c.cov[i];
        if (!cov)
            continue;
        const uint32_t w = WeightOf(c.mode, cov, c.mode == 1 ? 0u : c.frisket[i] >> 24);
        const uint32_t h = c.depth[i] & 0xFFFF, well = c.clone[i] & 0xFFFF;
        c.depth[i] = (c.depth[i] & 0xFFFF0000u) | ((well * w + h * (65535u - w)) >> 16);
    }
}

// ---- Vector forms: the kind, mode and smoothing fixed per span; every
// pixel computed in lanes and written back unchanged where the coverage is
// 0. D w fits 32 unsigned bits (both below 2^16). The products that would
// need more are split at a byte, all in 32 bits and exact:
//   (d w) >> 16   = (d w_hi + ((d w_lo) >> 8)) >> 8     with w = 256 w_hi + w_lo
//   (S q) >> 8    = S_hi q + ((S_lo q) >> 8)            with S = 256 S_hi + S_lo
//   (t x) >> 19   = (t x_hi + ((t x_lo) >> 8)) >> 11    with x = 256 x_hi + x_lo
// (floor((256 A + B) / 2^n) = floor((A + floor(B / 256)) / 2^(n - 8)).)

// h + ((S ((z - h) w >> 16)) >> 8), held to 0..65535.
inline int32_t Pulled(int32_t h, int32_t z, uint32_t w, int32_t Shi, int32_t Slo)
{
    const int32_t d = z - h;
    const int32_t q = (d * int32_t(w >> 8) + ((d * int32_t(w & 0xFF)) >> 8)) >> 8;
    return std::clamp(h + Shi * q + ((Slo * q) >> 8), 0, 65535);
}

template <Kind K, int Mode, bool Smooth> void DepthLanes(const DepthSpan& c, const BrushStateRec* st)
{
    const uint32_t D = st->depth_8_8;
    const int32_t Shi = st->smoothing_8_8 >> 8, Slo = st->smoothing_8_8 & 0xFF, z = AverageHeight();
    const bool invert = st->z_drawing_mask & kInvert, subtract = st->z_drawing_mask & kSubtract;
    const uint8_t* cov = c.cov;
    const uint32_t* sel = c.frisket;
    const uint8_t* grain = c.grain;
    const uint32_t* clone = c.clone;
    uint32_t* depth = c.depth;
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        const uint32_t v = cov[i];
        const uint32_t cell = depth[i];
        const uint32_t w = Weight<Mode>(v, Mode == 1 ? 0u : sel[i] >> 24);
        int32_t h = int32_t(cell & 0xFFFF);
        if constexpr (Smooth)
            h = Pulled(h, z, w, Shi, Slo);
        const uint32_t dw = D * w;
        uint32_t a;
        if constexpr (K == Kind::Pen || K == Kind::Limit)
            a = dw >> 15;
        else if constexpr (K == Kind::Grain)
        {
            const uint32_t g = grain[i];
            a = ((invert ? 255u - g : g) * (dw >> 8)) >> 15;
        }
        else if constexpr (K == Kind::Lum)
        {
            const uint32_t L = Luminance(clone[i]);
            const uint32_t t = (invert ? 65535u - L : L) >> 4, x = dw >> 8;
            a = (t * (x >> 8) + ((t * (x & 0xFF)) >> 8)) >> 11;
        }
        else
        {
            const uint32_t b = ImpastoSaturation(clone[i]);
            a = ((invert ? 255u - b : b) * (dw >> 8)) >> 12;
        }
        const int32_t amount = int32_t(a); // at most 2^21
        int32_t out;
        if constexpr (K == Kind::Limit)
            out = h > kFlat ? std::max(h - amount, kFlat) : std::min(h + amount, kFlat);
        else
            out = std::clamp(subtract ? h - amount : h + amount, 0, 65535);
        depth[i] = v ? (cell & 0xFFFF0000u) | uint32_t(out) : cell;
    }
}

template <Kind K> void DepthFast(VectorBrushMessage* m, BrushStateRec* st)
{
    DepthSpan c;
    if (!st || !SpanOf(m, K, K == Kind::Lum || K == Kind::Weaving, c))
        return;
    const bool smooth = st->smoothing > 0;
    if (c.mode == 1)
        smooth ? DepthLanes<K, 1, true>(c, st) : DepthLanes<K, 1, false>(c, st);
    else if (c.mode == 2)
        smooth ? DepthLanes<K, 2, true>(c, st) : DepthLanes<K, 2, false>(c, st);
    else
        smooth ? DepthLanes<K, 3, true>(c, st) : DepthLanes<K, 3, false>(c, st);
}

template <int Mode> void VectorLanes(const DepthSpan& c)
{
    const uint8_t* cov = c.cov;
    const uint32_t* sel = c.frisket;
    const uint32_t* well = c.clone;
    uint32_t* depth = c.depth;
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        const uint32_t v = cov[i];
        const uint32_t cell = depth[i];
        const uint32_t w = Weight<Mode>(v, Mode == 1 ? 0u : sel[i] >> 24);
        const uint32_t h = ((well[i] & 0xFFFF) * w + (cell & 0xFFFF) * (65535u - w)) >> 16;
        depth[i] = v ? (cell & 0xFFFF0000u) | h : cell;
    }
}

void VectorFast(VectorBrushMessage* m, BrushStateRec*)
{
    DepthSpan c;
    if (!SpanOf(m, Kind::Pen, true, c))
        return;
    if (c.mode == 1)
        VectorLanes<1>(c);
    else if (c.mode == 2)
        VectorLanes<2>(c);
    else
        VectorLanes<3>(c);
}
} // namespace

void vp_pen(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthFast<Kind::Pen>(m, s);
}
void vp_pen_limit(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthFast<Kind::Limit>(m, s);
}
void vp_vector(VectorBrushMessage* m, BrushStateRec* s)
{
    VectorFast(m, s);
}
void vp_pen_grain(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthFast<Kind::Grain>(m, s);
}
void vp_clone(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthFast<Kind::Lum>(m, s);
}
void vp_weaving(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthFast<Kind::Weaving>(m, s);
}

namespace ImpastoReference
{
void vp_pen(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthScalar<Kind::Pen>(m, s);
}
void vp_pen_limit(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthScalar<Kind::Limit>(m, s);
}
void vp_vector(VectorBrushMessage* m, BrushStateRec* s)
{
    VectorScalar(m, s);
}
void vp_pen_grain(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthScalar<Kind::Grain>(m, s);
}
void vp_clone(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthScalar<Kind::Lum>(m, s);
}
void vp_weaving(VectorBrushMessage* m, BrushStateRec* s)
{
    DepthScalar<Kind::Weaving>(m, s);
}
} // namespace ImpastoReference
