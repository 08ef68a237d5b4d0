#include "Source/Resampling/ResizePic/CubicTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CubicTables, TheIntegerWeightsAreTheTruncatedLagrangeCubicSummingTo8192)
{
    ASSERT_TRUE(init_cubic_tables());
    ASSERT_NE(cubic_weights_int, nullptr);
    struct Row
    {
        int index;
        int16_t w[4];
    } rows[] = {
        {0, {0, 8192, 0, 0}},
        {128, {-512, 4608, 4608, -512}},
        // a = 1/4: w0 = trunc(-1365.33 x 0.25 x -0.75 x -1.75) = -448,
        // w1 = trunc(4096 x 1.25 x -0.75 x -1.75) = 6720,
        // w2 = trunc(-4096 x 1.25 x 0.25 x -1.75) = 2240, w3 = -320.
        {64, {-448, 6720, 2240, -320}},
    };
    for (const Row& r : rows)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(cubic_weights_int[r.index][k], r.w[k]) << "row " << r.index << " tap " << k;
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(cubic_weights_int[i][0] + cubic_weights_int[i][1] + cubic_weights_int[i][2] +
                      cubic_weights_int[i][3],
                  8192)
            << i;
}

TEST(CubicTables, TheFloatWeightsFollowTheCubicAtEveryStep)
{
    ASSERT_TRUE(init_cubic_tables());
    const float(*first)[4] = cubic_weights_float;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0][0], 0.0f);
    EXPECT_EQ(first[0][1], 1.0f);
    EXPECT_EQ(first[0][2], 0.0f);
    EXPECT_EQ(first[0][3], 0.0f);
    EXPECT_FLOAT_EQ(first[2048][0], -0.0625f);
    EXPECT_FLOAT_EQ(first[2048][1], 0.5625f);
    EXPECT_FLOAT_EQ(first[2048][2], 0.5625f);
    EXPECT_FLOAT_EQ(first[2048][3], -0.0625f);
    for (int i = 0; i < 4096; i += 97)
        EXPECT_NEAR(first[i][0] + first[i][1] + first[i][2] + first[i][3], 1.0, 1e-6) << i;
    // Built once: a second call keeps the tables.
    ASSERT_TRUE(init_cubic_tables());
    EXPECT_EQ(cubic_weights_float, first);
}
