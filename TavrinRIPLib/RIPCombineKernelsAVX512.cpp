// The AVX-512 (F, BW, VL) forms of the per-channel kernels that have
// hand-written vector loops: the lanes of RIPCombineLanes_p.h at 512 bits,
// with masked tails. Built with those instructions enabled for this file
// alone and entered only from RIPCombineKernels.cpp once the processor is
// known to have them. Everything here but the entry points has internal
// linkage, so no other file can be linked to a copy built for AVX-512.
#include "RIPCombineAlphaLanes_p.h"
#include "RIPCombineKernels_p.h"

#include <immintrin.h>

namespace
{
namespace avx512
{
using Vec = __m512i;
constexpr int kPixels = 16;
inline Vec Load(const uint32_t* p)
{
    return _mm512_loadu_si512(p);
}
inline void Store(uint32_t* p, Vec v)
{
    _mm512_storeu_si512(p, v);
}
// The first n (< 16) pixels; the rest of the lanes are zero and never stored.
inline Vec LoadPartial(const uint32_t* p, int n)
{
    return _mm512_maskz_loadu_epi32(__mmask16((1u << n) - 1), p);
}
inline void StorePartial(uint32_t* p, Vec v, int n)
{
    _mm512_mask_storeu_epi32(p, __mmask16((1u << n) - 1), v);
}
inline Vec Ones()
{
    return _mm512_set1_epi32(-1);
}
inline Vec Set16(int x)
{
    return _mm512_set1_epi16(short(x));
}
inline Vec Add16(Vec a, Vec b)
{
    return _mm512_add_epi16(a, b);
}
inline Vec Sub16(Vec a, Vec b)
{
    return _mm512_sub_epi16(a, b);
}
inline Vec MulLo16(Vec a, Vec b)
{
    return _mm512_mullo_epi16(a, b);
}
inline Vec MulHiU16(Vec a, Vec b)
{
    return _mm512_mulhi_epu16(a, b);
}
inline Vec MulHrs16(Vec a, Vec b)
{
    return _mm512_mulhrs_epi16(a, b);
}
inline Vec ShiftRight16(Vec a, int n)
{
    return _mm512_srli_epi16(a, unsigned(n));
}
inline Vec Set32(int x)
{
    return _mm512_set1_epi32(x);
}
inline Vec ShiftLeft16(Vec a, int n)
{
    return _mm512_slli_epi16(a, unsigned(n));
}
inline Vec ShiftRight32(Vec a, int n)
{
    // the maskz forms: the plain ones trip g++ 12's uninitialised-use warning
    return _mm512_maskz_srli_epi32(__mmask16(0xFFFF), a, unsigned(n));
}
inline Vec ShiftLeft32(Vec a, int n)
{
    return _mm512_maskz_slli_epi32(__mmask16(0xFFFF), a, unsigned(n));
}
inline Vec CmpGt16(Vec a, Vec b)
{
    return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b));
}
inline Vec Or(Vec a, Vec b)
{
    return _mm512_or_si512(a, b);
}
inline Vec And(Vec a, Vec b)
{
    return _mm512_and_si512(a, b);
}
inline Vec Xor(Vec a, Vec b)
{
    return _mm512_xor_si512(a, b);
}
inline Vec CmpEq16(Vec a, Vec b)
{
    return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b));
}
// A bitwise select (one vpternlogd: mask ? destination : source).
inline void StoreColour(uint32_t* p, Vec s)
{
    Store(p, _mm512_ternarylogic_epi32(Set32(int(0xFF000000u)), Load(p), s, 0xCA));
}
#include "RIPCombineLanes_p.h"
} // namespace avx512
} // namespace

#define RIP_FC_DEFINE_AVX512(family, variant)                                                                \
    void RIP_fc_avx512_##family##_##variant(uint32_t* d, const uint32_t* s, int count, uint32_t op)          \
    {                                                                                                        \
        CombineContext c;                                                                                    \
        c.op = op;                                                                                           \
        avx512::Fast<family##_family, variant>::Run(d, s, count, c);                                         \
    }
RIP_FC_VECTOR_FORMS(RIP_FC_DEFINE_AVX512)

#define RIP_FC_DEFINE_AVX512_ALPHA(family)                                                                   \
    void RIP_fc_avx512_##family##_mask_flat_alpha(uint32_t* d, const uint32_t* s, int count, uint32_t op)    \
    {                                                                                                        \
        AlphaFamilyRun<AlphaOps16, family##_family>(d, s, count, op);                                        \
    }
RIP_FC_PER_CHANNEL_ALPHA_FAMILIES(RIP_FC_DEFINE_AVX512_ALPHA)

void RIP_unpremultiply_avx512(const float* alpha, const float* red, const float* green, const float* blue,
                              uint32_t* out, int count)
{
    for (int i = 0; i + 16 <= count; i += 16)
        AlphaOps16::Store(out + i,
                          AlphaOps16::Unpremultiply(_mm512_loadu_ps(alpha + i), _mm512_loadu_ps(red + i),
                                                    _mm512_loadu_ps(green + i), _mm512_loadu_ps(blue + i)));
}
