// The integer kernels of the six colour-space methods (hue, saturation,
// color, luminosity, replace chroma, pseudocolour) in AVX2: eight pixels at a
// time in 32-bit lanes, through vector forms of the packed HSB and HSL
// conversions that give the scalar conversions' values bit for bit. Sectors
// are chosen by compares and table permutes instead of branches; the
// divisions by a per-pixel divisor are single-precision divisions, exact
// here (see Quotient). A run's last few pixels go through the same code in a
// padded block, so short runs are no slower per pixel than long ones.
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels_p.h"

#include <immintrin.h>

#include <cstring>

// Every helper is inlined into its kernel's loop, so that the components a
// family does not use (and their divisions) are never computed.
#define RIP_LANES inline __attribute__((always_inline))

namespace
{
struct Channels
{
    __m256i r, g, b;
};
// Hue, saturation and brightness (HSB) or lightness (HSL), each 0-255.
struct Components
{
    __m256i h, s, v;
};

RIP_LANES __m256i Splat(int x)
{
    return _mm256_set1_epi32(x);
}

RIP_LANES Channels Unpack(__m256i p)
{
    const __m256i byte = Splat(0xFF);
    return {_mm256_and_si256(_mm256_srli_epi32(p, 16), byte), _mm256_and_si256(_mm256_srli_epi32(p, 8), byte),
            _mm256_and_si256(p, byte)};
}

RIP_LANES __m256i Pack(Channels c)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(c.r, 16), _mm256_slli_epi32(c.g, 8)), c.b);
}

// n / d truncated towards zero, exactly, for |n| < 2^24 and 1 <= d < 2^11
// with |n / d| < 2^12: the single-precision quotient is correctly rounded, a
// true quotient that is not an integer lies at least 1 / d from one, and
// that is more than the half unit in the last place the rounding can move
// it, so truncating the rounded quotient truncates the true one. The tests
// check every quotient the conversions form.
RIP_LANES __m256i Quotient(__m256i n, __m256i d)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
}

// x / 255 truncated, exact for 0 <= x <= 65534.
RIP_LANES __m256i Div255Lanes(__m256i x)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, Splat(1)), _mm256_srli_epi32(x, 8)), 8);
}

// The sector of the hue wheel, 0-5, for hues 0-42, 43-84, 85-127, 128-170,
// 171-212 and 213-255: (3 h + 1) >> 7 (checked for every hue).
RIP_LANES __m256i Sector(__m256i h)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(h, _mm256_slli_epi32(h, 1)), Splat(1)), 7);
}

// Per-sector constants, looked up by the sector in each lane.
RIP_LANES __m256i BySector(__m256i table, __m256i sector)
{
    return _mm256_permutevar8x32_epi32(table, sector);
}

// Both conversions back to RGB set one channel to the lowest value (base),
// one to the highest (base + full) and the third to base + ramp, by sector:
// red ramp, full, full, ramp, base, base; green base, base, ramp, full,
// full, ramp; blue full, ramp, base, base, ramp, full. Each lane's choice
// is one permuted word: 0 keeps base, 0x7FFFFFFF masks in full, and the sign
// bit picks ramp. full must lie in 0 to 2^31 - 1.
RIP_LANES __m256i ComposeChannel(__m256i table, __m256i sector, __m256i base, __m256i full, __m256i ramp)
{
    __m256i choice = BySector(table, sector);
    __m256 picked = _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_and_si256(choice, full)),
                                     _mm256_castsi256_ps(ramp), _mm256_castsi256_ps(choice));
    return _mm256_add_epi32(base, _mm256_castps_si256(picked));
}
RIP_LANES Channels Compose(__m256i sector, __m256i base, __m256i full, __m256i ramp)
{
    constexpr int F = 0x7FFFFFFF, R = int(0x80000000u);
    return {ComposeChannel(_mm256_setr_epi32(R, F, F, R, 0, 0, 0, 0), sector, base, full, ramp),
            ComposeChannel(_mm256_setr_epi32(0, 0, R, F, F, R, 0, 0), sector, base, full, ramp),
            ComposeChannel(_mm256_setr_epi32(F, R, 0, 0, R, F, 0, 0), sector, base, full, ramp)};
}

// The sign of the ramp per sector: falling in sectors 1, 3 and 5.
RIP_LANES __m256i FallingBySector(__m256i sector)
{
    return BySector(_mm256_setr_epi32(0, -1, 0, -1, 0, -1, 0, 0), sector);
}
// x where rising, -x where falling.
RIP_LANES __m256i Signed(__m256i x, __m256i falling)
{
    return _mm256_sub_epi32(_mm256_xor_si256(x, falling), falling);
}

struct Extremes
{
    __m256i mx, mn, diff, redMax, greenMax;
};
// Largest and smallest channel, and which channel is largest (ties to red,
// then green).
RIP_LANES Extremes FindExtremes(const Channels& c)
{
    Extremes e;
    e.mx = _mm256_max_epi32(_mm256_max_epi32(c.r, c.g), c.b);
    e.mn = _mm256_min_epi32(_mm256_min_epi32(c.r, c.g), c.b);
    e.diff = _mm256_sub_epi32(e.mx, e.mn);
    e.redMax = _mm256_cmpeq_epi32(c.r, e.mx);
    e.greenMax = _mm256_andnot_si256(e.redMax, _mm256_cmpeq_epi32(c.g, e.mx));
    return e;
}
// The hue's numerator difference: g - b (red largest), b - r (green), r - g (blue).
RIP_LANES __m256i HueDifference(const Channels& c, const Extremes& e)
{
    __m256i x = _mm256_blendv_epi8(_mm256_sub_epi32(c.r, c.g), _mm256_sub_epi32(c.b, c.r), e.greenMax);
    return _mm256_blendv_epi8(x, _mm256_sub_epi32(c.g, c.b), e.redMax);
}
// 6 x diff, at least 1 (the hue of a grey is cleared afterwards).
RIP_LANES __m256i SixDiff(__m256i diff)
{
    __m256i six = _mm256_add_epi32(_mm256_slli_epi32(diff, 2), _mm256_slli_epi32(diff, 1));
    return _mm256_max_epi32(six, Splat(1));
}

// RIP_rgb2hsb: saturation (mx - mn) 255 / mx; hue (difference 256) / (6 (mx - mn))
// plus 85 (red largest), 171 (green) or 0 (blue), modulo 256; a grey has hue
// and saturation 0; brightness mx.
RIP_LANES Components RgbToHsb(const Channels& c)
{
    Extremes e = FindExtremes(c);
    __m256i grey = _mm256_cmpeq_epi32(e.diff, _mm256_setzero_si256());
    __m256i s =
        Quotient(_mm256_sub_epi32(_mm256_slli_epi32(e.diff, 8), e.diff), _mm256_max_epi32(e.mx, Splat(1)));
    __m256i offset =
        _mm256_or_si256(_mm256_and_si256(e.redMax, Splat(85)), _mm256_and_si256(e.greenMax, Splat(171)));
    __m256i h =
        _mm256_add_epi32(Quotient(_mm256_slli_epi32(HueDifference(c, e), 8), SixDiff(e.diff)), offset);
    h = _mm256_andnot_si256(grey, _mm256_and_si256(h, Splat(0xFF)));
    return {h, s, e.mx};
}

// RIP_hsb2rgb: D = S V / 255, M = V - D, K = 6 D; the ramp (K a) >> 8 with a
// = h, 85 - h, h - 85, 170 - h, h - 171, 255 - h by sector.
RIP_LANES Channels HsbToRgb(const Components& x)
{
    __m256i d = Div255Lanes(_mm256_mullo_epi32(x.s, x.v));
    __m256i m = _mm256_sub_epi32(x.v, d);
    __m256i k = _mm256_add_epi32(_mm256_slli_epi32(d, 2), _mm256_slli_epi32(d, 1));
    __m256i sector = Sector(x.h);
    __m256i a = _mm256_add_epi32(Signed(x.h, FallingBySector(sector)),
                                 BySector(_mm256_setr_epi32(0, 85, -85, 170, -171, 255, 0, 0), sector));
    __m256i ramp = _mm256_srli_epi32(_mm256_mullo_epi32(k, a), 8);
    return Compose(sector, m, d, ramp);
}

// RIP_rgb2hsv (HSL): L = (mx + mn + 1) >> 1; saturation min(255, 256 diff /
// (L > 128 ? 511 - sum : sum)); hue N / (6 diff) modulo 256 with N = 256
// difference plus 512 diff (red largest), 1024 diff (green) or 0 (blue).
RIP_LANES Components RgbToHsl(const Channels& c)
{
    Extremes e = FindExtremes(c);
    __m256i grey = _mm256_cmpeq_epi32(e.diff, _mm256_setzero_si256());
    __m256i sum = _mm256_add_epi32(e.mx, e.mn);
    __m256i l = _mm256_srli_epi32(_mm256_add_epi32(sum, Splat(1)), 1);
    __m256i divisor =
        _mm256_blendv_epi8(sum, _mm256_sub_epi32(Splat(511), sum), _mm256_cmpgt_epi32(l, Splat(128)));
    __m256i s = Quotient(_mm256_slli_epi32(e.diff, 8), _mm256_max_epi32(divisor, Splat(1)));
    s = _mm256_min_epi32(s, Splat(255));
    __m256i offset = _mm256_or_si256(_mm256_and_si256(e.redMax, _mm256_slli_epi32(e.diff, 9)),
                                     _mm256_and_si256(e.greenMax, _mm256_slli_epi32(e.diff, 10)));
    __m256i n = _mm256_add_epi32(_mm256_slli_epi32(HueDifference(c, e), 8), offset);
    __m256i h = _mm256_andnot_si256(grey, _mm256_and_si256(Quotient(n, SixDiff(e.diff)), Splat(0xFF)));
    return {h, s, l};
}

// RIP_hsv2rgb (HSL back): q = L <= 128 ? ((S + 256) L) >> 8 : S + L - ((S L) >> 8);
// p = 2 L - q; D = q - p; P, Q capped at 255; t = 6 D H / 255. The ramp is
// t, 2D - t, ((H - 85) 6 D) >> 8, 4D - t, t - 4D, 6D - t by sector, above
// P, held to 0-255.
RIP_LANES Channels HslToRgb(const Components& x)
{
    __m256i sl = _mm256_mullo_epi32(x.s, x.v);
    __m256i qLow = _mm256_srli_epi32(_mm256_add_epi32(sl, _mm256_slli_epi32(x.v, 8)), 8);
    __m256i qHigh = _mm256_sub_epi32(_mm256_add_epi32(x.s, x.v), _mm256_srli_epi32(sl, 8));
    __m256i q = _mm256_blendv_epi8(qLow, qHigh, _mm256_cmpgt_epi32(x.v, Splat(128)));
    __m256i p = _mm256_sub_epi32(_mm256_slli_epi32(x.v, 1), q);
    __m256i d = _mm256_sub_epi32(q, p);
    __m256i bigQ = _mm256_min_epi32(q, Splat(255)), bigP = _mm256_min_epi32(p, Splat(255));
    __m256i sixD = _mm256_add_epi32(_mm256_slli_epi32(d, 2), _mm256_slli_epi32(d, 1));
    __m256i sector = Sector(x.h);
    __m256i t = Quotient(_mm256_mullo_epi32(sixD, x.h), Splat(255));
    __m256i u = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(x.h, Splat(85)), sixD), 8);
    t = _mm256_blendv_epi8(t, u, _mm256_cmpeq_epi32(sector, Splat(2)));
    __m256i kD = _mm256_mullo_epi32(BySector(_mm256_setr_epi32(0, 2, 0, 4, -4, 6, 0, 0), sector), d);
    __m256i ramp = _mm256_add_epi32(_mm256_add_epi32(bigP, Signed(t, FallingBySector(sector))), kD);
    ramp = _mm256_min_epi32(_mm256_max_epi32(ramp, _mm256_setzero_si256()), Splat(255));
    return Compose(sector, bigP, _mm256_sub_epi32(bigQ, bigP), _mm256_sub_epi32(ramp, bigP));
}

// ---- Blend colours per family, as the scalar blend functors ---------------
// Each gives B's channels from d's and s's; saturation also clears the
// weight where the source is grey.

struct HueLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i&)
    {
        Components x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb({y.h, x.s, x.v});
    }
};
struct SaturationLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i& w)
    {
        Components x = RgbToHsb(d), y = RgbToHsb(s);
        w = _mm256_andnot_si256(_mm256_cmpeq_epi32(y.s, _mm256_setzero_si256()), w);
        return HsbToRgb({x.h, y.s, x.v});
    }
};
struct ColorLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i&)
    {
        Components x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb({y.h, y.s, x.v});
    }
};
struct LuminosityLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i&)
    {
        Components x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb({x.h, x.s, y.v});
    }
};
struct ColorizeLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i&)
    {
        Components x = RgbToHsl(d), y = RgbToHsl(s);
        return HslToRgb({y.h, y.s, x.v});
    }
};
struct PscLanes
{
    RIP_LANES static Channels Colour(const Channels& d, const Channels& s, __m256i&)
    {
        Components x = RgbToHsl(d), y = RgbToHsl(s);
        return HslToRgb({y.v, x.s, x.v});
    }
};

// The variant's weight w in eight lanes (as Variant<S, D>::Weight): the
// coverage factor times op, >> 16; every product fits in 32 unsigned bits.
template <class V> RIP_LANES __m256i WeightLanes(__m256i d, __m256i s, __m256i op)
{
    if constexpr (V::source == kUnmask && V::destination == kFlat)
        return op;
    else
    {
        __m256i md = _mm256_srli_epi32(d, 24), ms = _mm256_srli_epi32(s, 24);
        auto times257 = [](__m256i x) { return _mm256_or_si256(x, _mm256_slli_epi32(x, 8)); };
        __m256i factor;
        if constexpr (V::source == kUnmask && V::destination == kNorm)
            factor = times257(md);
        else if constexpr (V::source == kUnmask && V::destination == kInv)
            factor = _mm256_sub_epi32(Splat(65535), times257(md));
        else if constexpr (V::source == kMask && V::destination == kFlat)
            factor = _mm256_sub_epi32(Splat(65535), times257(ms));
        else if constexpr (V::source == kInvmask && V::destination == kFlat)
            factor = times257(ms);
        else
        {
            __m256i cs = V::source == kMask ? _mm256_sub_epi32(Splat(255), ms) : ms;
            __m256i cd = V::destination == kNorm ? md : _mm256_sub_epi32(Splat(255), md);
            factor = _mm256_mullo_epi32(cd, cs);
        }
        return _mm256_srli_epi32(_mm256_mullo_epi32(factor, op), 16);
    }
}

// One channel moved from a towards b: a + ((e (b - a) + 0x3FFF) >> 15), the
// product and rounding term as one multiply-add of 16-bit pairs: (b - a, 1)
// by (e, 0x3FFF).
RIP_LANES __m256i MixLanes(__m256i a, __m256i b, __m256i weightPair)
{
    __m256i pair = _mm256_blend_epi16(_mm256_sub_epi32(b, a), Splat(0x10000), 0xAA);
    return _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_madd_epi16(pair, weightPair), 15));
}

template <class Lanes, class V> RIP_LANES __m256i CombineBlock(__m256i dv, __m256i sv, __m256i op)
{
    Channels d = Unpack(dv), s = Unpack(sv);
    __m256i w = WeightLanes<V>(dv, sv, op);
    Channels blend = Lanes::Colour(d, s, w);
    __m256i weightPair = _mm256_or_si256(_mm256_srli_epi32(w, 1), Splat(0x3FFF << 16));
    Channels mixed = {MixLanes(d.r, blend.r, weightPair), MixLanes(d.g, blend.g, weightPair),
                      MixLanes(d.b, blend.b, weightPair)};
    return _mm256_or_si256(_mm256_and_si256(dv, Splat(int(0xFF000000u))), Pack(mixed));
}

template <class Lanes, class V> struct ColourSpaceLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        const __m256i op = Splat(int(c.op));
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), CombineBlock<Lanes, V>(dv, sv, op));
        }
        if (i < count)
        {
            // the last pixels in a padded block of eight
            uint32_t dTail[8] = {}, sTail[8] = {};
            size_t bytes = size_t(count - i) * sizeof(uint32_t);
            std::memcpy(dTail, d + i, bytes);
            std::memcpy(sTail, s + i, bytes);
            __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dTail));
            __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sTail));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dTail), CombineBlock<Lanes, V>(dv, sv, op));
            std::memcpy(d + i, dTail, bytes);
        }
    }
};

template <class V> struct VectorLoop<HueFamily, V> : ColourSpaceLoop<HueLanes, V>
{
};
template <class V> struct VectorLoop<SaturationFamily, V> : ColourSpaceLoop<SaturationLanes, V>
{
};
template <class V> struct VectorLoop<ColorFamily, V> : ColourSpaceLoop<ColorLanes, V>
{
};
template <class V> struct VectorLoop<LuminosityFamily, V> : ColourSpaceLoop<LuminosityLanes, V>
{
};
template <class V> struct VectorLoop<ColorizeFamily, V> : ColourSpaceLoop<ColorizeLanes, V>
{
};
template <class V> struct VectorLoop<PscFamily, V> : ColourSpaceLoop<PscLanes, V>
{
};

// Runs a conversion over an array, eight at a time, the tail padded.
template <class Convert> void ConvertArray(const uint32_t* in, uint32_t* out, int count, Convert convert)
{
    for (int i = 0; i < count; i += 8)
    {
        uint32_t block[8] = {};
        int n = count - i < 8 ? count - i : 8;
        std::memcpy(block, in + i, size_t(n) * sizeof(uint32_t));
        __m256i v = convert(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(block), v);
        std::memcpy(out + i, block, size_t(n) * sizeof(uint32_t));
    }
}
// Packed components as the scalar conversions lay them out: H << 24 | S << 16
// | V << 8 | the pixel's top byte.
RIP_LANES __m256i PackComponents(const Components& x, __m256i p)
{
    return _mm256_or_si256(_mm256_slli_epi32(Pack({x.h, x.s, x.v}), 8), _mm256_srli_epi32(p, 24));
}
// Packed components back to a pixel, the low byte becoming the top byte.
RIP_LANES Components UnpackComponents(__m256i v)
{
    Channels c = Unpack(_mm256_srli_epi32(v, 8));
    return {c.r, c.g, c.b};
}
RIP_LANES __m256i PackPixel(const Channels& c, __m256i v)
{
    return _mm256_or_si256(Pack(c), _mm256_slli_epi32(v, 24));
}
} // namespace

#define RIP_FC_NAME(family, variant) RIP_fc_##family##_##variant

RIP_FC_DEFINE_INTEGER(hue)
RIP_FC_DEFINE_INTEGER(saturation)
RIP_FC_DEFINE_INTEGER(color)
RIP_FC_DEFINE_INTEGER(luminosity)
RIP_FC_DEFINE_INTEGER(colorize)
RIP_FC_DEFINE_INTEGER(psc)

void RIP_rgb2hsb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray(in, out, count, [](__m256i p) { return PackComponents(RgbToHsb(Unpack(p)), p); });
}
void RIP_hsb2rgb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray(in, out, count, [](__m256i v) { return PackPixel(HsbToRgb(UnpackComponents(v)), v); });
}
void RIP_rgb2hsv_lanes(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray(in, out, count, [](__m256i p) { return PackComponents(RgbToHsl(Unpack(p)), p); });
}
void RIP_hsv2rgb_lanes(const uint32_t* in, uint32_t* out, int count)
{
    ConvertArray(in, out, count, [](__m256i v) { return PackPixel(HslToRgb(UnpackComponents(v)), v); });
}
