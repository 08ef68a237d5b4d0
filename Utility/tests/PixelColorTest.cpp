#include "Utility/PixelColor.h"

#include <gtest/gtest.h>

TEST(PixelColorTest, MixColorsUsesHalfRounding)
{
    CPixel a = MakePixel(0x77, 0x10, 0x20, 0x30);
    CPixel b = MakePixel(0x22, 0x80, 0x60, 0x40);
    EXPECT_EQ(uint32_t(mix_colors(a, b, 0xFFFF)), uint32_t(MakePixel(0, 0x80, 0x60, 0x40)));
    EXPECT_EQ(uint32_t(mix_colors(a, b, 0)), uint32_t(MakePixel(0, 0x10, 0x20, 0x30)));
    // t = 0x8000: w = 0x4000, half way with +0x4000 rounding.
    EXPECT_EQ(uint32_t(mix_colors(a, b, 0x8000)), uint32_t(MakePixel(0, 0x48, 0x40, 0x38)));
    // Downward steps floor: 0x30 toward 0x2F at half is 0x30 + ((-1 * 0x4000 + 0x4000) >> 15) = 0x30.
    EXPECT_EQ(uint32_t(mix_colors(MakePixel(0, 0, 0, 0x30), MakePixel(0, 0, 0, 0x2F), 0x8000)), 0x30u);
}

TEST(PixelColorTest, RGBToHSVKnownColours)
{
    struct Case
    {
        CPixel in;
        uint32_t hue, saturation, lightness;
    };
    const Case cases[] = {
        {MakePixel(0, 255, 0, 0), 85, 255, 128},  // red, a third of a turn
        {MakePixel(0, 0, 0, 255), 0, 255, 128},   // blue
        {MakePixel(0, 0, 255, 0), 171, 255, 128}, // green
        {MakePixel(0, 128, 128, 128), 0, 0, 128}, // grey
        {MakePixel(0, 0, 0, 0), 0, 0, 0},         {MakePixel(0, 255, 255, 255), 0, 0, 255},
    };
    for (const Case& c : cases)
    {
        uint32_t hsl = RGBToHSV(c.in);
        EXPECT_EQ(hsl >> 24, c.hue) << std::hex << uint32_t(c.in);
        EXPECT_EQ((hsl >> 16) & 0xFF, c.saturation) << std::hex << uint32_t(c.in);
        EXPECT_EQ((hsl >> 8) & 0xFF, c.lightness) << std::hex << uint32_t(c.in);
    }
    // The mask byte travels to bits 0-7 and back.
    EXPECT_EQ(RGBToHSV(MakePixel(0x5A, 10, 20, 30)) & 0xFF, 0x5Au);
    EXPECT_EQ(hsv2rgb(CPixel(0x5A)).Mask(), 0x5Au);
}

TEST(PixelColorTest, HSLRoundTripStaysClose)
{
    const CPixel colours[] = {MakePixel(0, 255, 0, 0),    MakePixel(0, 0, 255, 0),
                              MakePixel(0, 0, 0, 255),    MakePixel(0, 200, 100, 50),
                              MakePixel(0, 12, 240, 130), MakePixel(0, 90, 90, 91)};
    for (CPixel c : colours)
    {
        CPixel back = hsv2rgb(RGBToHSV(c));
        EXPECT_NEAR(int(back.Red()), int(c.Red()), 3) << std::hex << uint32_t(c);
        EXPECT_NEAR(int(back.Green()), int(c.Green()), 3) << std::hex << uint32_t(c);
        EXPECT_NEAR(int(back.Blue()), int(c.Blue()), 3) << std::hex << uint32_t(c);
    }
}
