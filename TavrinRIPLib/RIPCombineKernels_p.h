// The compositing kernels written once: a blend functor per family and a
// weight policy per variant, run by one loop per arithmetic style. Included by
// the fast kernels and by the scalar reference, each of which gets its own
// copy (internal linkage) so that the two are really compiled apart.
#pragma once

#include "IRIP.h"
#include "RIPColor.h"
#include "RIPCombineKernels.h"

#include "Utility/PackedColorSpace.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace
{
using u32 = uint32_t;
using i32 = int32_t;

// x / 255, exact (truncating) for 0 <= x <= 65534, without a division.
inline u32 Div255(u32 x)
{
    return (x + 1 + (x >> 8)) >> 8;
}
// x / 65535, exact (truncating) for 0 <= x < 65535 * 256.
inline u32 Div65535(u32 x)
{
    return (x + (x >> 16) + 1) >> 16;
}
// Arithmetic shift right of a 32-bit pattern.
inline u32 Asr(u32 x, int n)
{
    return u32(i32(x) >> n);
}

// One channel moved from a towards b by the 16-bit weight w (as RIP_mix_colors).
inline i32 MixChannel(i32 a, i32 b, u32 w)
{
    return a + ((i32(w >> 1) * (b - a) + 0x3FFF) >> 15);
}

inline u32 MixColors(u32 a, u32 b, u32 w)
{
    u32 r = u32(MixChannel(i32((a >> 16) & 0xFF), i32((b >> 16) & 0xFF), w));
    u32 g = u32(MixChannel(i32((a >> 8) & 0xFF), i32((b >> 8) & 0xFF), w));
    u32 bl = u32(MixChannel(i32(a & 0xFF), i32(b & 0xFF), w));
    return r << 16 | g << 8 | bl;
}

// Applies a per-channel rule to the three colour channels of d and s.
template <class Rule> inline u32 PerChannel(u32 d, u32 s, Rule rule)
{
    u32 r = rule(i32((d >> 16) & 0xFF), i32((s >> 16) & 0xFF));
    u32 g = rule(i32((d >> 8) & 0xFF), i32((s >> 8) & 0xFF));
    u32 b = rule(i32(d & 0xFF), i32(s & 0xFF));
    return r << 16 | g << 8 | b;
}

// What a kernel call needs beyond the two runs.
struct CombineContext
{
    u32 op = 65535;                      // the thread's opacity
    const int16_t* absorption = nullptr; // pigment tables (dye, gel cover)
    const uint8_t* density = nullptr;
    u32 x0 = 0; // dissolve: x of the first position
    u32 y = 0;  // dissolve: low 16 bits of the y position, sign-extended
};

// ---- Weight policies: the nine integer variants ------------------------

enum SourcePart
{
    kUnmask,
    kMask,
    kInvmask
};
enum DestinationPart
{
    kFlat,
    kNorm,
    kInv
};

template <SourcePart S, DestinationPart D> struct Variant
{
    static constexpr SourcePart source = S;
    static constexpr DestinationPart destination = D;
    static constexpr bool maskFlat = S == kMask && D == kFlat;

    // w from the destination and source top bytes md, ms and the opacity op.
    static u32 Weight(u32 md, u32 ms, u32 op)
    {
        if constexpr (S == kUnmask && D == kFlat)
            return op;
        else if constexpr (S == kUnmask && D == kNorm)
            return (md * 257 * op) >> 16;
        else if constexpr (S == kUnmask && D == kInv)
            return ((65535 - md * 257) * op) >> 16;
        else if constexpr (S == kMask && D == kFlat)
            return ((65535 - ms * 257) * op) >> 16;
        else if constexpr (S == kInvmask && D == kFlat)
            return (ms * 257 * op) >> 16;
        else // two bytes multiplied unscaled: full coverage at full opacity is 65024
            return (Coverage(md, ms) * op) >> 16;
    }

    // The weights of the max family: those above at full opacity, unshifted.
    static u32 FullWeight(u32 md, u32 ms)
    {
        if constexpr (S == kUnmask && D == kFlat)
            return 65535;
        else if constexpr (S == kUnmask && D == kNorm)
            return md * 257;
        else if constexpr (S == kUnmask && D == kInv)
            return 65535 - md * 257;
        else if constexpr (S == kMask && D == kFlat)
            return 65535 - ms * 257;
        else if constexpr (S == kInvmask && D == kFlat)
            return ms * 257;
        else
            return Coverage(md, ms);
    }

    // The weights of difference, which rounds its divisions by 65535.
    static u32 DifferenceWeight(u32 md, u32 ms, u32 op)
    {
        if constexpr (S == kUnmask && D == kInv)
            return ((65535 - md * 257) * op + 32767) / 65535;
        else if constexpr (S == kInvmask && D == kFlat)
            return (ms * 257 * op + 32767) / 65535;
        else if constexpr (S != kUnmask && D != kFlat)
        {
            u32 cs = S == kMask ? 255 - ms : ms;
            u32 cd = D == kNorm ? md : 255 - md;
            return (op * ((cs * 66049 * cd) >> 16) + 32767) / 65535;
        }
        else
            return Weight(md, ms, op);
    }

    // cd x cs for the four masked norm/inv variants.
    static u32 Coverage(u32 md, u32 ms)
    {
        u32 cs = S == kMask ? 255 - ms : ms;
        u32 cd = D == kNorm ? md : 255 - md;
        return cd * cs;
    }
};

using unmask_flat = Variant<kUnmask, kFlat>;
using unmask_norm = Variant<kUnmask, kNorm>;
using unmask_inv = Variant<kUnmask, kInv>;
using mask_flat = Variant<kMask, kFlat>;
using mask_norm = Variant<kMask, kNorm>;
using mask_inv = Variant<kMask, kInv>;
using invmask_flat = Variant<kInvmask, kFlat>;
using invmask_norm = Variant<kInvmask, kNorm>;
using invmask_inv = Variant<kInvmask, kInv>;

// ---- Families, integer style --------------------------------------------
// Each gives Integer<V>(d, s, w, i, context) -> the new destination pixel,
// where w is V's weight. "Left untouched" is a weight of 0 (the mix then
// returns d's colour) or an explicit select, never an early exit.

// The common frame: d's top byte, colour moved from d towards the blend B.
template <class Blend> struct MixFamily
{
    static constexpr bool readsOpacity = true;
    static constexpr bool needsTables = false;
    static constexpr bool dissolve = false;
    template <class V> static u32 Integer(u32 d, u32 s, u32 w, u32, const CombineContext&)
    {
        return (d & 0xFF000000u) | MixColors(d, Blend::Colour(d, s), Blend::AdjustWeight(d, s, w));
    }
};

struct KeepWeight
{
    static u32 AdjustWeight(u32, u32, u32 w) { return w; }
};

// opacity: B = s. In mask_flat a source top byte of 0 takes the full opacity.
struct OpacityBlend : KeepWeight
{
    static u32 Colour(u32, u32 s) { return s; }
};
struct OpacityFamily : MixFamily<OpacityBlend>
{
    template <class V> static u32 Integer(u32 d, u32 s, u32 w, u32, const CombineContext& c)
    {
        if constexpr (V::maskFlat)
            w = (s >> 24) == 0 ? c.op : w;
        return (d & 0xFF000000u) | MixColors(d, s, w);
    }
};

// max: normal at full opacity; reads no opacity, weights unshifted.
struct MaxFamily : MixFamily<OpacityBlend>
{
    static constexpr bool readsOpacity = false;
    template <class V> static u32 Integer(u32 d, u32 s, u32, u32, const CombineContext&)
    {
        if constexpr (V::source == kUnmask && V::destination == kFlat)
            return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
        else
            return (d & 0xFF000000u) | MixColors(d, s, V::FullWeight(d >> 24, s >> 24));
    }
};

// mul: (d * s + 127) / 255
struct MulBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s, [](i32 dc, i32 sc) { return Div255(u32(dc * sc + 127)); });
    }
};
// screen: 255 - (255 - s)(255 - d) / 255
struct ScreenBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s, [](i32 dc, i32 sc) { return 255 - Div255(u32((255 - sc) * (255 - dc))); });
    }
};
// overlay: d >= 128: 255 - (255 - s)(511 - 2d) / 255, else 2sd / 255 (both products <= 65025)
struct OverlayBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s,
                          [](i32 dc, i32 sc)
                          {
                              u32 high = 255 - Div255(u32((255 - sc) * (511 - 2 * dc)));
                              u32 low = Div255(u32(2 * sc * dc));
                              return dc >= 128 ? high : low;
                          });
    }
};
// hard light: overlay with the roles of s and d swapped in the test
struct HardLightBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s,
                          [](i32 dc, i32 sc)
                          {
                              u32 high = 255 - Div255(u32((511 - 2 * sc) * (255 - dc)));
                              u32 low = Div255(u32(2 * sc * dc));
                              return sc >= 128 ? high : low;
                          });
    }
};
// soft light: s < 128: d - (128 - s) d / 510, else d + (s - 128)(255 - d) / 510
struct SoftLightBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s,
                          [](i32 dc, i32 sc)
                          {
                              u32 darker = u32(dc) - Div255(u32((128 - sc) * dc) >> 1);
                              u32 lighter = u32(dc) + Div255(u32((sc - 128) * (255 - dc)) >> 1);
                              return sc < 128 ? darker : lighter;
                          });
    }
};
struct DarkenBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s, [](i32 dc, i32 sc) { return u32(dc < sc ? dc : sc); });
    }
};
struct LightenBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PerChannel(d, s, [](i32 dc, i32 sc) { return u32(dc > sc ? dc : sc); });
    }
};
// reverse-out: 255 - d; the source only enters through its top byte
struct RevBlend : KeepWeight
{
    static u32 Colour(u32 d, u32) { return ~d & 0x00FFFFFFu; }
};

// difference: no mix; per channel |d - (w s + 32767) / 65535| with its own weights.
struct DifferenceFamily : MixFamily<OpacityBlend>
{
    template <class V> static u32 Integer(u32 d, u32 s, u32, u32, const CombineContext& c)
    {
        u32 w = V::DifferenceWeight(d >> 24, s >> 24, c.op);
        return (d & 0xFF000000u) | PerChannel(d, s,
                                              [w](i32 dc, i32 sc)
                                              {
                                                  i32 scaled = i32(Div65535(w * u32(sc) + 32767));
                                                  i32 diff = dc - scaled;
                                                  return u32(diff < 0 ? -diff : diff);
                                              });
    }
};

// ---- Colour-space families ------------------------------------------------

// hue of s; saturation and brightness of d
struct HueBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHsbToRgb((PackedRgbToHsb(d) & 0x00FFFFFFu) | (PackedRgbToHsb(s) & 0xFF000000u));
    }
};
// saturation of s; a grey source (saturation 0) leaves the position untouched
struct SaturationBlend
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHsbToRgb((PackedRgbToHsb(s) & 0x00FF0000u) | (PackedRgbToHsb(d) & 0xFF00FFFFu));
    }
    static u32 AdjustWeight(u32, u32 s, u32 w) { return (PackedRgbToHsb(s) & 0x00FF0000u) ? w : 0; }
};
// hue and saturation of s, brightness of d
struct ColorBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHsbToRgb((PackedRgbToHsb(d) & 0x0000FFFFu) | (PackedRgbToHsb(s) & 0xFFFF0000u));
    }
};
// brightness of s
struct LuminosityBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHsbToRgb((PackedRgbToHsb(d) & 0xFFFF00FFu) | (PackedRgbToHsb(s) & 0x0000FF00u));
    }
};
// replace chroma: hue and saturation of s, lightness of d (HSL)
struct ColorizeBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHslToRgb((PackedRgbToHsl(d) & 0x0000FFFFu) | (PackedRgbToHsl(s) & 0xFFFF0000u));
    }
};
// pseudocolour: the lightness of s becomes the hue
struct PscBlend : KeepWeight
{
    static u32 Colour(u32 d, u32 s)
    {
        return PackedHslToRgb(((PackedRgbToHsl(s) >> 8) << 24) | (PackedRgbToHsl(d) & 0x00FFFFFFu));
    }
};

// z-buffer: the brighter pixel (30 r + 59 g + 11 b) wins; equal luma leaves d
inline i32 Luma(u32 p)
{
    return 30 * i32((p >> 16) & 0xFF) + 59 * i32((p >> 8) & 0xFF) + 11 * i32(p & 0xFF);
}
struct ZbBlend
{
    static u32 Colour(u32, u32 s) { return s; }
    static u32 AdjustWeight(u32 d, u32 s, u32 w) { return Luma(d) < Luma(s) ? w : 0; }
};

// Pigment channel: density[absorption[a] + ((t * absorption[b]) >> 16)]
inline u32 PigmentChannel(const CombineContext& c, u32 a, u32 b, u32 t)
{
    return c.density[c.absorption[a] + ((i32(t) * c.absorption[b]) >> 16)];
}

// dye absorption: the destination mixed with the source as pigments
struct DyeFamily : MixFamily<OpacityBlend>
{
    static constexpr bool needsTables = true;
    template <class V> static u32 Integer(u32 d, u32 s, u32 w, u32, const CombineContext& c)
    {
        u32 mixed = PerChannel(d, s, [&](i32 dc, i32 sc) { return PigmentChannel(c, u32(dc), u32(sc), w); });
        u32 result = (d & 0xFF000000u) | mixed;
        if constexpr (V::maskFlat)
            return (s >> 24) == 255 ? d : result;
        else
            return result;
    }
};

// gel cover: d moved towards s by W^2, then s's absorption added by W(1 - W)
struct GelcoverFamily : MixFamily<OpacityBlend>
{
    static constexpr bool needsTables = true;
    template <class V> static u32 Integer(u32 d, u32 s, u32 w, u32, const CombineContext& c)
    {
        u32 h = w >> 1;
        u32 l = (h * h) >> 14;
        u32 g = (h * ((65535 - w) >> 1)) >> 14;
        u32 mixed = PerChannel(d, s,
                               [&](i32 dc, i32 sc)
                               {
                                   i32 m = dc + (((sc - dc) * i32(l)) >> 16);
                                   return PigmentChannel(c, u32(m), u32(sc), g);
                               });
        u32 result = (d & 0xFF000000u) | mixed;
        result = w == 65535 ? (d & 0xFF000000u) | (s & 0x00FFFFFFu) : result;
        return w == 0 ? d : result;
    }
};

// Thomas Wang's 32-bit hash, in unsigned arithmetic with the arithmetic
// shifts of the signed original: the same bits without signed overflow.
inline u32 DissolveHash(u32 key)
{
    key += ~(key << 15);
    key ^= Asr(key, 10);
    key *= 9;
    key ^= Asr(key, 6);
    key += ~(key << 11);
    key ^= key >> 16;
    return key & 0xFFFF;
}
inline u32 DissolveKey(const CombineContext& c, u32 i)
{
    return ((c.x0 + i) << 16) + c.y;
}

// dissolve: whole pixels replaced where the position's hash falls under w
struct DissolveFamily : MixFamily<OpacityBlend>
{
    static constexpr bool dissolve = true;
    template <class V> static u32 Integer(u32 d, u32 s, u32 w, u32 i, const CombineContext& c)
    {
        u32 r = DissolveHash(DissolveKey(c, i));
        if constexpr (V::source == kInvmask && V::destination == kNorm)
            r >>= 8; // only the high byte is compared here
        return r < w ? (d & 0xFF000000u) | (s & 0x00FFFFFFu) : d;
    }
};

using MulFamily = MixFamily<MulBlend>;
using ScreenFamily = MixFamily<ScreenBlend>;
using OverlayFamily = MixFamily<OverlayBlend>;
using HardLightFamily = MixFamily<HardLightBlend>;
using SoftLightFamily = MixFamily<SoftLightBlend>;
using DarkenFamily = MixFamily<DarkenBlend>;
using LightenFamily = MixFamily<LightenBlend>;
using RevFamily = MixFamily<RevBlend>;
using HueFamily = MixFamily<HueBlend>;
using SaturationFamily = MixFamily<SaturationBlend>;
using ColorFamily = MixFamily<ColorBlend>;
using LuminosityFamily = MixFamily<LuminosityBlend>;
using ColorizeFamily = MixFamily<ColorizeBlend>;
using PscFamily = MixFamily<PscBlend>;
using ZbFamily = MixFamily<ZbBlend>;

// ---- Premultiplied style (mask_flat_alpha) -------------------------------
// The formulas and the frame are written once over a value type: float here,
// a vector of floats in the vector forms (RIPCombineAlphaLanes_p.h), which
// supply the same operations (MulAdd, Select, Sqrt) in the same order, so
// both round alike step for step.

inline float OpacityScale(u32 op)
{
    return float(op) * (1.0f / 65536.0f);
}
// a b + c rounded once. The build fuses nothing by itself, so the fused steps
// are the ones written here, and the vector forms, the reference and a copy
// built at any optimisation level or by either compiler round alike.
inline float MulAdd(float a, float b, float c)
{
    return std::fma(a, b, c);
}
// a b - c rounded once (the negation of c is exact).
inline float MulSub(float a, float b, float c)
{
    return std::fma(a, b, -c);
}
// 2 x - y and 3 - 8 m, and the tests 2 x < y and 8 x <= y. The doubled and
// eightfold values are exact, so the vector forms take each difference in
// one fused step, 2 x < y from the sign of a fused difference (two floats
// differ by 0 only where they are equal) and 8 x <= y as x <= y / 8 (also
// exact); the scalar form keeps the plain steps.
inline float TwiceLess(float x, float y)
{
    return 2.0f * x - y;
}
inline float ThreeLessEightTimes(float m)
{
    return 3.0f - 8.0f * m;
}
inline bool TwiceBelow(float x, float y)
{
    return 2.0f * x < y;
}
inline bool EightTimesAtMost(float x, float y)
{
    return 8.0f * x <= y;
}
inline float Select(bool m, float a, float b)
{
    return m ? a : b;
}
// x / y rounded once. The vector forms divide through the reciprocal of y
// and one correction step (RIPCombineAlphaLanes_p.h), which gives this
// quotient for every x and y their callers form (the tests check each one).
inline float Divide(float x, float y)
{
    return x / y;
}
inline float DivideBy255(float x)
{
    return x / 255.0f;
}
// The square root rounded once to float (a double root rounded to float is
// the same value).
inline float Sqrt(float x)
{
    return float(std::sqrt(double(x)));
}
// Sa + Da - Sa Da
template <class T> inline T UnionAlpha(T sa, T da)
{
    return MulAdd(-sa, da, sa + da);
}
// Sc (1 - Da) + Dc (1 - Sa): the parts of each pixel the other leaves uncovered
template <class T> inline T Uncovered(T sc, T dc, T sa, T da)
{
    return MulAdd(dc, 1.0f - sa, sc * (1.0f - da));
}

// Rc for the per-channel premultiplied formulas (Sc, Dc, Sa, Da).
struct AlphaNormal
{
    template <class T> static T C(T sc, T dc, T sa, T) { return MulAdd(dc, 1.0f - sa, sc); }
};
struct AlphaMul
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        return MulAdd(sc, dc, Uncovered(sc, dc, sa, da));
    }
};
struct AlphaScreen
{
    template <class T> static T C(T sc, T dc, T, T) { return MulAdd(-sc, dc, sc + dc); }
};
// Sa Da - 2 (Da - Dc)(Sa - Sc) or 2 Sc Dc, plus the uncovered parts
template <class M, class T> inline T OverlayForm(M low, T sc, T dc, T sa, T da)
{
    T uncovered = Uncovered(sc, dc, sa, da);
    return Select(low, MulAdd(2.0f * sc, dc, uncovered),
                  MulAdd(-2.0f * (da - dc), sa - sc, sa * da) + uncovered);
}
struct AlphaOverlay
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        return OverlayForm(2.0f * dc < da, sc, dc, sa, da);
    }
};
struct AlphaHardLight
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        return OverlayForm(2.0f * sc < sa, sc, dc, sa, da);
    }
};
// 2 Sc < Sa: Dc (Sa + (2 Sc - Sa)(1 - m)); 8 Dc <= Da: Dc (Sa + (2 Sc - Sa)(1 - m)(3 - 8 m));
// else (sqrt(m) Da - Dc)(2 Sc - Sa) + Dc Sa; m = Dc / Da (0 where Da is 0), plus the uncovered parts
struct AlphaSoftLight
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        T m = Select(da > 0.0f, Divide(dc, da), T(0.0f));
        T uncovered = Uncovered(sc, dc, sa, da);
        T twiceLess = TwiceLess(sc, sa);
        T light = MulAdd(MulSub(Sqrt(m), da, dc), twiceLess, dc * sa) + uncovered;
        T darker = MulAdd(dc, MulAdd(twiceLess, 1.0f - m, sa), uncovered);
        T dark = MulAdd(dc, MulAdd(twiceLess * (1.0f - m), ThreeLessEightTimes(m), sa), uncovered);
        return Select(TwiceBelow(sc, sa), darker, Select(EightTimesAtMost(dc, da), dark, light));
    }
};
struct AlphaDarken
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        T x = sc * da, y = dc * sa;
        return Select(x < y, x, y) + Uncovered(sc, dc, sa, da);
    }
};
struct AlphaLighten
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        T x = sc * da, y = dc * sa;
        return Select(x > y, x, y) + Uncovered(sc, dc, sa, da);
    }
};
struct AlphaDifference
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        T x = sc * da, y = dc * sa;
        return sc + dc - 2.0f * Select(x < y, x, y);
    }
};
struct AlphaRev
{
    template <class T> static T C(T sc, T dc, T sa, T da)
    {
        return MulAdd(sa, da - dc, Uncovered(sc, dc, sa, da));
    }
};

// The scalar lanes of the premultiplied frame: one pixel, its bytes as floats.
struct ScalarAlphaOps
{
    using V = float;
    using P = u32;
    static V Byte(P p, int shift) { return float((p >> shift) & 0xFF); }
    static P Unpremultiply(V ra, V r, V g, V b) { return RIP_unpremultiply_alpha(ra, r, g, b); }
};

// Both pixels premultiplied (alpha = 1 - top / 255, each colour = byte / 255
// alpha, as RIP_premultiply_alpha), the opacity o on the source.
template <class O> struct PremultipliedPair
{
    using V = typename O::V;
    V sa, sr, sg, sb, da, dr, dg, db;
    PremultipliedPair(typename O::P d, typename O::P s, V o)
    {
        const float k = 0.003921569f;
        sa = 1.0f - O::Byte(s, 24) * k;
        sr = O::Byte(s, 16) * k * sa * o;
        sg = O::Byte(s, 8) * k * sa * o;
        sb = O::Byte(s, 0) * k * sa * o;
        sa = sa * o;
        da = 1.0f - O::Byte(d, 24) * k;
        dr = O::Byte(d, 16) * k * da;
        dg = O::Byte(d, 8) * k * da;
        db = O::Byte(d, 0) * k * da;
    }
};

// The premultiplied frame: Ra = Sa + Da - Sa Da, each colour by the
// family's formula, back through RIP_unpremultiply_alpha.
template <class Formula> struct AlphaFamily
{
    template <class O> static typename O::P Lanes(typename O::P d, typename O::P s, typename O::V o)
    {
        PremultipliedPair<O> x(d, s, o);
        return O::Unpremultiply(UnionAlpha(x.sa, x.da), Formula::C(x.sr, x.dr, x.sa, x.da),
                                Formula::C(x.sg, x.dg, x.sa, x.da), Formula::C(x.sb, x.db, x.sa, x.da));
    }
    static u32 Alpha(u32 d, u32 s, u32, const CombineContext& c)
    {
        return Lanes<ScalarAlphaOps>(d, s, OpacityScale(c.op));
    }
};

// Colour-space methods: Rc = Bc Sa Da + Sc (1 - Da) + Dc (1 - Sa) with an
// opaque blend colour B, its channels given as floats 0-255 (saturation has
// no untouched case here).
template <class Blend> struct AlphaColourSpace
{
    template <class O>
    static typename O::P Frame(typename O::P d, typename O::P s, typename O::V o, typename O::V blendRed,
                               typename O::V blendGreen, typename O::V blendBlue)
    {
        using V = typename O::V;
        PremultipliedPair<O> x(d, s, o);
        auto channel = [&](V blend, V sc, V dc)
        { return MulAdd(DivideBy255(blend) * x.sa, x.da, Uncovered(sc, dc, x.sa, x.da)); };
        return O::Unpremultiply(UnionAlpha(x.sa, x.da), channel(blendRed, x.sr, x.dr),
                                channel(blendGreen, x.sg, x.dg), channel(blendBlue, x.sb, x.db));
    }
    static u32 Alpha(u32 d, u32 s, u32, const CombineContext& c)
    {
        u32 blend = Blend::Colour(d & 0x00FFFFFFu, s & 0x00FFFFFFu);
        using O = ScalarAlphaOps;
        return Frame<O>(d, s, OpacityScale(c.op), O::Byte(blend, 16), O::Byte(blend, 8), O::Byte(blend, 0));
    }
};

// Pigment index from two absorptions and two alphas, as a signed 16-bit value.
inline i32 PigmentIndex(float ax, float as, float xa, float sa, float product, float ra)
{
    float x = ax * xa, s = as * sa;
    float index = MulAdd(x + s, product, MulAdd(x, 1 - sa, s * (1 - xa))) / ra;
    return i32(int16_t(i32(index)));
}

// dye, premultiplied. Two fully transparent pixels (Ra = 0) give a fully
// transparent result instead of dividing by zero.
struct AlphaDye
{
    static u32 Alpha(u32 d, u32 s, u32, const CombineContext& c)
    {
        const float k = 1.0f / 255.0f;
        float da = 1.0f - float(d >> 24) * k;
        float sa = OpacityScale(c.op) * (1.0f - float(s >> 24) * k);
        float p = sa * da, ra = sa + da - p;
        if (!(ra > 0.0f))
            return 0xFF000000u;
        auto channel = [&](int shift)
        {
            float ad = c.absorption[(d >> shift) & 0xFF], as = c.absorption[(s >> shift) & 0xFF];
            return u32(c.density[PigmentIndex(ad, as, da, sa, p, ra)]);
        };
        u32 top = u32(i32(255.0f - 255.0f * ra));
        return top << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
    }
};

// gel cover, premultiplied: the source laid over the destination with alpha
// Sa^2, then the source's absorption added with alpha Sa - Sa^2. Two fully
// transparent pixels (H = 0) give a fully transparent result.
inline u32 colormix_gelcover_alpha(u32 d, u32 s, const CombineContext& c)
{
    const float k = 1.0f / 255.0f;
    float sa = (1.0f - float(s >> 24) * k) * OpacityScale(c.op);
    float f = sa * sa;
    float da = 1.0f - float(d >> 24) * k;
    float h = UnionAlpha(f, da);
    if (!(h > 0.0f))
        return 0xFF000000u;
    float e = sa - f;
    float r = UnionAlpha(h, e);
    auto channel = [&](int shift)
    {
        float sc = float((s >> shift) & 0xFF), dc = float((d >> shift) & 0xFF);
        i32 x = i32(MulAdd(sc * k, f, dc * k * da * (1 - f)) * (255.0f / h));
        x = x < 0 ? 0 : (x > 255 ? 255 : x);
        float ax = c.absorption[x], as = c.absorption[(s >> shift) & 0xFF];
        return u32(c.density[PigmentIndex(ax, as, h, e, h * e, r)]);
    };
    u32 top = u32(i32(255.0f - 255.0f * r));
    return top << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
}
struct AlphaGelcover
{
    static u32 Alpha(u32 d, u32 s, u32, const CombineContext& c) { return colormix_gelcover_alpha(d, s, c); }
};

struct Premultiplied
{
    float a, r, g, b;
};
inline Premultiplied Premultiply(u32 p)
{
    Premultiplied v;
    RIP_premultiply_alpha(p, v.a, v.r, v.g, v.b);
    return v;
}

// z-buffer, premultiplied: the brighter pixel is laid over the other, the
// opacity on whichever is upper.
struct AlphaZb
{
    static u32 Alpha(u32 d, u32 s, u32, const CombineContext& c)
    {
        bool sourceUp = Luma(d) < Luma(s);
        Premultiplied up = Premultiply(sourceUp ? s : d), low = Premultiply(sourceUp ? d : s);
        RIP_ApplyOpacity(OpacityScale(c.op), up.a, up.r, up.g, up.b);
        float ra = UnionAlpha(up.a, low.a);
        return RIP_unpremultiply_alpha(ra, MulAdd(low.r, 1 - up.a, up.r), MulAdd(low.g, 1 - up.a, up.g),
                                       MulAdd(low.b, 1 - up.a, up.b));
    }
};

// dissolve, premultiplied: where hash <= w (ties replace) the normal composite.
struct AlphaDissolve
{
    static u32 Alpha(u32 d, u32 s, u32 i, const CombineContext& c)
    {
        u32 w = ((65535 - (s >> 24) * 257) * c.op) >> 16;
        u32 r = DissolveHash(DissolveKey(c, i));
        return r <= w ? AlphaFamily<AlphaNormal>::Alpha(d, s, i, c) : d;
    }
};

// Which premultiplied member each family has.
template <class Family> struct AlphaOf;
#define RIP_FC_ALPHA_OF(family, alpha)                                                                       \
    template <> struct AlphaOf<family>                                                                       \
    {                                                                                                        \
        using type = alpha;                                                                                  \
    };
RIP_FC_ALPHA_OF(OpacityFamily, AlphaFamily<AlphaNormal>)
RIP_FC_ALPHA_OF(MulFamily, AlphaFamily<AlphaMul>)
RIP_FC_ALPHA_OF(ScreenFamily, AlphaFamily<AlphaScreen>)
RIP_FC_ALPHA_OF(OverlayFamily, AlphaFamily<AlphaOverlay>)
RIP_FC_ALPHA_OF(HardLightFamily, AlphaFamily<AlphaHardLight>)
RIP_FC_ALPHA_OF(SoftLightFamily, AlphaFamily<AlphaSoftLight>)
RIP_FC_ALPHA_OF(DarkenFamily, AlphaFamily<AlphaDarken>)
RIP_FC_ALPHA_OF(LightenFamily, AlphaFamily<AlphaLighten>)
RIP_FC_ALPHA_OF(DifferenceFamily, AlphaFamily<AlphaDifference>)
RIP_FC_ALPHA_OF(RevFamily, AlphaFamily<AlphaRev>)
RIP_FC_ALPHA_OF(HueFamily, AlphaColourSpace<HueBlend>)
RIP_FC_ALPHA_OF(SaturationFamily, AlphaColourSpace<SaturationBlend>)
RIP_FC_ALPHA_OF(ColorFamily, AlphaColourSpace<ColorBlend>)
RIP_FC_ALPHA_OF(LuminosityFamily, AlphaColourSpace<LuminosityBlend>)
RIP_FC_ALPHA_OF(ColorizeFamily, AlphaColourSpace<ColorizeBlend>)
RIP_FC_ALPHA_OF(PscFamily, AlphaColourSpace<PscBlend>)
RIP_FC_ALPHA_OF(DyeFamily, AlphaDye)
RIP_FC_ALPHA_OF(GelcoverFamily, AlphaGelcover)
RIP_FC_ALPHA_OF(ZbFamily, AlphaZb)
RIP_FC_ALPHA_OF(DissolveFamily, AlphaDissolve)
#undef RIP_FC_ALPHA_OF

// The family type of each name in the family lists.
using opacity_family = OpacityFamily;
using max_family = MaxFamily;
using mul_family = MulFamily;
using screen_family = ScreenFamily;
using overlay_family = OverlayFamily;
using hard_light_family = HardLightFamily;
using soft_light_family = SoftLightFamily;
using darken_family = DarkenFamily;
using lighten_family = LightenFamily;
using difference_family = DifferenceFamily;
using rev_family = RevFamily;
using hue_family = HueFamily;
using saturation_family = SaturationFamily;
using color_family = ColorFamily;
using luminosity_family = LuminosityFamily;
using colorize_family = ColorizeFamily;
using psc_family = PscFamily;
using dye_family = DyeFamily;
using gelcover_family = GelcoverFamily;
using zb_family = ZbFamily;
using dissolve_family = DissolveFamily;

// ---- The loops -------------------------------------------------------------

// Reads the thread's opacity, the pigment tables and the dissolve position
// once; false when the kernel must leave the run alone (no count, or a
// pigment family without tables).
template <class Family> inline bool Prepare(int count, CombineContext& c)
{
    if (count <= 0)
        return false;
    if constexpr (Family::readsOpacity)
        c.op = IRIP::GetFloatCombineOpacity();
    if constexpr (Family::needsTables)
    {
        c.absorption = HostInfoStorage::absorption_table;
        c.density = HostInfoStorage::density_table;
        if (!c.absorption || !c.density)
            return false;
    }
    if constexpr (Family::dissolve)
    {
        // The run takes its x positions in one step: runs split anywhere
        // give the joined run's pattern. The position is the thread's own.
        c.x0 = u32(DissolveSeedX);
        DissolveSeedX = i32(u32(DissolveSeedX) + u32(count));
        c.y = u32(i32(int16_t(DissolveSeedY)));
    }
    return true;
}

template <class Family, class V>
inline void IntegerLoop(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
{
    for (int i = 0; i < count; ++i)
    {
        u32 dv = d[i], sv = s[i];
        u32 w = V::Weight(dv >> 24, sv >> 24, c.op);
        d[i] = Family::template Integer<V>(dv, sv, w, u32(i), c);
    }
}

// The loop a kernel runs; a file may give a family and variant a hand-written
// vector form by specialising this before its kernels are defined.
template <class Family, class V> struct VectorLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        IntegerLoop<Family, V>(d, s, count, c);
    }
};

template <class Family, class V> void IntegerKernel(uint32_t* d, uint32_t* s, int16_t count)
{
    CombineContext c;
    if (Prepare<Family>(count, c))
        VectorLoop<Family, V>::Run(d, s, count, c);
}

template <class Family>
inline void AlphaScalarLoop(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
{
    using Alpha = typename AlphaOf<Family>::type;
    for (int i = 0; i < count; ++i)
        d[i] = Alpha::Alpha(d[i], s[i], u32(i), c);
}

// The premultiplied loop; a file may specialise it as VectorLoop.
template <class Family> struct AlphaLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        AlphaScalarLoop<Family>(d, s, count, c);
    }
};

template <class Family> void AlphaKernel(uint32_t* d, uint32_t* s, int16_t count)
{
    CombineContext c;
    if (Prepare<Family>(count, c))
        AlphaLoop<Family>::Run(d, s, count, c);
}

// The mask display kernels and the empty one.
inline void ViewMaskLoop(uint32_t* d, const uint32_t* s, int count, u32 op)
{
    for (int i = 0; i < count; ++i)
    {
        u32 dv = d[i], grey = (s[i] >> 24) * 0x010101u;
        d[i] = (dv & 0xFF000000u) | MixColors(dv, grey, op);
    }
}
inline void MaxViewMaskLoop(uint32_t* d, const uint32_t* s, int count)
{
    for (int i = 0; i < count; ++i)
        d[i] = (d[i] & 0xFF000000u) | ((s[i] >> 24) * 0x010101u);
}
} // namespace

// The per-channel kernels with hand-written vector loops (RIPCombineLanes_p.h),
// and their AVX-512 runs in RIPCombineKernelsAVX512.cpp: only called where
// RIP_fc_cpu_has_avx512(); op is the thread's opacity.
#define RIP_FC_VECTOR_FORMS(X)                                                                               \
    X(opacity, unmask_flat)                                                                                  \
    X(opacity, mask_flat)                                                                                    \
    X(max, unmask_flat)                                                                                      \
    X(max, mask_flat)                                                                                        \
    X(mul, unmask_flat)                                                                                      \
    X(mul, mask_flat)                                                                                        \
    X(screen, unmask_flat) X(screen, mask_flat) X(overlay, unmask_flat) X(overlay, mask_flat)
#define RIP_FC_DECLARE_AVX512(family, variant)                                                               \
    void RIP_fc_avx512_##family##_##variant(uint32_t* d, const uint32_t* s, int count, uint32_t op);
RIP_FC_VECTOR_FORMS(RIP_FC_DECLARE_AVX512)
// The premultiplied members of the per-channel families, in float lanes
// (RIPCombineAlphaLanes_p.h); their AVX-512 forms likewise.
#define RIP_FC_PER_CHANNEL_ALPHA_FAMILIES(X)                                                                 \
    X(opacity)                                                                                               \
    X(mul) X(screen) X(overlay) X(hard_light) X(soft_light) X(darken) X(lighten) X(difference) X(rev)
#define RIP_FC_DECLARE_AVX512_ALPHA(family) RIP_FC_DECLARE_AVX512(family, mask_flat_alpha)
RIP_FC_PER_CHANNEL_ALPHA_FAMILIES(RIP_FC_DECLARE_AVX512_ALPHA)
// The sixteen-lane unpremultiply over arrays (count a multiple of 16), for
// the tests that hold it to RIP_unpremultiply_alpha.
void RIP_unpremultiply_avx512(const float* alpha, const float* red, const float* green, const float* blue,
                              uint32_t* out, int count);
#undef RIP_FC_DECLARE_AVX512_ALPHA
#undef RIP_FC_DECLARE_AVX512

// Defines the kernels in the including file, named by RIP_FC_NAME.
#define RIP_FC_DEFINE_VARIANT(family, variant)                                                               \
    void RIP_FC_NAME(family, variant)(uint32_t * d, uint32_t * s, int16_t count)                             \
    {                                                                                                        \
        IntegerKernel<family##_family, variant>(d, s, count);                                                \
    }
#define RIP_FC_DEFINE_INTEGER(family) RIP_FC_INTEGER_VARIANTS(RIP_FC_DEFINE_VARIANT, family)
#define RIP_FC_DEFINE_ALPHA(family)                                                                          \
    void RIP_FC_NAME(family, mask_flat_alpha)(uint32_t * d, uint32_t * s, int16_t count)                     \
    {                                                                                                        \
        AlphaKernel<family##_family>(d, s, count);                                                           \
    }
