#include "UXUtility/Math.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::Utility::Math;

TEST(UtilityMath, FixedPointConversions)
{
    const std::pair<float, int32_t> floats[] = {
        {0.5f, 32768},     {-1.5f, -98304},     {1.0f / 65536, 1},  {-0.4f / 65536, 0},
        {0.6f / 65536, 1}, {-0.6f / 65536, -1}, {1e12f, INT32_MAX}, {-1e12f, INT32_MIN},
    };
    for (const auto& [x, fixed] : floats)
        EXPECT_EQ(Float2Fixed(x), fixed) << x;
    EXPECT_EQ(Double2Fixed(-1.5), -98304);
    EXPECT_EQ(Double2Fixed(1.0 / 3), 21845);
    EXPECT_DOUBLE_EQ(Clamp2Fixed(1.0 / 3), 21845 / 65536.0);
    EXPECT_FLOAT_EQ(Clamp2Fixed(1.0f / 3), 21845 / 65536.0f);
    EXPECT_FLOAT_EQ(Fixed2Float(-98304), -1.5f);
    EXPECT_DOUBLE_EQ(Fixed2Double(32768), 0.5);
}

TEST(UtilityMath, Angles)
{
    EXPECT_FLOAT_EQ(deg2rad(180), 3.1415927f);
    EXPECT_FLOAT_EQ(rad2deg(3.1415927f), 180);
    EXPECT_FLOAT_EQ(deg2rad(-90), -1.5707964f);
}
