// The impasto procedures on depth spans built in code: worked heights,
// clamping and the flat-level limit, deep dabs and strong smoothing without
// 32-bit overflow, and the lane forms against the plain forms.
#include "BrushEngine/BrushState.h"
#include "BrushEngine/ImpastoProcs.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/StandardStores.h"

#include "Utility/ColorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace
{
using Vp = void (*)(VectorBrushMessage*, BrushStateRec*);

constexpr uint8_t kInvert = 4, kSubtract = 8;

// One pixel of a depth span and the state it is painted with.
struct Case
{
    const char* what;
    Vp proc;
    uint16_t D = 0x100;  // depth_8_8
    uint8_t cov = 255;   // coverage
    int mode = 1;        // selection mode
    uint8_t s = 0;       // selection byte
    uint32_t cell = 0;   // depth cell before
    uint8_t flags = 0;   // z_drawing_mask
    uint32_t clone = 0;  // well cell or clone pixel
    uint8_t grain = 255; // paper grain
    int32_t smoothing = 0;
    uint16_t S = 0;
    int32_t z = 0x8000;
    uint32_t expected = 0;
};

uint32_t PaintOne(const Case& c, Vp proc)
{
    BrushStateRec st;
    st.depth_8_8 = c.D;
    st.smoothing = c.smoothing;
    st.smoothing_8_8 = c.S;
    st.z_drawing_mask = c.flags;
    z_average = c.z;
    uint32_t depth = c.cell, frisket = uint32_t(c.s) << 24, clone = c.clone;
    uint8_t cov = c.cov, grain = c.grain;
    VectorBrushMessage m{};
    m.mode = uint16_t(c.mode);
    m.count = 1;
    m.coverage = &cov;
    m.depth = &depth;
    m.frisket = &frisket;
    m.grain = &grain;
    m.clone = &clone;
    proc(&m, &st);
    return depth;
}

struct Pair
{
    Vp fast, plain;
};

Pair PairOf(Vp fast)
{
    if (fast == vp_pen)
        return {vp_pen, ImpastoReference::vp_pen};
    if (fast == vp_pen_limit)
        return {vp_pen_limit, ImpastoReference::vp_pen_limit};
    if (fast == vp_vector)
        return {vp_vector, ImpastoReference::vp_vector};
    if (fast == vp_pen_grain)
        return {vp_pen_grain, ImpastoReference::vp_pen_grain};
    if (fast == vp_clone)
        return {vp_clone, ImpastoReference::vp_clone};
    return {vp_weaving, ImpastoReference::vp_weaving};
}

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kUpper = 0xABCD0000u;

TEST(ImpastoProcs, WorkedHeights)
{
    const Case cases[] = {
        // Depth 1.0 at full coverage, mode 1, no smoothing.
        {"pen raises by 511", vp_pen, 0x100, 255, 1, 0, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000 + 511},
        {"grain 255 raises by 509", vp_pen_grain, 0x100, 255, 1, 0, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000 + 509},
        {"white clone raises by 511", vp_clone, 0x100, 255, 1, 0, 0x8000, 0, kWhite, 255, 0, 0, 0,
         0x8000 + 511},
        {"saturated clone weaves 4079", vp_weaving, 0x100, 255, 1, 0, 0x8000, 0, kRed, 255, 0, 0, 0,
         0x8000 + 4079},
        {"pen subtracts 511", vp_pen, 0x100, 255, 1, 0, 0x8000, kSubtract, 0, 255, 0, 0, 0, 0x8000 - 511},
        {"grain subtracts 509", vp_pen_grain, 0x100, 255, 1, 0, 0x8000, kSubtract, 0, 255, 0, 0, 0,
         0x8000 - 509},
        {"clone subtracts 511", vp_clone, 0x100, 255, 1, 0, 0x8000, kSubtract, kWhite, 255, 0, 0, 0,
         0x8000 - 511},
        {"weaving subtracts 4079", vp_weaving, 0x100, 255, 1, 0, 0x8000, kSubtract, kRed, 255, 0, 0, 0,
         0x8000 - 4079},
        // Inverted sources.
        {"inverted grain 0 is full", vp_pen_grain, 0x100, 255, 1, 0, 0x8000, kInvert, 0, 0, 0, 0, 0,
         0x8000 + 509},
        {"inverted black clone is full", vp_clone, 0x100, 255, 1, 0, 0x8000, kInvert, 0, 255, 0, 0, 0,
         0x8000 + 511},
        {"inverted white clone is none", vp_clone, 0x100, 255, 1, 0, 0x8000, kInvert, kWhite, 255, 0, 0, 0,
         0x8000},
        {"inverted grey weaves fully", vp_weaving, 0x100, 255, 1, 0, 0x8000, kInvert, 0x808080, 255, 0, 0, 0,
         0x8000 + 4079},
        // Selection weights: s 128 gives w 32768 in mode 2, 32512 in mode 3.
        {"mode 2 half", vp_pen, 0x100, 255, 2, 128, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000 + 256},
        {"mode 3 half", vp_pen, 0x100, 255, 3, 128, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000 + 254},
        {"mode 2 s 0 paints nothing", vp_pen, 0x100, 255, 2, 0, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000},
        {"coverage 0 untouched", vp_pen, 0x100, 0, 1, 0, kUpper | 0x1234, 0, 0, 255, 0, 0, 0,
         kUpper | 0x1234},
        // Clamping; the upper 16 bits always stay.
        {"top stays 65535", vp_pen, 0x100, 255, 1, 0, kUpper | 65535, 0, 0, 255, 0, 0, 0, kUpper | 65535},
        {"near top clamps", vp_weaving, 0x100, 255, 1, 0, kUpper | 65000, 0, kRed, 255, 0, 0, 0,
         kUpper | 65535},
        {"bottom stays 0", vp_pen, 0x100, 255, 1, 0, kUpper | 0, kSubtract, 0, 255, 0, 0, 0, kUpper | 0},
        {"upper bits kept", vp_pen, 0x100, 255, 1, 0, kUpper | 0x8000, 0, 0, 255, 0, 0, 0,
         kUpper | (0x8000 + 511)},
        // The flat-level limit, whatever the flags.
        {"limit stays flat", vp_pen_limit, 0x4000, 255, 1, 0, 0x8000, 0, 0, 255, 0, 0, 0, 0x8000},
        {"limit rises to flat", vp_pen_limit, 0x100, 255, 1, 0, 0x7F00, kSubtract, 0, 255, 0, 0, 0, 0x8000},
        {"limit comes down", vp_pen_limit, 0x100, 255, 1, 0, 0x9000, kInvert, 0, 255, 0, 0, 0, 0x9000 - 511},
        {"limit stops at flat", vp_pen_limit, 0x100, 255, 1, 0, 0x8100, 0, 0, 255, 0, 0, 0, 0x8000},
        {"limit keeps upper bits", vp_pen_limit, 0x100, 255, 1, 0, kUpper | 0x7000, 0, 0, 255, 0, 0, 0,
         kUpper | (0x7000 + 511)},
        // The depth well: old height weighted by 65535 - w.
        {"well at full weight", vp_vector, 0, 255, 1, 0, 0x8000, 0, 1000, 255, 0, 0, 0, 999},
        {"well of 0", vp_vector, 0, 255, 1, 0, 0x8000, 0, 0, 255, 0, 0, 0, 0},
        {"well at weight 0", vp_vector, 0, 255, 2, 0, kUpper | 500, 0, 9999, 255, 0, 0, 0, kUpper | 499},
        {"well at weight 0 from 0", vp_vector, 0, 255, 2, 0, 0, 0, 9999, 255, 0, 0, 0, 0},
        {"well ignores its upper bits", vp_vector, 0, 255, 1, 0, kUpper | 7, 0, 0xFFFF0000u | 1000, 255, 0, 0,
         0, kUpper | 999},
        // Smoothing S 256, w 65535: 0x4000 pulled to 0x7FFF.
        {"smoothing pulls", vp_pen, 0, 255, 1, 0, 0x4000, 0, 0, 255, 0x10000, 256, 0x8000, 0x7FFF},
        {"smoothing then amount", vp_pen, 0x100, 255, 1, 0, 0x4000, 0, 0, 255, 0x10000, 256, 0x8000,
         0x7FFF + 511},
        {"smoothing without the flag", vp_pen, 0, 255, 1, 0, 0x4000, 0, 0, 255, 0, 256, 0x8000, 0x4000},
        // Depths of 128.0 and more: D w needs more than 31 bits.
        {"depth 255.99 raises to the top", vp_pen, 0xFFFF, 255, 1, 0, 0, 0, 0, 255, 0, 0, 0, 65535},
        {"depth 128 raises by 65535", vp_pen, 0x8000, 255, 1, 0, 0, 0, 0, 255, 0, 0, 0, 65535},
        {"depth 255.99 lowers to 0", vp_pen, 0xFFFF, 255, 1, 0, 65535, kSubtract, 0, 255, 0, 0, 0, 0},
        {"deep grain", vp_pen_grain, 0xFFFF, 255, 1, 0, 0, 0, 0, 255, 0, 0, 0, 65535},
        {"deep clone", vp_clone, 0xFFFF, 255, 1, 0, 0, 0, kWhite, 255, 0, 0, 0, 65535},
        {"deep weaving", vp_weaving, 0xFFFF, 255, 1, 0, 65535, kSubtract, kRed, 255, 0, 0, 0, 0},
        {"deep limit", vp_pen_limit, 0xFFFF, 255, 1, 0, 0, 0, 0, 255, 0, 0, 0, 0x8000},
        // Strong smoothing over a full height difference: (z - h) w needs 33
        // bits; the pulled height is held to the range.
        {"strong smoothing up", vp_pen, 0, 255, 1, 0, 0, 0, 0, 255, 0xFF0000, 0xFFFF, 65535, 65535},
        {"strong smoothing down", vp_pen, 0, 255, 1, 0, 65535, 0, 0, 255, 0xFF0000, 0xFFFF, 0, 0},
        {"strong smoothing, limit", vp_pen_limit, 0, 255, 1, 0, kUpper | 0, 0, 0, 255, 0xFF0000, 0xFFFF,
         65535, kUpper | 65535},
        // The average's height is its low 16 bits, like any depth cell's.
        {"average with upper bits", vp_pen, 0, 255, 1, 0, 0x4000, 0, 0, 255, 0x10000, 256, 0x00018000,
         0x7FFF},
        {"average of all ones", vp_pen, 0, 255, 1, 0, 0x4000, 0, 0, 255, 0x10000, 256, -1, 0xFFFE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Pair p = PairOf(c.proc);
        EXPECT_EQ(PaintOne(c, p.plain), c.expected);
        EXPECT_EQ(PaintOne(c, p.fast), c.expected);
    }
}

TEST(ImpastoProcs, NothingToPaintChangesNothing)
{
    BrushStateRec st;
    st.depth_8_8 = 0x100;
    uint8_t cov[4] = {255, 255, 255, 255};
    uint32_t row[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    enum Missing
    {
        EmptySpan,
        BadCount,
        NoDepth,
        NoCoverage,
        NoSelectionRow,
        NoState,
        NoReadRow
    };
    const Vp readers[] = {vp_vector, vp_pen_grain, vp_clone, vp_weaving};
    for (Vp proc : {vp_pen, vp_pen_limit, vp_vector, vp_pen_grain, vp_clone, vp_weaving})
        for (Missing what : {EmptySpan, BadCount, NoDepth, NoCoverage, NoSelectionRow, NoState, NoReadRow})
        {
            const bool readsRow =
                std::find(std::begin(readers), std::end(readers), proc) != std::end(readers);
            if (what == NoReadRow && !readsRow)
                continue;
            const Pair p = PairOf(proc);
            for (Vp form : {p.fast, p.plain})
            {
                SCOPED_TRACE(int(what));
                uint32_t depth[4] = {0x100, 0x7000, 0x9000, 0xFFFF};
                const uint8_t grain[4] = {255, 255, 255, 255};
                VectorBrushMessage m{};
                m.mode = what == NoSelectionRow ? 2 : 1;
                m.count = what == EmptySpan ? 0 : what == BadCount ? -3 : 4;
                m.coverage = what == NoCoverage ? nullptr : cov;
                m.depth = what == NoDepth ? nullptr : depth;
                m.frisket = what == NoSelectionRow ? nullptr : row;
                m.grain = what == NoReadRow ? nullptr : grain;
                m.clone = what == NoReadRow ? nullptr : row;
                form(&m, what == NoState && proc != vp_vector ? nullptr : &st);
                if (what == NoState && proc == vp_vector)
                    continue; // the well reads no state and paints
                EXPECT_EQ(depth[0], 0x100u);
                EXPECT_EQ(depth[1], 0x7000u);
                EXPECT_EQ(depth[2], 0x9000u);
                EXPECT_EQ(depth[3], 0xFFFFu);
            }
        }
}

// A repeatable stream of values for the comparisons.
struct Lcg
{
    uint32_t x = 12345;
    uint32_t Next()
    {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    }
};

TEST(ImpastoProcs, LaneFormsMatchPlainFormsPixelForPixel)
{
    constexpr int n = 133;
    Lcg rng;
    const uint16_t depths[] = {0, 1, 0x100, 0x7FFF, 0x8000, 0xFFFF};
    const uint16_t smooths[] = {0, 256, 0xFFFF};
    const int32_t averages[] = {-5, 0, 0x8000, 65535, 0x12345678};
    const Vp procs[] = {vp_pen, vp_pen_limit, vp_vector, vp_pen_grain, vp_clone, vp_weaving};
    std::vector<uint8_t> cov(n), grain(n);
    std::vector<uint32_t> frisket(n), clone(n), before(n), fast(n), plain(n);
    int spans = 0;
    for (Vp proc : procs)
        for (int mode : {1, 2, 3, 0x8002})
            for (uint16_t D : depths)
                for (uint16_t S : smooths)
                    for (int32_t z : averages)
                        for (uint8_t flags : {0, 4, 8, 12})
                        {
                            for (int i = 0; i < n; ++i)
                            {
                                cov[i] = i % 7 == 0 ? 0 : uint8_t(rng.Next());
                                grain[i] = uint8_t(rng.Next());
                                frisket[i] = rng.Next() << 8;
                                clone[i] = rng.Next() ^ (rng.Next() << 24);
                                // Heights at the edges and the flat level too.
                                uint32_t h = i % 5 == 0    ? 0x8000
                                             : i % 11 == 0 ? 65535
                                             : i % 13 == 0 ? 0
                                                           : rng.Next();
                                before[i] = (rng.Next() << 16) | (h & 0xFFFF);
                            }
                            BrushStateRec st;
                            st.depth_8_8 = D;
                            st.smoothing = S ? int32_t(S) << 8 : 0;
                            st.smoothing_8_8 = S;
                            st.z_drawing_mask = flags;
                            z_average = z;
                            const Pair p = PairOf(proc);
                            for (int k = 0; k < 2; ++k)
                            {
                                std::vector<uint32_t>& out = k ? plain : fast;
                                out = before;
                                VectorBrushMessage m{};
                                m.mode = uint16_t(mode);
                                m.count = n;
                                m.coverage = cov.data();
                                m.depth = out.data();
                                m.frisket = frisket.data();
                                m.grain = grain.data();
                                m.clone = clone.data();
                                (k ? p.plain : p.fast)(&m, &st);
                            }
                            ++spans;
                            ASSERT_EQ(fast, plain) << "span " << spans << " D " << D << " S " << S << " z "
                                                   << z << " flags " << int(flags) << " mode " << mode;
                        }
    EXPECT_GT(spans, 0);
}

TEST(ImpastoProcs, SaturationMatchesThePackedColourSpace)
{
    // The saturation depends only on the largest and smallest channel.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
        {
            const uint32_t p = a << 16 | b << 8 | b;
            ASSERT_EQ(ImpastoSaturation(p), (rgb2hsv(p) >> 16) & 0xFF) << a << " " << b;
        }
}
} // namespace
