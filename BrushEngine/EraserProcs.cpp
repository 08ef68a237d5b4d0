#include "EraserProcs.h"

#include "PixelMix_p.h"

using namespace PixelMix;

namespace
{
// The pen_opacity factor: (k16447 v + 64) >> 7 in mode 1, (k516 v s' + 512)
// >> 10 in modes 2 and 3; k is the same sum >> 14 or >> 17.
inline void PenWeight(const BrushStateRec* s, bool mode1, uint32_t v, uint32_t sp, uint32_t& u, uint32_t& k)
{
    if (mode1)
    {
        uint32_t x = uint32_t(s->opacity_k16447) * v + 64u;
        u = x >> 7, k = x >> 14;
    }
    else
    {
        uint32_t x = uint32_t(s->opacity_k516) * v * sp + 512u;
        u = x >> 10, k = x >> 17;
    }
}

// ---- Plain forms.
void EraserScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t u, k;
        PenWeight(s, c.mode == 1, v, c.mode == 1 ? 0 : SelectionOf(c, i), u, k);
        c.dest[i] = PlainMix(c.dest[i], s->paper_color, int(u));
    }
}

// Ramp index and selection are both the destination's own mask byte.
void MaskColorizeScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->mask_table)
        return;
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t t = c.dest[i] >> 24;
        uint32_t u, k;
        PenWeight(s, c.mode == 1, v, c.mode == 2 ? t : 255u - t, u, k);
        c.dest[i] = PlainMix(c.dest[i], s->mask_table[t], int(u));
    }
}

void GrainColorizeScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->mask_table)
        return;
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t u, k;
        PenWeight(s, c.mode == 1, v, c.mode == 1 ? 0 : SelectionOf(c, i), u, k);
        uint32_t P = s->mask_table[c.grain[i]];
        if (c.alpha)
        {
            if (k)
                c.dest[i] = TransparentMix(c.dest[i], P, int(u), int(k));
        }
        else
            c.dest[i] = PlainMix(c.dest[i], P, int(u));
    }
}

// Density factor x: opacity_u16 v 257 in mode 1, opacity_u16 v s' else.
inline uint32_t DensityAmount(const BrushStateRec* s, bool mode1, uint32_t v, uint32_t sp)
{
    return mode1 ? uint32_t(s->opacity_u16) * v * 257u : uint32_t(s->opacity_u16) * v * sp;
}

// Each channel X becomes D[(f A[X]) >> shift].
inline uint32_t Scale(const int16_t* A, const uint8_t* D, uint32_t d, uint32_t f, int shift)
{
    uint32_t r = D[(f * uint32_t(A[(d >> 16) & 0xFF])) >> shift];
    uint32_t g = D[(f * uint32_t(A[(d >> 8) & 0xFF])) >> shift];
    uint32_t b = D[(f * uint32_t(A[d & 0xFF])) >> shift];
    return (d & 0xFF000000u) | r << 16 | g << 8 | b;
}

template <bool Increase> void DensityScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table)
        return;
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t sp = c.mode == 1 ? 0 : SelectionOf(c, i);
        if (!Increase && c.mode != 1 && sp == 0)
            continue;
        uint32_t x = DensityAmount(s, c.mode == 1, v, sp);
        if (Increase)
            c.dest[i] = Scale(s->absorbance_table, s->density_table, c.dest[i], (x >> 17) | 32768u, 15);
        else
            c.dest[i] = Scale(s->absorbance_table, s->density_table, c.dest[i], 65535u - (x >> 16), 16);
    }
}

// ---- Fast forms: the mode and target fixed per span, the plain cover mix
// in lanes.
enum class Paint
{
    Paper,    // pen_eraser
    MaskRamp, // mask_colorize
    GrainRamp // grain_colorize, plain path
};

// Eight pixels a step: the weight u of each pixel in 32-bit lanes, then the
// mix X + ((16384 + u (P - X)) >> 15) of every colour channel as
// X + pmulhrsw(P - X, u) in 16-bit lanes (u < 32768, |P - X| <= 255: the
// same integer), blue and red in the even lanes, green and the top byte in
// the odd ones with the top byte's weight 0. The last pixels of the span are
// one partial step.
template <Paint K, int Mode, bool Canvas> void CoverLanes(const SpanInputs& c, const BrushStateRec* s)
{
    using namespace Lanes;
    const V factor = Set(Mode == 1 ? uint32_t(s->opacity_k16447) : uint32_t(s->opacity_k516));
    const V paper = Set(s->paper_color);
    const int* ramp = reinterpret_cast<const int*>(s->mask_table);
    const uint32_t* sel = (Canvas || K == Paint::MaskRamp) ? c.dest : c.frisket;
    const V zero = _mm256_setzero_si256(), evenBytes = Set(0x00FF00FFu), lowHalf = Set(0xFFFFu);
    // The eraser in mode 1: full coverage mixes each channel toward the paper
    // by one weight, so whole runs of it go through channel tables.
    const ChannelTables* full = nullptr;
    if constexpr (K == Paint::Paper && Mode == 1)
        if (c.n >= 16)
        {
            const uint32_t P = s->paper_color, u = (uint32_t(s->opacity_k16447) * 255u + 64u) >> 7;
            full = &ThreadChannelTables().For(
                nullptr, nullptr, uint32_t(TableKind::Mix), P & 0xFFFFFF, u, 0,
                [&](int channel, int x)
                { return Mix(x, int(P >> (16 - 8 * channel)) & 0xFF, int(u), 16384); });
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
        const V v = Bytes(c.cov + i, count);
        const V covered = _mm256_xor_si256(_mm256_cmpeq_epi32(v, zero), Set(0xFFFFFFFFu));
        if (_mm256_testz_si256(covered, covered))
            continue;
        const V d = Pixels(c.dest + i, count);
        V u;
        if constexpr (Mode == 1)
            u = _mm256_srli_epi32(_mm256_add_epi32(Mul(factor, v), Set(64)), 7);
        else
        {
            V t = _mm256_srli_epi32(Pixels(sel + i, count), 24);
            V sp = Mode == 2 ? t : _mm256_sub_epi32(Set(255), t);
            u = _mm256_srli_epi32(_mm256_add_epi32(Mul(Mul(factor, v), sp), Set(512)), 10);
        }
        V P = paper;
        if constexpr (K == Paint::MaskRamp)
            P = _mm256_i32gather_epi32(ramp, _mm256_srli_epi32(d, 24), 4);
        if constexpr (K == Paint::GrainRamp)
            P = _mm256_i32gather_epi32(ramp, Bytes(c.grain + i, count), 4);
        const V uEven = _mm256_or_si256(u, _mm256_slli_epi32(u, 16));
        const V uOdd = _mm256_and_si256(u, lowHalf);
        V e = _mm256_and_si256(d, evenBytes), o = _mm256_srli_epi16(d, 8);
        e = _mm256_add_epi16(e,
                             _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_and_si256(P, evenBytes), e), uEven));
        o = _mm256_add_epi16(o, _mm256_mulhrs_epi16(_mm256_sub_epi16(_mm256_srli_epi16(P, 8), o), uOdd));
        Write(c.dest + i, count, d, _mm256_or_si256(e, _mm256_slli_epi16(o, 8)), covered);
    }
}

// The same mix sixteen pixels a step with AVX-512, over one span or the
// rows of a rows form.
template <Paint K>
void CoverLanesAVX512(const SpanInputs& c, const BrushStateRec* s, const VectorRows* rows = nullptr)
{
    CoverLanes512::CoverMixArgs a{};
    CoverLanes512::TakeRows(a, rows, kSpanRowsAhead);
    a.dest = c.dest;
    a.coverage = c.cov;
    a.selection = (c.canvas || K == Paint::MaskRamp) ? c.dest : c.frisket;
    a.grain = c.grain;
    a.ramp = s->mask_table;
    a.count = c.n;
    a.mode = c.mode;
    a.factor = c.mode == 1 ? uint32_t(s->opacity_k16447) : uint32_t(s->opacity_k516);
    a.paint = s->paper_color;
    a.source = K == Paint::Paper      ? CoverLanes512::CoverMixArgs::Paint
               : K == Paint::MaskRamp ? CoverLanes512::CoverMixArgs::RampOfDestination
                                      : CoverLanes512::CoverMixArgs::RampOfGrain;
    CoverLanes512::CoverMixSpan(a);
}

template <Paint K> void CoverFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (K != Paint::Paper && !s->mask_table)
        return;
    if (c.n == 0)
        return;
    if (gBrushEngineAVX512.load(std::memory_order_relaxed))
    {
        CoverLanesAVX512<K>(c, s);
        return;
    }
    if (c.mode == 1)
        CoverLanes<K, 1, false>(c, s);
    else if (c.mode == 2)
        c.canvas ? CoverLanes<K, 2, true>(c, s) : CoverLanes<K, 2, false>(c, s);
    else
        c.canvas ? CoverLanes<K, 3, true>(c, s) : CoverLanes<K, 3, false>(c, s);
}

template <Paint K>
void CoverRows(void (*each)(VectorBrushMessage*, BrushStateRec*), VectorBrushMessage* m,
               const VectorRows& rows, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    // The rows share the destination's stride only when the selection is
    // the destination row itself or moves with it.
    if (!gBrushEngineAVX512.load(std::memory_order_relaxed) || (K != Paint::Paper && !s->mask_table) ||
        c.n == 0 || rows.rows <= 0)
    {
        VectorRowsEach(each, m, rows, s);
        return;
    }
    CoverLanesAVX512<K>(c, s, &rows);
}

void GrainColorizeFast(VectorBrushMessage* m, BrushStateRec* s)
{
    if (s->layer_alpha)
        GrainColorizeScalar(m, s); // the transparent rule pixel by pixel
    else
        CoverFast<Paint::GrainRamp>(m, s);
}

// Per block: the factor f of each pixel in lanes, then the look-ups.
template <bool Increase, int Mode, bool Canvas>
void DensityBlocks(const SpanInputs& c, const BrushStateRec* s)
{
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    const uint32_t u16 = s->opacity_u16;
    const uint32_t* sel = Canvas ? c.dest : c.frisket;
    uint32_t fs[kBlock];
    // Mode 1: the factor of full coverage, with its channel table (one for
    // all three channels) once the span is long enough to repay it.
    uint32_t fFull = 0;
    const ChannelTables* full = nullptr;
    if (Mode == 1 && c.n >= 16)
    {
        const uint32_t x = u16 * 255u * 257u;
        fFull = Increase ? ((x >> 17) | 32768u) : 65535u - (x >> 16);
        const int shift = Increase ? 15 : 16;
        full = &ThreadChannelTables().For(A, D, uint32_t(Increase ? TableKind::Scale15 : TableKind::Scale16),
                                          fFull, 0, 0,
                                          [&](int, int x) { return D[(fFull * uint32_t(A[x])) >> shift]; });
    }
    if (full)
    {
        // Eight pixels of full coverage through the table, the others one by one.
        const int shift = Increase ? 15 : 16;
        for (int i = 0; i < c.n; i += 8)
        {
            if (i + 8 <= c.n && FullCoverage8(c.cov + i))
            {
                const int end = FullCoverageRunEnd(c.cov, i, c.n);
                full->Run(c.dest + i, end - i);
                i = end - 8; // the loop's step follows
                continue;
            }
            for (int j = i, end = std::min(i + 8, c.n); j < end; ++j)
                if (const uint32_t v = c.cov[j]; v == 255)
                    c.dest[j] = (*full)(c.dest[j]);
                else if (v)
                {
                    const uint32_t x = u16 * v * 257u;
                    c.dest[j] =
                        Scale(A, D, c.dest[j], Increase ? ((x >> 17) | 32768u) : 65535u - (x >> 16), shift);
                }
        }
        return;
    }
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
            uint32_t x = Mode == 1 ? u16 * v * 257u : u16 * v * sp;
            uint32_t f = Increase ? ((x >> 17) | 32768u) : 65535u - (x >> 16);
            bool paint = v != 0 && (Increase || Mode == 1 || sp != 0);
            fs[j] = paint ? f : 0u;
        }
        // f is never 0 for a painted pixel (at least 1, or 32768).
        for (int j = 0; j < n; ++j)
            if (fs[j])
                c.dest[from + j] = Scale(A, D, c.dest[from + j], fs[j], Increase ? 15 : 16);
    }
}

template <bool Increase> void DensityFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c = InputsOf(m, s);
    if (!s->absorbance_table || !s->density_table || c.n == 0)
        return;
    if (c.mode == 1)
        DensityBlocks<Increase, 1, false>(c, s);
    else if (c.mode == 2)
        c.canvas ? DensityBlocks<Increase, 2, true>(c, s) : DensityBlocks<Increase, 2, false>(c, s);
    else
        c.canvas ? DensityBlocks<Increase, 3, true>(c, s) : DensityBlocks<Increase, 3, false>(c, s);
}
} // namespace

void pen_eraser(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverFast<Paint::Paper>(m, s);
}
void mask_colorize(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverFast<Paint::MaskRamp>(m, s);
}
void pen_eraser_rows(VectorBrushMessage* m, const VectorRows& rows, BrushStateRec* s)
{
    CoverRows<Paint::Paper>(pen_eraser, m, rows, s);
}
void mask_colorize_rows(VectorBrushMessage* m, const VectorRows& rows, BrushStateRec* s)
{
    CoverRows<Paint::MaskRamp>(mask_colorize, m, rows, s);
}
void grain_colorize(VectorBrushMessage* m, BrushStateRec* s)
{
    GrainColorizeFast(m, s);
}
void pen_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    DensityFast<false>(m, s);
}
void pen_increase_density(VectorBrushMessage* m, BrushStateRec* s)
{
    DensityFast<true>(m, s);
}

namespace EraserReference
{
void pen_eraser(VectorBrushMessage* m, BrushStateRec* s)
{
    EraserScalar(m, s);
}
void mask_colorize(VectorBrushMessage* m, BrushStateRec* s)
{
    MaskColorizeScalar(m, s);
}
void grain_colorize(VectorBrushMessage* m, BrushStateRec* s)
{
    GrainColorizeScalar(m, s);
}
void pen_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    DensityScalar<false>(m, s);
}
void pen_increase_density(VectorBrushMessage* m, BrushStateRec* s)
{
    DensityScalar<true>(m, s);
}
} // namespace EraserReference
