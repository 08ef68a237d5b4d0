// The vector forms of the hottest compositing kernels, written once over a
// small set of lane operations. Included (without a guard) once per
// instruction set inside a namespace that defines Vec, kPixels and those
// operations: the AVX2 forms at the baseline, the AVX-512 forms in a file
// built for that target and only called where the CPU has it.
//
// Each pixel's bytes are split into two sets of 16-bit lanes without any
// shuffle: the even bytes (blue, red) masked in place, the odd bytes (green,
// top byte) shifted down. A pixel's weight sits in its three colour lanes;
// its top-byte lane has weight 0, so the mix returns the destination's top
// byte unchanged.

// a + floor((e (b - a) + 0x3FFF) / 32768) is a - pmulhrsw(a - b, e): pmulhrsw
// rounds (x + 0x4000) >> 15, and floor((p + 0x3FFF) / 2^15) = -floor((0x4000 - p) / 2^15).
inline Vec Mix(Vec a, Vec b, Vec e)
{
    return Sub16(a, MulHrs16(Sub16(a, b), e));
}

// x / 255 truncated for 0 <= x <= 65534: (x + 1) 257 >> 16.
inline Vec Div255Lanes(Vec x)
{
    return MulHiU16(Add16(x, Set16(1)), Set16(257));
}

// ---- Blends on 16-bit lanes (d, s hold 0..255) ----------------------------

struct NormalLanes
{
    static Vec Blend(Vec, Vec s) { return s; }
};
// (d s + 127) / 255
struct MultiplyLanes
{
    static Vec Blend(Vec d, Vec s) { return Div255Lanes(Add16(MulLo16(d, s), Set16(127))); }
};
// 255 - (255 - s)(255 - d) / 255; 255 - x is x ^ 255 on 0..255
struct ScreenLanes
{
    static Vec Blend(Vec d, Vec s)
    {
        const Vec full = Set16(255);
        return Xor(Div255Lanes(MulLo16(Xor(d, full), Xor(s, full))), full);
    }
};
// d >= 128: 255 - (255 - s)(511 - 2d) / 255, else 2 s d / 255. Both sides are
// q(x, y) = x y / 255 with x = s or s ^ 255, y = 2d or 2d ^ 511 (= 511 - 2d),
// the high side's result flipped with ^ 255; the unused side's product may wrap.
struct OverlayLanes
{
    static Vec Blend(Vec d, Vec s)
    {
        Vec high = CmpGt16(d, Set16(127));
        Vec flip = And(high, Set16(255));
        Vec q = Div255Lanes(MulLo16(Xor(s, flip), Xor(Add16(d, d), And(high, Set16(511)))));
        return Xor(q, flip);
    }
};

// ---- Weights: e = w >> 1 in the colour lanes, 0 in the top-byte lane ------
// Get gives the even lanes' weights (blue, red) and the odd lanes' (green, top).

// unmask_flat: w = op for every pixel.
struct FlatWeights
{
    Vec even, odd;
    explicit FlatWeights(u32 op) : even(Set32(int((op >> 1) * 0x10001u))), odd(Set32(int(op >> 1))) {}
    void Get(Vec, Vec& eEven, Vec& eOdd) const
    {
        eEven = even;
        eOdd = odd;
    }
};

// mask_flat: the cover 65535 - ms 257 = (255 - ms) 257 in each pixel's low
// 16-bit lane. Opacity families weigh it ((cover op) >> 16, with ms = 0
// taking op itself where MsZeroFull: that product is op - 1 there); max takes
// it as it is.
template <bool Opacity, bool MsZeroFull> struct MaskFlatWeights
{
    Vec op;
    explicit MaskFlatWeights(u32 opacity) : op(Set16(int(opacity))) {}
    void Get(Vec s, Vec& eEven, Vec& eOdd) const
    {
        // (ms 257) ^ 0xFFFF: a not of s itself would be a vpternlogd that g++
        // ties to the previous step's register, a chain through the loop
        Vec cover = Xor(MulLo16(ShiftRight32(s, 24), Set32(257)), Set32(0xFFFF));
        Vec w = cover;
        if constexpr (Opacity)
            w = MulHiU16(cover, op);
        if constexpr (MsZeroFull)
            w = Sub16(w, CmpEq16(cover, Ones()));
        eOdd = ShiftRight16(w, 1);
        eEven = Or(eOdd, ShiftLeft32(eOdd, 16));
    }
};

// ---- Loops -----------------------------------------------------------------

template <class Family, class V, class Lanes, class Weights> struct MixLoop
{
    static inline Vec Step(Vec dv, Vec sv, const Weights& weights)
    {
        Vec eEven, eOdd;
        weights.Get(sv, eEven, eOdd);
        const Vec evenBytes = Set32(0x00FF00FF);
        Vec dEven = And(dv, evenBytes), sEven = And(sv, evenBytes);
        Vec dOdd = ShiftRight16(dv, 8), sOdd = ShiftRight16(sv, 8);
        Vec even = Mix(dEven, Lanes::Blend(dEven, sEven), eEven);
        Vec odd = Mix(dOdd, Lanes::Blend(dOdd, sOdd), eOdd);
        return Or(even, ShiftLeft16(odd, 8));
    }
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        const Weights weights(c.op);
        int i = 0;
        for (; i + kPixels <= count; i += kPixels)
            Store(d + i, Step(Load(d + i), Load(s + i), weights));
        if (i < count)
            StorePartial(d + i, Step(LoadPartial(d + i, count - i), LoadPartial(s + i, count - i), weights),
                         count - i);
    }
};

// max unmask_flat: the source's colour under the destination's top byte, a
// bitwise select with no arithmetic.
template <class Family, class V> struct CopyColourLoop
{
    static void Run(uint32_t* d, const uint32_t* s, int count, const CombineContext& c)
    {
        int i = 0;
        // four vectors a step: the loop is only loads, selects and stores,
        // and one vector a step measured slower and less steady
        for (; i + 4 * kPixels <= count; i += 4 * kPixels)
        {
            Vec a = Load(s + i), b = Load(s + i + kPixels), e = Load(s + i + 2 * kPixels),
                f = Load(s + i + 3 * kPixels);
            StoreColour(d + i, a);
            StoreColour(d + i + kPixels, b);
            StoreColour(d + i + 2 * kPixels, e);
            StoreColour(d + i + 3 * kPixels, f);
        }
        for (; i + kPixels <= count; i += kPixels)
            StoreColour(d + i, Load(s + i));
        if (i < count)
            IntegerLoop<Family, V>(d + i, s + i, count - i, c);
    }
};

// Which loop each sped-up family and variant runs.
template <class Family, class V> struct Fast;
template <>
struct Fast<OpacityFamily, unmask_flat> : MixLoop<OpacityFamily, unmask_flat, NormalLanes, FlatWeights>
{
};
template <>
struct Fast<OpacityFamily, mask_flat>
    : MixLoop<OpacityFamily, mask_flat, NormalLanes, MaskFlatWeights<true, true>>
{
};
template <> struct Fast<MaxFamily, unmask_flat> : CopyColourLoop<MaxFamily, unmask_flat>
{
};
template <>
struct Fast<MaxFamily, mask_flat> : MixLoop<MaxFamily, mask_flat, NormalLanes, MaskFlatWeights<false, false>>
{
};
template <> struct Fast<MulFamily, unmask_flat> : MixLoop<MulFamily, unmask_flat, MultiplyLanes, FlatWeights>
{
};
template <>
struct Fast<MulFamily, mask_flat> : MixLoop<MulFamily, mask_flat, MultiplyLanes, MaskFlatWeights<true, false>>
{
};
template <>
struct Fast<ScreenFamily, unmask_flat> : MixLoop<ScreenFamily, unmask_flat, ScreenLanes, FlatWeights>
{
};
template <>
struct Fast<ScreenFamily, mask_flat>
    : MixLoop<ScreenFamily, mask_flat, ScreenLanes, MaskFlatWeights<true, false>>
{
};
template <>
struct Fast<OverlayFamily, unmask_flat> : MixLoop<OverlayFamily, unmask_flat, OverlayLanes, FlatWeights>
{
};
template <>
struct Fast<OverlayFamily, mask_flat>
    : MixLoop<OverlayFamily, mask_flat, OverlayLanes, MaskFlatWeights<true, false>>
{
};
