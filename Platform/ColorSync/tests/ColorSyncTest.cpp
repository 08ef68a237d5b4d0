#include "ColorSync.h"

#include <gtest/gtest.h>

TEST(ColorSync, SameProfileKeepsPixelsAndEveryConversionKeepsTheTopByte)
{
    ColorSyncProfileRef srgb = ColorSyncProfileCreateSRGB();
    ColorSyncProfileRef linear = ColorSyncProfileCreateLinearSRGB();
    ASSERT_TRUE(srgb && linear);
    EXPECT_EQ(ColorSyncProfileCopyDescription(linear), "Linear sRGB");
    EXPECT_TRUE(ColorSyncProfileIsRGB(srgb));

    ColorSyncTransformRef same = ColorSyncTransformCreate(srgb, srgb, kColorSyncPerceptual);
    ColorSyncTransformRef toLinear = ColorSyncTransformCreate(srgb, linear, kColorSyncRelativeColorimetric);
    ASSERT_TRUE(same && toLinear);

    uint32_t row[4] = {0xFF000000, 0x12FFFFFF, 0x80808080, 0x00204060};
    ASSERT_TRUE(ColorSyncTransformConvert32(same, row, 4, sizeof row, 1));
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[1], 0x12FFFFFFu);
    EXPECT_NEAR(int(row[2] & 0xFF), 0x80, 1);

    ASSERT_TRUE(ColorSyncTransformConvert32(toLinear, row, 4, sizeof row, 1));
    EXPECT_EQ(row[0], 0xFF000000u);      // black stays black, mask kept
    EXPECT_EQ(row[1], 0x12FFFFFFu);      // white stays white
    EXPECT_EQ(row[2] >> 24, 0x80u);      // mask byte kept
    EXPECT_LT(int(row[2] & 0xFF), 0x60); // mid grey gets darker in linear light
    EXPECT_EQ(row[3] >> 24, 0x00u);

    ColorSyncTransformRelease(same);
    ColorSyncTransformRelease(toLinear);
    ColorSyncProfileRelease(srgb);
    ColorSyncProfileRelease(linear);
}

TEST(ColorSync, BadInputIsRefused)
{
    const char junk[] = "not a profile at all";
    EXPECT_EQ(ColorSyncProfileCreateWithData(junk, sizeof junk), nullptr);
    EXPECT_EQ(ColorSyncProfileCreateWithData(nullptr, 10), nullptr);
    EXPECT_EQ(ColorSyncProfileCreateWithPath("/nonexistent/profile.icc"), nullptr);
    ColorSyncProfileRef srgb = ColorSyncProfileCreateSRGB();
    EXPECT_EQ(ColorSyncTransformCreate(srgb, nullptr, 0), nullptr);
    EXPECT_EQ(ColorSyncTransformCreate(srgb, srgb, 9), nullptr);
    uint32_t px = 0;
    EXPECT_FALSE(ColorSyncTransformConvert32(nullptr, &px, 1, 4, 1));

    // A profile survives its trip through bytes.
    const std::string bytes = ColorSyncProfileCopyData(srgb);
    ASSERT_FALSE(bytes.empty());
    ColorSyncProfileRef back = ColorSyncProfileCreateWithData(bytes.data(), bytes.size());
    EXPECT_TRUE(ColorSyncProfileIsRGB(back));
    ColorSyncProfileRelease(back);
    ColorSyncProfileRelease(srgb);
}
