// The colour-space kernels' sixteen-lane AVX-512 (F, BW, DQ, VL) loops,
// built with those instructions enabled for this file alone and entered
// only from the AVX2 kernels once the processor is known to have them. The
// arithmetic is RIPCombineColorSpaceLanes_p.h's.
#include "RIPCombineColorSpace_p.h"

#include <immintrin.h>

// g++ 12 takes the unset first operand of the unmasked AVX-512 forms
// (_mm512_undefined_epi32) for an uninitialised read where the premultiplied
// members' loops inline the whole of the blend colour and the frame.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace
{
// Sixteen 32-bit lanes; masks are mask registers.
struct Avx512Lanes
{
    using V = __m512i;
    using M = __mmask16;
    static constexpr int kLanes = 16;

    static V Splat(int x) { return _mm512_set1_epi32(x); }
    static V Zero() { return _mm512_setzero_si512(); }
    static V Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint32_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Table(int a, int b, int c, int d, int e, int f)
    {
        return _mm512_setr_epi32(a, b, c, d, e, f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }

    static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    template <int n> static V Srl(V a) { return _mm512_srli_epi32(a, n); }
    template <int n> static V Sll(V a) { return _mm512_slli_epi32(a, n); }
    template <int n> static V Sra(V a) { return _mm512_srai_epi32(a, n); }
    static V Max(V a, V b) { return _mm512_max_epi32(a, b); }
    static V Min(V a, V b) { return _mm512_min_epi32(a, b); }
    static V Abs(V a) { return _mm512_abs_epi32(a); }
    static V MulLo(V a, V b) { return _mm512_mullo_epi32(a, b); }
    // 16-bit halves: low and high (unsigned) products, the rounded signed
    // (a b + 2^14) >> 15, and differences
    static V MulLoWords(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V MulHighWords(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    static V MulHighRoundWords(V a, V b) { return _mm512_mulhrs_epi16(a, b); }
    static V SubWords(V a, V b) { return _mm512_sub_epi16(a, b); }
    // byte k of each lane, zero-extended
    template <int k> static V Byte(V p)
    {
        const int z = int(0x80808000u) + k;
        return _mm512_shuffle_epi8(p, _mm512_setr_epi32(z, z + 4, z + 8, z + 12, z, z + 4, z + 8, z + 12, z,
                                                        z + 4, z + 8, z + 12, z, z + 4, z + 8, z + 12));
    }

    static M Equal(V a, V b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static M Greater(V a, V b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static M AndNotMask(M a, M b) { return _kandn_mask16(a, b); }
    // m ? a : b
    static V Select(M m, V a, V b) { return _mm512_mask_blend_epi32(m, b, a); }
    // b where choice's sign bit is set, else a
    static V SelectBySign(V a, V b, V choice)
    {
        return _mm512_mask_blend_epi32(_mm512_movepi32_mask(choice), a, b);
    }
    static V Permute(V table, V index) { return _mm512_permutexvar_epi32(index, table); }
    static V Quotient(V n, V d)
    {
        return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(n), _mm512_cvtepi32_ps(d)));
    }

    // Thirty-two 16-bit lanes (two blocks' values, see PackWords); word
    // masks are mask registers.
    using MW = __mmask32;
    static V SplatW(int x) { return _mm512_set1_epi16(short(x)); }
    static V AddW(V a, V b) { return _mm512_add_epi16(a, b); }
    template <int n> static V SrlW(V a) { return _mm512_srli_epi16(a, n); }
    template <int n> static V SllW(V a) { return _mm512_slli_epi16(a, n); }
    template <int n> static V SraW(V a) { return _mm512_srai_epi16(a, n); }
    static V MinW(V a, V b) { return _mm512_min_epi16(a, b); }
    static V MaxW(V a, V b) { return _mm512_max_epi16(a, b); }
    static V AbsW(V a) { return _mm512_abs_epi16(a); }
    static MW AndNotMaskW(MW a, MW b) { return _kandn_mask32(a, b); }
    static MW GreaterW(V a, V b) { return _mm512_cmpgt_epi16_mask(a, b); }
    static MW EqualW(V a, V b) { return _mm512_cmpeq_epi16_mask(a, b); }
    static V SelectW(MW m, V a, V b) { return _mm512_mask_blend_epi16(m, b, a); }
    static V SelectBySignW(V a, V b, V choice)
    {
        return _mm512_mask_blend_epi16(_mm512_movepi16_mask(choice), a, b);
    }
    // the 32-bit lanes of a and b, each below 2^16, as words; UnpackLoW and
    // UnpackHiW of the result (with 0 beside it) give a's and b's lanes back
    static V PackWords(V a, V b) { return _mm512_packus_epi32(a, b); }
    static V PackSignedWords(V a, V b) { return _mm512_packs_epi32(a, b); }
    static V UnpackLoW(V a, V b) { return _mm512_unpacklo_epi16(a, b); }
    static V UnpackHiW(V a, V b) { return _mm512_unpackhi_epi16(a, b); }
    // a table of six words, read by word index (vpermw)
    static V IndexW(V k) { return k; }
    static V TableW(int a, int b, int c, int d, int e, int f)
    {
        return _mm512_zextsi128_si512(
            _mm_setr_epi16(short(a), short(b), short(c), short(d), short(e), short(f), 0, 0));
    }
    static V LookupW(V table, V index) { return _mm512_permutexvar_epi16(index, table); }
};
} // namespace

#include "RIPCombineColorSpaceLanes_p.h"

namespace
{
template <class Lanes, class V> void Avx512Run(uint32_t* d, const uint32_t* s, int count, uint32_t op)
{
    CombineRun<Avx512Lanes, Lanes, V>(d, s, count, op);
}
} // namespace

const RIPColourSpaceRun RIP_colour_space_avx512_runs[6][9] = {
#define RIP_FC_AVX512_ENTRY(lanes, variant) Avx512Run<lanes, variant>,
#define RIP_FC_AVX512_ROW(lanes) {RIP_FC_INTEGER_VARIANTS(RIP_FC_AVX512_ENTRY, lanes)},
    RIP_FC_AVX512_ROW(HueLanes) RIP_FC_AVX512_ROW(SaturationLanes) RIP_FC_AVX512_ROW(ColorLanes)
        RIP_FC_AVX512_ROW(LuminosityLanes) RIP_FC_AVX512_ROW(ColorizeLanes) RIP_FC_AVX512_ROW(PscLanes)
#undef RIP_FC_AVX512_ROW
#undef RIP_FC_AVX512_ENTRY
};

const RIPColourSpaceRun RIP_colour_space_avx512_alpha_runs[6] = {
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, HueLanes, HueFamily>,
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, SaturationLanes, SaturationFamily>,
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, ColorLanes, ColorFamily>,
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, LuminosityLanes, LuminosityFamily>,
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, ColorizeLanes, ColorizeFamily>,
    ColourSpaceAlphaRun<Avx512Lanes, AlphaOps16, PscLanes, PscFamily>,
};

void RIP_rgb2hsb_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray<Avx512Lanes, Conversion::kRgbToHsb>(in, out, count);
}
void RIP_hsb2rgb_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray<Avx512Lanes, Conversion::kHsbToRgb>(in, out, count);
}
void RIP_rgb2hsv_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray<Avx512Lanes, Conversion::kRgbToHsl>(in, out, count);
}
void RIP_hsv2rgb_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray<Avx512Lanes, Conversion::kHslToRgb>(in, out, count);
}
void RIP_rgb2hsb_words_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertWordsArray<Avx512Lanes, Conversion::kRgbToHsb>(in, out, count);
}
void RIP_hsb2rgb_words_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertWordsArray<Avx512Lanes, Conversion::kHsbToRgb>(in, out, count);
}
void RIP_rgb2hsv_words_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertWordsArray<Avx512Lanes, Conversion::kRgbToHsl>(in, out, count);
}
void RIP_hsv2rgb_words_avx512(const uint32_t* in, uint32_t* out, int count)
{
    ConvertWordsArray<Avx512Lanes, Conversion::kHslToRgb>(in, out, count);
}
