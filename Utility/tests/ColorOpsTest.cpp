#include "Utility/ColorOps.h"

#include "Platform/Renderer/PigmentTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

TEST(ColorOpsTest, Blends)
{
    // The 0x3FFF rounding still reaches the end value at t = 0xFFFF.
    for (uint32_t a : {0x000000u, 0xFF00FFu, 0x123456u})
        for (uint32_t b : {0xFFFFFFu, 0x00FF00u, 0x654321u})
        {
            EXPECT_EQ(mix_colors(a | 0xAB000000u, b | 0xCD000000u, 0xFFFF), b) << std::hex << a << " " << b;
            EXPECT_EQ(mix_colors(a | 0xAB000000u, b, 0), a);
        }
    EXPECT_EQ(mix_colors(0x000000, 0x0000FF, 0x8000), 0x00007Fu); // 0x3FFF, not 0x4000
    EXPECT_EQ(mix_colors_mask(0x00000000, 0xFF0000FF, 0xFFFF), 0xFF0000FFu);
    EXPECT_EQ(mix_colors_float(0x000000, 0xFFFFFF, 0.9999999f), mix_colors_float(0x000000, 0xFFFFFF, 1.0f));
    EXPECT_EQ(mix_colors_float(0x000000, 0xFFFFFF, 1.0f), 0xFFFFFFu);
    EXPECT_EQ(mix_colors_float(0x000000, 0x0000FF, 0.5f), 0x00007Fu);
    // Pushing 100 away from 200 nearly reaches 0; 200 away from 100 clamps at 255.
    EXPECT_EQ(remove_color(0x000064, 0x0000C8, 0xFFFF), 0x000001u);
    EXPECT_EQ(remove_color(0x0000C8, 0x000064, 0xFFFF), 0x0000FFu);
}

// Weights from a hostile variant ("bleed" -1e30, -inf, NaN) mix without
// overflowing; weights down to -256 keep their extrapolated value.
TEST(ColorOpsTest, FloatMixOfExtremeWeights)
{
    EXPECT_EQ(mix_colors_float(0x102030, 0x405060, std::numeric_limits<float>::quiet_NaN()), 0x102030u);
    EXPECT_EQ(mix_colors_float(0x102030, 0x405060, std::numeric_limits<float>::infinity()), 0x405060u);
    const uint32_t far = mix_colors_float(0x102030, 0x405060, -256.0f);
    EXPECT_EQ(mix_colors_float(0x102030, 0x405060, -1e30f), far);
    EXPECT_EQ(mix_colors_float(0x102030, 0x405060, -std::numeric_limits<float>::infinity()), far);
    // -1: each channel a - (b - a), kept to its byte.
    EXPECT_EQ(mix_colors_float(0x402010, 0x503020, -1.0f), 0x301000u);
}

TEST(ColorOpsTest, HSLPairs)
{
    uint32_t red = rgb2hsv(0x12FF0000);
    EXPECT_EQ(red >> 24, 85u);
    EXPECT_EQ((red >> 16) & 255, 255u);
    EXPECT_EQ((red >> 8) & 255, 128u);
    EXPECT_EQ(red & 255, 0x12u);
    uint32_t grey = rgb2hsv(0x808080);
    EXPECT_EQ(grey >> 16, 0u);
    EXPECT_EQ(hsv2rgb(red), 0x12FF0101u); // the 8-bit lightness 128 leaves 1 in the others

    int16_t hsl[3];
    rgb2hsv2(0x00FF00, hsl);
    EXPECT_EQ(hsl[0], 2731);
    EXPECT_EQ(hsl[1], 4095);
    EXPECT_EQ(hsl[2], 2048);
    rgb2hsv2(0xFF0000, hsl);
    EXPECT_EQ(hsl[0], 1365);
    rgb2hsv2(0x0000FF, hsl);
    EXPECT_EQ(hsl[0], 0);

    // Round trips come back close for every kind of colour.
    std::mt19937 g(5);
    for (int i = 0; i < 5000; ++i)
    {
        uint32_t c = g() & 0xFFFFFF;
        uint32_t back = hsv2rgb(rgb2hsv(c));
        rgb2hsv2(c, hsl);
        uint32_t back2 = hsv2rgb2(hsl);
        for (int shift = 0; shift <= 16; shift += 8)
        {
            int original = int((c >> shift) & 255);
            ASSERT_NEAR(int((back >> shift) & 255), original, 12) /* 8-bit hue */ << std::hex << c;
            ASSERT_NEAR(int((back2 >> shift) & 255), original, 2) << std::hex << c;
        }
    }
    EXPECT_EQ(rgb2hsb(0xFF0000) >> 24, 85u);
    EXPECT_EQ(hsb2rgb(rgb2hsb(0x00FF00)), 0x00FF00u);
}

TEST(ColorOpsTest, Grey)
{
    EXPECT_EQ(rgb2gray(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(rgb2gray(0x000000), 0x000000u);
    EXPECT_EQ(rgb2gray(0x808080), 0x7F7F7Fu); // the double sum falls just short of 128
    EXPECT_EQ(rgb2gray(0x010101), 0x000000u);
    EXPECT_EQ(rgb2gray(0xFF0000), 0x4C4C4Cu);
}

TEST(ColorOpsTest, TransMix)
{
    // Full amount over an opaque pixel: the colour, opaque.
    EXPECT_EQ(TransMix(0x00336699, 0x00FFFFFF, 0x10000), 0x00336699u);
    // Nothing over a transparent pixel: the colour, fully transparent.
    EXPECT_EQ(TransMix(0x00336699, 0xFF000000, 0), 0xFF336699u);
    // Half over a transparent pixel: transparency 255 - 127.
    EXPECT_EQ(TransMix(0x00336699, 0xFF000000, 0x8000) >> 24, 128u);
    // The same colour keeps the pixel's colour exactly.
    uint32_t same = TransMix(0x00102030, 0x80102030, 0x8000);
    EXPECT_EQ(same & 0xFFFFFF, 0x102030u);
    EXPECT_LT(same >> 24, 0x80u);
    // Half over a half-transparent white pixel becomes more opaque, colour between.
    uint32_t half = TransMix(0x000000FF, 0x80FFFFFF, 0x8000);
    EXPECT_LT(half >> 24, 0x80u);
}

TEST(ColorOpsTest, ColorMixWithOwnTables)
{
    struct Record
    {
        const int16_t* absorption = nullptr;
        const uint8_t* density = nullptr;
    } record;
    static int16_t absorption[256];
    static uint8_t density[256 * 9 + 1];
    for (int i = 0; i < 256; ++i)
        absorption[i] = int16_t((255 - i) / 2);
    for (int i = 0; i < 256 * 9 + 1; ++i)
        density[i] = uint8_t(std::max(0, 255 - 2 * i));
    SetColorMixTableFields(&record.absorption, &record.density);
    // Before the tables are loaded nothing is read.
    EXPECT_EQ(colormix1(0x112233, 0x445566, 0x8000), 0x112233u);
    record.absorption = absorption;
    record.density = density;
    EXPECT_EQ(colormix1(0xFFFFFF, 0x000000, 0x8000), (uint32_t(255 - 2 * 63) * 0x010101u));
    EXPECT_EQ(colormix3(0xFFFFFF, 0xFEFEFE, 0x2000), 0xFFFFFFu); // absorption of 0xFE is 0
    SetColorMixTableFields(nullptr, nullptr);
    EXPECT_EQ(load_colormix_tables(), 0);
}

TEST(ColorOpsTest, TablesComeFromTheRenderingFrameworkByDefault)
{
    struct Record
    {
        const int16_t* absorption = nullptr;
        const uint8_t* density = nullptr;
    } record;
    SetColorMixTableFields(&record.absorption, &record.density);
    ASSERT_EQ(load_colormix_tables(), 1);
    EXPECT_EQ(record.absorption, Renderer::getAbsorptionTable());
    EXPECT_EQ(record.density, Renderer::getDensityTable());
    // The pigment mix over the real tables: weight 0 keeps the first colour,
    // black laid fully over white darkens every channel.
    EXPECT_EQ(colormix1(0x336699, 0x000000, 0), 0x336699u);
    uint32_t dark = colormix1(0xFFFFFF, 0x000000, 0xFFFF);
    EXPECT_LT(dark & 0xFF, 0x10u);
    SetColorMixTableFields(nullptr, nullptr);
}
