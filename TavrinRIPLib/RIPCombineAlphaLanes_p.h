// The premultiplied members' vector forms: a vector of floats with the
// operations the formulas of RIPCombineKernels_p.h use (+, -, *, /, compares,
// MulAdd, Select, Sqrt, Divide), each one IEEE single-precision step as in the scalar
// form, so the formulas written once give the scalar values bit for bit.
// Eight lanes in AVX2; sixteen where the including file is built for
// AVX-512. Internal linkage: the widths never share a compiled copy.
#pragma once

#include "RIPCombineKernels_p.h"

#include <immintrin.h>

#include <cstring>
#include <type_traits>

namespace
{
#define RIP_ALPHA_LANES inline __attribute__((always_inline))

// Eight floats; compares give whole-lane masks.
struct Float8
{
    __m256 v;
    Float8() = default;
    RIP_ALPHA_LANES Float8(__m256 x) : v(x) {}
    RIP_ALPHA_LANES Float8(float x) : v(_mm256_set1_ps(x)) {}
};
struct Mask8
{
    __m256 m;
};
RIP_ALPHA_LANES Float8 operator+(Float8 a, Float8 b)
{
    return _mm256_add_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float8 operator-(Float8 a, Float8 b)
{
    return _mm256_sub_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float8 operator*(Float8 a, Float8 b)
{
    return _mm256_mul_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float8 operator/(Float8 a, Float8 b)
{
    return _mm256_div_ps(a.v, b.v);
}
// -x flips the sign bit, as the scalar negation does
RIP_ALPHA_LANES Float8 operator-(Float8 a)
{
    return _mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f));
}
RIP_ALPHA_LANES Mask8 operator<(Float8 a, Float8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
RIP_ALPHA_LANES Mask8 operator<=(Float8 a, Float8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)};
}
RIP_ALPHA_LANES Mask8 operator>(Float8 a, Float8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)};
}
RIP_ALPHA_LANES Float8 MulAdd(Float8 a, Float8 b, Float8 c)
{
    return _mm256_fmadd_ps(a.v, b.v, c.v);
}
RIP_ALPHA_LANES Float8 MulSub(Float8 a, Float8 b, Float8 c)
{
    return _mm256_fmsub_ps(a.v, b.v, c.v);
}
// c - a b rounded once
RIP_ALPHA_LANES Float8 NegMulAdd(Float8 a, Float8 b, Float8 c)
{
    return _mm256_fnmadd_ps(a.v, b.v, c.v);
}
// The fused forms of the scalar steps of the same names (RIPCombineKernels_p.h).
RIP_ALPHA_LANES Float8 TwiceLess(Float8 x, Float8 y)
{
    return _mm256_fmsub_ps(x.v, _mm256_set1_ps(2.0f), y.v);
}
RIP_ALPHA_LANES Float8 ThreeLessEightTimes(Float8 m)
{
    return _mm256_fnmadd_ps(m.v, _mm256_set1_ps(8.0f), _mm256_set1_ps(3.0f));
}
RIP_ALPHA_LANES Mask8 TwiceBelow(Float8 x, Float8 y)
{
    return {_mm256_cmp_ps(TwiceLess(x, y).v, _mm256_setzero_ps(), _CMP_LT_OQ)};
}
// 8 x <= y as x <= y / 8: both scalings are exact for the values the
// formulas form, and y / 8 is one product for a pixel's three channels.
RIP_ALPHA_LANES Mask8 EightTimesAtMost(Float8 x, Float8 y)
{
    return {_mm256_cmp_ps(x.v, _mm256_mul_ps(y.v, _mm256_set1_ps(0.125f)), _CMP_LE_OQ)};
}
RIP_ALPHA_LANES Float8 Select(Mask8 m, Float8 a, Float8 b)
{
    return _mm256_blendv_ps(b.v, a.v, m.m);
}
RIP_ALPHA_LANES Float8 Sqrt(Float8 a)
{
    return _mm256_sqrt_ps(a.v);
}
// x / y as the division rounds it, through r = 1 / y: q = x r is within an
// ulp or so of the quotient, e = x - q y is exact (one fused step), and q +
// e r rounds to the quotient. That holds for the quotients the formulas
// form (a channel over the alpha of its pixel), each checked by
// the tests; it is not a general division.
RIP_ALPHA_LANES Float8 DivideByReciprocal(Float8 x, Float8 y, Float8 r)
{
    __m256 q = _mm256_mul_ps(x.v, r.v);
    __m256 e = _mm256_fnmadd_ps(q, y.v, x.v);
    return _mm256_fmadd_ps(e, r.v, q);
}
// The reciprocal is the same for the three channels of a pixel; the
// compiler computes it once.
RIP_ALPHA_LANES Float8 Divide(Float8 x, Float8 y)
{
    return DivideByReciprocal(x, y, _mm256_div_ps(_mm256_set1_ps(1.0f), y.v));
}
// x / 255 for the bytes 0 to 255 as x h + x l, h the float nearest 1 / 255
// and l the float nearest the rest: one product and one fused step give the
// division's float for every byte (the tests check each); not for other x.
constexpr float kInverse255High = 1.0f / 255.0f;
constexpr float kInverse255Low = float(1.0 / 255.0 - double(kInverse255High));
RIP_ALPHA_LANES Float8 DivideBy255(Float8 x)
{
    return _mm256_fmadd_ps(x.v, _mm256_set1_ps(kInverse255High),
                           _mm256_mul_ps(x.v, _mm256_set1_ps(kInverse255Low)));
}

// The frame's lanes in AVX2: eight pixels.
struct AlphaOps8
{
    using V = Float8;
    using P = __m256i;
    static constexpr int kPixels = 8;
    static RIP_ALPHA_LANES P Load(const uint32_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static RIP_ALPHA_LANES void Store(uint32_t* p, P v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    // shift is a constant once inlined: the top byte is one shift, the low
    // one a mask, a middle one a single byte shuffle that zero-extends it
    // (one operation where a shift and a mask take two)
    static RIP_ALPHA_LANES V Byte(P p, int shift)
    {
        if (shift == 24)
            return _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24));
        if (shift == 0)
            return _mm256_cvtepi32_ps(_mm256_and_si256(p, _mm256_set1_epi32(0xFF)));
        const int b = shift / 8, z = int(0x80808000u);
        return _mm256_cvtepi32_ps(
            _mm256_shuffle_epi8(p, _mm256_setr_epi32(z | b, z | (4 + b), z | (8 + b), z | (12 + b), z | b,
                                                     z | (4 + b), z | (8 + b), z | (12 + b))));
    }
    static RIP_ALPHA_LANES V Float(P p) { return _mm256_cvtepi32_ps(p); }
    // 255 - the top byte, as a float
    static RIP_ALPHA_LANES V Cover(P p)
    {
        return _mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_xor_si256(p, _mm256_set1_epi32(-1)), 24));
    }
    // RIP_unpremultiply_alpha: channels held to 0-1 (NaN to 0), over the
    // alpha (at most 1), rounded, at most 255; Ra <= 0 (or NaN) is the fully
    // transparent 0xFF000000.
    static RIP_ALPHA_LANES P Unpremultiply(V ra, V r, V g, V b)
    {
        const __m256 one = _mm256_set1_ps(1.0f);
        __m256 alpha = _mm256_min_ps(ra.v, one);
        // 510 / alpha is exactly twice 255 / alpha, so each product below is
        // exactly 2 x for the scalar form's x = c 255 / alpha, and
        // int(x + 0.5) = (floor(2 x) + 1) >> 1 for x >= 0. The scale is at
        // least 510, so a channel above 1 reaches the cap of 511 (256 after
        // the shift) as the held 1 does; below 0 the result is at most 0, and
        // a NaN, kept by the operands' order of the min, truncates to
        // INT_MIN: the saturating packs make both 0 and 256 255.
        __m256 scale = _mm256_div_ps(_mm256_set1_ps(510.0f), alpha);
        const __m256i oneInt = _mm256_set1_epi32(1);
        auto channel = [&](__m256 c)
        {
            __m256i twice =
                _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(511.0f), _mm256_mul_ps(c, scale)));
            return _mm256_srai_epi32(_mm256_add_epi32(twice, oneInt), 1);
        };
        __m256i twiceTop = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_set1_ps(510.0f), alpha));
        __m256i top = _mm256_sub_epi32(_mm256_set1_epi32(255),
                                       _mm256_srli_epi32(_mm256_add_epi32(twiceTop, oneInt), 1));
        __m256i result = PackBytes(channel(b.v), channel(g.v), channel(r.v), top);
        __m256 covered = _mm256_cmp_ps(ra.v, _mm256_setzero_ps(), _CMP_GT_OQ);
        return _mm256_blendv_epi8(_mm256_set1_epi32(int(0xFF000000u)), result, _mm256_castps_si256(covered));
    }
    // The unpremultiply of the shorter forms (ShortFrame): each byte the
    // nearest integer (ties to even) to c 255 / Ra, no clamps. The forms
    // that call it give channels from 0 to Ra (give or take their
    // rounding), so a byte past 255 is at most 256, which the saturating
    // packs hold; Ra is 0 only where every channel is 0, and 0 x infinity
    // converts to INT_MIN, packed to 0: the fully transparent 0xFF000000.
    static RIP_ALPHA_LANES P UnpremultiplyNear(V ra, V r, V g, V b)
    {
        __m256 scale = _mm256_div_ps(_mm256_set1_ps(255.0f), ra.v);
        auto channel = [&](__m256 c) { return _mm256_cvtps_epi32(_mm256_mul_ps(c, scale)); };
        __m256i top = _mm256_sub_epi32(_mm256_set1_epi32(255),
                                       _mm256_cvtps_epi32(_mm256_mul_ps(ra.v, _mm256_set1_ps(255.0f))));
        return PackBytes(channel(b.v), channel(g.v), channel(r.v), top);
    }
    // Whether every source pixel is fully transparent (top byte 255), and
    // what the frame then gives (OverTransparentSource).
    static RIP_ALPHA_LANES bool AllTransparent(P s)
    {
        return _mm256_testc_si256(s, _mm256_set1_epi32(int(0xFF000000u)));
    }
    static RIP_ALPHA_LANES P OverTransparentSource(P d)
    {
        __m256i top = _mm256_cmpeq_epi32(_mm256_srli_epi32(d, 24), _mm256_set1_epi32(0xFF));
        return _mm256_blendv_epi8(d, _mm256_set1_epi32(int(0xFF000000u)), top);
    }
    // Four 32-bit lanes of each pixel's bytes (blue, green, red, top; any
    // value, held to 0-255) packed into pixels: two saturating packs leave
    // each 128-bit lane's bytes grouped by channel, one shuffle per lane
    // interleaves them.
    static RIP_ALPHA_LANES P PackBytes(__m256i b, __m256i g, __m256i r, __m256i t)
    {
        __m256i grouped = _mm256_packus_epi16(_mm256_packus_epi32(b, g), _mm256_packus_epi32(r, t));
        const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm256_shuffle_epi8(grouped, _mm256_broadcastsi128_si256(order));
    }
    // The first n (< 8) pixels; the other lanes are zero and never stored.
    template <class Step>
    static RIP_ALPHA_LANES void Tail(uint32_t* d, const uint32_t* s, int n, const Step& step)
    {
        uint32_t dTail[kPixels] = {}, sTail[kPixels] = {};
        std::memcpy(dTail, d, size_t(n) * 4);
        std::memcpy(sTail, s, size_t(n) * 4);
        Store(dTail, step(Load(dTail), Load(sTail)));
        std::memcpy(d, dTail, size_t(n) * 4);
    }
};

#ifdef __AVX512F__
// Sixteen floats; compares give mask registers.
struct Float16
{
    __m512 v;
    Float16() = default;
    RIP_ALPHA_LANES Float16(__m512 x) : v(x) {}
    RIP_ALPHA_LANES Float16(float x) : v(_mm512_set1_ps(x)) {}
};
struct Mask16
{
    __mmask16 m;
};
RIP_ALPHA_LANES Float16 operator+(Float16 a, Float16 b)
{
    return _mm512_add_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float16 operator-(Float16 a, Float16 b)
{
    return _mm512_sub_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float16 operator*(Float16 a, Float16 b)
{
    return _mm512_mul_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float16 operator/(Float16 a, Float16 b)
{
    return _mm512_div_ps(a.v, b.v);
}
RIP_ALPHA_LANES Float16 operator-(Float16 a)
{
    return _mm512_castsi512_ps(
        _mm512_xor_si512(_mm512_castps_si512(a.v), _mm512_set1_epi32(int(0x80000000u))));
}
RIP_ALPHA_LANES Mask16 operator<(Float16 a, Float16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)};
}
RIP_ALPHA_LANES Mask16 operator<=(Float16 a, Float16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LE_OQ)};
}
RIP_ALPHA_LANES Mask16 operator>(Float16 a, Float16 b)
{
    return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ)};
}
RIP_ALPHA_LANES Float16 MulAdd(Float16 a, Float16 b, Float16 c)
{
    return _mm512_fmadd_ps(a.v, b.v, c.v);
}
RIP_ALPHA_LANES Float16 MulSub(Float16 a, Float16 b, Float16 c)
{
    return _mm512_fmsub_ps(a.v, b.v, c.v);
}
RIP_ALPHA_LANES Float16 NegMulAdd(Float16 a, Float16 b, Float16 c)
{
    return _mm512_fnmadd_ps(a.v, b.v, c.v);
}
RIP_ALPHA_LANES Float16 TwiceLess(Float16 x, Float16 y)
{
    return _mm512_fmsub_ps(x.v, _mm512_set1_ps(2.0f), y.v);
}
RIP_ALPHA_LANES Float16 ThreeLessEightTimes(Float16 m)
{
    return _mm512_fnmadd_ps(m.v, _mm512_set1_ps(8.0f), _mm512_set1_ps(3.0f));
}
RIP_ALPHA_LANES Mask16 TwiceBelow(Float16 x, Float16 y)
{
    return {_mm512_cmp_ps_mask(TwiceLess(x, y).v, _mm512_setzero_ps(), _CMP_LT_OQ)};
}
RIP_ALPHA_LANES Mask16 EightTimesAtMost(Float16 x, Float16 y)
{
    return {_mm512_cmp_ps_mask(x.v, _mm512_mul_ps(y.v, _mm512_set1_ps(0.125f)), _CMP_LE_OQ)};
}
RIP_ALPHA_LANES Float16 Select(Mask16 m, Float16 a, Float16 b)
{
    return _mm512_mask_blend_ps(m.m, b.v, a.v);
}
RIP_ALPHA_LANES Float16 Sqrt(Float16 a)
{
    return _mm512_sqrt_ps(a.v);
}
RIP_ALPHA_LANES Float16 DivideByReciprocal(Float16 x, Float16 y, Float16 r)
{
    __m512 q = _mm512_mul_ps(x.v, r.v);
    __m512 e = _mm512_fnmadd_ps(q, y.v, x.v);
    return _mm512_fmadd_ps(e, r.v, q);
}
RIP_ALPHA_LANES Float16 Divide(Float16 x, Float16 y)
{
    return DivideByReciprocal(x, y, _mm512_div_ps(_mm512_set1_ps(1.0f), y.v));
}
RIP_ALPHA_LANES Float16 DivideBy255(Float16 x)
{
    return _mm512_fmadd_ps(x.v, _mm512_set1_ps(kInverse255High),
                           _mm512_mul_ps(x.v, _mm512_set1_ps(kInverse255Low)));
}

// The frame's lanes in AVX-512: sixteen pixels, masked tails.
struct AlphaOps16
{
    using V = Float16;
    using P = __m512i;
    static constexpr int kPixels = 16;
    static RIP_ALPHA_LANES P Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static RIP_ALPHA_LANES void Store(uint32_t* p, P v) { _mm512_storeu_si512(p, v); }
    // as AlphaOps8::Byte
    static RIP_ALPHA_LANES V Byte(P p, int shift)
    {
        if (shift == 24)
            return _mm512_cvtepi32_ps(_mm512_srli_epi32(p, 24));
        if (shift == 0)
            return _mm512_cvtepi32_ps(_mm512_and_si512(p, _mm512_set1_epi32(0xFF)));
        const int b = shift / 8, z = int(0x80808000u);
        return _mm512_cvtepi32_ps(_mm512_shuffle_epi8(
            p, _mm512_broadcast_i32x4(_mm_setr_epi32(z | b, z | (4 + b), z | (8 + b), z | (12 + b)))));
    }
    static RIP_ALPHA_LANES V Float(P p) { return _mm512_cvtepi32_ps(p); }
    static RIP_ALPHA_LANES V Cover(P p)
    {
        return _mm512_cvtepi32_ps(_mm512_srli_epi32(_mm512_xor_si512(p, _mm512_set1_epi32(-1)), 24));
    }
    // int(x + 0.5) for x >= 0 is the truncation of x + 0.5 rounded toward
    // zero (the largest integer at most x + 0.5 is a float, which that
    // rounding never passes).
    static RIP_ALPHA_LANES __m512i RoundHalfUpInt(__m512 x)
    {
        return _mm512_cvttps_epi32(
            _mm512_add_round_ps(x, _mm512_set1_ps(0.5f), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
    // As AlphaOps8::Unpremultiply. The scale is at least 255, so a channel
    // above 1 meets the cap of 255 as the held 1 does; below 0 it rounds to
    // at most 0, and a NaN, kept by the operands' order of the min, truncates
    // to INT_MIN: the saturating packs make both 0.
    static RIP_ALPHA_LANES P Unpremultiply(V ra, V r, V g, V b)
    {
        __m512 alpha = _mm512_min_ps(ra.v, _mm512_set1_ps(1.0f));
        __m512 scale = _mm512_div_ps(_mm512_set1_ps(255.0f), alpha);
        auto channel = [&](__m512 c)
        { return RoundHalfUpInt(_mm512_min_ps(_mm512_set1_ps(255.0f), _mm512_mul_ps(c, scale))); };
        __m512i top = _mm512_sub_epi32(_mm512_set1_epi32(255),
                                       RoundHalfUpInt(_mm512_mul_ps(_mm512_set1_ps(255.0f), alpha)));
        __m512i result = PackBytes(channel(b.v), channel(g.v), channel(r.v), top);
        __mmask16 covered = _mm512_cmp_ps_mask(ra.v, _mm512_setzero_ps(), _CMP_GT_OQ);
        return _mm512_mask_blend_epi32(covered, _mm512_set1_epi32(int(0xFF000000u)), result);
    }
    // as AlphaOps8
    static RIP_ALPHA_LANES P PackBytes(__m512i b, __m512i g, __m512i r, __m512i t)
    {
        __m512i grouped = _mm512_packus_epi16(_mm512_packus_epi32(b, g), _mm512_packus_epi32(r, t));
        const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm512_shuffle_epi8(grouped, _mm512_broadcast_i32x4(order));
    }
    static RIP_ALPHA_LANES __m512i RoundNearest(__m512 x)
    {
        return _mm512_cvt_roundps_epi32(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
    static RIP_ALPHA_LANES P UnpremultiplyNear(V ra, V r, V g, V b)
    {
        __m512 scale = _mm512_div_ps(_mm512_set1_ps(255.0f), ra.v);
        auto channel = [&](__m512 c) { return RoundNearest(_mm512_mul_ps(c, scale)); };
        __m512i top = _mm512_sub_epi32(_mm512_set1_epi32(255),
                                       RoundNearest(_mm512_mul_ps(ra.v, _mm512_set1_ps(255.0f))));
        return PackBytes(channel(b.v), channel(g.v), channel(r.v), top);
    }
    // as AlphaOps8
    static RIP_ALPHA_LANES bool AllTransparent(P s)
    {
        return _mm512_cmpge_epu32_mask(s, _mm512_set1_epi32(int(0xFF000000u))) == 0xFFFF;
    }
    static RIP_ALPHA_LANES P OverTransparentSource(P d)
    {
        const __m512i clear = _mm512_set1_epi32(int(0xFF000000u));
        return _mm512_mask_blend_epi32(_mm512_cmpge_epu32_mask(d, clear), d, clear);
    }
    template <class Step>
    static RIP_ALPHA_LANES void Tail(uint32_t* d, const uint32_t* s, int n, const Step& step)
    {
        __mmask16 m = __mmask16((1u << n) - 1);
        _mm512_mask_storeu_epi32(d, m, step(_mm512_maskz_loadu_epi32(m, d), _mm512_maskz_loadu_epi32(m, s)));
    }
};
#endif

// A run through step(d, s) -> the new pixels, O::kPixels at a time, the last
// few in a padded block. A block whose source pixels are all fully
// transparent (the empty parts of a layer) skips the frame: with Sa and the
// source's colours 0 every formula gives the destination's premultiplied
// colours, which unpremultiply back to the destination's bytes for every
// pixel but a fully transparent one (0xFF000000); the tests compare such
// runs with the scalar form over every destination byte.
template <class O, class Step>
RIP_ALPHA_LANES void AlphaVectorRun(uint32_t* d, const uint32_t* s, int count, const Step& step)
{
    int i = 0;
    for (; i + O::kPixels <= count; i += O::kPixels)
    {
        typename O::P dv = O::Load(d + i), sv = O::Load(s + i);
        if (__builtin_expect(O::AllTransparent(sv), 0))
            O::Store(d + i, O::OverTransparentSource(dv));
        else
            O::Store(d + i, step(dv, sv));
    }
    if (i < count)
        O::Tail(d + i, s + i, count - i, step);
}

// ---- Shorter forms ------------------------------------------------------
// Soft light's and the colour-space members' vector forms take the frame's
// steps in their order with the same formulas, but group the products per
// pixel and round each byte once to nearest (UnpremultiplyNear): a channel
// byte may differ from the scalar form's by 1 where the exact value lies
// near a rounding edge (the tests hold them to that bound). The other
// members keep the scalar form's bits.

// One pixel's alphas, as the frame forms them (alpha = 1 - top / 255, the
// opacity on the source's), and a byte's share of its pixel:
// byte k alpha o is byte (k alpha o), one product a channel. The alpha is
// (255 - top) k, exactly 0 for a fully transparent pixel (1 - top k in one
// fused step would leave a trace of the rounding of 255 k there); ok is the
// opacity times k, once a run.
template <class O> struct ShortPair
{
    using V = typename O::V;
    static constexpr float k = 0.003921569f;
    V sa, da;
    ShortPair(typename O::P d, typename O::P s, V ok)
    {
        sa = O::Cover(s) * ok;
        da = O::Cover(d) * k;
    }
    // Sa + Da - Sa Da
    V Union() const { return NegMulAdd(sa, da, sa + da); }
};

// Soft light with m = Dc / Da = the destination's byte / 255 (the alpha
// cancels; where Da is 0 every term with m is a product with Da or Dc, so
// the formula's m = 0 there changes nothing). Its three forms are one:
// Rc = Dc + Sc (1 - Da) + (2 Sc - Sa) Da g, with g = m (1 - m) where 2 Sc <
// Sa, m (1 - m)(3 - 8 m) where 8 Dc <= Da (m <= 1 / 8), sqrt(m) - m
// elsewhere (each the formula's term over Da (2 Sc - Sa)).
template <class O> RIP_ALPHA_LANES typename O::P SoftLightShort(typename O::P d, typename O::P s, typename O::V ok)
{
    using V = typename O::V;
    constexpr float k = ShortPair<O>::k;
    ShortPair<O> x(d, s, ok);
    const V ks = x.sa * k, clearD = 1.0f - x.da;
    auto channel = [&](int shift)
    {
        V sc = O::Byte(s, shift) * ks;
        V m = O::Byte(d, shift) * k;
        V twiceLess = TwiceLess(sc, x.sa);
        V base = MulAdd(sc, clearD, m * x.da);
        V darker = NegMulAdd(m, m, m);
        V g = Select(TwiceBelow(sc, x.sa), darker,
                     Select(m <= V(0.125f), darker * ThreeLessEightTimes(m), Sqrt(m) - m));
        return MulAdd(twiceLess, x.da * g, base);
    };
    return O::UnpremultiplyNear(x.Union(), channel(16), channel(8), channel(0));
}

// A colour-space member's frame: Rc = B Sa Da + Sc (1 - Da) + Dc (1 - Sa)
// with each byte times one factor of its pixel; the blend channels come
// as floats that are their bytes times scale (the factor's last product).
template <class O>
RIP_ALPHA_LANES typename O::P ColourSpaceShort(typename O::P d, typename O::P s, typename O::V ok, float scale,
                                               typename O::V red, typename O::V green, typename O::V blue)
{
    using V = typename O::V;
    constexpr float k = ShortPair<O>::k;
    ShortPair<O> x(d, s, ok);
    const V blendShare = x.sa * x.da * scale, sourceShare = x.sa * k * (1.0f - x.da),
            destinationShare = x.da * k * (1.0f - x.sa);
    auto channel = [&](V blend, int shift)
    { return MulAdd(blend, blendShare, MulAdd(O::Byte(s, shift), sourceShare, O::Byte(d, shift) * destinationShare)); };
    return O::UnpremultiplyNear(x.Union(), channel(red, 16), channel(green, 8), channel(blue, 0));
}

// The per-channel families' premultiplied members.
template <class O, class Family> void AlphaFamilyRun(uint32_t* d, const uint32_t* s, int count, uint32_t op)
{
    using Alpha = typename AlphaOf<Family>::type;
    const typename O::V o(OpacityScale(op));
    if constexpr (std::is_same_v<Alpha, AlphaFamily<AlphaSoftLight>>)
    {
        const typename O::V ok(OpacityScale(op) * ShortPair<O>::k);
        AlphaVectorRun<O>(d, s, count,
                          [&](typename O::P dv, typename O::P sv) { return SoftLightShort<O>(dv, sv, ok); });
    }
    else
        AlphaVectorRun<O>(d, s, count, [&](typename O::P dv, typename O::P sv)
                          { return Alpha::template Lanes<O>(dv, sv, o); });
}
} // namespace
