// The kernels of the six colour-space methods (hue, saturation, color,
// luminosity, replace chroma, pseudocolour), integer and premultiplied: eight pixels at a time in
// AVX2, handing the run to the sixteen-lane AVX-512 form where the processor
// has it. The arithmetic is RIPCombineColorSpaceLanes_p.h's.
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels.h"

#include <immintrin.h>

#include <atomic>

namespace
{
// Eight 32-bit lanes; masks are whole lanes of ones.
struct Avx2Lanes
{
    using V = __m256i;
    using M = __m256i;
    static constexpr int kLanes = 8;

    static V Splat(int x) { return _mm256_set1_epi32(x); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Table(int a, int b, int c, int d, int e, int f)
    {
        return _mm256_setr_epi32(a, b, c, d, e, f, 0, 0);
    }

    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    template <int n> static V Srl(V a) { return _mm256_srli_epi32(a, n); }
    template <int n> static V Sll(V a) { return _mm256_slli_epi32(a, n); }
    template <int n> static V Sra(V a) { return _mm256_srai_epi32(a, n); }
    static V Max(V a, V b) { return _mm256_max_epi32(a, b); }
    static V Min(V a, V b) { return _mm256_min_epi32(a, b); }
    static V Abs(V a) { return _mm256_abs_epi32(a); }
    static V MulLo(V a, V b) { return _mm256_mullo_epi32(a, b); }
    // 16-bit halves: low and high (unsigned) products, the rounded signed
    // (a b + 2^14) >> 15, and differences
    static V MulLoWords(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V MulHighWords(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V MulHighRoundWords(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
    static V SubWords(V a, V b) { return _mm256_sub_epi16(a, b); }
    // byte k of each lane, zero-extended
    template <int k> static V Byte(V p)
    {
        const int z = int(0x80808000u) + k;
        return _mm256_shuffle_epi8(p, _mm256_setr_epi32(z, z + 4, z + 8, z + 12, z, z + 4, z + 8, z + 12));
    }

    static M Equal(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static M Greater(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static M AndNotMask(M a, M b) { return _mm256_andnot_si256(a, b); }
    // m ? a : b
    static V Select(M m, V a, V b) { return _mm256_blendv_epi8(b, a, m); }
    // b where choice's sign bit is set, else a
    static V SelectBySign(V a, V b, V choice)
    {
        return _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _mm256_castsi256_ps(choice)));
    }
    static V Permute(V table, V index) { return _mm256_permutevar8x32_epi32(table, index); }
    static V Quotient(V n, V d)
    {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
    }

    // Sixteen 16-bit lanes (two blocks' values, see PackWords); word masks
    // are whole words of ones.
    using MW = __m256i;
    static V SplatW(int x) { return _mm256_set1_epi16(short(x)); }
    static V AddW(V a, V b) { return _mm256_add_epi16(a, b); }
    template <int n> static V SrlW(V a) { return _mm256_srli_epi16(a, n); }
    template <int n> static V SllW(V a) { return _mm256_slli_epi16(a, n); }
    template <int n> static V SraW(V a) { return _mm256_srai_epi16(a, n); }
    static V MinW(V a, V b) { return _mm256_min_epi16(a, b); }
    static V MaxW(V a, V b) { return _mm256_max_epi16(a, b); }
    static V AbsW(V a) { return _mm256_abs_epi16(a); }
    static MW AndNotMaskW(MW a, MW b) { return _mm256_andnot_si256(a, b); }
    static MW GreaterW(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static MW EqualW(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
    static V SelectW(MW m, V a, V b) { return _mm256_blendv_epi8(b, a, m); }
    static V SelectBySignW(V a, V b, V choice)
    {
        return _mm256_blendv_epi8(a, b, _mm256_srai_epi16(choice, 15));
    }
    // the 32-bit lanes of a and b, each below 2^16, as words; UnpackLoW and
    // UnpackHiW of the result (with 0 beside it) give a's and b's lanes back
    static V PackWords(V a, V b) { return _mm256_packus_epi32(a, b); }
    static V PackSignedWords(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V UnpackLoW(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHiW(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    // a table of six words in every 128-bit lane, read by byte indices 2 k
    // and 2 k + 1 for word k
    static V IndexW(V k) { return _mm256_add_epi16(_mm256_mullo_epi16(k, SplatW(0x0202)), SplatW(0x0100)); }
    static V TableW(int a, int b, int c, int d, int e, int f)
    {
        return _mm256_broadcastsi128_si256(
            _mm_setr_epi16(short(a), short(b), short(c), short(d), short(e), short(f), 0, 0));
    }
    static V LookupW(V table, V index) { return _mm256_shuffle_epi8(table, index); }
};
} // namespace

#include "RIPCombineColorSpaceLanes_p.h"

namespace
{
bool Avx512Supported()
{
    return RIP_fc_cpu_has_avx512();
}
std::atomic<int>& LanesSetting()
{
    static std::atomic<int> lanes{Avx512Supported() ? 16 : 8};
    return lanes;
}
bool UseAvx512()
{
    return LanesSetting().load(std::memory_order_relaxed) == 16;
}

template <int Family, class Lanes, class V> struct ColourSpaceLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        if (UseAvx512())
            RIP_colour_space_avx512_runs[Family - kRIPCombine_hue][V::source * 3 + V::destination](
                d, s, count, c.op);
        else
            CombineRun<Avx2Lanes, Lanes, V>(d, s, count, c.op);
    }
};

template <int Family, class Lanes, class FamilyType> struct ColourSpaceAlphaLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        if (UseAvx512())
            RIP_colour_space_avx512_alpha_runs[Family - kRIPCombine_hue](d, s, count, c.op);
        else
            ColourSpaceAlphaRun<Avx2Lanes, AlphaOps8, Lanes, FamilyType>(d, s, count, c.op);
    }
};
#define RIP_FC_COLOUR_SPACE_ALPHA(family, lanes, type)                                                       \
    template <> struct AlphaLoop<type> : ColourSpaceAlphaLoop<kRIPCombine_##family, lanes, type>             \
    {                                                                                                        \
    };
RIP_FC_COLOUR_SPACE_ALPHA(hue, HueLanes, HueFamily)
RIP_FC_COLOUR_SPACE_ALPHA(saturation, SaturationLanes, SaturationFamily)
RIP_FC_COLOUR_SPACE_ALPHA(color, ColorLanes, ColorFamily)
RIP_FC_COLOUR_SPACE_ALPHA(luminosity, LuminosityLanes, LuminosityFamily)
RIP_FC_COLOUR_SPACE_ALPHA(colorize, ColorizeLanes, ColorizeFamily)
RIP_FC_COLOUR_SPACE_ALPHA(psc, PscLanes, PscFamily)
#undef RIP_FC_COLOUR_SPACE_ALPHA

template <class V> struct VectorLoop<HueFamily, V> : ColourSpaceLoop<kRIPCombine_hue, HueLanes, V>
{
};
template <class V>
struct VectorLoop<SaturationFamily, V> : ColourSpaceLoop<kRIPCombine_saturation, SaturationLanes, V>
{
};
template <class V> struct VectorLoop<ColorFamily, V> : ColourSpaceLoop<kRIPCombine_color, ColorLanes, V>
{
};
template <class V>
struct VectorLoop<LuminosityFamily, V> : ColourSpaceLoop<kRIPCombine_luminosity, LuminosityLanes, V>
{
};
template <class V>
struct VectorLoop<ColorizeFamily, V> : ColourSpaceLoop<kRIPCombine_colorize, ColorizeLanes, V>
{
};
template <class V> struct VectorLoop<PscFamily, V> : ColourSpaceLoop<kRIPCombine_psc, PscLanes, V>
{
};
} // namespace

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_DEFINE_INTEGER(hue)
RIP_FC_DEFINE_INTEGER(saturation)
RIP_FC_DEFINE_INTEGER(color)
RIP_FC_DEFINE_INTEGER(luminosity)
RIP_FC_DEFINE_INTEGER(colorize)
RIP_FC_DEFINE_INTEGER(psc)
RIP_FC_DEFINE_ALPHA(hue)
RIP_FC_DEFINE_ALPHA(saturation)
RIP_FC_DEFINE_ALPHA(color)
RIP_FC_DEFINE_ALPHA(luminosity)
RIP_FC_DEFINE_ALPHA(colorize)
RIP_FC_DEFINE_ALPHA(psc)

bool RIP_colour_space_avx512_supported()
{
    return Avx512Supported();
}

int RIP_colour_space_lanes()
{
    return LanesSetting().load(std::memory_order_relaxed);
}

bool RIP_set_colour_space_lanes(int lanes)
{
    if (lanes != 8 && !(lanes == 16 && Avx512Supported()))
        return false;
    LanesSetting().store(lanes, std::memory_order_relaxed);
    return true;
}

void RIP_rgb2hsb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_rgb2hsb_avx512(in, out, count);
    else
        ConvertArray<Avx2Lanes, Conversion::kRgbToHsb>(in, out, count);
}
void RIP_hsb2rgb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_hsb2rgb_avx512(in, out, count);
    else
        ConvertArray<Avx2Lanes, Conversion::kHsbToRgb>(in, out, count);
}
void RIP_rgb2hsv_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_rgb2hsv_avx512(in, out, count);
    else
        ConvertArray<Avx2Lanes, Conversion::kRgbToHsl>(in, out, count);
}
void RIP_hsv2rgb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_hsv2rgb_avx512(in, out, count);
    else
        ConvertArray<Avx2Lanes, Conversion::kHslToRgb>(in, out, count);
}
void RIP_rgb2hsb_word_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_rgb2hsb_words_avx512(in, out, count);
    else
        ConvertWordsArray<Avx2Lanes, Conversion::kRgbToHsb>(in, out, count);
}
void RIP_hsb2rgb_word_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_hsb2rgb_words_avx512(in, out, count);
    else
        ConvertWordsArray<Avx2Lanes, Conversion::kHsbToRgb>(in, out, count);
}
void RIP_rgb2hsv_word_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_rgb2hsv_words_avx512(in, out, count);
    else
        ConvertWordsArray<Avx2Lanes, Conversion::kRgbToHsl>(in, out, count);
}
void RIP_hsv2rgb_word_lanes(const uint32_t* in, uint32_t* out, int count)
{
    if (UseAvx512())
        RIP_hsv2rgb_words_avx512(in, out, count);
    else
        ConvertWordsArray<Avx2Lanes, Conversion::kHslToRgb>(in, out, count);
}
