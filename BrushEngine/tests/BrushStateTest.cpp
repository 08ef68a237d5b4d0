// The brush state: its derived factors, the colour reaction, the pigment
// tables reached through it, the colour converter's tables.
#include "TestBrushHost.h"

#include "BrushEngine/BrushState.h"
#include "BrushEngine/ObjectBrushes.h"
#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/StoreContexts.h"
#include "Utility/ColorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<int16_t> gAbsorption(256);
std::vector<uint8_t> gDensity(256 * 9 + 1);

const int16_t* Absorption()
{
    return gAbsorption.data();
}
const uint8_t* Density()
{
    return gDensity.data();
}
const uint8_t* NoDensity()
{
    return nullptr;
}
} // namespace

TEST_F(BrushEngineTest, PigmentTablesLoadIntoTheBrushState)
{
    for (int i = 0; i < 256; ++i)
        gAbsorption[size_t(i)] = int16_t(255 - i);
    for (size_t i = 0; i < gDensity.size(); ++i)
        gDensity[i] = uint8_t(255 - std::min<size_t>(i, 255));

    BrushStateRec& record = Host().BSR;
    EXPECT_EQ(pBSR, &record);
    SetColorMixTableSources(Absorption, NoDensity);
    EXPECT_EQ(load_colormix_tables(), 0);
    SetColorMixTableSources(Absorption, Density);
    ASSERT_EQ(load_colormix_tables(), 1);
    EXPECT_EQ(record.absorbance_table, gAbsorption.data());
    EXPECT_EQ(record.density_table, gDensity.data());

    // White with nothing of b keeps white; almost all of black gives nearly black.
    EXPECT_EQ(colormix1(0xFFFFFF, 0x000000, 0), 0xFFFFFFu);
    EXPECT_EQ(colormix1(0xFFFFFF, 0x000000, 0xFFFF), 0x010101u); // 255 x 0xFFFF >> 16 = 254
    // Half of a mid grey: absorption 128 + (0x8000 * 128 >> 16) = 192 -> 63.
    EXPECT_EQ(colormix1(0x7F7F7F, 0x7F7F7F, 0x8000), 0x3F3F3Fu);
    EXPECT_EQ(colormix3(0xFFFFFF, 0xF0F0F0, 0x2000), 0xF0F0F0u); // eight times the share

    InstallBrushStateRec(nullptr);
    EXPECT_EQ(load_colormix_tables(), 0);
    SetColorMixTableSources(nullptr, nullptr);
    InstallBrushStateRec(&record);
}

TEST_F(BrushEngineTest, GrainIsMappedIntoTheVariantsRangeAndItsFactorsRounded)
{
    struct Case
    {
        float lo, hi;
        int32_t argument;
        int32_t grain;
        uint16_t k16447, k516, k258, u16, k257;
    } cases[] = {
        {0.0f, 1.0f, 0x10000, 0x10000, 16447, 516, 258, 0xFFFF, 257},
        {0.5f, 1.0f, 0, 0x8000, 8224, 258, 129, 0x8000, 129},
        {0.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0},
        {0.0f, 0.5f, 0x10000, 0x8000, 8224, 258, 129, 0x8000, 129},
        {0.25f, 0.75f, 0x8000, 0x8000, 8224, 258, 129, 0x8000, 129},
    };
    for (const Case& c : cases)
    {
        Variant().min_grain = c.lo;
        Variant().max_grain = c.hi;
        set_brush_state_grain(c.argument);
        const BrushStateRec& s = Host().BSR;
        SCOPED_TRACE(testing::Message() << "range " << c.lo << ".." << c.hi << " argument " << c.argument);
        EXPECT_EQ(s.grain, c.grain);
        EXPECT_EQ(s.grain_k16447, c.k16447);
        EXPECT_EQ(s.grain_k516, c.k516);
        EXPECT_EQ(s.grain_k258, c.k258);
        EXPECT_EQ(s.grain_u16, c.u16);
        EXPECT_EQ(s.grain_k257, c.k257);
    }
}

TEST_F(BrushEngineTest, OpacityTakesItsArgumentWithoutARange)
{
    Variant().min_grain = 0.5f; // not an opacity range
    set_brush_state_opacity(0x8000);
    const BrushStateRec& s = Host().BSR;
    EXPECT_EQ(s.opacity, 0x8000);
    EXPECT_EQ(s.opacity_k16447, 8224) << "8223.5 rounds upwards";
    EXPECT_EQ(s.opacity_u16, 0x8000);
    EXPECT_EQ(s.opacity_k516, 258);
    EXPECT_EQ(s.opacity_k258, 129);
    EXPECT_EQ(s.opacity_k257, 129); // 128.5 rounds upwards
    set_brush_state_opacity(0x10000);
    EXPECT_EQ(s.opacity_u16, 0xFFFF);
    EXPECT_EQ(s.opacity_k16447, 16447);
}

// Opacities from outsized settings: the stores' weights stay those of full
// opacity or of none (their 16-bit factors would wrap past them).
TEST_F(BrushEngineTest, OpacityPastItsEndsIsHeldToThem)
{
    const struct
    {
        int32_t argument, opacity;
        uint16_t k16447, k257;
    } cases[] = {
        {0x20000, 0x10000, 16447, 257},
        {INT32_MAX, 0x10000, 16447, 257},
        {-1, 0, 0, 0},
        {INT32_MIN, 0, 0, 0},
    };
    const BrushStateRec& s = Host().BSR;
    for (const auto& c : cases)
    {
        set_brush_state_opacity(c.argument);
        EXPECT_EQ(s.opacity, c.opacity) << c.argument;
        EXPECT_EQ(s.opacity_k16447, c.k16447) << c.argument;
        EXPECT_EQ(s.opacity_k257, c.k257) << c.argument;
    }
}

TEST_F(BrushEngineTest, ColourChangeRebuildsTheColorizeRampAndTellsTheMixer)
{
    set_brush_state_bkg_color(0x000000);
    set_brush_state_cur_color(0xFFFFFF);
    Host().fore_rgb = 0x123456;
    Variant().pen_type = 2; // "Opacity": no ramp
    brush_color_change();
    EXPECT_EQ(Host().BSR.mask_table, nullptr);
    EXPECT_EQ(Host().mixerInvalidations, 1);
    ASSERT_NE(Host().fBrushGlobals, nullptr);
    EXPECT_EQ(Host().fBrushGlobals->color, 0x123456u);

    Variant().pen_type = 40; // "GrainColorize"
    brush_color_change();
    const uint32_t* ramp = Host().BSR.mask_table;
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp[0], 0x000000u);
    EXPECT_EQ(ramp[255], 0xFFFFFFu);
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(ramp[i] & 0xFF, ramp[i - 1] & 0xFF) << i;
    EXPECT_EQ(Host().mixerInvalidations, 2);

    // A stroke preview leaves the mixer's wells alone.
    Host().strokePreview = true;
    brush_color_change();
    Host().strokePreview = false;
    EXPECT_EQ(Host().mixerInvalidations, 2);
}

TEST(ColorConverterTest, TablesHoldTheirEndValuesAndAreBuiltOnce)
{
    ColorConverter::Initialize();
    ASSERT_NE(ColorConverter::m_atab, nullptr);
    ASSERT_NE(ColorConverter::m_dtab, nullptr);
    EXPECT_EQ(ColorConverter::m_atab[0], 1023);
    EXPECT_EQ(ColorConverter::m_atab[255], 0);
    EXPECT_EQ(ColorConverter::m_atab[128], 102); // 0.5 + 0.2985 x 341.33 = 102.4
    EXPECT_EQ(ColorConverter::m_dtab[0], 255);
    EXPECT_EQ(ColorConverter::m_dtab[9999], 0);
    EXPECT_EQ(ColorConverter::m_dtab[341], 26); // 255 x 10^-0.999 = 25.56
    const int16_t* atab = ColorConverter::m_atab;
    ColorConverter::Initialize();
    EXPECT_EQ(ColorConverter::m_atab, atab);
}
