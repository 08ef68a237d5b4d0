#include "WatercolorProcs.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "PenSpans.h"

#include "Source/Variants/BrushDefinition.h"

#include <algorithm>
#include <cstdint>

using namespace Watercolor;

// The per-pixel rules are forced inline so that the lane loops hold no
// calls.
#define WATERCOLOR_INLINE inline __attribute__((always_inline))

namespace
{
// The single-precision constants the rules are written with.
constexpr float kInv255 = 0.00392156839f;
constexpr float kWaterPerCoverage = 0.003921568859f; // 1 / 255
constexpr float kWaterPerWeightedCoverage = 1.5379e-5f;
constexpr float kDriedPerWeightedCoverage = 1.5378699e-5f;
constexpr float kInvU16 = 1.52590001e-5f;
constexpr float kInv1023 = 0.000977517106f;

struct SpanInputs
{
    int n = 0;
    int mode = 1; // 1, 2 or 3
    uint32_t* dest = nullptr;
    void* aux = nullptr;
    const uint8_t* cov = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* frisket = nullptr;
};

// The span's inputs; false when one the procedures read is missing.
bool InputsOf(const VectorBrushMessage* m, bool needsAux, SpanInputs& c)
{
    c.n = m->count > 0 ? m->count : 0;
    int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    c.dest = static_cast<uint32_t*>(m->dest);
    c.aux = m->aux;
    c.cov = m->coverage;
    c.grain = m->grain;
    c.frisket = m->frisket;
    return c.n > 0 && c.dest && c.cov && c.grain && (!needsAux || c.aux) && (c.mode == 1 || c.frisket);
}

// w: the selection byte (mode 2) or its inverse (mode 3).
WATERCOLOR_INLINE uint32_t WeightOf(int mode, uint32_t frisketPixel)
{
    uint32_t s = frisketPixel >> 24;
    return mode == 2 ? s : 255u - s;
}

// The brush colour's three densities (0..1023; a table past 1023 is held to
// it so that no density spills into its neighbour's bits).
struct BrushDensity
{
    int32_t r, g, b;
};
BrushDensity BrushDensityOf(const BrushStateRec* s)
{
    const int16_t* A = s->absorbance_table;
    auto d = [&](uint32_t channel) { return std::clamp<int32_t>(A[channel & 0xFF], 0, 1023); };
    return {d(s->cur_color >> 16), d(s->cur_color >> 8), d(s->cur_color)};
}

// ---------------------------------------------------------------------------
// Classic wet methods (22, 23, 24): integer arithmetic.

enum class Classic
{
    GrainWet,   // 22: toward the brush density
    Subtractive // 24: the brush density added
};

// gt = (65536 - 128 G + g G) >> 8: 256 at g = 128 or G = 0, up to 383.
WATERCOLOR_INLINE int32_t GrainTermOf(int32_t G257, int32_t g)
{
    return (65536 - 128 * G257 + g * G257) >> 8;
}

// h = (O cov gt) >> 16 in mode 1, (cov 257 ((O w gt) >> 16)) >> 16 else.
WATERCOLOR_INLINE int32_t StrengthOf(bool mode1, int32_t O257, int32_t cov, int32_t w, int32_t gt)
{
    return mode1 ? (O257 * cov * gt) >> 16 : (cov * 257 * ((O257 * w * gt) >> 16)) >> 16;
}

// 22: D + (((d - D) h) >> 8), held to 0..1023 (a wash lighter than the
// pigment lowers it toward 0, never past it).
// 24: min(1023, D + ((d h) >> 8)).
// (Selects on values, not std::clamp's references, so that the lanes stay
// free of branches.)
template <Classic K> WATERCOLOR_INLINE int32_t ClassicChannel(int32_t D, int32_t d, int32_t h)
{
    if constexpr (K == Classic::GrainWet)
    {
        int32_t x = D + (((d - D) * h) >> 8);
        x = x > 0 ? x : 0;
        return x < 1023 ? x : 1023;
    }
    else
    {
        int32_t x = D + ((d * h) >> 8);
        return x < 1023 ? x : 1023;
    }
}

template <Classic K> WATERCOLOR_INLINE uint32_t ClassicCell(uint32_t cell, const BrushDensity& p, int32_t h)
{
    int32_t r = ClassicChannel<K>(int32_t(RedDensity(cell)), p.r, h);
    int32_t g = ClassicChannel<K>(int32_t(GreenDensity(cell)), p.g, h);
    int32_t b = ClassicChannel<K>(int32_t(BlueDensity(cell)), p.b, h);
    return PigmentCell(uint32_t(r), uint32_t(g), uint32_t(b));
}

struct ClassicFactors
{
    int32_t O257, G257;
    float water1, water23; // the water per coverage (mode 1) and per w x cov
};
ClassicFactors ClassicFactorsOf(const BrushStateRec* s)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    // The factors run 0..257; held there, no product below leaves 32 bits.
    return {std::min<int32_t>(s->opacity_k257, 257), std::min<int32_t>(s->grain_k257, 257),
            kWaterPerCoverage * v.wetness * v.opacity, kWaterPerWeightedCoverage * v.wetness * v.opacity};
}

template <Classic K> void ClassicScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c) || !s->absorbance_table || !glbTavrin.bdef)
        return;
    const ClassicFactors f = ClassicFactorsOf(s);
    const BrushDensity p = BrushDensityOf(s);
    float* water = static_cast<float*>(c.aux);
    for (int i = 0; i < c.n; ++i)
    {
        int32_t cov = c.cov[i];
        if (cov == 0)
            continue;
        int32_t w = 255;
        if (c.mode != 1)
        {
            w = int32_t(WeightOf(c.mode, c.frisket[i]));
            if (w == 0)
                continue;
        }
        int32_t h = StrengthOf(c.mode == 1, f.O257, cov, w, GrainTermOf(f.G257, c.grain[i]));
        c.dest[i] = ClassicCell<K>(c.dest[i], p, h);
        water[i] += c.mode == 1 ? f.water1 * float(cov) : f.water23 * float(w * cov);
    }
}

template <Classic K, int Mode>
void ClassicLanes(const SpanInputs& c, const ClassicFactors& f, const BrushDensity& p)
{
    uint32_t* dest = c.dest;
    float* water = static_cast<float*>(c.aux);
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        int32_t cov = c.cov[i];
        int32_t w = Mode == 1 ? 255 : int32_t(WeightOf(Mode, c.frisket[i]));
        bool paint = cov != 0 && w != 0;
        int32_t h = StrengthOf(Mode == 1, f.O257, cov, w, GrainTermOf(f.G257, c.grain[i]));
        uint32_t cell = dest[i];
        uint32_t mixed = ClassicCell<K>(cell, p, h);
        float W = water[i];
        float added = W + (Mode == 1 ? f.water1 * float(cov) : f.water23 * float(w * cov));
        dest[i] = paint ? mixed : cell;
        water[i] = paint ? added : W;
    }
}

template <Classic K> void ClassicFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c) || !s->absorbance_table || !glbTavrin.bdef)
        return;
    const ClassicFactors f = ClassicFactorsOf(s);
    const BrushDensity p = BrushDensityOf(s);
    if (c.mode == 1)
        ClassicLanes<K, 1>(c, f, p);
    else if (c.mode == 2)
        ClassicLanes<K, 2>(c, f, p);
    else
        ClassicLanes<K, 3>(c, f, p);
}

// 23: k = 65535 - ((O16 257 cov) >> 16) in mode 1, 65535 - ((O16 w cov) >>
// 16) else; each density of the wet and dried cells becomes (D k) >> 16.
WATERCOLOR_INLINE uint32_t EraseFactor(bool mode1, uint32_t O16, uint32_t cov, uint32_t w)
{
    return 65535u - ((O16 * (mode1 ? 257u : w) * cov) >> 16);
}
WATERCOLOR_INLINE uint32_t EraseCell(uint32_t cell, uint32_t k)
{
    return PigmentCell((RedDensity(cell) * k) >> 16, (GreenDensity(cell) * k) >> 16,
                       (BlueDensity(cell) * k) >> 16);
}

void RemoveDensityScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c))
        return;
    uint32_t* dried = static_cast<uint32_t*>(c.aux);
    const uint32_t O16 = s->opacity_u16;
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t cov = c.cov[i];
        if (cov == 0 || (c.dest[i] == 0 && dried[i] == 0))
            continue;
        // A weight of 0 still visits the pixel: k = 65535.
        uint32_t w = c.mode == 1 ? 255u : WeightOf(c.mode, c.frisket[i]);
        uint32_t k = EraseFactor(c.mode == 1, O16, cov, w);
        c.dest[i] = EraseCell(c.dest[i], k);
        dried[i] = EraseCell(dried[i], k);
    }
}

template <int Mode> void RemoveDensityLanes(const SpanInputs& c, uint32_t O16)
{
    uint32_t* wet = c.dest;
    uint32_t* dried = static_cast<uint32_t*>(c.aux);
#pragma omp simd
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t cov = c.cov[i];
        uint32_t w = Mode == 1 ? 255u : WeightOf(Mode, c.frisket[i]);
        uint32_t k = EraseFactor(Mode == 1, O16, cov, w);
        uint32_t a = wet[i], b = dried[i];
        bool erase = cov != 0 && (a | b) != 0;
        wet[i] = erase ? EraseCell(a, k) : a;
        dried[i] = erase ? EraseCell(b, k) : b;
    }
}

void RemoveDensityFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c))
        return;
    if (c.mode == 1)
        RemoveDensityLanes<1>(c, s->opacity_u16);
    else if (c.mode == 2)
        RemoveDensityLanes<2>(c, s->opacity_u16);
    else
        RemoveDensityLanes<3>(c, s->opacity_u16);
}

// ---------------------------------------------------------------------------
// Lattice-Boltzmann methods (25 to 30): single precision.

enum class Lattice
{
    Buildup,
    Cover,
    Replace,
    AddDriedBuildup,
    AddDriedCover,
    Oil
};

struct LatticeFactors
{
    float op;             // O16 / 65535
    float k[3];           // the brush concentration per channel, red first
    float d[3];           // the brush densities
    float cs[3];          // the brush colour, 0..1
    float grainA, grainB; // gt = g grainA + grainB
    float ws;             // the water scale of 25 and 26
    float replace1;       // 27: Lw op
    float replace23;      // 27: Lw / 255 op
    float driedA;         // 28, 29: concentration^2 O16 / 65535
    float cap[3];         // 29: concentration d
    float oilWater;       // 30: Lw / 255 op
    float oil;            // 30: concentration / 255 op
};

LatticeFactors LatticeFactorsOf(const BrushStateRec* s, int mode)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    LatticeFactors f{};
    const uint32_t O16 = s->opacity_u16;
    f.op = float(O16) * kInvU16;
    const float kc = v.concentration * kInv1023 * f.op;
    const uint32_t colour = s->cur_color;
    int32_t d[3] = {0, 0, 0};
    if (s->absorbance_table)
    {
        BrushDensity p = BrushDensityOf(s);
        d[0] = p.r, d[1] = p.g, d[2] = p.b;
    }
    for (int ch = 0; ch < 3; ++ch)
    {
        f.d[ch] = float(d[ch]);
        f.k[ch] = f.d[ch] * kc;
        f.cs[ch] = float((colour >> (16 - 8 * ch)) & 0xFF) / 255.0f;
        f.cap[ch] = v.concentration * f.d[ch];
    }
    f.grainA = v.grain * kInv255;
    f.grainB = 1.0f - v.grain;
    f.ws = mode == 1 ? v.lbm_wetness * kInv255 * f.op : v.lbm_wetness * kInv255 * kInv255 * f.op;
    f.replace1 = v.lbm_wetness * f.op;
    f.replace23 = v.lbm_wetness * kInv255 * f.op;
    f.driedA = v.concentration * v.concentration * kInvU16 * float(O16);
    f.oilWater = v.lbm_wetness * kInv255 * f.op;
    f.oil = v.concentration * kInv255 * f.op;
    return f;
}

// Whether the method paints at all with these factors.
bool LatticePaints(Lattice K, const LatticeFactors& f)
{
    switch (K)
    {
    case Lattice::Buildup:
    case Lattice::Cover:
        return f.ws > 0.0f;
    case Lattice::Replace:
        return f.replace1 > 0.0f;
    case Lattice::Oil:
        return f.oilWater > 0.0f;
    default:
        return true;
    }
}

// A density from the 0..1023 scale: truncated toward zero, held to 0..1023
// (not a number gives 0).
WATERCOLOR_INLINE uint32_t StoreDensity(float x)
{
    float y = x > 0.0f ? x : 0.0f;
    y = y < 1023.0f ? y : 1023.0f;
    return uint32_t(int32_t(y));
}

// An oil byte: trunc(x 255 + 0.5) held to 0..255.
WATERCOLOR_INLINE uint32_t StoreByte(float x)
{
    float y = x * 255.0f + 0.5f;
    y = y > 0.0f ? y : 0.0f;
    y = y < 255.0f ? y : 255.0f;
    return uint32_t(int32_t(y));
}

// W + (10 - W) 0.1 a: water approaches 10.
WATERCOLOR_INLINE float WaterStep(float W, float a)
{
    return W + (10.0f - W) * 0.1f * a;
}

// The brush's share of one channel: its concentration k, density d, colour
// cs (0..1) and cap.
struct ChannelFactors
{
    float k, d, cs, cap;
};
WATERCOLOR_INLINE ChannelFactors ChannelOf(const LatticeFactors& f, int ch)
{
    return {f.k[ch], f.d[ch], f.cs[ch], f.cap[ch]};
}

// One channel of a pigment cell, D its old density.
template <Lattice K, int Mode>
WATERCOLOR_INLINE uint32_t LatticeChannel(const LatticeFactors& f, const ChannelFactors& b, uint32_t D,
                                          float W0, float W1, float amount, float gt, float fc, float t,
                                          uint32_t w)
{
    const float x = float(D) / 1023.0f;
    if constexpr (K == Lattice::Buildup)
        return StoreDensity((x * W0 + b.k * amount) *
                            (1023.0f / W1)); // the old mass and the new over the water
    else if constexpr (K == Lattice::Cover)
    {
        float raise = (b.k - x) * amount; // amount: q
        raise = raise > 0.0f ? raise : 0.0f;
        return StoreDensity((x + raise) * 1023.0f);
    }
    else if constexpr (K == Lattice::Replace)
        return StoreDensity((x * (1.0f - t) + b.k * gt * t) * 1023.0f);
    else
    {
        float add = Mode == 1 ? b.d * f.driedA * gt * fc / 255.0f
                              : b.d * f.driedA * kDriedPerWeightedCoverage * gt * fc * float(w);
        float y = float(D) + add;
        if constexpr (K == Lattice::AddDriedCover)
            y = b.cap < y ? b.cap : y; // a channel above the cap is lowered to it
        return StoreDensity(y);
    }
}

// One colour channel of the over blend, in its place in the oil cell: (Cd t'
// + Cs o) / A where both alphas are there, else the brush colour (o not 0)
// or nothing.
WATERCOLOR_INLINE uint32_t OilChannel(uint32_t cell, uint32_t shift, float cs, float tp, float o,
                                      float divisor, int32_t both)
{
    float Cd = float((cell >> shift) & 0xFF) / 255.0f;
    float blended = (Cd * tp + cs * o) / divisor;
    return StoreByte(both ? blended : (o != 0.0f ? cs : 0.0f)) << shift;
}

// One pixel of a lattice method: cell is the written pigment or oil cell,
// water the water cell (25, 26, 27, 30). Returns the new cell.
template <Lattice K, int Mode>
WATERCOLOR_INLINE uint32_t LatticePixel(const LatticeFactors& f, uint32_t cell, float& water, uint32_t cov,
                                        uint32_t w, uint32_t g)
{
    const float gt = float(g) * f.grainA + f.grainB;
    const float fc = float(cov);
    if constexpr (K == Lattice::Oil)
    {
        // Water without the selection weight, then the over blend of the
        // brush colour with alpha o over the cell.
        water = WaterStep(water, fc * f.oilWater);
        float o = gt * f.oil * fc;
        if constexpr (Mode != 1)
            o = o * float(w) * kInv255;
        const float t = float(cell >> 24) / 255.0f;
        // An int, not a bool of && : byte-wide flags keep the lanes from
        // forming.
        const int32_t both = int32_t(o > 0.0f) & int32_t(t > 0.0f);
        const float A = o + t - o * t;
        const float tp = t - o * t;
        const float divisor = both ? A : 1.0f;
        uint32_t made = StoreByte(both ? A : o) << 24 | OilChannel(cell, 16, f.cs[0], tp, o, divisor, both) |
                        OilChannel(cell, 8, f.cs[1], tp, o, divisor, both) |
                        OilChannel(cell, 0, f.cs[2], tp, o, divisor, both);
        // A wet cell the brush does not reach stays as it is.
        return (!both && t != 0.0f) ? cell : made;
    }
    else
    {
        float W0 = water, W1 = water, amount = 0.0f, t = 0.0f;
        if constexpr (K == Lattice::Buildup || K == Lattice::Cover)
        {
            float a = fc * f.ws;
            if constexpr (Mode != 1)
                a = a * float(w);
            W1 = WaterStep(W0, a);
            amount = K == Lattice::Buildup ? a * gt : fc / 255.0f * gt * gt; // p, or the cover weight q
        }
        else if constexpr (K == Lattice::Replace)
        {
            t = fc / 255.0f;
            W1 = WaterStep(W0, Mode == 1 ? f.replace1 * t : f.replace23 * float(w) * t);
        }
        const ChannelFactors r = ChannelOf(f, 0), gr = ChannelOf(f, 1), b = ChannelOf(f, 2);
        uint32_t R = LatticeChannel<K, Mode>(f, r, RedDensity(cell), W0, W1, amount, gt, fc, t, w);
        uint32_t G = LatticeChannel<K, Mode>(f, gr, GreenDensity(cell), W0, W1, amount, gt, fc, t, w);
        uint32_t B = LatticeChannel<K, Mode>(f, b, BlueDensity(cell), W0, W1, amount, gt, fc, t, w);
        water = W1;
        return PigmentCell(R, G, B);
    }
}

// Which cell the method writes: the dried cells (28, 29) come through aux,
// the others through dest.
constexpr bool WritesDried(Lattice K)
{
    return K == Lattice::AddDriedBuildup || K == Lattice::AddDriedCover;
}
constexpr bool ReadsWater(Lattice K)
{
    return !WritesDried(K);
}

template <Lattice K> void LatticeScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c) || !glbTavrin.bdef)
        return;
    if (K != Lattice::Oil && !s->absorbance_table)
        return;
    const LatticeFactors f = LatticeFactorsOf(s, c.mode);
    if (!LatticePaints(K, f))
        return;
    uint32_t* cells = WritesDried(K) ? static_cast<uint32_t*>(c.aux) : c.dest;
    float* water = ReadsWater(K) ? static_cast<float*>(c.aux) : nullptr;
    for (int i = 0; i < c.n; ++i)
    {
        uint32_t cov = c.cov[i];
        if (cov == 0)
            continue;
        uint32_t w = c.mode == 1 ? 255u : WeightOf(c.mode, c.frisket[i]);
        if (w == 0)
            continue;
        float W = water ? water[i] : 0.0f;
        uint32_t g = c.grain[i];
        if (c.mode == 1)
            cells[i] = LatticePixel<K, 1>(f, cells[i], W, cov, w, g);
        else if (c.mode == 2)
            cells[i] = LatticePixel<K, 2>(f, cells[i], W, cov, w, g);
        else
            cells[i] = LatticePixel<K, 3>(f, cells[i], W, cov, w, g);
        if (water)
            water[i] = W;
    }
}

template <Lattice K, int Mode> void LatticeLanes(const SpanInputs& c, const LatticeFactors& f)
{
    uint32_t* cells = WritesDried(K) ? static_cast<uint32_t*>(c.aux) : c.dest;
    float* water = ReadsWater(K) ? static_cast<float*>(c.aux) : nullptr;
    if constexpr (ReadsWater(K))
    {
#pragma omp simd
        for (int i = 0; i < c.n; ++i)
        {
            uint32_t cov = c.cov[i];
            uint32_t w = Mode == 1 ? 255u : WeightOf(Mode, c.frisket[i]);
            bool paint = cov != 0 && w != 0;
            uint32_t cell = cells[i];
            float W0 = water[i], W = W0;
            uint32_t made = LatticePixel<K, Mode>(f, cell, W, cov, w, c.grain[i]);
            cells[i] = paint ? made : cell;
            water[i] = paint ? W : W0;
        }
    }
    else
    {
#pragma omp simd
        for (int i = 0; i < c.n; ++i)
        {
            uint32_t cov = c.cov[i];
            uint32_t w = Mode == 1 ? 255u : WeightOf(Mode, c.frisket[i]);
            bool paint = cov != 0 && w != 0;
            uint32_t cell = cells[i];
            float W = 0.0f;
            uint32_t made = LatticePixel<K, Mode>(f, cell, W, cov, w, c.grain[i]);
            cells[i] = paint ? made : cell;
        }
    }
}

template <Lattice K> void LatticeFast(VectorBrushMessage* m, BrushStateRec* s)
{
    SpanInputs c;
    if (!InputsOf(m, true, c) || !glbTavrin.bdef)
        return;
    if (K != Lattice::Oil && !s->absorbance_table)
        return;
    const LatticeFactors f = LatticeFactorsOf(s, c.mode);
    if (!LatticePaints(K, f))
        return;
    if (c.mode == 1)
        LatticeLanes<K, 1>(c, f);
    else if (c.mode == 2)
        LatticeLanes<K, 2>(c, f);
    else
        LatticeLanes<K, 3>(c, f);
}
} // namespace

void grain_wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ClassicFast<Classic::GrainWet>(m, s);
}
void wet_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    RemoveDensityFast(m, s);
}
void wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ClassicFast<Classic::Subtractive>(m, s);
}
void wet_LBM_buildup(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::Buildup>(m, s);
}
void wet_LBM_cover(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::Cover>(m, s);
}
void wet_LBM_replace(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::Replace>(m, s);
}
void wet_LBM_add_dried_buildup(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::AddDriedBuildup>(m, s);
}
void wet_LBM_add_dried_cover(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::AddDriedCover>(m, s);
}
void wet_LBM_oil(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeFast<Lattice::Oil>(m, s);
}

namespace WatercolorReference
{
void grain_wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ClassicScalar<Classic::GrainWet>(m, s);
}
void wet_remove_density(VectorBrushMessage* m, BrushStateRec* s)
{
    RemoveDensityScalar(m, s);
}
void wet_subtractive(VectorBrushMessage* m, BrushStateRec* s)
{
    ClassicScalar<Classic::Subtractive>(m, s);
}
void wet_LBM_buildup(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::Buildup>(m, s);
}
void wet_LBM_cover(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::Cover>(m, s);
}
void wet_LBM_replace(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::Replace>(m, s);
}
void wet_LBM_add_dried_buildup(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::AddDriedBuildup>(m, s);
}
void wet_LBM_add_dried_cover(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::AddDriedCover>(m, s);
}
void wet_LBM_oil(VectorBrushMessage* m, BrushStateRec* s)
{
    LatticeScalar<Lattice::Oil>(m, s);
}
} // namespace WatercolorReference
