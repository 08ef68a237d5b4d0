#include "CoverProcs.h"

#include "BERandomData.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CoverProcs_p.h"
#include "EraserProcs.h"
#include "MaskProcs.h"
#include "PenSpans.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Variants/BrushDefinition.h"

#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>

bool BrushTargetIsCanvas()
{
    picture* p = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    canvas* c = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    return p == static_cast<picture*>(c);
}

namespace
{
bool CpuHasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}
const bool gCpuHasAvx512 = CpuHasAvx512();
} // namespace

std::atomic<bool> gBrushEngineAVX512{gCpuHasAvx512};

bool BrushEngineCpuHasAVX512()
{
    return gCpuHasAvx512;
}

bool BrushEngineUsesAVX512()
{
    return gBrushEngineAVX512.load(std::memory_order_relaxed);
}

bool BrushEngineUseAVX512(bool use)
{
    gBrushEngineAVX512.store(use && gCpuHasAvx512, std::memory_order_relaxed);
    return gBrushEngineAVX512.load(std::memory_order_relaxed);
}

namespace
{
enum class Cover
{
    Flat,
    Pen,
    GrainFlat,
    GrainPen,
    ClonePen,
    GrainClone,
    CloneFlat
};

constexpr bool IsClone(Cover c)
{
    return c == Cover::ClonePen || c == Cover::GrainClone || c == Cover::CloneFlat;
}

// Everything a span needs, read once before its pixels.
struct CoverSpan
{
    int n = 0;
    uint32_t* dest = nullptr;
    const uint8_t* cov = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* clone = nullptr;
    const uint32_t* frisket = nullptr;
    int mode = 1;
    bool canvas = false, alpha = false, obey = false, copy = false;
    uint32_t paint = 0;
    uint32_t k16447 = 0, k516 = 0, k257 = 0, u16 = 0, A = 0, grain_u16 = 0, grain_k257 = 0;
};

CoverSpan SpanOf(const VectorBrushMessage* m, const BrushStateRec* s)
{
    CoverSpan c;
    c.n = m->count;
    c.dest = static_cast<uint32_t*>(m->dest);
    c.cov = m->coverage;
    c.grain = m->grain;
    c.clone = m->clone;
    c.frisket = m->frisket;
    int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    c.canvas = BrushTargetIsCanvas();
    c.alpha = s->layer_alpha != 0;
    c.paint = s->cur_color;
    c.k16447 = s->opacity_k16447;
    c.k516 = s->opacity_k516;
    c.k257 = s->opacity_k257;
    c.u16 = s->opacity_u16;
    // The grain amount weighs the mixes as a fraction: past 0 .. 1 (outsized
    // grain settings) the weights would leave a pixel's bytes.
    c.A = uint32_t(std::clamp(s->grain, 0, 0x10000));
    c.grain_u16 = s->grain < 0 ? 0u : s->grain_u16;
    c.grain_k257 = s->grain < 0 ? 0 : s->grain >= 0x10000 ? 257u : s->grain_k257;
    if (glbTavrin.bdef)
    {
        c.obey = glbTavrin.bdef->clone_flags & 1;
        c.copy = glbTavrin.bdef->clone_flags & 2;
    }
    return c;
}

// The calling thread's place in beRandomHelper, read at the first draw (a
// span that draws none, as every flat one, never looks) and stored back at
// exit; without a table every draw is the lowest value.
struct RandomCursor
{
    RIP::RandomCursorTable& table = beRandomHelper;
    int32_t** slot = nullptr;
    int index = 0;
    bool started = false;
    void Start()
    {
        started = true;
        if (table.Built() && table.CursorCount() > 0)
        {
            int thread = omp_get_thread_num();
            int n = table.CursorCount();
            thread = (thread % n + n) % n;
            slot = &table.cursors[thread];
            index = int(*slot - table.values);
        }
    }
    ~RandomCursor()
    {
        if (slot)
            *slot = table.values + index;
    }
    int32_t Next()
    {
        if (!started)
            Start();
        if (!slot)
            return RIP::RandomCursorTable::kLowest;
        int32_t v = table.values[index];
        if (++index == RIP::RandomCursorTable::kTableSize)
            index = 0;
        return v;
    }
};

// X + ((r + u (P - X)) >> 15): always between X and P.
inline int Mix(int X, int P, int u, int r)
{
    return X + ((r + u * (P - X)) >> 15);
}

inline uint32_t PlainMix(uint32_t d, uint32_t P, int u, int r)
{
    int R = Mix(int(d >> 16) & 0xFF, int(P >> 16) & 0xFF, u, r);
    int G = Mix(int(d >> 8) & 0xFF, int(P >> 8) & 0xFF, u, r);
    int B = Mix(int(d) & 0xFF, int(P) & 0xFF, u, r);
    return (d & 0xFF000000u) | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
}

// Seen over white: 255 - (((255 - X)(65535 - 257 t) + 32768) >> 16).
inline int Seen(int X, int t)
{
    return 255 - int(((255u - X) * (65535u - 257u * t) + 32768u) >> 16);
}

// The new transparency for coverage k over transparency t.
inline int NewTransparency(int t, int k)
{
    if (t == 0 || k == 255)
        return 0;
    int a = 255 - k;
    if (t == 255)
        return a;
    return a - int((uint32_t(255 - t) * a * 257 + 32768) >> 16);
}

const std::array<int32_t, 256> kWhiteRemoval = []
{
    std::array<int32_t, 256> w{};
    for (int m = 0; m < 255; ++m)
        w[m] = 8355840 / (255 - m);
    return w;
}();

inline uint32_t Reencode(int R, int G, int B, int g)
{
    if (g == 0 || g == 255)
        return uint32_t(g) << 24 | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
    int m = std::min({R, G, B, g});
    int w = kWhiteRemoval[m];
    auto x = [&](int X) { return (w * (X - m) + 16384) >> 15; };
    return uint32_t(m) << 24 | uint32_t(x(R) << 16) | uint32_t(x(G) << 8) | uint32_t(x(B));
}

inline uint32_t TransparentMix(uint32_t d, uint32_t P, int u, int k, int r)
{
    int t = int(d >> 24);
    int g = NewTransparency(t, k);
    int R = Mix(Seen(int(d >> 16) & 0xFF, t), int(P >> 16) & 0xFF, u, r);
    int G = Mix(Seen(int(d >> 8) & 0xFF, t), int(P >> 8) & 0xFF, u, r);
    int B = Mix(Seen(int(d) & 0xFF, t), int(P) & 0xFF, u, r);
    return Reencode(R, G, B, g);
}

// G = 255 - ((A x 255 - A x g) >> 16): the grain byte pulled toward 255 as
// the grain amount A falls.
inline uint32_t GrainTerm(uint32_t A, uint32_t g)
{
    return 255u - ((A * 255u - A * g) >> 16);
}

template <Cover C>
inline void WeightOf(const CoverSpan& c, uint32_t v, uint32_t g, uint32_t sp, int& u, int& k)
{
    if constexpr (C == Cover::Flat || C == Cover::CloneFlat)
    {
        if (c.mode == 1)
            u = int(c.u16 >> 1), k = int(c.u16 >> 8);
        else if constexpr (C == Cover::Flat)
            u = int((c.k257 * sp) >> 1), k = int((c.k257 * sp) >> 8);
        else
        {
            uint32_t x = c.k16447 * sp + 64;
            u = int(x >> 7), k = int(x >> 14);
        }
    }
    else if constexpr (C == Cover::Pen || C == Cover::ClonePen || C == Cover::GrainFlat)
    {
        uint32_t w = C == Cover::GrainFlat ? g : v;
        if (c.mode == 1)
        {
            uint32_t x = c.k16447 * w + 64;
            u = int(x >> 7), k = int(x >> 14);
        }
        else
        {
            uint32_t x = c.k516 * w * sp + 512;
            u = int(x >> 10), k = int(x >> 17);
        }
    }
    else
    {
        uint32_t G = GrainTerm(c.A, g);
        if (c.mode == 1)
        {
            uint32_t x = c.k516 * v * G + 512;
            u = int(x >> 10), k = int(x >> 17);
        }
        else
        {
            uint32_t x = c.k257 * v * G * sp;
            u = int(x >> 17), k = int(x >> 24);
        }
    }
}

inline uint32_t SelectionOf(const CoverSpan& c, int i)
{
    uint32_t s = (c.canvas ? c.dest[i] : c.frisket[i]) >> 24;
    return c.mode == 2 ? s : 255u - s;
}

// Pixels [from, to) in the plain form. blockDraw: every covered pixel draws
// its random value (the four-pixel blocks of pen_opacity_SSE), painted or not.
template <Cover C> void CoverScalar(const CoverSpan& c, RandomCursor& rc, int from, int to, bool blockDraw)
{
    for (int i = from; i < to; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t d = c.dest[i];
        uint32_t sp = c.mode == 1 ? 0 : SelectionOf(c, i);
        uint32_t g =
            (C == Cover::GrainFlat || C == Cover::GrainPen || C == Cover::GrainClone) ? c.grain[i] : 0;
        int u, k;
        WeightOf<C>(c, v, g, sp, u, k);
        uint32_t P = c.paint;
        bool transparent = c.alpha;
        int drawn = -1;
        if (blockDraw)
            drawn = rc.Next();
        if constexpr (IsClone(C))
        {
            P = c.clone[i];
            uint32_t a = P >> 24;
            if (c.obey)
            {
                if constexpr (C == Cover::CloneFlat)
                {
                    if (a >= 128)
                        continue;
                }
                else
                    u = int(uint32_t(u) * (255u - a) / 255u);
            }
            if constexpr (C != Cover::CloneFlat)
                k = u >> 7;
            if (c.copy)
            {
                uint32_t top = std::min(d >> 24, a);
                c.dest[i] = (PlainMix(d, P, u, 16384) & 0xFFFFFF) | top << 24;
                continue;
            }
        }
        if (transparent && k == 0)
            continue;
        int r = 16384;
        if constexpr (C == Cover::Pen)
            r = blockDraw ? drawn : rc.Next();
        c.dest[i] = transparent ? TransparentMix(d, P, u, k, r) : PlainMix(d, P, u, r);
    }
}

// ---- The vector form: 8 pixels a step in 32-bit lanes.
using V = __m256i;
inline V Set(int x)
{
    return _mm256_set1_epi32(x);
}
inline V Mul(V a, V b)
{
    return _mm256_mullo_epi32(a, b);
}
inline V Channel(V p, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, shift), Set(0xFF));
}
inline V MixV(V X, V P, V u, V r)
{
    return _mm256_add_epi32(X, _mm256_srai_epi32(_mm256_add_epi32(r, Mul(u, _mm256_sub_epi32(P, X))), 15));
}
inline V Pack(V top, V R, V G, V B)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(top, 24), _mm256_slli_epi32(R, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(G, 8), B));
}
// x div 255 for 0 <= x < 2^23: the float quotient is never off by more than
// one, and the remainder corrects it.
inline V Div255(V x)
{
    V q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x), _mm256_set1_ps(255.0f)));
    V rem = _mm256_sub_epi32(x, Mul(q, Set(255)));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), rem)); // rem < 0: q - 1
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(rem, Set(254)));               // rem > 254: q + 1
    return q;
}

inline V SeenV(V X, V f)
{
    return _mm256_sub_epi32(
        Set(255), _mm256_srli_epi32(_mm256_add_epi32(Mul(_mm256_sub_epi32(Set(255), X), f), Set(32768)), 16));
}

// Lane j takes the (number of consuming lanes below j)-th drawn value.
const std::array<std::array<uint8_t, 8>, 256> kExpand = []
{
    std::array<std::array<uint8_t, 8>, 256> e{};
    for (int m = 0; m < 256; ++m)
    {
        int n = 0;
        for (int j = 0; j < 8; ++j)
        {
            e[m][j] = uint8_t(n < 8 ? n : 7);
            if (m & (1 << j))
                ++n;
        }
    }
    return e;
}();

inline V DrawLanes(RandomCursor& rc, unsigned mask)
{
    if (!mask)
        return Set(16384);
    if (!rc.started)
        rc.Start();
    if (!rc.slot)
        return Set(RIP::RandomCursorTable::kLowest);
    V values;
    if (rc.index + 8 <= RIP::RandomCursorTable::kTableSize)
        values = _mm256_loadu_si256(reinterpret_cast<const V*>(rc.table.values + rc.index));
    else
    {
        alignas(32) int32_t wrap[8];
        for (int j = 0, x = rc.index; j < 8; ++j, x = x + 1 == RIP::RandomCursorTable::kTableSize ? 0 : x + 1)
            wrap[j] = rc.table.values[x];
        values = _mm256_load_si256(reinterpret_cast<const V*>(wrap));
    }
    V idx = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kExpand[mask].data())));
    rc.index += std::popcount(mask);
    if (rc.index >= RIP::RandomCursorTable::kTableSize)
        rc.index -= RIP::RandomCursorTable::kTableSize;
    return _mm256_permutevar8x32_epi32(values, idx);
}

inline unsigned MaskBits(V m)
{
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
}

template <Cover C> void WeightV(const CoverSpan& c, V v, V g, V sp, V& u, V& k)
{
    if constexpr (C == Cover::Flat || C == Cover::CloneFlat)
    {
        if (c.mode == 1)
            u = Set(int(c.u16 >> 1)), k = Set(int(c.u16 >> 8));
        else if constexpr (C == Cover::Flat)
        {
            V x = Mul(Set(int(c.k257)), sp);
            u = _mm256_srli_epi32(x, 1), k = _mm256_srli_epi32(x, 8);
        }
        else
        {
            V x = _mm256_add_epi32(Mul(Set(int(c.k16447)), sp), Set(64));
            u = _mm256_srli_epi32(x, 7), k = _mm256_srli_epi32(x, 14);
        }
    }
    else if constexpr (C == Cover::Pen || C == Cover::ClonePen || C == Cover::GrainFlat)
    {
        V w = C == Cover::GrainFlat ? g : v;
        if (c.mode == 1)
        {
            V x = _mm256_add_epi32(Mul(Set(int(c.k16447)), w), Set(64));
            u = _mm256_srli_epi32(x, 7), k = _mm256_srli_epi32(x, 14);
        }
        else
        {
            V x = _mm256_add_epi32(Mul(Mul(Set(int(c.k516)), w), sp), Set(512));
            u = _mm256_srli_epi32(x, 10), k = _mm256_srli_epi32(x, 17);
        }
    }
    else
    {
        V G = _mm256_sub_epi32(Set(255),
                               _mm256_srli_epi32(Mul(Set(int(c.A)), _mm256_sub_epi32(Set(255), g)), 16));
        if (c.mode == 1)
        {
            V x = _mm256_add_epi32(Mul(Mul(Set(int(c.k516)), v), G), Set(512));
            u = _mm256_srli_epi32(x, 10), k = _mm256_srli_epi32(x, 17);
        }
        else
        {
            V x = Mul(Mul(Mul(Set(int(c.k257)), v), G), sp);
            u = _mm256_srli_epi32(x, 17), k = _mm256_srli_epi32(x, 24);
        }
    }
}

inline V Load8(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Whole steps of 8 from `from`; returns where the steps ended.
template <Cover C> int CoverVector(const CoverSpan& c, RandomCursor& rc, int from, bool blockDraw)
{
    const V zero = _mm256_setzero_si256();
    int i = from;
    for (; i + 8 <= c.n; i += 8)
    {
        V v = Load8(c.cov + i);
        V covered = _mm256_cmpgt_epi32(v, zero);
        if (_mm256_testz_si256(covered, covered))
            continue; // nothing covered: no pixel, no random value
        V d = _mm256_loadu_si256(reinterpret_cast<const V*>(c.dest + i));
        V dtop = _mm256_srli_epi32(d, 24);
        V sp = zero;
        if (c.mode != 1)
        {
            V s = c.canvas
                      ? dtop
                      : _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const V*>(c.frisket + i)), 24);
            sp = c.mode == 2 ? s : _mm256_sub_epi32(Set(255), s);
        }
        V g = zero;
        if constexpr (C == Cover::GrainFlat || C == Cover::GrainPen || C == Cover::GrainClone)
            g = Load8(c.grain + i);
        V u, k;
        WeightV<C>(c, v, g, sp, u, k);
        V P = Set(int(c.paint));
        V paint = covered;
        bool transparent = c.alpha;
        bool copy = false;
        V ctop = zero;
        if constexpr (IsClone(C))
        {
            P = _mm256_loadu_si256(reinterpret_cast<const V*>(c.clone + i));
            ctop = _mm256_srli_epi32(P, 24);
            if (c.obey)
            {
                if constexpr (C == Cover::CloneFlat)
                    paint = _mm256_and_si256(paint, _mm256_cmpgt_epi32(Set(128), ctop));
                else
                    u = Div255(Mul(u, _mm256_sub_epi32(Set(255), ctop)));
            }
            if constexpr (C != Cover::CloneFlat)
                k = _mm256_srli_epi32(u, 7);
            if (c.copy)
                transparent = false, copy = true;
        }
        V r = Set(16384);
        if (transparent)
        {
            V kept = _mm256_cmpgt_epi32(k, zero);
            if constexpr (C == Cover::Pen)
                r = DrawLanes(rc, MaskBits(blockDraw ? paint : _mm256_and_si256(paint, kept)));
            paint = _mm256_and_si256(paint, kept);
        }
        else if constexpr (C == Cover::Pen)
            r = DrawLanes(rc, MaskBits(paint));
        V R = Channel(d, 16), G = Channel(d, 8), B = Channel(d, 0);
        V out;
        if (transparent)
        {
            // Seen colour, new transparency, mix, then as much white taken
            // out as the transparency allows.
            V f = _mm256_sub_epi32(Set(65535), Mul(Set(257), dtop));
            V a = _mm256_sub_epi32(Set(255), k);
            V gt = _mm256_sub_epi32(
                a, _mm256_srli_epi32(
                       _mm256_add_epi32(Mul(Mul(_mm256_sub_epi32(Set(255), dtop), a), Set(257)), Set(32768)),
                       16));
            R = MixV(SeenV(R, f), Channel(P, 16), u, r);
            G = MixV(SeenV(G, f), Channel(P, 8), u, r);
            B = MixV(SeenV(B, f), Channel(P, 0), u, r);
            V whole = _mm256_or_si256(_mm256_cmpeq_epi32(gt, zero), _mm256_cmpeq_epi32(gt, Set(255)));
            V m = _mm256_min_epi32(_mm256_min_epi32(R, G), _mm256_min_epi32(B, gt));
            V w = _mm256_i32gather_epi32(kWhiteRemoval.data(), m, 4);
            auto rem = [&](V X)
            { return _mm256_srai_epi32(_mm256_add_epi32(Mul(w, _mm256_sub_epi32(X, m)), Set(16384)), 15); };
            V partial = Pack(m, rem(R), rem(G), rem(B));
            out = _mm256_blendv_epi8(partial, Pack(gt, R, G, B), whole);
        }
        else
        {
            R = MixV(R, Channel(P, 16), u, r);
            G = MixV(G, Channel(P, 8), u, r);
            B = MixV(B, Channel(P, 0), u, r);
            out = Pack(copy ? _mm256_min_epu32(dtop, ctop) : dtop, R, G, B);
        }
        _mm256_storeu_si256(reinterpret_cast<V*>(c.dest + i), _mm256_blendv_epi8(d, out, paint));
    }
    return i;
}

// Flat cover in mode 1 over opaque pixels, the common case of method 1: every
// covered pixel's channels move by the same u, X + ((16384 + u (P - X)) >> 15),
// which is X + pmulhrsw(P - X, u) in 16-bit lanes (pmulhrsw rounds
// (x + 0x4000) >> 15 with an arithmetic shift; |P - X| <= 255, u <= 32767).
// Eight pixels a step with no 32-bit multiply: blue and red in the even
// 16-bit lanes, green and the top byte in the odd ones, the top byte's weight
// 0. The tail is one masked step, never a pixel loop.
class FlatOpaqueLanes
{
public:
    FlatOpaqueLanes(uint32_t paint, uint32_t u16)
        : uEven(Set(int((u16 >> 1) * 0x10001u))), uOdd(Set(int(u16 >> 1))),
          pEven(Set(int(paint & 0x00FF00FFu))), pOdd(Set(int((paint >> 8) & 0x00FF00FFu)))
    {
    }
    V Step(V d) const
    {
        V e = _mm256_and_si256(d, Set(0x00FF00FF));
        V o = _mm256_srli_epi16(d, 8);
        e = _mm256_add_epi16(e, _mm256_mulhrs_epi16(_mm256_sub_epi16(pEven, e), uEven));
        o = _mm256_add_epi16(o, _mm256_mulhrs_epi16(_mm256_sub_epi16(pOdd, o), uOdd));
        return _mm256_or_si256(e, _mm256_slli_epi16(o, 8));
    }

private:
    V uEven, uOdd, pEven, pOdd;
};

// Whether none of the eight coverage bytes in w is 0.
inline bool AllCovered(uint64_t w)
{
    return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) == 0;
}

// The lanes whose coverage byte in w is not 0.
inline V CoveredLanes(uint64_t w)
{
    V v = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(w)));
    return _mm256_xor_si256(_mm256_cmpeq_epi32(v, _mm256_setzero_si256()), Set(-1));
}

void FlatOpaqueSpan(uint32_t* dest, const uint8_t* cov, int n, uint32_t paint, uint32_t u16)
{
    const FlatOpaqueLanes lanes(paint, u16);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t w;
        std::memcpy(&w, cov + i, 8);
        if (!w)
            continue;
        V* at = reinterpret_cast<V*>(dest + i);
        V d = _mm256_loadu_si256(at);
        V out = lanes.Step(d);
        if (!AllCovered(w))
            out = _mm256_blendv_epi8(d, out, CoveredLanes(w));
        _mm256_storeu_si256(at, out);
    }
    const int left = n - i;
    if (left <= 0)
        return;
    // The last coverage bytes: the 8 that end the span, shifted down, or a
    // copy when the span is shorter than 8.
    uint64_t w = 0;
    if (n >= 8)
    {
        std::memcpy(&w, cov + n - 8, 8);
        w >>= 8 * (8 - left);
    }
    else
        std::memcpy(&w, cov, size_t(left));
    if (!w)
        return;
    const V inSpan = _mm256_cmpgt_epi32(Set(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const V write = _mm256_and_si256(inSpan, CoveredLanes(w));
    int* at = reinterpret_cast<int*>(dest + i);
    _mm256_maskstore_epi32(at, write, lanes.Step(_mm256_maskload_epi32(at, inSpan)));
}

// pen_opacity over a layer whose transparency is not kept, sixteen pixels a
// step with AVX-512, one span or all the rows of a visit: the same pixels and
// the same random values in the same order as the plain form.
void OpacityLanes512(const CoverSpan& c, const VectorRows* rows)
{
    RandomCursor rc;
    rc.Start();
    CoverLanes512::OpacityArgs a{};
    a.dest = c.dest;
    a.coverage = c.cov;
    a.selection = c.canvas ? c.dest : c.frisket;
    a.count = c.n;
    a.mode = c.mode;
    a.factor = c.mode == 1 ? c.k16447 : c.k516;
    a.paint = c.paint;
    a.values = rc.slot ? rc.table.values : nullptr;
    a.tableSize = RIP::RandomCursorTable::kTableSize;
    a.lowest = RIP::RandomCursorTable::kLowest;
    a.cursor = &rc.index;
    CoverLanes512::TakeRows(a, rows, kSpanRowsAhead);
    const int startIndex = rc.index;
    CoverLanes512::OpacitySpan(a);
    // A call that drew nothing leaves the cursor alone, as the plain form
    // (which looks at it only at a draw) does.
    if (rc.index == startIndex)
        rc.slot = nullptr;
}

bool TakesOpacityLanes512(const CoverSpan& c)
{
    return !c.alpha && c.n > 0 && gBrushEngineAVX512.load(std::memory_order_relaxed);
}

template <Cover C> void RunScalar(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    if (c.n <= 0)
        return;
    RandomCursor rc;
    CoverScalar<C>(c, rc, 0, c.n, false);
}

template <Cover C> void RunVector(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    if (c.n <= 0)
        return;
    RandomCursor rc;
    int end = CoverVector<C>(c, rc, 0, false);
    CoverScalar<C>(c, rc, end, c.n, false);
}

// Whole blocks of four draw for every covered pixel in the transparent path;
// the tail of n mod 4 pixels is pen_opacity's.
template <bool Vector> void RunOpacityBlocks(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    if (c.n <= 0)
        return;
    RandomCursor rc;
    int blocks = c.n & ~3;
    int done = 0;
    if constexpr (Vector)
    {
        CoverSpan whole = c;
        whole.n = blocks;
        done = CoverVector<Cover::Pen>(whole, rc, 0, c.alpha);
    }
    CoverScalar<Cover::Pen>(c, rc, done, blocks, c.alpha);
    CoverScalar<Cover::Pen>(c, rc, blocks, c.n, false);
}

// Method 7: a covered pixel whose weighted coverage reaches its grain byte
// takes the paint colour; on a transparent layer it also becomes opaque.
template <bool Vector> void RunThreshold(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    int i = 0;
    if constexpr (Vector)
    {
        const V zero = _mm256_setzero_si256();
        const V paintRGB = Set(int(c.paint & 0xFFFFFF));
        for (; i + 8 <= c.n; i += 8)
        {
            V v = Load8(c.cov + i);
            V g = Load8(c.grain + i);
            V d = _mm256_loadu_si256(reinterpret_cast<const V*>(c.dest + i));
            V level, pass;
            if (c.mode == 1)
            {
                level = _mm256_srli_epi32(Mul(Set(int(c.grain_u16)), v), 13);
                pass = _mm256_cmpgt_epi32(v, zero);
            }
            else
            {
                V sv = _mm256_srli_epi32(
                    c.canvas ? d : _mm256_loadu_si256(reinterpret_cast<const V*>(c.frisket + i)), 24);
                V sp = c.mode == 2 ? sv : _mm256_sub_epi32(Set(255), sv);
                level = _mm256_srli_epi32(Mul(Mul(Set(int(c.grain_k257)), v), sp), 13);
                pass = _mm256_and_si256(_mm256_cmpgt_epi32(v, zero), _mm256_cmpgt_epi32(sp, zero));
            }
            pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(g, level), pass);
            V top = c.alpha ? zero : _mm256_and_si256(d, Set(int(0xFF000000u)));
            _mm256_storeu_si256(reinterpret_cast<V*>(c.dest + i),
                                _mm256_blendv_epi8(d, _mm256_or_si256(top, paintRGB), pass));
        }
    }
    for (; i < c.n; ++i)
    {
        uint32_t v = c.cov[i];
        if (!v)
            continue;
        uint32_t d = c.dest[i], g = c.grain[i];
        bool pass;
        if (c.mode == 1)
            pass = ((c.grain_u16 * v) >> 13) >= g;
        else
        {
            uint32_t sp = SelectionOf(c, i);
            pass = sp != 0 && ((c.grain_k257 * v * sp) >> 13) >= g;
        }
        if (pass)
            c.dest[i] = (c.alpha ? 0u : (d & 0xFF000000u)) | (c.paint & 0xFFFFFF);
    }
}
} // namespace

bool trans_mask_load(uint32_t pixel, int k, int& t, int& r, int& g, int& b)
{
    if (k == 0)
        return false;
    int old = int(pixel >> 24);
    r = int(pixel >> 16) & 0xFF;
    g = int(pixel >> 8) & 0xFF;
    b = int(pixel) & 0xFF;
    if (old != 0)
    {
        r = Seen(r, old);
        g = Seen(g, old);
        b = Seen(b, old);
    }
    t = NewTransparency(old, k);
    return true;
}

void VectorRowsEach(void (*proc)(VectorBrushMessage*, BrushStateRec*), VectorBrushMessage* first,
                    const VectorRows& rows, BrushStateRec* s)
{
    const VectorBrushMessage start = *first;
    const int n = start.count;
    for (int r = 0; r < rows.rows; ++r)
    {
        // A fresh message each row: a procedure may change the one it gets.
        VectorBrushMessage m = start;
        m.dest = static_cast<uint32_t*>(start.dest) + ptrdiff_t(r) * rows.destStride;
        m.frisket = start.frisket + ptrdiff_t(r) * rows.destStride;
        m.coverage = start.coverage + ptrdiff_t(r) * rows.coverageStride;
        m.v = int16_t(start.v + r);
        if (n > 0 && r + kSpanRowsAhead < rows.rowsInTarget)
        {
            const uint32_t* next = static_cast<const uint32_t*>(m.dest) + kSpanRowsAhead * rows.destStride;
            for (int i = 0; i < n; i += 16)
                __builtin_prefetch(next + i, 1, 3);
            __builtin_prefetch(next + n - 1, 1, 3);
        }
        proc(&m, s);
    }
}

namespace
{
void FlatOverwriteRows(VectorBrushMessage* m, const VectorRows& rows, BrushStateRec* s)
{
    const int mode = m->mode & 0xF;
    if (mode == 2 || mode == 3 || s->layer_alpha || !gBrushEngineAVX512.load(std::memory_order_relaxed))
    {
        VectorRowsEach(flat_overwrite, m, rows, s);
        return;
    }
    CoverLanes512::FlatOpaqueRows(static_cast<uint32_t*>(m->dest), m->coverage, m->count, rows.rows,
                                  rows.destStride, rows.coverageStride, rows.rowsInTarget, kSpanRowsAhead,
                                  s->cur_color, s->opacity_u16);
}

// pen_opacity (and its four-pixel-block form, which draws as it does where
// the transparency is not kept) for all the rows of a visit: the span read
// once and one random cursor over the rows, which then draw as the rows one
// by one would.
template <bool Blocks> void PenOpacityRows(VectorBrushMessage* m, const VectorRows& rows, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    if (c.n <= 0 || rows.rows <= 0)
        return;
    if (TakesOpacityLanes512(c))
    {
        OpacityLanes512(c, &rows);
        return;
    }
    if (Blocks && c.alpha)
    {
        VectorRowsEach(pen_opacity_SSE, m, rows, s);
        return;
    }
    RandomCursor rc;
    for (int r = 0; r < rows.rows; ++r)
    {
        if (r + kSpanRowsAhead < rows.rowsInTarget)
        {
            const uint32_t* next = c.dest + kSpanRowsAhead * rows.destStride;
            for (int i = 0; i < c.n; i += 16)
                __builtin_prefetch(next + i, 1, 3);
            __builtin_prefetch(next + c.n - 1, 1, 3);
        }
        int end = CoverVector<Cover::Pen>(c, rc, 0, false);
        CoverScalar<Cover::Pen>(c, rc, end, c.n, false);
        c.dest += rows.destStride;
        if (c.frisket)
            c.frisket += rows.destStride;
        c.cov += rows.coverageStride;
    }
}
} // namespace

BEVectorRowsProc VectorRowsFormOf(void (*proc)(VectorBrushMessage*, BrushStateRec*))
{
    if (proc == flat_overwrite)
        return FlatOverwriteRows;
    if (proc == pen_opacity)
        return PenOpacityRows<false>;
    if (proc == pen_opacity_SSE)
        return PenOpacityRows<true>;
    if (proc == pen_eraser)
        return pen_eraser_rows;
    if (proc == mask_colorize)
        return mask_colorize_rows;
    return MaskVectorRowsFormOf(proc);
}

void flat_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    const int mode = m->mode & 0xF;
    if (mode != 2 && mode != 3 && !s->layer_alpha)
    {
        if (m->count <= 0)
            return;
        if (gBrushEngineAVX512.load(std::memory_order_relaxed))
            CoverLanes512::FlatOpaqueSpan(static_cast<uint32_t*>(m->dest), m->coverage, m->count,
                                          s->cur_color, s->opacity_u16);
        else
            FlatOpaqueSpan(static_cast<uint32_t*>(m->dest), m->coverage, m->count, s->cur_color,
                           s->opacity_u16);
        return;
    }
    RunVector<Cover::Flat>(m, s);
}
void pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    CoverSpan c = SpanOf(m, s);
    if (TakesOpacityLanes512(c))
        OpacityLanes512(c, nullptr);
    else
        RunVector<Cover::Pen>(m, s);
}
void grain_flat_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunVector<Cover::GrainFlat>(m, s);
}
void grain_pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunVector<Cover::GrainPen>(m, s);
}
void grain_threshold_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    RunThreshold<true>(m, s);
}
void clone_pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunVector<Cover::ClonePen>(m, s);
}
void grain_clone_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunVector<Cover::GrainClone>(m, s);
}
void clone_flat_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    RunVector<Cover::CloneFlat>(m, s);
}
void pen_opacity_SSE(VectorBrushMessage* m, BrushStateRec* s)
{
    // Without the transparent path the blocks draw as pen_opacity does.
    CoverSpan c = SpanOf(m, s);
    if (TakesOpacityLanes512(c))
        OpacityLanes512(c, nullptr);
    else
        RunOpacityBlocks<true>(m, s);
}

namespace CoverReference
{
void flat_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::Flat>(m, s);
}
void pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::Pen>(m, s);
}
void grain_flat_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::GrainFlat>(m, s);
}
void grain_pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::GrainPen>(m, s);
}
void grain_threshold_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    RunThreshold<false>(m, s);
}
void clone_pen_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::ClonePen>(m, s);
}
void grain_clone_opacity(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::GrainClone>(m, s);
}
void clone_flat_overwrite(VectorBrushMessage* m, BrushStateRec* s)
{
    RunScalar<Cover::CloneFlat>(m, s);
}
void pen_opacity_SSE(VectorBrushMessage* m, BrushStateRec* s)
{
    RunOpacityBlocks<false>(m, s);
}
} // namespace CoverReference
