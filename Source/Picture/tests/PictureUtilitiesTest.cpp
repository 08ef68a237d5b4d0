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

#include "CanvasTransforms.h"

TEST(CanvasTransforms, ZoomAndQuarterTurn)
{
    const int32_t pictureAnchor[2] = {10 << 16, 20 << 16};
    const int32_t windowAnchor[2] = {200 << 16, 300 << 16};
    const int32_t quarterTurn[4] = {0, 0x10000, -0x10000, 0};
    CanvasTransforms t;
    t.Init(pictureAnchor, windowAnchor, 0x20000, quarterTurn);
    // Forward: a = m0 z, b = m2 z, c = m1 z, d = m3 z; back: the transpose over z.
    EXPECT_EQ(t.picture_to_window.a, 0);
    EXPECT_EQ(t.picture_to_window.b, -0x20000);
    EXPECT_EQ(t.picture_to_window.c, 0x20000);
    EXPECT_EQ(t.picture_to_window.dx, 200 << 16);
    EXPECT_EQ(t.picture_to_window.sy, 20 << 16);
    EXPECT_EQ(t.window_to_picture.b, 0x8000);
    EXPECT_EQ(t.window_to_picture.c, -0x8000);
    EXPECT_EQ(t.window_to_picture.dx, 10 << 16);
    EXPECT_EQ(t.window_to_picture.sx, 200 << 16);
    int32_t a = -1, dy = -1;
    t.window_to_picture.Fetch(&a, nullptr, nullptr, nullptr, nullptr, &dy, nullptr, nullptr);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(dy, 20 << 16);
}

#include "RasterizeTile.h"
#include "TileReduction.h"

TEST(PictureUtilities, AreaAveragingRectsGrowToWholeBlocks)
{
    struct Case
    {
        int32_t zoom;
        Rect in, expected; // top, left, bottom, right
    } cases[] = {
        {32768, {5, 3, 9, 7}, {4, 2, 10, 8}},        // 50 %: blocks of 2
        {65536, {5, 3, 9, 7}, {5, 3, 9, 7}},         // 100 %: unchanged
        {131072, {5, 3, 9, 7}, {5, 3, 9, 7}},        // 200 %
        {16384, {5, 3, 9, 7}, {4, 0, 12, 8}},        // 25 %: blocks of 4
        {3276, {5, 17, 9, 33}, {0, 16, 16, 48}},     // 5 %: held to 16
        {32768, {-3, -5, -1, -3}, {-2, -4, 2, 0}},   // truncating remainders of negatives
        {32768, {4, 2, 240, 238}, {4, 2, 240, 238}}, // already on the grid
    };
    for (const Case& c : cases)
    {
        Rect r = c.in;
        adjust_rect_for_areaav(r, c.zoom);
        EXPECT_EQ(r.top, c.expected.top) << c.zoom;
        EXPECT_EQ(r.left, c.expected.left) << c.zoom;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.zoom;
        EXPECT_EQ(r.right, c.expected.right) << c.zoom;
    }

    // With area averaging off nothing changes at any zoom.
    rasterize_settings.area_averaging = false;
    Rect r = {5, 3, 9, 7};
    adjust_rect_for_areaav(r, 32768);
    rasterize_settings.area_averaging = true;
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.bottom, 9);
    EXPECT_EQ(r.right, 7);
}
