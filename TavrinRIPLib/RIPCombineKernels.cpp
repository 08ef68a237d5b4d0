// The kernels of the per-channel composite methods (normal, multiply, screen,
// overlay, hard and soft light, darken, lighten, difference, reverse-out),
// the mask display kernels and the empty kernel. Built at the project's
// baseline so that the integer loops vectorise; normal, multiply, screen and
// overlay (unmask_flat, mask_flat) have hand-written vector forms.
#include "RIPCombineKernels_p.h"

#include <immintrin.h>

#include <cstring>

namespace
{
// The vector forms: AVX2 here at the baseline, AVX-512 (byte and word lanes
// at 512 bits, masked tails; RIPCombineKernelsAVX512.cpp) for CPUs that have
// it, chosen once at start-up.
namespace avx2
{
using Vec = __m256i;
constexpr int kPixels = 8;
inline Vec Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(uint32_t* p, Vec v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
// The first n (< 8) pixels through a buffer; the rest of the lanes are zero
// and never stored.
inline Vec LoadPartial(const uint32_t* p, int n)
{
    alignas(32) uint32_t buffer[8] = {};
    std::memcpy(buffer, p, size_t(n) * 4);
    return Load(buffer);
}
inline void StorePartial(uint32_t* p, Vec v, int n)
{
    alignas(32) uint32_t buffer[8];
    Store(buffer, v);
    std::memcpy(p, buffer, size_t(n) * 4);
}
inline Vec Ones()
{
    return _mm256_set1_epi32(-1);
}
inline Vec Set16(int x)
{
    return _mm256_set1_epi16(short(x));
}
inline Vec Add16(Vec a, Vec b)
{
    return _mm256_add_epi16(a, b);
}
inline Vec Sub16(Vec a, Vec b)
{
    return _mm256_sub_epi16(a, b);
}
inline Vec MulLo16(Vec a, Vec b)
{
    return _mm256_mullo_epi16(a, b);
}
inline Vec MulHiU16(Vec a, Vec b)
{
    return _mm256_mulhi_epu16(a, b);
}
inline Vec MulHrs16(Vec a, Vec b)
{
    return _mm256_mulhrs_epi16(a, b);
}
inline Vec ShiftRight16(Vec a, int n)
{
    return _mm256_srli_epi16(a, n);
}
inline Vec Set32(int x)
{
    return _mm256_set1_epi32(x);
}
inline Vec ShiftLeft16(Vec a, int n)
{
    return _mm256_slli_epi16(a, n);
}
inline Vec ShiftRight32(Vec a, int n)
{
    return _mm256_srli_epi32(a, n);
}
inline Vec ShiftLeft32(Vec a, int n)
{
    return _mm256_slli_epi32(a, n);
}
inline Vec CmpGt16(Vec a, Vec b)
{
    return _mm256_cmpgt_epi16(a, b);
}
inline Vec Or(Vec a, Vec b)
{
    return _mm256_or_si256(a, b);
}
inline Vec And(Vec a, Vec b)
{
    return _mm256_and_si256(a, b);
}
inline Vec Xor(Vec a, Vec b)
{
    return _mm256_xor_si256(a, b);
}
inline Vec CmpEq16(Vec a, Vec b)
{
    return _mm256_cmpeq_epi16(a, b);
}
// The colour bytes of s under the top bytes already at p.
inline void StoreColour(uint32_t* p, Vec s)
{
    Store(p, _mm256_blendv_epi8(s, Load(p), _mm256_set1_epi32(int(0xFF000000u))));
}
#include "RIPCombineLanes_p.h"
} // namespace avx2

// The premultiplied normal member, eight pixels at a time in single
// precision: the scalar form's operations in its order, fused where it fuses
// (MulAdd) and nowhere else, so the two agree bit for bit; the rounding
// int(double(x) + 0.5) done exactly in float as floor(x) + (x - floor(x) >= 0.5).
struct PremultipliedNormalLoop
{
    static __m256 RoundHalfUp(__m256 x)
    {
        __m256 whole = _mm256_floor_ps(x);
        __m256 up = _mm256_cmp_ps(_mm256_sub_ps(x, whole), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
        return _mm256_add_ps(whole, _mm256_and_ps(up, _mm256_set1_ps(1.0f)));
    }
    // A byte of each pixel as a float.
    static __m256 Byte(__m256i p, int shift)
    {
        return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xFF)));
    }
    // The clamped channel over the alpha, rounded and held at 255.
    static __m256i Channel(__m256 c, __m256 scale)
    {
        // max first: a NaN channel becomes 0
        __m256 clamped = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
        __m256 v = _mm256_min_ps(RoundHalfUp(_mm256_mul_ps(clamped, scale)), _mm256_set1_ps(255.0f));
        return _mm256_cvttps_epi32(v);
    }
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        const __m256 k = _mm256_set1_ps(0.003921569f), one = _mm256_set1_ps(1.0f);
        const __m256 opacity = _mm256_set1_ps(OpacityScale(c.op));
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            // premultiplied: alpha = 1 - top k, colour = byte k alpha; the opacity on the source
            __m256 da = _mm256_sub_ps(one, _mm256_mul_ps(Byte(dv, 24), k));
            __m256 sa = _mm256_sub_ps(one, _mm256_mul_ps(Byte(sv, 24), k));
            __m256 oneMinusSa = _mm256_sub_ps(one, _mm256_mul_ps(sa, opacity));
            __m256 rgb[3];
            for (int channel = 0; channel < 3; ++channel)
            {
                int shift = 16 - 8 * channel;
                __m256 sc = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(Byte(sv, shift), k), sa), opacity);
                __m256 dc = _mm256_mul_ps(_mm256_mul_ps(Byte(dv, shift), k), da);
                rgb[channel] = _mm256_fmadd_ps(dc, oneMinusSa, sc); // Sc + Dc (1 - Sa)
            }
            sa = _mm256_mul_ps(sa, opacity);
            __m256 ra = _mm256_fnmadd_ps(sa, da, _mm256_add_ps(sa, da)); // Sa + Da - Sa Da
            // back: top = 255 - round(255 alpha), colours over alpha; Ra <= 0 is transparent
            __m256 alpha = _mm256_min_ps(ra, one);
            __m256 scale = _mm256_div_ps(_mm256_set1_ps(255.0f), alpha);
            __m256i top = _mm256_sub_epi32(
                _mm256_set1_epi32(255),
                _mm256_cvttps_epi32(RoundHalfUp(_mm256_mul_ps(_mm256_set1_ps(255.0f), alpha))));
            __m256i result = _mm256_or_si256(
                _mm256_or_si256(_mm256_slli_epi32(top, 24), _mm256_slli_epi32(Channel(rgb[0], scale), 16)),
                _mm256_or_si256(_mm256_slli_epi32(Channel(rgb[1], scale), 8), Channel(rgb[2], scale)));
            __m256 covered = _mm256_cmp_ps(ra, _mm256_setzero_ps(), _CMP_GT_OQ);
            result =
                _mm256_blendv_epi8(_mm256_set1_epi32(int(0xFF000000u)), result, _mm256_castps_si256(covered));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), result);
        }
        AlphaScalarLoop<OpacityFamily>(d + i, s + i, count - i, c);
    }
};
template <> struct AlphaLoop<OpacityFamily> : PremultipliedNormalLoop
{
};

// One test for every AVX-512 form of the kernels (the colour-space forms
// need DQ as well; every processor with BW and VL has it).
bool CpuHasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}
const bool gCpuHasAvx512 = CpuHasAvx512();
std::atomic<bool> gUseAvx512{gCpuHasAvx512};

#define RIP_FC_DISPATCH(family, variant)                                                                     \
    template <> struct VectorLoop<family##_family, variant>                                                  \
    {                                                                                                        \
        static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)                  \
        {                                                                                                    \
            if (gUseAvx512.load(std::memory_order_relaxed))                                                  \
                RIP_fc_avx512_##family##_##variant(d, s, count, c.op);                                       \
            else                                                                                             \
                avx2::Fast<family##_family, variant>::Run(d, s, count, c);                                   \
        }                                                                                                    \
    };
RIP_FC_VECTOR_FORMS(RIP_FC_DISPATCH)
#undef RIP_FC_DISPATCH
} // namespace

bool RIP_fc_cpu_has_avx512()
{
    return gCpuHasAvx512;
}

bool RIP_fc_use_avx512(bool use)
{
    gUseAvx512.store(use && gCpuHasAvx512, std::memory_order_relaxed);
    return gUseAvx512.load(std::memory_order_relaxed);
}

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
