// The kernels of the per-channel composite methods (normal, multiply, screen,
// overlay, hard and soft light, darken, lighten, difference, reverse-out),
// the mask display kernels and the empty kernel. Built at the project's
// baseline so that the integer loops vectorise.
#include "RIPCombineKernels_p.h"

#include <immintrin.h>

namespace
{
// AVX2 forms of the hottest kernels (normal and multiply), eight pixels at a
// time in 16-bit lanes; the tail runs the common loop. The mix
// a + floor((e (b - a) + 0x3FFF) / 32768) is pmulhrsw, which rounds with
// 0x4000, less one where the product is 0x4000 modulo 0x8000.
inline __m256i MixLanes(__m256i a, __m256i b, __m256i e)
{
    __m256i diff = _mm256_sub_epi16(b, a);
    __m256i rounded = _mm256_mulhrs_epi16(diff, e);
    __m256i low = _mm256_and_si256(_mm256_mullo_epi16(diff, e), _mm256_set1_epi16(0x7FFF));
    __m256i tie = _mm256_cmpeq_epi16(low, _mm256_set1_epi16(0x4000));
    return _mm256_add_epi16(_mm256_add_epi16(a, rounded), tie);
}

// Colour of s as the blend (normal).
struct SourceLanes
{
    static __m256i Blend(__m256i, __m256i s) { return s; }
};
// (d s + 127) / 255 in 16-bit lanes (exact: the sum stays below 65535).
struct MultiplyLanes
{
    static __m256i Blend(__m256i d, __m256i s)
    {
        __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(d, s), _mm256_set1_epi16(127));
        __m256i q = _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8));
        return _mm256_srli_epi16(q, 8);
    }
};

// Weight policies on eight 32-bit lanes.
struct OpacityWeight
{
    static __m256i Weight(__m256i, __m256i op) { return op; }
};
// ((65535 - ms 257) op) >> 16; with MsZeroFull, ms = 0 takes op itself.
template <bool MsZeroFull> struct MaskFlatWeight
{
    static __m256i Weight(__m256i s, __m256i op)
    {
        __m256i ms = _mm256_srli_epi32(s, 24);
        __m256i cover =
            _mm256_sub_epi32(_mm256_set1_epi32(65535), _mm256_or_si256(ms, _mm256_slli_epi32(ms, 8)));
        __m256i w = _mm256_srli_epi32(_mm256_mullo_epi32(cover, op), 16);
        if constexpr (MsZeroFull)
            w = _mm256_blendv_epi8(w, op, _mm256_cmpeq_epi32(ms, _mm256_setzero_si256()));
        return w;
    }
};
// max: 65535 - ms 257, no opacity.
struct MaxMaskFlatWeight
{
    static __m256i Weight(__m256i s, __m256i)
    {
        __m256i ms = _mm256_srli_epi32(s, 24);
        return _mm256_sub_epi32(_mm256_set1_epi32(65535), _mm256_or_si256(ms, _mm256_slli_epi32(ms, 8)));
    }
};

template <class Family, class V, class Lanes, class WeightPolicy> struct Avx2Loop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        const __m256i zero = _mm256_setzero_si256(), op = _mm256_set1_epi32(int(c.op));
        const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            __m256i e = _mm256_srli_epi32(WeightPolicy::Weight(sv, op), 1);
            e = _mm256_or_si256(e, _mm256_slli_epi32(e, 16));
            __m256i dLow = _mm256_unpacklo_epi8(dv, zero), dHigh = _mm256_unpackhi_epi8(dv, zero);
            __m256i sLow = _mm256_unpacklo_epi8(sv, zero), sHigh = _mm256_unpackhi_epi8(sv, zero);
            __m256i low = MixLanes(dLow, Lanes::Blend(dLow, sLow), _mm256_unpacklo_epi32(e, e));
            __m256i high = MixLanes(dHigh, Lanes::Blend(dHigh, sHigh), _mm256_unpackhi_epi32(e, e));
            __m256i result = _mm256_blendv_epi8(_mm256_packus_epi16(low, high), dv, top);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), result);
        }
        IntegerLoop<Family, V>(d + i, s + i, count - i, c);
    }
};

template <>
struct VectorLoop<OpacityFamily, unmask_flat>
    : Avx2Loop<OpacityFamily, unmask_flat, SourceLanes, OpacityWeight>
{
};
template <>
struct VectorLoop<OpacityFamily, mask_flat>
    : Avx2Loop<OpacityFamily, mask_flat, SourceLanes, MaskFlatWeight<true>>
{
};
template <>
struct VectorLoop<MaxFamily, mask_flat> : Avx2Loop<MaxFamily, mask_flat, SourceLanes, MaxMaskFlatWeight>
{
};
template <>
struct VectorLoop<MulFamily, unmask_flat> : Avx2Loop<MulFamily, unmask_flat, MultiplyLanes, OpacityWeight>
{
};
template <>
struct VectorLoop<MulFamily, mask_flat> : Avx2Loop<MulFamily, mask_flat, MultiplyLanes, MaskFlatWeight<false>>
{
};
} // namespace

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_SIMPLE_FAMILIES(RIP_FC_DEFINE_INTEGER)
RIP_FC_DEFINE_ALPHA(opacity)
RIP_FC_DEFINE_ALPHA(mul)
RIP_FC_DEFINE_ALPHA(screen)
RIP_FC_DEFINE_ALPHA(overlay)
RIP_FC_DEFINE_ALPHA(hard_light)
RIP_FC_DEFINE_ALPHA(soft_light)
RIP_FC_DEFINE_ALPHA(darken)
RIP_FC_DEFINE_ALPHA(lighten)
RIP_FC_DEFINE_ALPHA(difference)
RIP_FC_DEFINE_ALPHA(rev)

void RIP_fc_zero_opacity(uint32_t*, uint32_t*, int16_t) {}

void RIP_fc_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    if (count > 0)
        ViewMaskLoop(d, s, count, IRIP::GetFloatCombineOpacity());
}

void RIP_fc_max_viewmask_flat(uint32_t* d, uint32_t* s, int16_t count)
{
    if (count > 0)
        MaxViewMaskLoop(d, s, count);
}
