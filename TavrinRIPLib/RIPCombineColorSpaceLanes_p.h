// The colour-space kernels' arithmetic, written once over a lane-operations
// type O (eight lanes in AVX2, sixteen in AVX-512) and included by the file of
// each width after it defines O: vector forms of the packed HSB and HSL
// conversions that give the scalar conversions' values bit for bit, a blend
// functor per family, the variants' weights and the mix. Sectors are chosen
// by compares and table permutes instead of branches; the divisions by a
// per-pixel divisor are single-precision divisions, exact here (see
// O::Quotient's callers). Everything has internal linkage, so the two widths
// never share a compiled copy.
#pragma once

#include "RIPCombineAlphaLanes_p.h"
#include "RIPCombineKernels_p.h"

#include <cstring>

// Every helper is inlined into its kernel's loop, so that the components a
// family does not use (and their divisions) are never computed.
#define RIP_LANES inline __attribute__((always_inline))

namespace
{
template <class O> struct Channels
{
    typename O::V r, g, b;
};
// Hue, saturation and brightness (HSB) or lightness (HSL), each 0-255.
template <class O> struct Components
{
    typename O::V h, s, v;
};

template <class O> RIP_LANES Channels<O> Unpack(typename O::V p)
{
    return {O::template Byte<2>(p), O::template Byte<1>(p), O::template Byte<0>(p)};
}

template <class O> RIP_LANES typename O::V Pack(const Channels<O>& c)
{
    return O::Or(O::Or(O::template Sll<16>(c.r), O::template Sll<8>(c.g)), c.b);
}

// x y / 255 truncated for 0 <= x, y <= 255: x y 0x8081 >> 23, exact for
// every product below 2^16. The products are of the lanes' low 16-bit
// halves (the high halves are 0): x y fits in one unsigned half.
template <class O> RIP_LANES typename O::V Div255Product(typename O::V x, typename O::V y)
{
    return O::template Srl<7>(O::MulHighWords(O::MulLoWords(x, y), O::Splat(0x8081)));
}

// k x for 0 <= x <= 255 and k x < 2^16: one multiply of 16-bit halves, where
// shifts and adds would take two or three operations.
template <class O, int k> RIP_LANES typename O::V TimesSmall(typename O::V x)
{
    static_assert(k > 0 && k * 255 < 65536);
    return O::MulLoWords(x, O::Splat(k));
}

// The sector of the hue wheel, 0-5, for hues 0-42, 43-84, 85-127, 128-170,
// 171-212 and 213-255: (3 h + 1) >> 7 (checked for every hue).
template <class O> RIP_LANES typename O::V Sector(typename O::V h)
{
    return O::template Srl<7>(O::Add(O::Add(h, O::template Sll<1>(h)), O::Splat(1)));
}

// Both conversions back to RGB set one channel to the lowest value (base),
// one to the highest (base + full) and the third to base + ramp, by sector:
// red ramp, full, full, ramp, base, base; green base, base, ramp, full,
// full, ramp; blue full, ramp, base, base, ramp, full. Each lane's choice
// is one permuted word: 0 keeps base, 0x7FFFFFFF masks in full, and the sign
// bit picks ramp. full must lie in 0 to 2^31 - 1.
template <class O>
RIP_LANES typename O::V ComposeChannel(const typename O::V& table, typename O::V sector, typename O::V base,
                                       typename O::V full, typename O::V ramp)
{
    auto choice = O::Permute(table, sector);
    return O::Add(base, O::SelectBySign(O::And(choice, full), ramp, choice));
}
template <class O>
RIP_LANES Channels<O> Compose(typename O::V sector, typename O::V base, typename O::V full,
                              typename O::V ramp)
{
    constexpr int F = 0x7FFFFFFF, R = int(0x80000000u);
    return {ComposeChannel<O>(O::Table(R, F, F, R, 0, 0), sector, base, full, ramp),
            ComposeChannel<O>(O::Table(0, 0, R, F, F, R), sector, base, full, ramp),
            ComposeChannel<O>(O::Table(F, R, 0, 0, R, F), sector, base, full, ramp)};
}

// x where the ramp rises (sectors 0, 2, 4), -x where it falls.
template <class O> RIP_LANES typename O::V SignedBySector(typename O::V x, typename O::V sector)
{
    auto falling = O::Permute(O::Table(0, -1, 0, -1, 0, -1), sector);
    return O::Sub(O::Xor(x, falling), falling);
}

template <class O> struct Extremes
{
    typename O::V mx, mn, diff;
    typename O::M redMax, greenMax, grey;
};
// Largest and smallest channel, and which channel is largest (ties to red,
// then green).
template <class O> RIP_LANES Extremes<O> FindExtremes(const Channels<O>& c)
{
    Extremes<O> e;
    e.mx = O::Max(O::Max(c.r, c.g), c.b);
    e.mn = O::Min(O::Min(c.r, c.g), c.b);
    e.diff = O::Sub(e.mx, e.mn);
    e.redMax = O::Equal(c.r, e.mx);
    e.greenMax = O::AndNotMask(e.redMax, O::Equal(c.g, e.mx));
    e.grey = O::Equal(e.diff, O::Zero());
    return e;
}
// The hue's numerator difference: g - b (red largest), b - r (green), r - g (blue).
template <class O> RIP_LANES typename O::V HueDifference(const Channels<O>& c, const Extremes<O>& e)
{
    auto x = O::Select(e.greenMax, O::Sub(c.b, c.r), O::Sub(c.r, c.g));
    return O::Select(e.redMax, O::Sub(c.g, c.b), x);
}

// n / d truncated towards zero, exactly, for |n| < 2^24 and 1 <= d < 2^11
// with |n / d| < 2^12: the single-precision quotient is correctly rounded, a
// true quotient that is not an integer lies at least 1 / d from one, and
// that is more than the half unit in the last place the rounding can move
// it, so truncating the rounded quotient truncates the true one. The tests
// check every quotient the conversions form.
template <class O> RIP_LANES typename O::V Quotient(typename O::V n, typename O::V d)
{
    return O::Quotient(n, d);
}

// RIP_rgb2hsb: saturation (mx - mn) 255 / mx; hue (difference 256) / (6 (mx - mn)),
// the same quotient as (difference 128) / (3 (mx - mn)), plus 85 (red
// largest), 171 (green) or 0 (blue), modulo 256; a grey has hue and
// saturation 0; brightness mx.
template <class O> RIP_LANES Components<O> RgbToHsb(const Channels<O>& c)
{
    Extremes<O> e = FindExtremes(c);
    auto s = Quotient<O>(TimesSmall<O, 255>(e.diff), O::Max(e.mx, O::Splat(1)));
    // A grey's difference and quotient are 0; without an offset its hue is 0.
    auto redOffset = O::AndNotMask(e.grey, e.redMax);
    auto offset = O::Select(redOffset, O::Splat(85), O::Select(e.greenMax, O::Splat(171), O::Zero()));
    auto diff3 = TimesSmall<O, 3>(e.diff);
    auto quotient = Quotient<O>(O::template Sll<7>(HueDifference(c, e)), O::Max(diff3, O::Splat(1)));
    auto h = O::And(O::Add(quotient, offset), O::Splat(0xFF));
    return {h, s, e.mx};
}

// RIP_hsb2rgb: D = S V / 255, M = V - D, K = 6 D; the ramp (K a) >> 8 with a
// = h, 85 - h, h - 85, 170 - h, h - 171, 255 - h by sector, none negative in
// its sector, so a = |h - (0, 85, 85, 170, 171, 255)|. It is formed as (D
// 6a) >> 8 so that 3 h serves both the sector and 6 a.
template <class O> RIP_LANES Channels<O> HsbToRgb(const Components<O>& x)
{
    auto d = Div255Product<O>(x.s, x.v);
    auto m = O::Sub(x.v, d);
    auto h3 = TimesSmall<O, 3>(x.h);
    auto sector = O::template Srl<7>(O::Add(h3, O::Splat(1)));
    auto a6 = O::Abs(O::Sub(O::template Sll<1>(h3),
                            O::Permute(O::Table(0, 6 * 85, 6 * 85, 6 * 170, 6 * 171, 6 * 255), sector)));
    auto ramp = O::template Srl<8>(O::MulLoWords(d, a6)); // D 6a <= 255 252 fits in a half
    return Compose<O>(sector, m, d, ramp);
}

// RIP_rgb2hsv (HSL): L = (mx + mn + 1) >> 1; saturation min(255, 256 diff /
// (L > 128 ? 511 - sum : sum)); hue N / (6 diff) modulo 256 with N = 256
// difference plus 512 diff (red largest), 1024 diff (green) or 0 (blue).
template <class O> RIP_LANES Components<O> RgbToHsl(const Channels<O>& c)
{
    Extremes<O> e = FindExtremes(c);
    auto sum = O::Add(e.mx, e.mn);
    auto l = O::template Srl<1>(O::Add(sum, O::Splat(1)));
    auto divisor = O::Select(O::Greater(l, O::Splat(128)), O::Sub(O::Splat(511), sum), sum);
    auto s = O::Min(Quotient<O>(O::template Sll<8>(e.diff), O::Max(divisor, O::Splat(1))), O::Splat(255));
    auto offset = O::Select(e.redMax, O::template Sll<9>(e.diff),
                            O::Select(e.greenMax, O::template Sll<10>(e.diff), O::Zero()));
    auto n = O::Add(O::template Sll<8>(HueDifference(c, e)), offset);
    auto quotient = Quotient<O>(n, O::Max(TimesSmall<O, 6>(e.diff), O::Splat(1)));
    // A grey's numerator and quotient are 0: its hue is 0 without a select.
    auto h = O::And(quotient, O::Splat(0xFF));
    return {h, s, l};
}

// RIP_hsv2rgb (HSL back): q = L <= 128 ? ((S + 256) L) >> 8 : S + L - ((S L) >> 8);
// p = 2 L - q; D = q - p; Q capped at 255; t = 6 D H / 255. The ramp is t,
// 2D - t, ((H - 85) 6 D) >> 8, 4D - t, t - 4D, 6D - t by sector, above p,
// capped at 255. For bytes S, L, H: L <= q <= 2L, so 0 <= p <= L needs no
// cap, D <= 254, and no sector's ramp is negative (each is checked over
// all 2^24 inputs by the conversion tests).
template <class O> RIP_LANES Channels<O> HslToRgb(const Components<O>& x)
{
    auto sl = O::MulLoWords(x.s, x.v); // S L <= 255 255 fits in a half
    auto qLow = O::template Srl<8>(O::Add(sl, O::template Sll<8>(x.v)));
    auto qHigh = O::Sub(O::Add(x.s, x.v), O::template Srl<8>(sl));
    auto q = O::Select(O::Greater(x.v, O::Splat(128)), qHigh, qLow);
    auto p = O::Sub(O::template Sll<1>(x.v), q);
    auto d = O::Sub(q, p);
    auto bigQ = O::Min(q, O::Splat(255));
    auto sixD = TimesSmall<O, 6>(d);
    auto sector = Sector<O>(x.h);
    // 6 D H / 255 = 2 y / 85 with y = D H <= 254 255 in a half: y 49345 >> 21,
    // exact for every y below 2^16
    auto t = O::template Srl<5>(O::MulHighWords(O::MulLoWords(d, x.h), O::Splat(49345)));
    // (H - 85) 6 D <= 42 1524 fits in a half in sector 2, the one that uses it
    auto u = O::template Srl<8>(O::MulLoWords(O::Sub(x.h, O::Splat(85)), sixD));
    t = O::Select(O::Equal(sector, O::Splat(2)), u, t);
    auto kD = O::MulLo(O::Permute(O::Table(0, 2, 0, 4, -4, 6), sector), d);
    auto ramp = O::Add(O::Add(p, SignedBySector<O>(t, sector)), kD);
    ramp = O::Min(ramp, O::Splat(255));
    return Compose<O>(sector, p, O::Sub(bigQ, p), O::Sub(ramp, p));
}

// Two blocks' channels as words, in the order of O::PackWords.
template <class O> RIP_LANES Channels<O> UnpackWords(typename O::V p0, typename O::V p1)
{
    return {O::PackWords(O::template Byte<2>(p0), O::template Byte<2>(p1)),
            O::PackWords(O::template Byte<1>(p0), O::template Byte<1>(p1)),
            O::PackWords(O::template Byte<0>(p0), O::template Byte<0>(p1))};
}

// Quotient of word numerators and divisors, through the 32-bit lanes: n is
// widened as an unsigned word (0 to 65535), a signed word, or as 256 n of a
// signed word; the quotients (within a signed word here) are packed back.
enum class Numerator
{
    kUnsigned,
    kSigned,
    kTimes256
};
template <class O, Numerator N> RIP_LANES typename O::V QuotientWords(typename O::V n, typename O::V divisor)
{
    const auto zero = O::Zero();
    typename O::V low = n, high = zero;
    if constexpr (N == Numerator::kSigned)
        high = O::template SraW<15>(n);
    else if constexpr (N == Numerator::kTimes256)
    {
        low = O::template SllW<8>(n);
        high = O::template SraW<8>(n);
    }
    return O::PackSignedWords(Quotient<O>(O::UnpackLoW(low, high), O::UnpackLoW(divisor, zero)),
                              Quotient<O>(O::UnpackHiW(low, high), O::UnpackHiW(divisor, zero)));
}

// The extremes of two blocks' channels in words, as FindExtremes.
template <class O> struct ExtremesW
{
    typename O::V mx, mn, diff;
    typename O::MW redMax, greenMax;
};
template <class O> RIP_LANES ExtremesW<O> FindExtremesW(const Channels<O>& c)
{
    ExtremesW<O> e;
    e.mx = O::MaxW(O::MaxW(c.r, c.g), c.b);
    e.mn = O::MinW(O::MinW(c.r, c.g), c.b);
    e.diff = O::SubWords(e.mx, e.mn);
    e.redMax = O::EqualW(c.r, e.mx);
    e.greenMax = O::AndNotMaskW(e.redMax, O::EqualW(c.g, e.mx));
    return e;
}
template <class O> RIP_LANES typename O::V HueDifferenceW(const Channels<O>& c, const ExtremesW<O>& e)
{
    return O::SelectW(e.redMax, O::SubWords(c.g, c.b),
                      O::SelectW(e.greenMax, O::SubWords(c.b, c.r), O::SubWords(c.r, c.g)));
}

// RgbToHsb in 16-bit lanes, two blocks at a time, the same steps: 255 diff
// <= 65025 an unsigned word, the hue's numerator 128 difference a signed one.
template <class O> RIP_LANES Components<O> RgbToHsbWords(const Channels<O>& c)
{
    ExtremesW<O> e = FindExtremesW(c);
    auto s = QuotientWords<O, Numerator::kUnsigned>(O::MulLoWords(e.diff, O::SplatW(255)),
                                                    O::MaxW(e.mx, O::SplatW(1)));
    auto grey = O::EqualW(e.diff, O::Zero());
    auto offset = O::SelectW(O::AndNotMaskW(grey, e.redMax), O::SplatW(85),
                             O::SelectW(e.greenMax, O::SplatW(171), O::Zero()));
    auto quotient =
        QuotientWords<O, Numerator::kSigned>(O::template SllW<7>(HueDifferenceW(c, e)),
                                             O::MaxW(O::MulLoWords(e.diff, O::SplatW(3)), O::SplatW(1)));
    return {O::And(O::AddW(quotient, offset), O::SplatW(0xFF)), s, e.mx};
}

// RgbToHsl in 16-bit lanes, two blocks at a time, the same steps: the hue's
// numerator as 256 m with m = difference + 2 diff (red largest), 4 diff
// (green) or 0 (blue), |m| <= 1275 in a word; the divisions in 32-bit lanes
// on the same numerators and divisors as RgbToHsl's.
template <class O> RIP_LANES Components<O> RgbToHslWords(const Channels<O>& c)
{
    ExtremesW<O> e = FindExtremesW(c);
    auto sum = O::AddW(e.mx, e.mn);
    auto l = O::template SrlW<1>(O::AddW(sum, O::SplatW(1)));
    auto divisor = O::SelectW(O::GreaterW(l, O::SplatW(128)), O::SubWords(O::SplatW(511), sum), sum);
    auto s = O::MinW(
        QuotientWords<O, Numerator::kUnsigned>(O::template SllW<8>(e.diff), O::MaxW(divisor, O::SplatW(1))),
        O::SplatW(255));
    auto offset = O::SelectW(e.redMax, O::template SllW<1>(e.diff),
                             O::SelectW(e.greenMax, O::template SllW<2>(e.diff), O::Zero()));
    auto sixDiff = O::MulLoWords(e.diff, O::SplatW(6));
    auto quotient = QuotientWords<O, Numerator::kTimes256>(O::AddW(HueDifferenceW(c, e), offset),
                                                           O::MaxW(sixDiff, O::SplatW(1)));
    // A grey's numerator and quotient are 0: its hue is 0 without a select.
    return {O::And(quotient, O::SplatW(0xFF)), s, l};
}

// HslToRgb in 16-bit lanes, two blocks' pixels at a time (the components
// packed by O::PackWords), with the same steps: every value it forms fits a
// signed word (ramps lie in -2540 to 1779, products below 2^16 unsigned),
// and qLow, which may wrap where L > 128, is only kept where L <= 128 (at
// most 511 128). The sector's table entries are read by byte shuffles
// within each 128-bit lane, indexed 2 sector and 2 sector + 1.
template <class O>
RIP_LANES typename O::V ComposeChannelW(const typename O::V& table, typename O::V index, typename O::V base,
                                        typename O::V full, typename O::V ramp)
{
    auto choice = O::LookupW(table, index);
    return O::AddW(base, O::SelectBySignW(O::And(choice, full), ramp, choice));
}
// The index that reads word `sector` of an O::TableW.
template <class O> RIP_LANES typename O::V SectorIndexW(typename O::V sector)
{
    return O::IndexW(sector);
}
template <class O>
RIP_LANES Channels<O> ComposeW(typename O::V index, typename O::V base, typename O::V full,
                               typename O::V ramp)
{
    constexpr int F = 0x7FFF, R = -0x8000;
    return {ComposeChannelW<O>(O::TableW(R, F, F, R, 0, 0), index, base, full, ramp),
            ComposeChannelW<O>(O::TableW(0, 0, R, F, F, R), index, base, full, ramp),
            ComposeChannelW<O>(O::TableW(F, R, 0, 0, R, F), index, base, full, ramp)};
}

// HsbToRgb in 16-bit lanes, two blocks at a time, the same steps: S V <=
// 65025 and D 6a <= 64260 unsigned words, 6a <= 1530.
template <class O> RIP_LANES Channels<O> HsbToRgbWords(const Components<O>& x)
{
    auto d = O::template SrlW<7>(O::MulHighWords(O::MulLoWords(x.s, x.v), O::SplatW(0x8081)));
    auto m = O::SubWords(x.v, d);
    auto h3 = O::MulLoWords(x.h, O::SplatW(3));
    auto index = SectorIndexW<O>(O::template SrlW<7>(O::AddW(h3, O::SplatW(1))));
    auto a6 = O::AbsW(O::SubWords(
        O::template SllW<1>(h3), O::LookupW(O::TableW(0, 6 * 85, 6 * 85, 6 * 170, 6 * 171, 6 * 255), index)));
    auto ramp = O::template SrlW<8>(O::MulLoWords(d, a6));
    return ComposeW<O>(index, m, d, ramp);
}

template <class O> RIP_LANES Channels<O> HslToRgbWords(const Components<O>& x)
{
    auto sl = O::MulLoWords(x.s, x.v);
    auto qLow = O::template SrlW<8>(O::AddW(sl, O::template SllW<8>(x.v)));
    auto qHigh = O::SubWords(O::AddW(x.s, x.v), O::template SrlW<8>(sl));
    auto q = O::SelectW(O::GreaterW(x.v, O::SplatW(128)), qHigh, qLow);
    auto p = O::SubWords(O::template SllW<1>(x.v), q);
    auto d = O::SubWords(q, p);
    auto bigQ = O::MinW(q, O::SplatW(255));
    auto sixD = O::MulLoWords(d, O::SplatW(6));
    auto sector = O::template SrlW<7>(O::AddW(O::MulLoWords(x.h, O::SplatW(3)), O::SplatW(1)));
    auto index = SectorIndexW<O>(sector);
    auto t = O::template SrlW<5>(O::MulHighWords(O::MulLoWords(d, x.h), O::SplatW(49345)));
    auto u = O::template SrlW<8>(O::MulLoWords(O::SubWords(x.h, O::SplatW(85)), sixD));
    t = O::SelectW(O::EqualW(sector, O::SplatW(2)), u, t);
    auto kD = O::MulLoWords(O::LookupW(O::TableW(0, 2, 0, 4, -4, 6), index), d);
    auto falling = O::LookupW(O::TableW(0, -1, 0, -1, 0, -1), index);
    auto ramp = O::AddW(O::AddW(p, O::SubWords(O::Xor(t, falling), falling)), kD);
    ramp = O::MinW(ramp, O::SplatW(255));
    return ComposeW<O>(index, p, O::SubWords(bigQ, p), O::SubWords(ramp, p));
}

// ---- Blend colours per family, as the scalar blend functors ---------------
// Each gives B's channels from d's and s's; saturation also clears the
// weight where the source is grey.

// ColourWords gives the same of two blocks' channels in words (O::PackWords),
// clearing the mix weight e (in words) where saturation clears w.
struct HueLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb<O>({y.h, x.s, x.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsbWords(d), y = RgbToHsbWords(s);
        return HsbToRgbWords<O>({y.h, x.s, x.v});
    }
};
struct SaturationLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V& w)
    {
        Components<O> x = RgbToHsb(d), y = RgbToHsb(s);
        w = O::Select(O::Equal(y.s, O::Zero()), O::Zero(), w);
        return HsbToRgb<O>({x.h, y.s, x.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V& e)
    {
        Components<O> x = RgbToHsbWords(d), y = RgbToHsbWords(s);
        e = O::SelectW(O::EqualW(y.s, O::Zero()), O::Zero(), e);
        return HsbToRgbWords<O>({x.h, y.s, x.v});
    }
};
struct ColorLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb<O>({y.h, y.s, x.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsbWords(d), y = RgbToHsbWords(s);
        return HsbToRgbWords<O>({y.h, y.s, x.v});
    }
};
struct LuminosityLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsb(d), y = RgbToHsb(s);
        return HsbToRgb<O>({x.h, x.s, y.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsbWords(d), y = RgbToHsbWords(s);
        return HsbToRgbWords<O>({x.h, x.s, y.v});
    }
};
struct ColorizeLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsl(d), y = RgbToHsl(s);
        return HslToRgb<O>({y.h, y.s, x.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHslWords(d), y = RgbToHslWords(s);
        return HslToRgbWords<O>({y.h, y.s, x.v});
    }
};
struct PscLanes
{
    template <class O>
    RIP_LANES static Channels<O> Colour(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHsl(d), y = RgbToHsl(s);
        return HslToRgb<O>({y.v, x.s, x.v});
    }
    template <class O>
    RIP_LANES static Channels<O> ColourWords(const Channels<O>& d, const Channels<O>& s, typename O::V&)
    {
        Components<O> x = RgbToHslWords(d), y = RgbToHslWords(s);
        return HslToRgbWords<O>({y.v, x.s, x.v});
    }
};

// The variant's weight w (as Variant<S, D>::Weight): the coverage factor
// times op, >> 16; every product fits in 32 unsigned bits.
template <class O, class V>
RIP_LANES typename O::V WeightLanes(typename O::V d, typename O::V s, typename O::V op)
{
    if constexpr (V::source == kUnmask && V::destination == kFlat)
        return op;
    else
    {
        auto md = O::template Srl<24>(d), ms = O::template Srl<24>(s);
        auto times257 = [](typename O::V x) { return O::Or(x, O::template Sll<8>(x)); };
        typename O::V factor;
        if constexpr (V::source == kUnmask && V::destination == kNorm)
            factor = times257(md);
        else if constexpr (V::source == kUnmask && V::destination == kInv)
            factor = O::Sub(O::Splat(65535), times257(md));
        else if constexpr (V::source == kMask && V::destination == kFlat)
            factor = O::Sub(O::Splat(65535), times257(ms));
        else if constexpr (V::source == kInvmask && V::destination == kFlat)
            factor = times257(ms);
        else
        {
            auto cs = V::source == kMask ? O::Sub(O::Splat(255), ms) : ms;
            auto cd = V::destination == kNorm ? md : O::Sub(O::Splat(255), md);
            factor = O::MulLo(cd, cs);
        }
        return O::template Srl<16>(O::MulLo(factor, op));
    }
}

// One channel moved from a towards b: a + ((e (b - a) + 0x3FFF) >> 15),
// which for integers is a - ((e (a - b) + 0x4000) >> 15): the rounded high
// product of 16-bit halves. e <= 32767 and the high halves of e and of the
// result are 0, so the channel stays in its low half.
template <class O> RIP_LANES typename O::V MixLanes(typename O::V a, typename O::V b, typename O::V e)
{
    return O::SubWords(a, O::MulHighRoundWords(O::Sub(a, b), e));
}

template <class O, class Lanes, class V>
RIP_LANES typename O::V CombineBlock(typename O::V dv, typename O::V sv, typename O::V op)
{
    Channels<O> d = Unpack<O>(dv), s = Unpack<O>(sv);
    auto w = WeightLanes<O, V>(dv, sv, op);
    Channels<O> blend = Lanes::template Colour<O>(d, s, w);
    auto e = O::template Srl<1>(w);
    Channels<O> mixed = {MixLanes<O>(d.r, blend.r, e), MixLanes<O>(d.g, blend.g, e),
                         MixLanes<O>(d.b, blend.b, e)};
    return O::Or(O::And(dv, O::Splat(int(0xFF000000u))), Pack(mixed));
}

// Two blocks at a time: the weights in 32-bit lanes, the rest (the
// conversions but their divisions, and the mix) in words, where one
// operation serves both blocks.
template <class O, class Lanes, class V>
RIP_LANES void CombinePair(uint32_t* d, const uint32_t* s, typename O::V op)
{
    constexpr int n = O::kLanes;
    auto dv0 = O::Load(d), dv1 = O::Load(d + n), sv0 = O::Load(s), sv1 = O::Load(s + n);
    Channels<O> dw = UnpackWords<O>(dv0, dv1);
    auto e = O::PackWords(O::template Srl<1>(WeightLanes<O, V>(dv0, sv0, op)),
                          O::template Srl<1>(WeightLanes<O, V>(dv1, sv1, op)));
    Channels<O> blend = Lanes::template ColourWords<O>(dw, UnpackWords<O>(sv0, sv1), e);
    // the mix in words: the same values as MixLanes, whose high halves are 0
    auto mix = [&](typename O::V a, typename O::V b)
    { return O::SubWords(a, O::MulHighRoundWords(O::SubWords(a, b), e)); };
    auto r = mix(dw.r, blend.r), g = mix(dw.g, blend.g);
    auto bg = O::Or(mix(dw.b, blend.b), O::template SllW<8>(g));
    const auto top = O::Splat(int(0xFF000000u));
    O::Store(d, O::Or(O::And(dv0, top), O::UnpackLoW(bg, r)));
    O::Store(d + n, O::Or(O::And(dv1, top), O::UnpackHiW(bg, r)));
}

// A run, O::kLanes pixels at a time; the last few go through the same code
// in a padded block, so short runs are no slower per pixel than long ones.
template <class O, class Lanes, class V>
RIP_LANES void CombineRun(uint32_t* d, const uint32_t* s, int count, u32 op32)
{
    constexpr int n = O::kLanes;
    const auto op = O::Splat(int(op32));
    int i = 0;
    for (; i + 2 * n <= count; i += 2 * n)
        CombinePair<O, Lanes, V>(d + i, s + i, op);
    for (; i + n <= count; i += n)
        O::Store(d + i, CombineBlock<O, Lanes, V>(O::Load(d + i), O::Load(s + i), op));
    if (i < count)
    {
        uint32_t dTail[n] = {}, sTail[n] = {};
        size_t bytes = size_t(count - i) * sizeof(uint32_t);
        std::memcpy(dTail, d + i, bytes);
        std::memcpy(sTail, s + i, bytes);
        O::Store(dTail, CombineBlock<O, Lanes, V>(O::Load(dTail), O::Load(sTail), op));
        std::memcpy(d + i, dTail, bytes);
    }
}

// The premultiplied member of a colour-space family: the blend colour in the
// integer lanes O, then the float frame of RIPCombineKernels_p.h in the float
// lanes F over the same pixels.
template <class O, class F, class Lanes, class Family>
RIP_LANES void ColourSpaceAlphaRun(uint32_t* d, const uint32_t* s, int count, u32 op)
{
    static_assert(F::kPixels == O::kLanes);
    const typename F::V ok(OpacityScale(op) * ShortPair<F>::k);
    // the blend channels as their bytes' floats, over 255 in the frame (a
    // conversion each: the sixteen lanes' exact byte over 255, a shuffle and
    // a conversion rounding up, measured slower in this loop)
    constexpr float kByteScale = 1.0f / 255.0f;
    int i = 0;
    {
        // two blocks' blend colours in words, as CombinePair
        constexpr int n = O::kLanes;
        const auto zero = O::Zero();
        for (; i + 2 * n <= count; i += 2 * n)
        {
            auto dv0 = F::Load(d + i), dv1 = F::Load(d + i + n), sv0 = F::Load(s + i),
                 sv1 = F::Load(s + i + n);
            if (__builtin_expect(F::AllTransparent(sv0) && F::AllTransparent(sv1), 0))
            {
                // as AlphaVectorRun: the frame would give these
                F::Store(d + i, F::OverTransparentSource(dv0));
                F::Store(d + i + n, F::OverTransparentSource(dv1));
                continue;
            }
            typename O::V unused = zero;
            Channels<O> c =
                Lanes::template ColourWords<O>(UnpackWords<O>(dv0, dv1), UnpackWords<O>(sv0, sv1), unused);
            // the words of the first block are the low four of each 128-bit
            // lane, of the second the high four
            F::Store(d + i, ColourSpaceShort<F>(dv0, sv0, ok, kByteScale, F::Float(O::UnpackLoW(c.r, zero)),
                                                F::Float(O::UnpackLoW(c.g, zero)),
                                                F::Float(O::UnpackLoW(c.b, zero))));
            F::Store(d + i + n, ColourSpaceShort<F>(dv1, sv1, ok, kByteScale, F::Float(O::UnpackHiW(c.r, zero)),
                                                    F::Float(O::UnpackHiW(c.g, zero)),
                                                    F::Float(O::UnpackHiW(c.b, zero))));
        }
        d += i;
        s += i;
        count -= i;
    }
    AlphaVectorRun<F>(d, s, count,
                      [&](typename O::V dv, typename O::V sv)
                      {
                          typename O::V unused = O::Zero();
                          Channels<O> blend = Lanes::template Colour<O>(Unpack<O>(dv), Unpack<O>(sv), unused);
                          const auto byte = O::Splat(0xFF);
                          return ColourSpaceShort<F>(dv, sv, ok, kByteScale, F::Float(O::And(blend.r, byte)),
                                                     F::Float(O::And(blend.g, byte)),
                                                     F::Float(O::And(blend.b, byte)));
                      });
}

// ---- The conversions over arrays, for the tests ---------------------------

// Packed components as the scalar conversions lay them out: H << 24 | S << 16
// | V << 8 | the pixel's top byte.
template <class O> RIP_LANES typename O::V PackComponents(const Components<O>& x, typename O::V p)
{
    return O::Or(O::template Sll<8>(Pack<O>({x.h, x.s, x.v})), O::template Srl<24>(p));
}
// Packed components back to a pixel, the low byte becoming the top byte.
template <class O> RIP_LANES Components<O> UnpackComponents(typename O::V v)
{
    Channels<O> c = Unpack<O>(O::template Srl<8>(v));
    return {c.r, c.g, c.b};
}
template <class O> RIP_LANES typename O::V PackPixel(const Channels<O>& c, typename O::V v)
{
    return O::Or(Pack(c), O::template Sll<24>(v));
}

enum class Conversion
{
    kRgbToHsb,
    kHsbToRgb,
    kRgbToHsl,
    kHslToRgb
};
template <class O, Conversion C> RIP_LANES typename O::V Convert(typename O::V v)
{
    if constexpr (C == Conversion::kRgbToHsb)
        return PackComponents<O>(RgbToHsb(Unpack<O>(v)), v);
    else if constexpr (C == Conversion::kHsbToRgb)
        return PackPixel<O>(HsbToRgb(UnpackComponents<O>(v)), v);
    else if constexpr (C == Conversion::kRgbToHsl)
        return PackComponents<O>(RgbToHsl(Unpack<O>(v)), v);
    else
        return PackPixel<O>(HslToRgb(UnpackComponents<O>(v)), v);
}
// The conversions in words over an array, two blocks at a time, as the
// kernels run them.
template <class O, Conversion C> void ConvertWordsArray(const uint32_t* in, uint32_t* out, int count)
{
    constexpr int n = O::kLanes;
    for (int i = 0; i < count; i += 2 * n)
    {
        uint32_t block[2 * n] = {};
        int m = count - i < 2 * n ? count - i : 2 * n;
        std::memcpy(block, in + i, size_t(m) * sizeof(uint32_t));
        auto v0 = O::Load(block), v1 = O::Load(block + n);
        const auto zero = O::Zero();
        Channels<O> c, c0, c1;
        if constexpr (C == Conversion::kRgbToHsb || C == Conversion::kRgbToHsl)
        {
            Channels<O> in = UnpackWords<O>(v0, v1);
            Components<O> x = C == Conversion::kRgbToHsb ? RgbToHsbWords<O>(in) : RgbToHslWords<O>(in);
            c = {x.h, x.s, x.v};
        }
        else
        {
            Components<O> x0 = UnpackComponents<O>(v0), x1 = UnpackComponents<O>(v1);
            Components<O> x = {O::PackWords(x0.h, x1.h), O::PackWords(x0.s, x1.s), O::PackWords(x0.v, x1.v)};
            c = C == Conversion::kHsbToRgb ? HsbToRgbWords<O>(x) : HslToRgbWords<O>(x);
        }
        c0 = {O::UnpackLoW(c.r, zero), O::UnpackLoW(c.g, zero), O::UnpackLoW(c.b, zero)};
        c1 = {O::UnpackHiW(c.r, zero), O::UnpackHiW(c.g, zero), O::UnpackHiW(c.b, zero)};
        if constexpr (C == Conversion::kRgbToHsb || C == Conversion::kRgbToHsl)
        {
            O::Store(block, PackComponents<O>({c0.r, c0.g, c0.b}, v0));
            O::Store(block + n, PackComponents<O>({c1.r, c1.g, c1.b}, v1));
        }
        else
        {
            O::Store(block, PackPixel<O>(c0, v0));
            O::Store(block + n, PackPixel<O>(c1, v1));
        }
        std::memcpy(out + i, block, size_t(m) * sizeof(uint32_t));
    }
}
template <class O, Conversion C> void ConvertArray(const uint32_t* in, uint32_t* out, int count)
{
    constexpr int n = O::kLanes;
    for (int i = 0; i < count; i += n)
    {
        uint32_t block[n] = {};
        int m = count - i < n ? count - i : n;
        std::memcpy(block, in + i, size_t(m) * sizeof(uint32_t));
        O::Store(block, Convert<O, C>(O::Load(block)));
        std::memcpy(out + i, block, size_t(m) * sizeof(uint32_t));
    }
}
} // namespace
