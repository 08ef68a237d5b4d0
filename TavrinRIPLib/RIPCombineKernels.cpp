// The kernels of the per-channel composite methods (normal, multiply, screen,
// overlay, hard and soft light, darken, lighten, difference, reverse-out),
// the mask display kernels and the empty kernel. Built at the project's
// baseline so that the integer loops vectorise; normal, multiply, screen and
// overlay (unmask_flat, mask_flat) have hand-written vector forms.
#include "RIPCombineAlphaLanes_p.h"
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

// The premultiplied members: the frame and formulas of RIPCombineKernels_p.h
// in eight or sixteen float lanes.
#define RIP_FC_ALPHA_DISPATCH(family)                                                                        \
    template <> struct AlphaLoop<family##_family>                                                            \
    {                                                                                                        \
        static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)                  \
        {                                                                                                    \
            if (gUseAvx512.load(std::memory_order_relaxed))                                                  \
                RIP_fc_avx512_##family##_mask_flat_alpha(d, s, count, c.op);                                 \
            else                                                                                             \
                AlphaFamilyRun<AlphaOps8, family##_family>(d, s, count, c.op);                               \
        }                                                                                                    \
    };
RIP_FC_PER_CHANNEL_ALPHA_FAMILIES(RIP_FC_ALPHA_DISPATCH)
#undef RIP_FC_ALPHA_DISPATCH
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
RIP_FC_PER_CHANNEL_ALPHA_FAMILIES(RIP_FC_DEFINE_ALPHA)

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
