// The raster core's colour helpers: mixes, HSB and HSL conversions, the
// pigment mix and the premultiplied float forms.
#include "IRIP.h"
#include "RIPColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t top = 0)
{
    return top << 24 | r << 16 | g << 8 | b;
}

struct MixCase
{
    uint32_t a, b;
    uint16_t t;
    uint32_t expected;
};
} // namespace

TEST(RIPColorTest, MixColorsWorkedValues)
{
    const MixCase cases[] = {
        {0x00000000, 0x00FFFFFF, 32768, 0x007F7F7F}, // half way between 0 and 255 is 127
        {0x00000000, 0x00FFFFFF, 65535, 0x00FFFFFF}, // full weight reaches b exactly
        {0x00FFFFFF, 0x00000000, 65535, 0x00000000}, // and downwards too
        {0x00123456, 0x00FEDCBA, 0, 0x00123456},     // zero weight keeps a
        {0xFF000000, 0xAAFFFFFF, 65535, 0x00FFFFFF}, // top bytes never reach the result
        {0x00FFFFFF, 0x00000000, 32768, 0x007F7F7F}, // the floor goes down from 255 too
        {0x00102030, 0x00302010, 1, 0x00102030},     // t = 1 is weight 0 after >> 1
    };
    for (const MixCase& c : cases)
        EXPECT_EQ(RIP_mix_colors(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST(RIPColorTest, MixColorsMatchesFloorFormulaForEveryChannelPair)
{
    for (int t : {0, 2, 1000, 32768, 40000, 65534, 65535})
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
            {
                int e = t >> 1;
                int expected = a + int(std::floor((e * (b - a) + 0x3FFF) / 32768.0));
                ASSERT_EQ(RIP_mix_colors(uint32_t(a), uint32_t(b), uint16_t(t)), uint32_t(expected));
                ASSERT_EQ(RIP_mix_colors_mask(uint32_t(a) << 24, uint32_t(b) << 24, uint16_t(t)),
                          uint32_t(expected) << 24);
            }
}

TEST(RIPColorTest, MixColorsFloatWeights)
{
    const uint32_t a = 0x00000000, b = 0x00FFFFFF;
    EXPECT_EQ(RIP_mix_colors_float(a, b, 1.0f), 0x00FFFFFFu);
    EXPECT_EQ(RIP_mix_colors_float(a, b, 0.9999999f), RIP_mix_colors_float(a, b, 1.0f));
    EXPECT_EQ(RIP_mix_colors_float(a, b, 0.5f), 0x007F7F7Fu);
    EXPECT_EQ(RIP_mix_colors_float(a, b, 0.0f), 0u);
    EXPECT_EQ(RIP_mix_colors_float(a, b, -3.0f), 0u); // out of range: no weight
    EXPECT_EQ(RIP_mix_colors_float(a, b, std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(RIP_mix_colors_float(0xEE000000, b, 7.0f), 0x00FFFFFFu);
}

TEST(RIPColorTest, HsbOfPrimaryColours)
{
    struct
    {
        uint32_t rgb;
        uint32_t hue;
    } wheel[] = {{Rgb(0, 0, 255), 0},     {Rgb(255, 0, 255), 43}, {Rgb(255, 0, 0), 85},
                 {Rgb(255, 255, 0), 127}, {Rgb(0, 255, 0), 171},  {Rgb(0, 255, 255), 213}};
    for (auto& w : wheel)
        EXPECT_EQ(RIP_rgb2hsb(w.rgb) >> 24, w.hue) << std::hex << w.rgb;
    EXPECT_EQ(RIP_rgb2hsb(Rgb(255, 0, 0, 0x12)),
              0x55FFFF12u);                               // hue 85, sat 255, bright 255, top byte kept low
    EXPECT_EQ(RIP_rgb2hsb(Rgb(77, 77, 77)), 0x00004D00u); // grey: hue 0, saturation 0
}

TEST(RIPColorTest, HsbRoundTrips)
{
    struct
    {
        uint32_t in, out;
    } cases[] = {
        {Rgb(255, 0, 0, 0x40), Rgb(255, 0, 0, 0x40)}, {Rgb(0, 255, 0), Rgb(0, 255, 0)},
        {Rgb(0, 0, 255, 0xFF), Rgb(0, 0, 255, 0xFF)}, {Rgb(128, 128, 128), Rgb(128, 128, 128)},
        {Rgb(255, 255, 0), Rgb(255, 251, 0)},         {Rgb(0, 255, 255), Rgb(0, 251, 255)},
        {Rgb(255, 0, 255), Rgb(255, 0, 251)},
    };
    for (auto& c : cases)
        EXPECT_EQ(RIP_hsb2rgb(RIP_rgb2hsb(c.in)), c.out) << std::hex << c.in;
}

TEST(RIPColorTest, HslOfPrimaryColours)
{
    struct
    {
        uint32_t rgb;
        uint32_t hue;
    } wheel[] = {{Rgb(0, 0, 255), 0},     {Rgb(255, 0, 255), 42}, {Rgb(255, 0, 0), 85},
                 {Rgb(255, 255, 0), 128}, {Rgb(0, 255, 0), 170},  {Rgb(0, 255, 255), 213}};
    for (auto& w : wheel)
        EXPECT_EQ(RIP_rgb2hsv(w.rgb) >> 24, w.hue) << std::hex << w.rgb;
    uint32_t white = RIP_rgb2hsv(Rgb(255, 255, 255));
    EXPECT_EQ((white >> 8) & 0xFF, 255u);
    EXPECT_EQ((white >> 16) & 0xFF, 0u);
    uint32_t red = RIP_rgb2hsv(Rgb(255, 0, 0, 9));
    EXPECT_EQ((red >> 8) & 0xFF, 128u);
    EXPECT_EQ((red >> 16) & 0xFF, 255u);
    EXPECT_EQ(red & 0xFF, 9u);
}

TEST(RIPColorTest, HslBackKeepsTopByteAndGreys)
{
    // Pure primaries: L = 128, S = 255 gives q = (511 * 128) >> 8 = 255 and
    // p = 1, so the zero channels come back as 1.
    EXPECT_EQ(RIP_hsv2rgb(RIP_rgb2hsv(Rgb(255, 0, 0, 0x33))), Rgb(255, 1, 1, 0x33));
    EXPECT_EQ(RIP_hsv2rgb(RIP_rgb2hsv(Rgb(0, 0, 255))), Rgb(1, 1, 255));
    EXPECT_EQ(RIP_hsv2rgb(RIP_rgb2hsv(Rgb(90, 90, 90))), Rgb(90, 90, 90));
}

TEST(RIPColorTest, ConversionsStayInsideTheirChannels)
{
    // Every packed HSB/HSL value converts back to three channels of 0-255,
    // so the colour bits never spill into each other or the top byte.
    for (uint32_t h = 0; h < 256; h += 1)
        for (uint32_t s = 0; s < 256; s += 3)
            for (uint32_t l = 0; l < 256; l += 1)
            {
                uint32_t v = h << 24 | s << 16 | l << 8 | 0x5A;
                ASSERT_EQ(RIP_hsb2rgb(v) >> 24, 0x5Au);
                ASSERT_EQ(RIP_hsv2rgb(v) >> 24, 0x5Au);
            }
    // and the forward conversions give the brightness/lightness expected
    for (uint32_t p = 0; p < (1u << 24); p += 4099)
    {
        uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        uint32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
        ASSERT_EQ((RIP_rgb2hsb(p) >> 8) & 0xFF, mx);
        ASSERT_EQ((RIP_rgb2hsv(p) >> 8) & 0xFF, (mx + mn + 1) >> 1);
    }
}

TEST(RIPColorTest, PigmentMixThroughHostTables)
{
    // A small pair of tables of the test's own: absorption = 255 - v, density
    // maps a sum of absorptions back to a channel (clamped).
    std::vector<int16_t> absorption(256);
    std::vector<uint8_t> density(1024);
    for (int v = 0; v < 256; ++v)
        absorption[size_t(v)] = int16_t(255 - v);
    for (int i = 0; i < 1024; ++i)
        density[size_t(i)] = uint8_t(i >= 255 ? 0 : 255 - i);
    int16_t* savedAbsorption = HostInfoStorage::absorption_table;
    uint8_t* savedDensity = HostInfoStorage::density_table;
    RIP_instance()->SetAbsorbtionDensityTables(absorption.data(), density.data());

    // t = 0: the first colour comes back (absorption and density invert each other)
    EXPECT_EQ(RIP_colormix1(Rgb(10, 200, 255, 0x80), Rgb(0, 0, 0), 0), Rgb(10, 200, 255));
    // full weight adds the second colour's absorption: 255 - ((255-a) + (65535*(255-b) >> 16))
    uint32_t mixed = RIP_colormix1(Rgb(200, 255, 100), Rgb(155, 255, 255), 65535);
    EXPECT_EQ(mixed, Rgb(200 - ((65535 * 100) >> 16), 255, 100));
    // white over anything leaves it (no absorption)
    EXPECT_EQ(RIP_colormix1(Rgb(1, 2, 3), Rgb(255, 255, 255), 65535), Rgb(1, 2, 3));

    RIP_instance()->SetAbsorbtionDensityTables(nullptr, nullptr);
    EXPECT_EQ(RIP_colormix1(Rgb(1, 2, 3, 4), Rgb(0, 0, 0), 65535), Rgb(1, 2, 3)); // no tables: no pigment
    RIP_instance()->SetAbsorbtionDensityTables(savedAbsorption, savedDensity);
}

TEST(RIPColorTest, PremultiplyAndBack)
{
    float a, r, g, b;
    RIP_premultiply_alpha(0xFF123456, a, r, g, b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(b, 0.0f);
    RIP_premultiply_alpha(0x00FF0000, a, r, g, b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(r, 1.0f, 1e-6);
    EXPECT_EQ(g, 0.0f);

    EXPECT_EQ(RIP_unpremultiply_alpha(1.0f, 1.0f, 0.5f, 0.0f), 0x00FF8000u);
    EXPECT_EQ(RIP_unpremultiply_alpha(0.0f, 0.0f, 0.0f, 0.0f), 0xFF000000u);
    EXPECT_EQ(RIP_unpremultiply_alpha(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, 0.5f),
              0xFF000000u);
    EXPECT_EQ(RIP_unpremultiply_alpha(-0.5f, 0.5f, 0.5f, 0.5f), 0xFF000000u);
    // a colour that rounding left above its alpha is held at 255, not spilled
    EXPECT_EQ(RIP_unpremultiply_alpha(0.5f, 0.6f, 0.0f, -1.0f), 0x7FFF0000u); // top 255 - round(127.5)
    // under the smallest alpha 255 / alpha is infinite: a colour is held at
    // 255, a colour of 0 (infinity times 0) stays 0
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(RIP_unpremultiply_alpha(tiny, 0.5f, 0.0f, 1.0f), 0xFFFF00FFu);
    EXPECT_EQ(RIP_unpremultiply_alpha(tiny, 0.0f, 0.0f, 0.0f), 0xFF000000u);

    // every pixel with an opaque enough mask comes back exactly
    for (uint32_t top : {0u, 1u, 100u, 200u, 254u})
        for (uint32_t c = 0; c < 256; c += 5)
        {
            uint32_t p = top << 24 | c << 16 | (255 - c) << 8 | (c / 2);
            RIP_premultiply_alpha(p, a, r, g, b);
            ASSERT_EQ(RIP_unpremultiply_alpha(a, r, g, b), p) << std::hex << p;
        }
}

TEST(RIPColorTest, ApplyOpacityScalesAllFour)
{
    float a = 1.0f, r = 0.5f, g = 0.25f, b = 0.0f;
    RIP_ApplyOpacity(0.5f, a, r, g, b);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.125f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(ClampChannel(-0.1f), 0.0f);
    EXPECT_EQ(ClampChannel(1.5f), 1.0f);
    EXPECT_TRUE(std::isnan(ClampChannel(std::numeric_limits<float>::quiet_NaN())));
}
