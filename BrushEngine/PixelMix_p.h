// Per-pixel rules shared by the subtractive, eraser, colorize, density and
// mask procedures: the cover mix, the transparent rule, the grain term and
// band, and the span inputs read once before the pixels.
#pragma once

#include "BrushState.h"
#include "ColorConverter.h"
#include "CoverProcs.h"
#include "CoverProcs_p.h"
#include "PenSpans.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace PixelMix
{
// Pixels handled per block by the two-pass fast forms: the weights of a
// block are computed in lanes, then the table look-ups run one by one.
constexpr int kBlock = 64;

struct SpanInputs
{
    int n = 0;
    int mode = 1; // 1, 2 or 3
    bool canvas = false, alpha = false;
    uint32_t* dest = nullptr;
    const uint8_t* cov = nullptr;
    const uint8_t* grain = nullptr;
    const uint32_t* clone = nullptr;
    const uint32_t* frisket = nullptr;
};

inline SpanInputs InputsOf(const VectorBrushMessage* m, const BrushStateRec* s)
{
    SpanInputs c;
    c.n = m->count > 0 ? m->count : 0;
    int mode = m->mode & 0xF;
    c.mode = (mode == 2 || mode == 3) ? mode : 1;
    c.canvas = BrushTargetIsCanvas();
    c.alpha = s->layer_alpha != 0;
    c.dest = static_cast<uint32_t*>(m->dest);
    c.cov = m->coverage;
    c.grain = m->grain;
    c.clone = m->clone;
    c.frisket = m->frisket;
    return c;
}

// s' of pixel i: the selection value (the destination's own top byte on the
// canvas, the frisket's on a layer), inverted in mode 3.
inline uint32_t SelectionOf(const SpanInputs& c, int i)
{
    uint32_t s = (c.canvas ? c.dest[i] : c.frisket[i]) >> 24;
    return c.mode == 2 ? s : 255u - s;
}

// X + ((r + u (P - X)) >> 15): always between X and P.
inline int Mix(int X, int P, int u, int r)
{
    return X + ((r + u * (P - X)) >> 15);
}

inline uint32_t PlainMix(uint32_t d, uint32_t P, int u)
{
    int R = Mix(int(d >> 16) & 0xFF, int(P >> 16) & 0xFF, u, 16384);
    int G = Mix(int(d >> 8) & 0xFF, int(P >> 8) & 0xFF, u, 16384);
    int B = Mix(int(d) & 0xFF, int(P) & 0xFF, u, 16384);
    return (d & 0xFF000000u) | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
}

// Seen over white: 255 - (((255 - X)(65535 - 257 t) + 32768) >> 16).
inline int Seen(int X, int t)
{
    return 255 - int(((255u - uint32_t(X)) * (65535u - 257u * uint32_t(t)) + 32768u) >> 16);
}

// The new transparency for coverage k over transparency t.
inline int NewTransparency(int t, int k)
{
    if (t == 0 || k == 255)
        return 0;
    int a = 255 - k;
    if (t == 255)
        return a;
    return a - int((uint32_t(255 - t) * uint32_t(a) * 257u + 32768u) >> 16);
}

// The channels with as much white removed as transparency g allows.
inline uint32_t Reencode(int R, int G, int B, int g)
{
    if (g == 0 || g == 255)
        return uint32_t(g) << 24 | uint32_t(R << 16) | uint32_t(G << 8) | uint32_t(B);
    int m = std::min({R, G, B, g});
    int w = 8355840 / (255 - m);
    auto x = [&](int X) { return (w * (X - m) + 16384) >> 15; };
    return uint32_t(m) << 24 | uint32_t(x(R) << 16) | uint32_t(x(G) << 8) | uint32_t(x(B));
}

inline uint32_t TransparentMix(uint32_t d, uint32_t P, int u, int k)
{
    int t = int(d >> 24);
    int g = NewTransparency(t, k);
    int R = Mix(Seen(int(d >> 16) & 0xFF, t), int(P >> 16) & 0xFF, u, 16384);
    int G = Mix(Seen(int(d >> 8) & 0xFF, t), int(P >> 8) & 0xFF, u, 16384);
    int B = Mix(Seen(int(d) & 0xFF, t), int(P) & 0xFF, u, 16384);
    return Reencode(R, G, B, g);
}

// G = 255 - ((A x 255 - A x g) >> 16): the grain byte pulled toward 255 as
// the grain amount A (16.16) falls.
inline uint32_t GrainTerm(uint32_t A, uint32_t g)
{
    return 255u - ((A * 255u - A * g) >> 16);
}

// The band weight for level L and grain byte g: min(8 (L - q), 255) with
// q = g >> 3, or 0 outside the band (q >= L).
inline uint32_t BandWeight(uint32_t L, uint32_t g)
{
    uint32_t q = g >> 3;
    return q < L ? std::min(8u * (L - q), 255u) : 0u;
}

// The paint's three absorbances, looked up once per span.
struct PaintAbsorbance
{
    uint32_t r, g, b;
};
inline PaintAbsorbance AbsorbanceOf(const int16_t* A, uint32_t paint)
{
    return {uint32_t(A[(paint >> 16) & 0xFF]), uint32_t(A[(paint >> 8) & 0xFF]), uint32_t(A[paint & 0xFF])};
}

// D[A[X] + ((A[P] h) >> 16)] for each channel; the top byte is given.
inline uint32_t Subtract(const int16_t* A, const uint8_t* D, uint32_t top, int R, int G, int B,
                         const PaintAbsorbance& p, uint32_t h)
{
    uint32_t r = D[uint32_t(A[R]) + ((p.r * h) >> 16)];
    uint32_t g = D[uint32_t(A[G]) + ((p.g * h) >> 16)];
    uint32_t b = D[uint32_t(A[B]) + ((p.b * h) >> 16)];
    return top << 24 | r << 16 | g << 8 | b;
}

// Plain (mask byte kept) or transparent (seen over white, new transparency
// from k, re-encoded) subtractive mixing of one pixel.
inline uint32_t SubtractPixel(const int16_t* A, const uint8_t* D, uint32_t d, const PaintAbsorbance& p,
                              uint32_t h, int k, bool transparent)
{
    int R = int(d >> 16) & 0xFF, G = int(d >> 8) & 0xFF, B = int(d) & 0xFF;
    if (!transparent)
        return Subtract(A, D, d >> 24, R, G, B, p, h);
    int t = int(d >> 24);
    int g = NewTransparency(t, k);
    uint32_t s = Subtract(A, D, 0, Seen(R, t), Seen(G, t), Seen(B, t), p, h);
    return Reencode(int(s >> 16) & 0xFF, int(s >> 8) & 0xFF, int(s) & 0xFF, g);
}

// ---- The table look-ups in eight 32-bit lanes (AVX2 gathers), for the
// absorbance-table procedures. The density table has
// ColorConverter::kDensityEntries entries, as both of its makers build it.
namespace Lanes
{
using V = __m256i;
inline V Set(uint32_t x)
{
    return _mm256_set1_epi32(int(x));
}
inline V Mul(V a, V b)
{
    return _mm256_mullo_epi32(a, b);
}
inline V Channel(V p, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, shift), Set(0xFF));
}

// A[X] of channel values 0 to 255, sign-extended as uint32_t(A[X]) is:
// 4 bytes gathered ending at A[X] (A[X - 1], A[X]), so that no read passes
// either end of the 256 entries, and A[0] from a register.
class Absorbances
{
public:
    explicit Absorbances(const int16_t* table) : A(table), first(Set(uint32_t(int32_t(table[0])))) {}
    V operator()(V X) const
    {
        const V zero = _mm256_setzero_si256();
        V at = _mm256_sub_epi32(_mm256_slli_epi32(_mm256_max_epi32(X, Set(1)), 1), Set(2));
        V v = _mm256_srai_epi32(_mm256_i32gather_epi32(reinterpret_cast<const int*>(A), at, 1), 16);
        return _mm256_blendv_epi8(v, first, _mm256_cmpeq_epi32(X, zero));
    }

private:
    const int16_t* A;
    V first;
};

// D[i] of indices below kDensityEntries: 4 bytes gathered from
// min(i, kDensityEntries - 4) and the wanted one shifted down, so that no
// read passes the table's end (an index outside the table gives no byte of
// memory past it, whatever value it gives).
inline V Densities(const uint8_t* D, V i)
{
    V at = _mm256_min_epu32(i, Set(uint32_t(ColorConverter::kDensityEntries - 4)));
    V v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(D), at, 1);
    v = _mm256_srlv_epi32(v, _mm256_slli_epi32(_mm256_sub_epi32(i, at), 3));
    return _mm256_and_si256(v, Set(0xFF));
}

// Eight coverage (or grain) bytes from p, of which the first `count` are
// read (the rest 0), widened to lanes.
inline V Bytes(const uint8_t* p, int count)
{
    uint64_t w = 0;
    if (count >= 8)
        std::memcpy(&w, p, 8);
    else
        std::memcpy(&w, p, size_t(count));
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(w)));
}

// The lanes below count.
inline V InSpan(int count)
{
    return _mm256_cmpgt_epi32(Set(uint32_t(count)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight pixels of p, of which the first `count` are read (the rest 0).
inline V Pixels(const uint32_t* p, int count)
{
    if (count >= 8)
        return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), InSpan(count));
}

// Writes the lanes of `write` among the first `count` pixels of p.
inline void Write(uint32_t* p, int count, V old, V out, V write)
{
    if (count >= 8)
        _mm256_storeu_si256(reinterpret_cast<V*>(p), _mm256_blendv_epi8(old, out, write));
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), _mm256_and_si256(write, InSpan(count)), out);
}

// The top byte of d with D[A[X] + ((a_c h) >> 16)] for each colour channel.
inline V Subtract(const Absorbances& A, const uint8_t* D, V d, V aR, V aG, V aB, V h)
{
    V r = Densities(D, _mm256_add_epi32(A(Channel(d, 16)), _mm256_srli_epi32(Mul(aR, h), 16)));
    V g = Densities(D, _mm256_add_epi32(A(Channel(d, 8)), _mm256_srli_epi32(Mul(aG, h), 16)));
    V b = Densities(D, _mm256_add_epi32(A(Channel(d, 0)), _mm256_srli_epi32(Mul(aB, h), 16)));
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(d, Set(0xFF000000u)), _mm256_slli_epi32(r, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
}
} // namespace Lanes

// A thread's memo of one weight's three channel tables: out_c = F(c, X) for
// every channel value X. A span in mode 1 paints most of its pixels at full
// coverage, all with the same weight; their six look-ups a pixel (A[X], then
// D of the sum) become three in these tables, made once for the weight and
// kept while the tables, the paint and the weight stay (the pigment tables
// are built once and kept for the run).
struct ChannelTables
{
    const void* A = nullptr;
    const void* D = nullptr;
    uint32_t key[4] = {};
    bool valid = false;
    uint8_t t[3][256] = {};

    // The tables for this key, made with f(channel, X) when they differ.
    template <class F>
    const ChannelTables& For(const void* a, const void* d, uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3,
                             F&& f)
    {
        if (!valid || A != a || D != d || key[0] != k0 || key[1] != k1 || key[2] != k2 || key[3] != k3)
        {
            for (int channel = 0; channel < 3; ++channel)
                for (int x = 0; x < 256; ++x)
                    t[channel][x] = uint8_t(f(channel, x));
            A = a, D = d, key[0] = k0, key[1] = k1, key[2] = k2, key[3] = k3, valid = true;
        }
        return *this;
    }
    // count pixels through the tables: sixteen a step with AVX-512, else one
    // by one.
    void Run(uint32_t* dest, int count) const
    {
        if (gBrushEngineAVX512.load(std::memory_order_relaxed))
            CoverLanes512::ChannelTableRun(dest, count, t[0], t[1], t[2]);
        else
            for (int i = 0; i < count; ++i)
                dest[i] = (*this)(dest[i]);
    }
    // One pixel: the top byte kept, each colour channel through its table
    // (0 red, 1 green, 2 blue).
    uint32_t operator()(uint32_t d) const
    {
        return (d & 0xFF000000u) | uint32_t(t[0][(d >> 16) & 0xFF]) << 16 |
               uint32_t(t[1][(d >> 8) & 0xFF]) << 8 | uint32_t(t[2][d & 0xFF]);
    }
};

// The calling thread's memo; kind tells the procedures' rules apart.
enum class TableKind : uint32_t
{
    Subtract = 1, // D[A[X] + ((a_c h) >> 16)]
    Scale15,      // D[(f A[X]) >> 15]
    Scale16,      // D[(f A[X]) >> 16]
    Mix           // X + ((16384 + u (P_c - X)) >> 15)
};
inline ChannelTables& ThreadChannelTables()
{
    thread_local ChannelTables tables;
    return tables;
}

// Whether the eight coverage bytes at p are all 0: a step that paints
// nothing, passed over without widening its bytes.
inline bool NoCoverage8(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w == 0;
}

// Whether the eight coverage bytes at p are all 255.
inline bool FullCoverage8(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w == ~uint64_t(0);
}

// The end of the run of whole steps of full coverage from i (itself one).
inline int FullCoverageRunEnd(const uint8_t* coverage, int i, int count)
{
    int end = i + 8;
    while (end + 8 <= count && FullCoverage8(coverage + end))
        end += 8;
    return end;
}
} // namespace PixelMix
