// The watercolour procedures: the lane forms against the plain forms pixel
// for pixel over every coverage, grain and selection byte, and the worked
// values of their rules on single cells.
#include "TestBrushHost.h"

#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/WatercolorProcs.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Watercolor;

namespace
{
typedef void (*Proc)(VectorBrushMessage*, BrushStateRec*);
enum class Aux
{
    Water,
    Dried
};
struct ProcPair
{
    const char* name;
    Proc fast, reference;
    Aux aux;
};
const ProcPair kProcs[] = {
    {"grain_wet_subtractive", grain_wet_subtractive, WatercolorReference::grain_wet_subtractive, Aux::Water},
    {"wet_remove_density", wet_remove_density, WatercolorReference::wet_remove_density, Aux::Dried},
    {"wet_subtractive", wet_subtractive, WatercolorReference::wet_subtractive, Aux::Water},
    {"wet_LBM_buildup", wet_LBM_buildup, WatercolorReference::wet_LBM_buildup, Aux::Water},
    {"wet_LBM_cover", wet_LBM_cover, WatercolorReference::wet_LBM_cover, Aux::Water},
    {"wet_LBM_replace", wet_LBM_replace, WatercolorReference::wet_LBM_replace, Aux::Water},
    {"wet_LBM_add_dried_buildup", wet_LBM_add_dried_buildup, WatercolorReference::wet_LBM_add_dried_buildup,
     Aux::Dried},
    {"wet_LBM_add_dried_cover", wet_LBM_add_dried_cover, WatercolorReference::wet_LBM_add_dried_cover,
     Aux::Dried},
    {"wet_LBM_oil", wet_LBM_oil, WatercolorReference::wet_LBM_oil, Aux::Water},
};

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

struct Span
{
    std::vector<uint32_t> dest, aux, frisket;
    std::vector<uint8_t> coverage, grain;
};

// Every coverage, grain and selection byte meets the others over 256 pixels,
// then a ragged tail; cells empty, full and random, water from dry to 10
// and some that no brush makes (negative, huge, not a number).
Span MakeSpan(std::mt19937& rng, int shift, Aux aux)
{
    const int n = 256 + 75;
    Span s;
    s.dest.resize(n), s.aux.resize(n), s.frisket.resize(n), s.coverage.resize(n), s.grain.resize(n);
    const float oddWater[] = {-1.0f,
                              0.0f,
                              10.0f,
                              1e30f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
    for (int i = 0; i < n; ++i)
    {
        uint32_t cell = rng();
        if (i % 9 == 0)
            cell = 0;
        if (i % 17 == 0)
            cell = 0xFFFFFFFF;
        s.dest[i] = cell;
        if (aux == Aux::Dried)
            s.aux[i] = i % 7 == 0 ? 0 : rng() & 0x3FFFFFFF;
        else
            s.aux[i] = FloatBits(i % 29 == 0 ? oddWater[(i / 29) % 6] : float(rng() % 1001) / 100.0f);
        s.frisket[i] = uint32_t((i * 5 + shift) & 0xFF) << 24 | (rng() & 0xFFFFFF);
        s.coverage[i] = uint8_t((i + shift) & 0xFF);
        s.grain[i] = uint8_t((i * 3 + shift * 5) & 0xFF);
    }
    return s;
}

VectorBrushMessage MessageOf(Span& s, int mode)
{
    VectorBrushMessage m{};
    m.mode = uint16_t(mode | 0xA000);
    m.count = int16_t(s.dest.size());
    m.dest = s.dest.data();
    m.coverage = s.coverage.data();
    m.grain = s.grain.data();
    m.aux = s.aux.data();
    m.frisket = s.frisket.data();
    return m;
}

class WatercolorProcsTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        ColorConverter::Initialize();
        ASSERT_NE(ColorConverter::m_atab, nullptr);
        pBSR->absorbance_table = ColorConverter::m_atab;
        pBSR->density_table = ColorConverter::m_dtab;
        SetVariant(1.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    }
    void SetVariant(float opacity, float wetness, float grain, float lbmWetness, float concentration)
    {
        Variant().opacity = opacity;
        Variant().wetness = wetness;
        Variant().grain = grain;
        Variant().lbm_wetness = lbmWetness;
        Variant().concentration = concentration;
    }

    // One pixel through proc: the written cell and the aux cell after it.
    struct Pixel
    {
        uint32_t cell, aux;
    };
    Pixel Run(Proc proc, int mode, uint8_t cov, uint8_t grain, uint8_t s, uint32_t cell, uint32_t aux)
    {
        uint32_t frisket = uint32_t(s) << 24;
        VectorBrushMessage m{};
        m.mode = uint16_t(mode | 0xA000);
        m.count = 1;
        m.dest = &cell;
        m.coverage = &cov;
        m.grain = &grain;
        m.aux = &aux;
        m.frisket = &frisket;
        proc(&m, pBSR);
        return {cell, aux};
    }
};

TEST_F(WatercolorProcsTest, LaneFormsEqualPlainFormsOverAllByteValues)
{
    std::mt19937 rng(30);
    const int32_t opacities[] = {0, 0x40, 0x8000, 0xC123, 0x10000};
    const int32_t grains[] = {0, 0x2000, 0x10000};
    struct Params
    {
        float opacity, wetness, grain, lbmWetness, concentration;
    } params[] = {
        {1.0f, 0.5f, 1.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.25f, 0.6f, 0.4f}, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    for (const ProcPair& proc : kProcs)
        for (int32_t opacity : opacities)
            for (int32_t grain : grains)
                for (const Params& p : params)
                    for (int mode = 1; mode <= 3; ++mode)
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << proc.name << " opacity " << opacity << " grain " << grain
                                     << " variant opacity " << p.opacity << " mode " << mode);
                        set_brush_state_opacity(opacity);
                        set_brush_state_grain_direct(grain);
                        SetVariant(p.opacity, p.wetness, p.grain, p.lbmWetness, p.concentration);
                        pBSR->cur_color = rng() & 0xFFFFFF;
                        Span a = MakeSpan(rng, int(rng() & 0xFF), proc.aux);
                        Span b = a;
                        VectorBrushMessage ma = MessageOf(a, mode), mb = MessageOf(b, mode);
                        proc.fast(&ma, pBSR);
                        proc.reference(&mb, pBSR);
                        for (size_t i = 0; i < a.dest.size(); ++i)
                        {
                            ASSERT_EQ(a.dest[i], b.dest[i]) << "cell " << i;
                            ASSERT_EQ(a.aux[i], b.aux[i]) << "aux " << i; // bits: not-a-number too
                        }
                    }
}

// Cells and water written the procedures leave every density in 0..1023 and
// bits 30-31 clear, whatever the cell held.
TEST_F(WatercolorProcsTest, WrittenPigmentCellsHoldTenBitDensities)
{
    std::mt19937 rng(31);
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    for (const ProcPair& proc : kProcs)
    {
        if (proc.fast == wet_LBM_oil)
            continue; // oil cells are bytes
        for (int mode = 1; mode <= 3; ++mode)
        {
            SCOPED_TRACE(::testing::Message() << proc.name << " mode " << mode);
            pBSR->cur_color = rng() & 0xFFFFFF;
            Span a = MakeSpan(rng, 3, proc.aux);
            Span before = a;
            VectorBrushMessage m = MessageOf(a, mode);
            proc.fast(&m, pBSR);
            const bool dried = proc.fast == wet_LBM_add_dried_buildup || proc.fast == wet_LBM_add_dried_cover;
            const std::vector<uint32_t>& written = dried ? a.aux : a.dest;
            const std::vector<uint32_t>& old = dried ? before.aux : before.dest;
            for (size_t i = 0; i < written.size(); ++i)
                if (written[i] != old[i])
                    ASSERT_EQ(written[i] >> 30, 0u) << i;
        }
    }
}

TEST_F(WatercolorProcsTest, RemoveDensityWorkedValues)
{
    const uint32_t full = PigmentCell(1023, 1023, 1023);
    const uint32_t mixed = PigmentCell(1023, 500, 1);
    struct Case
    {
        const char* what;
        int32_t opacity;
        int mode;
        uint8_t cov, s;
        uint32_t wet, dried, wetAfter, driedAfter;
    } cases[] = {
        // k = 65535 - ((65535 257 255) >> 16) = 1: both cells empty.
        {"full strength", 0x10000, 1, 255, 0, full, mixed, 0, 0},
        // k = 65535 - ((65535 255 255) >> 16) = 511: 1023 becomes 7.
        {"mode 2, s = 255", 0x10000, 2, 255, 255, full, full, PigmentCell(7, 7, 7), PigmentCell(7, 7, 7)},
        {"mode 3, s = 0", 0x10000, 3, 255, 0, full, 0, PigmentCell(7, 7, 7), 0},
        // A weight of 0 still visits the pixel: k = 65535 takes 1 off.
        {"mode 2, s = 0", 0x10000, 2, 255, 0, mixed, full, PigmentCell(1022, 499, 0),
         PigmentCell(1022, 1022, 1022)},
        {"mode 3, s = 255", 0x10000, 3, 255, 255, mixed, 0, PigmentCell(1022, 499, 0), 0},
        {"opacity 0", 0, 1, 255, 0, mixed, mixed, PigmentCell(1022, 499, 0), PigmentCell(1022, 499, 0)},
        {"no coverage", 0x10000, 1, 0, 0, full, full, full, full},
        // Bits 30-31 are written 0.
        {"top bits", 0, 1, 255, 0, 0xC0000000u | mixed, 0, PigmentCell(1022, 499, 0), 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        set_brush_state_opacity(k.opacity);
        for (Proc proc : {Proc(wet_remove_density), Proc(WatercolorReference::wet_remove_density)})
        {
            Pixel p = Run(proc, k.mode, k.cov, 128, k.s, k.wet, k.dried);
            EXPECT_EQ(p.cell, k.wetAfter);
            EXPECT_EQ(p.aux, k.driedAfter);
        }
    }
}

// Methods 22 and 24 at full opacity and grain factor (O257 = G257 = 257).
// gt = (65536 - 128 G + g G) >> 8: 256 at g = 128, 383 at g = 255; h =
// (257 cov gt) >> 16: 255 at g = 128, 382 at g = 255.
TEST_F(WatercolorProcsTest, ClassicWetWorkedValues)
{
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    const uint32_t black = 0x000000, white = 0xFFFFFF;
    struct Case
    {
        const char* what;
        Proc proc;
        uint32_t colour;
        uint8_t grain;
        uint32_t cell, after;
    } cases[] = {
        // 0 + (((1023 - 0) 255) >> 8) = 1019.
        {"22 black on empty", grain_wet_subtractive, black, 128, 0, PigmentCell(1019, 1019, 1019)},
        // 0 + ((1023 382) >> 8) = 1526, held to 1023.
        {"22 overshoot held to 1023", grain_wet_subtractive, black, 255, 0, PigmentCell(1023, 1023, 1023)},
        // 1000 + (((0 - 1000) 382) >> 8) = -493: a lighter wash empties the
        // cell, it does not turn it fully absorbing.
        {"22 lighter wash below 0", grain_wet_subtractive, white, 255, PigmentCell(1000, 1000, 1000), 0},
        // 1000 + ((-1000 255) >> 8) = 1000 - 997 = 3 (the shift rounds down).
        {"22 toward white", grain_wet_subtractive, white, 128, PigmentCell(1000, 1000, 1000),
         PigmentCell(3, 3, 3)},
        // 24 adds: min(1023, 500 + ((1023 255) >> 8)) = 1023; white adds nothing.
        {"24 black", wet_subtractive, black, 128, PigmentCell(500, 10, 0), PigmentCell(1023, 1023, 1019)},
        {"24 white", wet_subtractive, white, 255, PigmentCell(500, 10, 0), PigmentCell(500, 10, 0)},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        pBSR->cur_color = k.colour;
        Pixel p = Run(k.proc, 1, 255, k.grain, 0, k.cell, FloatBits(1.0f));
        EXPECT_EQ(p.cell, k.after);
        // Water += (1/255 x wetness x opacity) x cov = 0.5.
        EXPECT_FLOAT_EQ(BitsFloat(p.aux), 1.5f);
    }
}

TEST_F(WatercolorProcsTest, ClassicWetSelectionAndOpacity)
{
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0;
    const uint32_t cell = PigmentCell(100, 200, 300);
    // A weight of 0 leaves pigment and water alone.
    set_brush_state_opacity(0x10000);
    for (Proc proc : {Proc(grain_wet_subtractive), Proc(wet_subtractive)})
    {
        Pixel p2 = Run(proc, 2, 255, 128, 0, cell, FloatBits(2.0f));
        EXPECT_EQ(p2.cell, cell);
        EXPECT_EQ(p2.aux, FloatBits(2.0f));
        Pixel p3 = Run(proc, 3, 255, 128, 255, cell, FloatBits(2.0f));
        EXPECT_EQ(p3.cell, cell);
        EXPECT_EQ(p3.aux, FloatBits(2.0f));
        // Half the selection: water += 1.5379e-5 x 0.5 x 1 x (128 x 255).
        Pixel half = Run(proc, 2, 255, 128, 128, cell, FloatBits(2.0f));
        EXPECT_NE(half.cell, cell);
        EXPECT_NEAR(BitsFloat(half.aux), 2.0f + 1.5379e-5f * 0.5f * 128.0f * 255.0f, 1e-5f);
    }
    // Opacity 0: the pigment stays, the water still comes (the variant's
    // opacity, not the brush state's).
    set_brush_state_opacity(0);
    for (Proc proc : {Proc(grain_wet_subtractive), Proc(wet_subtractive)})
    {
        Pixel p = Run(proc, 1, 255, 128, 0, cell, FloatBits(2.0f));
        EXPECT_EQ(p.cell, cell);
        EXPECT_FLOAT_EQ(BitsFloat(p.aux), 2.5f);
    }
}

TEST_F(WatercolorProcsTest, LatticeAtOpacityZero)
{
    set_brush_state_opacity(0);
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0;
    Variant().concentration = 0.5f;
    const uint32_t cell = PigmentCell(1000, 300, 0);
    const uint32_t water = FloatBits(3.0f);
    // 25, 26, 27 and 30 change nothing, water included.
    for (Proc proc : {Proc(wet_LBM_buildup), Proc(wet_LBM_cover), Proc(wet_LBM_replace), Proc(wet_LBM_oil)})
    {
        Pixel p = Run(proc, 1, 255, 200, 0, cell, water);
        EXPECT_EQ(p.cell, cell);
        EXPECT_EQ(p.aux, water);
    }
    // 28 changes nothing; 29 lowers the channels above their cap (0.5 x 1023
    // = 511.5 for black paint) to it.
    Pixel dried = Run(wet_LBM_add_dried_buildup, 1, 255, 200, 0, 0, cell);
    EXPECT_EQ(dried.aux, cell);
    Pixel capped = Run(wet_LBM_add_dried_cover, 1, 255, 200, 0, 0, cell);
    EXPECT_EQ(capped.aux, PigmentCell(511, 300, 0));
    EXPECT_EQ(capped.cell, 0u) << "the wet cell is not written";
}

TEST_F(WatercolorProcsTest, LatticeWorkedValues)
{
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0;    // black: density 1023, concentration 1: k = 1023 / 1023 op
    Variant().grain = 0.0f; // gt = 1

    // 25 on a dry cell: D = k p 1023 / W1 whatever the old density; the new
    // water is a = 255 ws = op, just under 1.
    Pixel empty = Run(wet_LBM_buildup, 1, 255, 0, 0, 0, FloatBits(0.0f));
    Pixel full = Run(wet_LBM_buildup, 1, 255, 0, 0, PigmentCell(1023, 500, 7), FloatBits(0.0f));
    EXPECT_EQ(empty.cell, full.cell);
    EXPECT_GE(RedDensity(empty.cell), 1021u);
    EXPECT_NEAR(BitsFloat(empty.aux), 1.0f, 1e-4f);

    // Water approaches 10 and does not pass it.
    Pixel wet = Run(wet_LBM_cover, 1, 255, 0, 0, 0, FloatBits(9.9f));
    EXPECT_GT(BitsFloat(wet.aux), 9.9f);
    EXPECT_LE(BitsFloat(wet.aux), 10.0f);

    // 26 raises toward the brush concentration and never lowers: white paint
    // over a dark cell leaves it.
    pBSR->cur_color = 0xFFFFFF;
    const uint32_t dark = PigmentCell(1000, 600, 20);
    EXPECT_EQ(Run(wet_LBM_cover, 1, 255, 0, 0, dark, FloatBits(1.0f)).cell, dark);
    // 27 replaces: at full coverage the cell takes the brush concentration, 0
    // for white.
    EXPECT_EQ(Run(wet_LBM_replace, 1, 255, 0, 0, dark, FloatBits(1.0f)).cell, 0u);
    // Half coverage keeps about half: 1000 x (1 - 128 / 255) = 498.04, truncated.
    EXPECT_EQ(RedDensity(Run(wet_LBM_replace, 1, 128, 0, 0, dark, FloatBits(1.0f)).cell), 498u);
}

TEST_F(WatercolorProcsTest, OilOverBlend)
{
    set_brush_state_opacity(0x10000);
    set_brush_state_grain_direct(0x10000);
    pBSR->cur_color = 0x4080C0;
    Variant().concentration = 1.0f;
    Variant().grain = 0.0f; // gt = 1: o = op cov / 255, about 1 at full coverage
    // An empty cell takes the brush colour with alpha o.
    Pixel empty = Run(wet_LBM_oil, 1, 255, 0, 0, 0, FloatBits(0.0f));
    EXPECT_EQ(empty.cell, 0xFF4080C0u);
    Pixel half = Run(wet_LBM_oil, 1, 128, 0, 0, 0, FloatBits(0.0f));
    EXPECT_EQ(half.cell, 0x804080C0u); // trunc(128 / 255 x 255 + 0.5) = 128
    // Over an opaque cell: A = 1, each channel (Cd (1 - o) + Cs o); at o about
    // 1/2 the channels meet half way: (0 + 0x40) / 2 = 0x20, (0xFF + 0x80) / 2.
    Pixel over = Run(wet_LBM_oil, 1, 128, 0, 0, 0xFF00FF00u, FloatBits(0.0f));
    EXPECT_EQ(over.cell >> 24, 255u);
    EXPECT_NEAR(int((over.cell >> 16) & 0xFF), 0x20, 1);
    EXPECT_NEAR(int((over.cell >> 8) & 0xFF), (0xFF + 0x80) / 2, 1);
    EXPECT_NEAR(int(over.cell & 0xFF), 0xC0 / 2, 1);
    // No oil (gt = 0: full grain factor on a grain byte of 0) over a wet cell
    // leaves the cell; the water still rises.
    Variant().grain = 1.0f;
    Pixel none = Run(wet_LBM_oil, 1, 255, 0, 0, 0x80123456u, FloatBits(0.0f));
    EXPECT_EQ(none.cell, 0x80123456u);
    EXPECT_GT(BitsFloat(none.aux), 0.0f);
    // ... and over an empty cell makes it fully empty.
    EXPECT_EQ(Run(wet_LBM_oil, 1, 255, 0, 0, 0x00123456u, FloatBits(0.0f)).cell, 0u);
}

// Spans the procedures cannot read do nothing: no cells, no aux, no grain,
// no selection row in modes 2 and 3, no count.
TEST_F(WatercolorProcsTest, MissingInputsPaintNothing)
{
    set_brush_state_opacity(0x10000);
    std::mt19937 rng(32);
    for (const ProcPair& proc : kProcs)
        for (int what = 0; what < 5; ++what)
        {
            SCOPED_TRACE(::testing::Message() << proc.name << " case " << what);
            Span a = MakeSpan(rng, 0, proc.aux);
            Span before = a;
            VectorBrushMessage m = MessageOf(a, what == 3 ? 2 : 1);
            if (what == 0)
                m.aux = nullptr;
            if (what == 1)
                m.grain = nullptr;
            if (what == 2)
                m.count = -5;
            if (what == 3)
                m.frisket = nullptr;
            if (what == 4)
                m.coverage = nullptr;
            proc.fast(&m, pBSR);
            proc.reference(&m, pBSR);
            EXPECT_EQ(a.dest, before.dest);
            EXPECT_EQ(a.aux, before.aux);
        }
}
} // namespace
