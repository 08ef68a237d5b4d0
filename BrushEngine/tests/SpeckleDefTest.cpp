#include "BrushEngine/DeformableMedia/SpeckleDef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SpeckleDef, AllocatesZeroedArraysAndFreesThem)
{
    TSpeckleDef set;
    ASSERT_TRUE(speckle_def_allocate(set, 16, 40, true));
    EXPECT_EQ(set.pointCount, 16);
    EXPECT_EQ(set.bristleCount, 40);
    EXPECT_FLOAT_EQ(set.rootCount, 4.0f);
    ASSERT_TRUE(set.points && set.bristles && set.vectors);
    EXPECT_EQ(set.points[63], 0.0f);
    EXPECT_EQ(set.bristles[39].contact, 0.0f);
    EXPECT_EQ(set.bristles[39].hasSegment, 0);
    EXPECT_EQ(set.vectors[39].width, 0.0f);
    // A copy shares the arrays.
    TSpeckleDef copy = set;
    copy.bristles[3].x = 7.5f;
    EXPECT_EQ(set.bristles[3].x, 7.5f);
    speckle_def_free(set);
    EXPECT_EQ(set.bristles, nullptr);
    EXPECT_EQ(set.bristleCount, 0);
    speckle_def_free(set); // empty: nothing to do

    ASSERT_TRUE(speckle_def_allocate(set, 4, 3, false));
    EXPECT_EQ(set.vectors, nullptr);
    speckle_def_free(set);
}

TEST(SpeckleDef, BadCountsLeaveTheSetEmpty)
{
    struct Case
    {
        int16_t points;
        int32_t bristles;
    };
    const Case cases[] = {{-1, 10}, {10, -1}, {10, std::numeric_limits<int32_t>::max()}};
    for (const Case& c : cases)
    {
        TSpeckleDef set;
        EXPECT_FALSE(speckle_def_allocate(set, c.points, c.bristles, true)) << c.points << " " << c.bristles;
        EXPECT_EQ(set.points, nullptr);
        EXPECT_EQ(set.bristles, nullptr);
        EXPECT_EQ(set.vectors, nullptr);
        EXPECT_EQ(set.bristleCount, 0);
    }
}

TEST(SpeckleDef, VolumeAndSizeFactorsStayInTheirRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float amount, u;
        float volume, size;
    };
    const Case cases[] = {
        {0.0f, 0.7f, 1.0f, 1.0f},          {0.5f, 0.0f, 1.0f, 1.0f},
        {0.5f, 0.5f, 0.75f, 0.75f},        {0.95f, 0.999f, 1.0f - 0.95f * 0.999f, 0.1f},
        {1.0f, 0.99f, 1.0f - 0.99f, 0.1f}, {-2.0f, 0.5f, 1.0f, 1.0f},
        {nan, 0.5f, 1.0f, 1.0f},           {0.5f, nan, 1.0f, 1.0f},
        {0.5f, 3.0f, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        const float volume = bristle_volume_factor(c.amount, c.u), size = bristle_size_factor(c.amount, c.u);
        EXPECT_FLOAT_EQ(volume, c.volume) << c.amount << " " << c.u;
        EXPECT_FLOAT_EQ(size, c.size) << c.amount << " " << c.u;
        EXPECT_GE(size, 0.1f);
        EXPECT_LE(volume, 1.0f);
    }
}
