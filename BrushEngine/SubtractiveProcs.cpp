#include "SubtractiveProcs.h"

#include "BrushEngineHost.h"
#include "PixelMix_p.h"

#include "Source/Variants/BrushDefinition.h"

using namespace PixelMix;

namespace
{
enum class Sub
{
    Pen,       // pen_subtractive
    GrainPen,  // grain_pen_subtractive
    GrainBand, // grain_bandpass_subtractive
    Band       // bandpass_subtractive: the band of grain 0
};

struct Factors
{
    uint32_t k258, k257, u16, A, grain_u16, grain_k257;
};

Factors FactorsOf(const BrushStateRec* s)
{
    return {s->opacity_k258,    s->opacity_k257, s->opacity_u16,
            uint32_t(s->grain), s->grain_u16,    s->grain_k257};
}

// Band level L: (grain_u16 v) >> 16 in mode 1, (grain_k257 v s') >> 16 else.
inline uint32_t Level(const Factors& f, bool mode1, uint32_t v, uint32_t sp)
{
    return mode1 ? (f.grain_u16 * v) >> 16 : (f.grain_k257 * v * sp) >> 16;
}

// h and k of one pixel; false when the pixel is outside the band.
template <Sub K>
inline bool SubWeight(const Factors& f, bool mode1, uint32_t v, uint32_t g, uint32_t sp, uint32_t& h,
                      uint32_t& k)
{
    if constexpr (K == Sub::Pen)
    {
        if (mode1)
            h = (f.u16 * v * 257u) >> 16, k = (f.u16 * v) / 65281u;
        else
        {
            uint32_t x = f.k258 * v * sp;
            h = x >> 8, k = x >> 16;
        }
        return true;
    }
    else if constexpr (K == Sub::GrainPen)
    {
        uint32_t G = GrainTerm(f.A, g);
        if (mode1)
        {
            uint32_t x = f.k258 * v * G;
            h = x >> 8, k = x >> 16;
        }
        else
        {
            uint32_t x = f.k257 * v * sp * G;
            h = x >> 16, k = x >> 24;
        }
        return true;
    }
    else
    {
        uint32_t b = BandWeight(Level(f, mode1, v, sp), K == Sub::Band ? 0u : g);
        h = f.k257 * b, k = h >> 8;
        return b != 0;
    }
}

// ---- Plain forms: the rules pixel by pixel, the mode asked at each pixel.
template <Sub K> void SubtractiveScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table)
        return;
    Factors f = FactorsOf(s);
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t sp = c.mode == 1 ? 0 : SelectionOf(c, i);
        uint32_t g = K == Sub::Pen || K == Sub::Band ? 0 : c.grain[i];
        uint32_t h, k;
        if (!SubWeight<K>(f, c.mode == 1, v, g, sp, h, k))
            continue;
        if (c.alpha && k == 0)
            continue;
        PaintAbsorbance p = AbsorbanceOf(s->absorbance_table, s->cur_color);
        c.dest[i] = SubtractPixel(s->absorbance_table, s->density_table, c.dest[i], p, h, int(k), c.alpha);
    }
}

// ---- Fast forms: per block, the weights of every pixel in lanes (mode and
// target fixed for the span), then the look-ups of the painted pixels.
template <Sub K, int Mode, bool Canvas>
void SubtractiveBlocks(const SpanInputs& c, const Factors& f, const BrushStateRec* s)
{
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    const PaintAbsorbance p = AbsorbanceOf(A, s->cur_color);
    const uint32_t* sel = Canvas ? c.dest : c.frisket;
    const bool alpha = c.alpha;
    uint32_t hs[kBlock], ks[kBlock];
    uint8_t paint[kBlock];
    for (int from = 0; from < c.n; from += kBlock)
    {
        const int n = std::min(kBlock, c.n - from);
        const uint8_t* cov = c.cov + from;
        const uint8_t* grain = c.grain ? c.grain + from : nullptr;
        const uint32_t* selRow = Mode == 1 ? nullptr : sel + from;
#pragma omp simd
        for (int j = 0; j < n; ++j)
        {
            uint32_t v = cov[j];
            uint32_t sp = 0;
            if constexpr (Mode != 1)
                sp = Mode == 2 ? selRow[j] >> 24 : 255u - (selRow[j] >> 24);
            uint32_t g = 0;
            if constexpr (K == Sub::GrainPen || K == Sub::GrainBand)
                g = grain[j];
            uint32_t h = 0, k = 0;
            bool in = SubWeight<K>(f, Mode == 1, v, g, sp, h, k);
            hs[j] = h, ks[j] = k;
            paint[j] = uint8_t(v != 0 && in && (!alpha || k != 0));
        }
        uint32_t* d = c.dest + from;
        for (int j = 0; j < n; ++j)
            if (paint[j])
                d[j] = SubtractPixel(A, D, d[j], p, hs[j], int(ks[j]), alpha);
    }
}

// The weights of eight pixels in lanes, as SubWeight gives them; `in` the
// lanes inside the band (all for the pen forms). k is not needed on an
// opaque layer.
template <Sub K, int Mode>
inline Lanes::V SubWeightLanes(const Factors& f, Lanes::V v, Lanes::V g, Lanes::V sp, Lanes::V& in)
{
    using namespace Lanes;
    if constexpr (K == Sub::Pen)
    {
        if constexpr (Mode == 1)
            return _mm256_srli_epi32(Mul(Mul(Set(f.u16), v), Set(257)), 16);
        else
            return _mm256_srli_epi32(Mul(Mul(Set(f.k258), v), sp), 8);
    }
    else if constexpr (K == Sub::GrainPen)
    {
        V G = _mm256_sub_epi32(Set(255),
                               _mm256_srli_epi32(_mm256_sub_epi32(Set(f.A * 255u), Mul(Set(f.A), g)), 16));
        if constexpr (Mode == 1)
            return _mm256_srli_epi32(Mul(Mul(Set(f.k258), v), G), 8);
        else
            return _mm256_srli_epi32(Mul(Mul(Mul(Set(f.k257), v), sp), G), 16);
    }
    else
    {
        // b = min(8 (L - q), 255) where q = g >> 3 lies below the level L, else 0.
        V L = Mode == 1 ? _mm256_srli_epi32(Mul(Set(f.grain_u16), v), 16)
                        : _mm256_srli_epi32(Mul(Mul(Set(f.grain_k257), v), sp), 16);
        V q = K == Sub::Band ? _mm256_setzero_si256() : _mm256_srli_epi32(g, 3);
        V b = _mm256_min_epi32(_mm256_slli_epi32(_mm256_sub_epi32(L, q), 3), Set(255));
        in = _mm256_cmpgt_epi32(L, q);
        return Mul(Set(f.k257), _mm256_and_si256(b, in));
    }
}

// On an opaque layer: eight pixels a step, the weights and the six table
// look-ups of each pixel in lanes; the span's last pixels one partial step.
template <Sub K, int Mode, bool Canvas>
void SubtractiveLanes(const SpanInputs& c, const Factors& f, const BrushStateRec* s)
{
    using namespace Lanes;
    const Absorbances A(s->absorbance_table);
    const uint8_t* D = s->density_table;
    const PaintAbsorbance p = AbsorbanceOf(s->absorbance_table, s->cur_color);
    const V aR = Set(p.r), aG = Set(p.g), aB = Set(p.b);
    const V zero = _mm256_setzero_si256();
    // Mode 1 without grain: the channel tables of the full-coverage weight,
    // when it paints (with grain each pixel's weight has its own byte).
    const ChannelTables* full = nullptr;
    if constexpr (Mode == 1 && (K == Sub::Pen || K == Sub::Band))
    {
        V in = Set(0xFFFFFFFFu);
        const uint32_t h = uint32_t(_mm256_cvtsi256_si32(SubWeightLanes<K, 1>(f, Set(255), zero, zero, in)));
        if (_mm256_cvtsi256_si32(in) != 0 && c.n >= 16)
        {
            const int16_t* At = s->absorbance_table;
            full = &ThreadChannelTables().For(
                At, D, uint32_t(TableKind::Subtract), p.r << 16 | p.g, p.b, h,
                [&](int channel, int x)
                {
                    const uint32_t a = channel == 0 ? p.r : channel == 1 ? p.g : p.b;
                    return D[uint32_t(At[x]) + ((a * h) >> 16)];
                });
        }
    }
    for (int i = 0; i < c.n; i += 8)
    {
        const int count = std::min(8, c.n - i);
        if (count == 8 && NoCoverage8(c.cov + i))
            continue;
        if (full && count == 8 && FullCoverage8(c.cov + i))
        {
            const int end = FullCoverageRunEnd(c.cov, i, c.n);
            full->Run(c.dest + i, end - i);
            i = end - 8; // the loop's step follows
            continue;
        }
        V v = Bytes(c.cov + i, count);
        V paint = _mm256_xor_si256(_mm256_cmpeq_epi32(v, zero), Set(0xFFFFFFFFu));
        if (_mm256_testz_si256(paint, paint))
            continue;
        V sp = zero;
        if constexpr (Mode != 1)
        {
            V sel = _mm256_srli_epi32(Pixels((Canvas ? c.dest : c.frisket) + i, count), 24);
            sp = Mode == 2 ? sel : _mm256_sub_epi32(Set(255), sel);
        }
        V g = zero;
        if constexpr (K == Sub::GrainPen || K == Sub::GrainBand)
            g = Bytes(c.grain + i, count);
        V in = paint;
        V h = SubWeightLanes<K, Mode>(f, v, g, sp, in);
        if constexpr (K == Sub::Band || K == Sub::GrainBand)
        {
            // Outside the band the pixel stays.
            paint = _mm256_and_si256(paint, in);
            if (_mm256_testz_si256(paint, paint))
                continue;
        }
        V d = Pixels(c.dest + i, count);
        Write(c.dest + i, count, d, Subtract(A, D, d, aR, aG, aB, h), paint);
    }
}

template <Sub K> void SubtractiveFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table || c.n == 0)
        return;
    Factors f = FactorsOf(s);
    if (!c.alpha)
    {
        if (c.mode == 1)
            SubtractiveLanes<K, 1, false>(c, f, s);
        else if (c.mode == 2)
            c.canvas ? SubtractiveLanes<K, 2, true>(c, f, s) : SubtractiveLanes<K, 2, false>(c, f, s);
        else
            c.canvas ? SubtractiveLanes<K, 3, true>(c, f, s) : SubtractiveLanes<K, 3, false>(c, f, s);
        return;
    }
    if (c.mode == 1)
        SubtractiveBlocks<K, 1, false>(c, f, s);
    else if (c.mode == 2)
        c.canvas ? SubtractiveBlocks<K, 2, true>(c, f, s) : SubtractiveBlocks<K, 2, false>(c, f, s);
    else
        c.canvas ? SubtractiveBlocks<K, 3, true>(c, f, s) : SubtractiveBlocks<K, 3, false>(c, f, s);
}

// ---- grain_bandpass_opacity and its clone form: cover mixing with the band
// weight w = opacity_k257 b: u = w >> 1, k = w >> 8.
struct CloneFlags
{
    bool obey = false, copy = false;
};
CloneFlags CloneFlagsOf()
{
    CloneFlags cf;
    if (glbTavrin.bdef)
        cf.obey = glbTavrin.bdef->clone_flags & 1, cf.copy = glbTavrin.bdef->clone_flags & 2;
    return cf;
}

// One covered pixel of the band cover; false when it stays as it is.
template <bool Clone>
inline bool BandCoverPixel(const SpanInputs& c, const CloneFlags& cf, uint32_t paint, uint32_t u, uint32_t k,
                           int i, uint32_t& out)
{
    uint32_t d = c.dest[i];
    uint32_t P = paint;
    if constexpr (Clone)
    {
        P = c.clone[i];
        uint32_t a = P >> 24;
        if (cf.obey)
            u = u * (255u - a) / 255u;
        k = u >> 7;
        if (cf.copy)
        {
            out = (PlainMix(d, P, int(u)) & 0xFFFFFFu) | std::min(d >> 24, a) << 24;
            return true;
        }
    }
    if (c.alpha)
    {
        if (k == 0)
            return false;
        out = TransparentMix(d, P, int(u), int(k));
        return true;
    }
    out = PlainMix(d, P, int(u));
    return true;
}

template <bool Clone> void BandCoverScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    Factors f = FactorsOf(s);
    CloneFlags cf = Clone ? CloneFlagsOf() : CloneFlags{};
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t sp = c.mode == 1 ? 0 : SelectionOf(c, i);
        uint32_t b = BandWeight(Level(f, c.mode == 1, v, sp), c.grain[i]);
        if (!b)
            continue;
        uint32_t w = f.k257 * b;
        uint32_t out;
        if (BandCoverPixel<Clone>(c, cf, s->cur_color, w >> 1, w >> 8, i, out))
            c.dest[i] = out;
    }
}

// Plain path without clone flags in lanes: every channel mixed with u, the
// covered in-band pixels selected at the end.
template <int Mode, bool Canvas, bool Clone>
void BandCoverLanes(const SpanInputs& c, const Factors& f, uint32_t paint)
{
    const uint32_t* sel = Canvas ? c.dest : c.frisket;
    uint32_t* d = c.dest;
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        uint32_t sp = 0;
        if constexpr (Mode != 1)
            sp = Mode == 2 ? sel[i] >> 24 : 255u - (sel[i] >> 24);
        uint32_t L = Mode == 1 ? (f.grain_u16 * v) >> 16 : (f.grain_k257 * v * sp) >> 16;
        uint32_t q = uint32_t(c.grain[i]) >> 3;
        uint32_t b = q < L ? std::min(8u * (L - q), 255u) : 0u;
        int u = int((f.k257 * b) >> 1);
        uint32_t x = d[i];
        uint32_t P = Clone ? c.clone[i] : paint;
        int R = Mix(int(x >> 16) & 0xFF, int(P >> 16) & 0xFF, u, 16384);
        int G = Mix(int(x >> 8) & 0xFF, int(P >> 8) & 0xFF, u, 16384);
        int B = Mix(int(x) & 0xFF, int(P) & 0xFF, u, 16384);
        uint32_t mixed = (x & 0xFF000000u) | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
        d[i] = (v != 0 && b != 0) ? mixed : x;
    }
}

template <bool Clone> void BandCoverFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (c.n == 0)
        return;
    Factors f = FactorsOf(s);
    CloneFlags cf = Clone ? CloneFlagsOf() : CloneFlags{};
    if (!c.alpha && !cf.obey && !cf.copy)
    {
        if (c.mode == 1)
            BandCoverLanes<1, false, Clone>(c, f, s->cur_color);
        else if (c.mode == 2)
            c.canvas ? BandCoverLanes<2, true, Clone>(c, f, s->cur_color)
                     : BandCoverLanes<2, false, Clone>(c, f, s->cur_color);
        else
            c.canvas ? BandCoverLanes<3, true, Clone>(c, f, s->cur_color)
                     : BandCoverLanes<3, false, Clone>(c, f, s->cur_color);
        return;
    }
    BandCoverScalar<Clone>(m, s);
}

// ---- grain_threshold_subtractive: a fixed deposit (opacity_u16) where the
// grain passes the threshold; on a transparent layer the seen colour is
// stored opaque.
inline bool ThresholdPasses(const Factors& f, bool mode1, uint32_t v, uint32_t g, uint32_t sp)
{
    if (mode1)
        return ((f.grain_u16 * v) >> 13) >= g;
    return sp != 0 && ((f.grain_k257 * v * sp) >> 13) >= g;
}

inline uint32_t ThresholdDeposit(const int16_t* A, const uint8_t* D, uint32_t d, const PaintAbsorbance& p,
                                 uint32_t u16, bool alpha)
{
    int R = int(d >> 16) & 0xFF, G = int(d >> 8) & 0xFF, B = int(d) & 0xFF;
    if (!alpha)
        return Subtract(A, D, d >> 24, R, G, B, p, u16);
    int t = int(d >> 24);
    return Subtract(A, D, 0, Seen(R, t), Seen(G, t), Seen(B, t), p, u16);
}

void ThresholdScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table)
        return;
    Factors f = FactorsOf(s);
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t sp = c.mode == 1 ? 0 : SelectionOf(c, i);
        if (!ThresholdPasses(f, c.mode == 1, v, c.grain[i], sp))
            continue;
        PaintAbsorbance p = AbsorbanceOf(s->absorbance_table, s->cur_color);
        c.dest[i] = ThresholdDeposit(s->absorbance_table, s->density_table, c.dest[i], p, f.u16, c.alpha);
    }
}

template <int Mode, bool Canvas>
void ThresholdBlocks(const SpanInputs& c, const Factors& f, const BrushStateRec* s)
{
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    const PaintAbsorbance p = AbsorbanceOf(A, s->cur_color);
    const uint32_t* sel = Canvas ? c.dest : c.frisket;
    uint8_t pass[kBlock];
    for (int from = 0; from < c.n; from += kBlock)
    {
        const int n = std::min(kBlock, c.n - from);
#pragma omp simd
        for (int j = 0; j < n; ++j)
        {
            int i = from + j;
            uint32_t v = c.cov[i];
            uint32_t sp = 0;
            if constexpr (Mode != 1)
                sp = Mode == 2 ? sel[i] >> 24 : 255u - (sel[i] >> 24);
            pass[j] = uint8_t(v != 0 && ThresholdPasses(f, Mode == 1, v, c.grain[i], sp));
        }
        for (int j = 0; j < n; ++j)
            if (pass[j])
                c.dest[from + j] = ThresholdDeposit(A, D, c.dest[from + j], p, f.u16, c.alpha);
    }
}

void ThresholdFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table || c.n == 0)
        return;
    Factors f = FactorsOf(s);
    if (c.mode == 1)
        ThresholdBlocks<1, false>(c, f, s);
    else if (c.mode == 2)
        c.canvas ? ThresholdBlocks<2, true>(c, f, s) : ThresholdBlocks<2, false>(c, f, s);
    else
        c.canvas ? ThresholdBlocks<3, true>(c, f, s) : ThresholdBlocks<3, false>(c, f, s);
}
} // namespace

void pen_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveFast<Sub::Pen>(m, s);
}
void grain_pen_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveFast<Sub::GrainPen>(m, s);
}
void grain_bandpass_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    BandCoverFast<false>(m, s);
}
void grain_clone_bandpass_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    BandCoverFast<true>(m, s);
}
void grain_bandpass_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveFast<Sub::GrainBand>(m, s);
}
void bandpass_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveFast<Sub::Band>(m, s);
}
void grain_threshold_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ThresholdFast(m, s);
}

namespace SubtractiveReference
{
void pen_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveScalar<Sub::Pen>(m, s);
}
void grain_pen_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveScalar<Sub::GrainPen>(m, s);
}
void grain_bandpass_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    BandCoverScalar<false>(m, s);
}
void grain_clone_bandpass_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    BandCoverScalar<true>(m, s);
}
void grain_bandpass_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveScalar<Sub::GrainBand>(m, s);
}
void bandpass_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    SubtractiveScalar<Sub::Band>(m, s);
}
void grain_threshold_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ThresholdScalar(m, s);
}
} // namespace SubtractiveReference
