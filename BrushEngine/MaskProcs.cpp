#include "MaskProcs.h"

#include "CoverProcs_p.h"
#include "PixelMix_p.h"

using namespace PixelMix;

namespace
{
enum class Mk
{
    Pen,          // pen_mask
    Eraser,       // mask_eraser: pen_mask toward 255
    Flat,         // flat_mask_overwrite
    GrainPen,     // grain_pen_opacity_mask
    GrainBand,    // grain_bandpass_opacity_mask
    ThreshOver,   // grain_threshold_overwrite_mask
    PenSub,       // pen_subtractive_mask
    GrainPenSub,  // grain_pen_subtractive_mask
    GrainBandSub, // grain_bandpass_subtractive_mask
    BandSub,      // bandpass_subtractive_mask (grain taken as 0)
    ThreshSub,    // grain_threshold_subtractive_mask
    ZBuf          // pen_zbuf_mask
};

constexpr bool UsesTables(Mk k)
{
    return k == Mk::PenSub || k == Mk::GrainPenSub || k == Mk::GrainBandSub || k == Mk::BandSub ||
           k == Mk::ThreshSub;
}
constexpr bool ReadsGrain(Mk k)
{
    return k == Mk::GrainPen || k == Mk::GrainBand || k == Mk::ThreshOver || k == Mk::GrainPenSub ||
           k == Mk::GrainBandSub || k == Mk::ThreshSub;
}

struct MaskFactors
{
    uint32_t k16447, k516, k258, k257, u16, opacity, A, grain_u16, grain_k257;
    uint32_t T;
};

MaskFactors FactorsOf(const BrushStateRec* s, Mk k)
{
    return {s->opacity_k16447,  s->opacity_k516,
            s->opacity_k258,    s->opacity_k257,
            s->opacity_u16,     uint32_t(s->opacity),
            uint32_t(s->grain), s->grain_u16,
            s->grain_k257,      k == Mk::Eraser ? 255u : (s->cur_color & 0xFFu)};
}

// What one covered pixel does, from its coverage v, grain byte g and
// selection value s' (0 in mode 1): op 0 leaves the byte, 1 mixes it with
// u, 2 subtracts with h, 3 sets it to T, 4 deposits the fixed amount, 5
// keeps the larger of it and n (in h).
struct MaskStep
{
    uint32_t op, amount;
};

template <Mk K> inline MaskStep StepOf(const MaskFactors& f, bool mode1, uint32_t v, uint32_t g, uint32_t sp)
{
    if constexpr (K == Mk::Pen || K == Mk::Eraser)
        return {1u, mode1 ? (f.k16447 * v + 64u) >> 7 : (f.k516 * sp * v + 512u) >> 10};
    else if constexpr (K == Mk::Flat)
        return {1u, mode1 ? f.u16 / 2u : (f.k257 * sp) >> 1};
    else if constexpr (K == Mk::GrainPen)
    {
        uint32_t G = GrainTerm(f.A, g);
        return {1u, mode1 ? (f.k516 * v * G + 512u) >> 10 : (f.k257 * v * sp * G) >> 17};
    }
    else if constexpr (K == Mk::GrainBand || K == Mk::GrainBandSub || K == Mk::BandSub)
    {
        uint32_t L = mode1 ? (f.grain_u16 * v) >> 16 : (f.grain_k257 * v * sp) >> 16;
        uint32_t b = BandWeight(L, K == Mk::BandSub ? 0u : g);
        if (!b)
            return {0u, 0u};
        return K == Mk::GrainBand ? MaskStep{1u, (f.k257 * b) >> 1} : MaskStep{2u, f.k257 * b};
    }
    else if constexpr (K == Mk::ThreshOver || K == Mk::ThreshSub)
    {
        bool pass = mode1 ? ((f.grain_u16 * v) >> 13) >= g : sp != 0 && ((f.grain_k257 * v * sp) >> 13) >= g;
        return {pass ? (K == Mk::ThreshOver ? 3u : 4u) : 0u, 0u};
    }
    else if constexpr (K == Mk::PenSub)
        return {2u, mode1 ? (f.u16 * v * 257u) >> 16 : (f.k258 * sp * v) >> 8};
    else if constexpr (K == Mk::GrainPenSub)
    {
        uint32_t G = GrainTerm(f.A, g);
        return {2u, mode1 ? (f.k258 * v * G) >> 8 : (f.k257 * v * sp * G) >> 16};
    }
    else
        return {5u, mode1 ? (f.opacity * v) >> 16 : (f.k257 * sp * v) >> 16};
}

// m + ((u (T - m) + 16384) >> 15), u as a signed 16-bit value, low 8 bits.
inline uint32_t MixByte(uint32_t m, uint32_t T, uint32_t u)
{
    int32_t su = int16_t(uint16_t(u));
    return uint32_t(int32_t(m) + ((su * (int32_t(T) - int32_t(m)) + 16384) >> 15)) & 0xFFu;
}

inline uint32_t Apply(const MaskStep& st, const MaskFactors& f, uint32_t m, const int16_t* A,
                      const uint8_t* D)
{
    switch (st.op)
    {
    case 1:
        return MixByte(m, f.T, st.amount);
    case 2:
        return D[uint32_t(A[m]) + ((uint32_t(A[f.T]) * st.amount) >> 16)];
    case 3:
        return f.T;
    case 4:
        return D[uint32_t(A[m]) + ((uint32_t(A[f.T]) * f.u16) >> 16)];
    case 5:
        return std::max(m, st.amount);
    default:
        return m;
    }
}

struct MaskSpan
{
    int n = 0, mode = 1, step = 4, offset = 0;
    uint8_t* dest = nullptr;
    const uint8_t* cov = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* frisket = nullptr;
};

MaskSpan MaskSpanOf(const VectorBrushMessage* m, const BrushStateRec* s)
{
    MaskSpan c;
    c.n = m->count > 0 ? m->count : 0;
    int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    c.step = s->mask_step;
    c.offset = s->mask_offset;
    c.dest = static_cast<uint8_t*>(m->dest);
    c.cov = m->coverage;
    c.grain = m->grain;
    c.frisket = m->frisket;
    return c;
}

// ---- Plain form: each pixel's rule, the mode asked at each pixel.
template <Mk K> void MaskScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    MaskSpan c = MaskSpanOf(m, s);
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    if (UsesTables(K) && (!A || !D))
        return;
    MaskFactors f = FactorsOf(s, K);
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t sp = 0;
        if (c.mode != 1)
        {
            uint32_t sel = c.frisket[i] >> 24;
            sp = c.mode == 2 ? sel : 255u - sel;
        }
        uint32_t g = ReadsGrain(K) ? c.grain[i] : 0u;
        uint8_t* byte = c.dest + ptrdiff_t(i) * c.step;
        *byte = uint8_t(Apply(StepOf<K>(f, c.mode == 1, v, g, sp), f, *byte, A, D));
    }
}

// ---- Fast forms. The arithmetic procedures run in lanes with the step
// fixed; the table procedures take their amounts in lanes per block, then
// the look-ups one by one.
// The mask byte as one byte of 32-bit pixels: whole pixels are read and
// written, which the vector unit does in lanes where strided bytes it
// cannot; the other three bytes go back as they were.
template <Mk K, int Mode> void MaskPixelLanes(const MaskSpan& c, const MaskFactors& f, int offset)
{
    uint32_t* px = reinterpret_cast<uint32_t*>(c.dest - offset);
    const int shift = 8 * offset;
    const uint32_t keep = ~(0xFFu << shift);
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        uint32_t sp = 0;
        if constexpr (Mode != 1)
            sp = Mode == 2 ? c.frisket[i] >> 24 : 255u - (c.frisket[i] >> 24);
        uint32_t g = 0;
        if constexpr (ReadsGrain(K))
            g = c.grain[i];
        MaskStep st = StepOf<K>(f, Mode == 1, v, g, sp);
        uint32_t p = px[i];
        uint32_t m = (p >> shift) & 0xFFu;
        uint32_t out;
        if constexpr (K == Mk::ZBuf)
            out = std::max(m, st.amount);
        else if constexpr (K == Mk::ThreshOver)
            out = st.op ? f.T : m;
        else
            out = st.op ? MixByte(m, f.T, st.amount) : m;
        // The byte alone: a zbuf amount past 255 (opacity above 1) keeps
        // its low eight bits, as the plain form's byte store does, and
        // never reaches the pixel's next byte.
        px[i] = (p & keep) | ((v ? out : m) & 0xFFu) << shift;
    }
}

template <Mk K, int Mode, int Step> void MaskLanes(const MaskSpan& c, const MaskFactors& f)
{
    uint8_t* d = c.dest;
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        uint32_t sp = 0;
        if constexpr (Mode != 1)
            sp = Mode == 2 ? c.frisket[i] >> 24 : 255u - (c.frisket[i] >> 24);
        uint32_t g = 0;
        if constexpr (ReadsGrain(K))
            g = c.grain[i];
        MaskStep st = StepOf<K>(f, Mode == 1, v, g, sp);
        uint32_t m = d[i * Step];
        uint32_t out;
        if constexpr (K == Mk::ZBuf)
            out = std::max(m, st.amount);
        else if constexpr (K == Mk::ThreshOver)
            out = st.op ? f.T : m;
        else
            out = st.op ? MixByte(m, f.T, st.amount) : m;
        d[i * Step] = uint8_t(v ? out : m);
    }
}

template <Mk K, int Mode, int Step>
void MaskBlocks(const MaskSpan& c, const MaskFactors& f, const int16_t* A, const uint8_t* D)
{
    uint32_t ops[kBlock], amounts[kBlock];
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
                sp = Mode == 2 ? c.frisket[i] >> 24 : 255u - (c.frisket[i] >> 24);
            uint32_t g = 0;
            if constexpr (ReadsGrain(K))
                g = c.grain[i];
            MaskStep st = StepOf<K>(f, Mode == 1, v, g, sp);
            ops[j] = v ? st.op : 0u;
            amounts[j] = st.amount;
        }
        const ptrdiff_t step = Step ? Step : c.step;
        uint8_t* d = c.dest + ptrdiff_t(from) * step;
        for (int j = 0; j < n; ++j)
            if (ops[j])
                d[j * step] = uint8_t(Apply(MaskStep{ops[j], amounts[j]}, f, d[j * step], A, D));
    }
}

template <Mk K, int Mode, int Step>
void MaskRun(const MaskSpan& c, const MaskFactors& f, const int16_t* A, const uint8_t* D)
{
    if constexpr (UsesTables(K) || Step == 0)
        MaskBlocks<K, Mode, Step>(c, f, A, D);
    else
        MaskLanes<K, Mode, Step>(c, f);
}

template <Mk K, int Mode>
void MaskByStep(const MaskSpan& c, const MaskFactors& f, const int16_t* A, const uint8_t* D)
{
    // A tile pixel's byte: its 32-bit pixel starts mask_offset bytes before.
    if (c.step == 4 && c.offset >= 0 && c.offset < 4 && !UsesTables(K) &&
        reinterpret_cast<uintptr_t>(c.dest - c.offset) % alignof(uint32_t) == 0)
        MaskPixelLanes<K, Mode>(c, f, c.offset);
    else if (c.step == 4)
        MaskRun<K, Mode, 4>(c, f, A, D);
    else if (c.step == 1)
        MaskRun<K, Mode, 1>(c, f, A, D);
    else
        MaskRun<K, Mode, 0>(c, f, A, D); // any other layout: the step read at run time
}

// The kinds that run sixteen values a step with AVX-512, where the layout
// allows: bytes one apart, or one byte of aligned 32-bit pixels.
constexpr bool HasLanes512(Mk k)
{
    return k == Mk::Pen || k == Mk::Eraser || k == Mk::Flat || k == Mk::ZBuf;
}

template <Mk K> bool TakesLanes512(const MaskSpan& c)
{
    if (!HasLanes512(K) || !gBrushEngineAVX512.load(std::memory_order_relaxed))
        return false;
    if (c.step == 1)
        return true;
    return c.step == 4 && c.offset >= 0 && c.offset < 4 &&
           reinterpret_cast<uintptr_t>(c.dest - c.offset) % alignof(uint32_t) == 0;
}

template <Mk K> void MaskLanes512(const MaskSpan& c, const MaskFactors& f, const VectorRows* rows)
{
    CoverLanes512::MaskMixArgs a{};
    a.dest = c.dest;
    a.coverage = c.cov;
    a.selection = c.frisket;
    a.count = c.n;
    a.mode = c.mode;
    a.step = c.step;
    a.offset = c.step == 4 ? c.offset : 0;
    a.target = f.T;
    if constexpr (K == Mk::ZBuf)
    {
        a.kind = CoverLanes512::MaskMixArgs::Max;
        a.factor = c.mode == 1 ? f.opacity : f.k257;
    }
    else if constexpr (K == Mk::Flat)
    {
        a.kind = CoverLanes512::MaskMixArgs::Flat;
        a.factor = c.mode == 1 ? f.u16 : f.k257;
    }
    else
    {
        a.kind = CoverLanes512::MaskMixArgs::Mix;
        a.factor = c.mode == 1 ? f.k16447 : f.k516;
    }
    CoverLanes512::TakeRows(a, rows, kSpanRowsAhead);
    CoverLanes512::MaskMixSpan(a);
}

template <Mk K> void MaskByMode(const MaskSpan& c, const MaskFactors& f, const int16_t* A, const uint8_t* D)
{
    if (c.mode == 1)
        MaskByStep<K, 1>(c, f, A, D);
    else if (c.mode == 2)
        MaskByStep<K, 2>(c, f, A, D);
    else
        MaskByStep<K, 3>(c, f, A, D);
}

template <Mk K> void MaskFast(VectorBrushMessage* m, BrushStateRec* s)
{
    MaskSpan c = MaskSpanOf(m, s);
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    if ((UsesTables(K) && (!A || !D)) || c.n == 0)
        return;
    MaskFactors f = FactorsOf(s, K);
    if (TakesLanes512<K>(c))
        MaskLanes512<K>(c, f, nullptr);
    else
        MaskByMode<K>(c, f, A, D);
}

// All the rows of a visit in one call: the factors, the mode and the
// layout taken once instead of once a row.
template <Mk K> void MaskRows(VectorBrushMessage* m, const VectorRows& rows, BrushStateRec* s)
{
    MaskSpan c = MaskSpanOf(m, s);
    const int16_t* A = s->absorbance_table;
    const uint8_t* D = s->density_table;
    if ((UsesTables(K) && (!A || !D)) || c.n == 0 || rows.rows <= 0)
        return;
    const MaskFactors f = FactorsOf(s, K);
    if (TakesLanes512<K>(c))
    {
        MaskLanes512<K>(c, f, &rows);
        return;
    }
    const ptrdiff_t rowBytes = ptrdiff_t(rows.destStride) * 4;
    for (int r = 0; r < rows.rows; ++r)
    {
        if (r + kSpanRowsAhead < rows.rowsInTarget)
        {
            const uint8_t* next = c.dest + kSpanRowsAhead * rowBytes;
            const int bytes = c.n * (c.step > 0 ? c.step : 1);
            for (int i = 0; i < bytes; i += 64)
                __builtin_prefetch(next + i, 1, 3);
            __builtin_prefetch(next + bytes - 1, 1, 3);
        }
        MaskByMode<K>(c, f, A, D);
        c.dest += rowBytes;
        c.cov += rows.coverageStride;
        c.frisket += rows.destStride;
    }
}
} // namespace

#define TAVRIN_MASK_PAIR(name, kind)                                                                         \
    void name(VectorBrushMessage* m, BrushStateRec* s)                                                       \
    {                                                                                                        \
        MaskFast<kind>(m, s);                                                                                \
    }                                                                                                        \
    void MaskReference::name(VectorBrushMessage* m, BrushStateRec* s)                                        \
    {                                                                                                        \
        MaskScalar<kind>(m, s);                                                                              \
    }                                                                                                        \
    [[maybe_unused]] static void name##_rows(VectorBrushMessage* m, const VectorRows& rows,                  \
                                             BrushStateRec* s)                                               \
    {                                                                                                        \
        MaskRows<kind>(m, rows, s);                                                                          \
    }
TAVRIN_MASK_PAIR(pen_mask, Mk::Pen)
TAVRIN_MASK_PAIR(flat_mask_overwrite, Mk::Flat)
TAVRIN_MASK_PAIR(grain_pen_opacity_mask, Mk::GrainPen)
TAVRIN_MASK_PAIR(grain_bandpass_opacity_mask, Mk::GrainBand)
TAVRIN_MASK_PAIR(grain_threshold_overwrite_mask, Mk::ThreshOver)
TAVRIN_MASK_PAIR(mask_eraser, Mk::Eraser)
TAVRIN_MASK_PAIR(pen_subtractive_mask, Mk::PenSub)
TAVRIN_MASK_PAIR(grain_pen_subtractive_mask, Mk::GrainPenSub)
TAVRIN_MASK_PAIR(grain_bandpass_subtractive_mask, Mk::GrainBandSub)
TAVRIN_MASK_PAIR(bandpass_subtractive_mask, Mk::BandSub)
TAVRIN_MASK_PAIR(grain_threshold_subtractive_mask, Mk::ThreshSub)
TAVRIN_MASK_PAIR(pen_zbuf_mask, Mk::ZBuf)
#undef TAVRIN_MASK_PAIR

BEVectorRowsProc MaskVectorRowsFormOf(void (*proc)(VectorBrushMessage*, BrushStateRec*))
{
    // Only the procedures that read no grain: the rows of a grain visit are
    // handed over one by one, each with its grain row.
#define TAVRIN_MASK_ROWS(name)                                                                               \
    if (proc == name)                                                                                        \
        return name##_rows;
    TAVRIN_MASK_ROWS(pen_mask)
    TAVRIN_MASK_ROWS(flat_mask_overwrite)
    TAVRIN_MASK_ROWS(mask_eraser)
    TAVRIN_MASK_ROWS(pen_subtractive_mask)
    TAVRIN_MASK_ROWS(bandpass_subtractive_mask)
    TAVRIN_MASK_ROWS(pen_zbuf_mask)
#undef TAVRIN_MASK_ROWS
    return nullptr;
}
