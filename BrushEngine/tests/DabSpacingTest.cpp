// Dab spacing and the laying of dabs over one sample's distance.
#include "BrushEngine/DabSpacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(DabSpacing, TenPixelsAtFourLaysTwoDabsAndLeavesTwo)
{
    std::vector<int32_t> at;
    int32_t position = 0;
    const int32_t phase = lay_dabs(
        10 << 16, 4 << 16, [&](int32_t step) { at.push_back(position += step); }, [] { return 4 << 16; });
    EXPECT_EQ(at, (std::vector<int32_t>{4 << 16, 8 << 16}));
    EXPECT_EQ(phase, 2 << 16);
    // No dab falls: the phase shrinks by the distance.
    at.clear();
    EXPECT_EQ(lay_dabs(
                  1 << 16, 3 << 16, [&](int32_t s) { at.push_back(s); }, [] { return 4 << 16; }),
              2 << 16);
    EXPECT_TRUE(at.empty());
}

TEST(DabSpacing, SpacingScalesWithRadiusAndHasAFloor)
{
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    EXPECT_EQ(pen_frame_length(identity, 0x10000, 0), 0x10000);
    // A quarter of a 16-pixel radius.
    EXPECT_EQ(dab_spacing(0x10000, 0.25f, 0, 16 << 16), 4 << 16);
    EXPECT_EQ(dab_spacing(0x10000, 0.25f, 6.0f, 16 << 16), 6 << 16);
    // No advance, no minimum, a zero radius: spacing 0 laid dabs forever
    // before; now the floor holds and 10 pixels give 160 dabs.
    const int32_t spacing = dab_spacing(0x10000, 0, 0, 0);
    EXPECT_EQ(spacing, kMinimumDabSpacing);
    int dabs = 0;
    lay_dabs(
        10 << 16, 0, [&](int32_t) { ++dabs; }, [] { return 0; });
    EXPECT_EQ(dabs, 160);
}
TEST(DabSpacing, PerUnitChangesTakeTheShortWayRoundATurn)
{
    // Over 16 pixels: a bearing step of 0xF000 is -0x1000, -0x100 a pixel.
    EXPECT_EQ(per_unit_change(0xF000, 0, 16 << 16, true), -0x100);
    EXPECT_EQ(per_unit_change(0, 0xF000, 16 << 16, true), 0x100);
    EXPECT_EQ(per_unit_change(0xF000, 0, 16 << 16, false), 0xF00);
    EXPECT_EQ(per_unit_change(0x8000, 0, 0, false), 0);
}
} // namespace

namespace
{
// A variant's spacing and thinness far outside their ranges (variant files
// can hold any float): the pen-frame length and the spacing stop at the
// end of the 16.16 range; a spacing that is not a number has the floor.
TEST(DabSpacing, OutsizedSettingsStopAtTheRangesEnd)
{
    const int32_t thin[4] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    EXPECT_EQ(pen_frame_length(thin, 46341, 46341), INT32_MAX);
    EXPECT_EQ(dab_spacing(0x10000, 1e9f, 0, 100 << 16), INT32_MAX);
    EXPECT_EQ(dab_spacing(INT32_MAX, 3e38f, 3e38f, INT32_MAX), INT32_MAX);
    EXPECT_EQ(dab_spacing(0x10000, std::nanf(""), std::nanf(""), 100 << 16), kMinimumDabSpacing);
}
} // namespace
