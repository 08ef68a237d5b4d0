#include "PictureUtilities.h"

#include <gtest/gtest.h>

TEST(PictureUtilities, OrientRect4SortsByRowThenColumn)
{
    const int32_t points[8] = {5, 2, 1, 2, 3, 1, 0, 4};
    int32_t sorted[8];
    EXPECT_EQ(OrientRect4(points, sorted), 3);
    const int32_t expected[8] = {3, 1, 1, 2, 5, 2, 0, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sorted[i], expected[i]) << i;
}

TEST(PictureUtilities, Rect4BoundsRoundsUpByFifteen)
{
    struct Case
    {
        int32_t corners[8];
        Rect expected;
    } cases[] = {
        {{0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000, 0x10000}, {1, 1, 2, 2}},
        // (v + 15) >> 16: 0xFFF1 reaches the next pixel, 0xFFF0 does not.
        {{0xFFF1, 0xFFF0, 0x20000, 0x30000, 0, 0, -0x10000, 0}, {0, -1, 4, 3}},
    };
    for (const Case& c : cases)
    {
        Rect r;
        Rect4Bounds(c.corners, &r);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(r.right, c.expected.right);
    }
}

TEST(PictureUtilities, LongRect4BoundsIsTheExtent)
{
    const int32_t corners[8] = {-7, 100000, 40, -3, 12, 9, 0, 0};
    long_rect r;
    longrect4Bounds(corners, &r);
    EXPECT_EQ(r.top, -3);
    EXPECT_EQ(r.left, -7);
    EXPECT_EQ(r.bottom, 100000);
    EXPECT_EQ(r.right, 40);
}
