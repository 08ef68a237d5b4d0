#include "CanvasTransforms.h"

#include "Platform/MacTypes/tests/ExpectRect.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr int32_t kIdentity[4] = {0x10000, 0, 0, 0x10000};
// window = M (picture - anchor) + anchor with M = [[0, -1], [1, 0]]: a quarter turn.
constexpr int32_t kQuarterTurn[4] = {0, -0x10000, 0x10000, 0};

CanvasTransforms Made(int32_t px, int32_t py, int32_t wx, int32_t wy, int32_t zoom, const int32_t* matrix)
{
    const int32_t pictureAnchor[2] = {px, py}, windowAnchor[2] = {wx, wy};
    CanvasTransforms t;
    t.Init(pictureAnchor, windowAnchor, zoom, matrix);
    return t;
}
} // namespace

TEST(CanvasTransforms, FixedToPixelAddsFifteenThenFloors)
{
    const struct
    {
        int32_t fixed;
        int16_t pixel;
    } cases[] = {
        {0xFFF1, 1},        {0xFFF0, 0},         {-1, 0}, {-16, -1},           {0x10000, 1}, {-0x10000, -1},
        {0x18000, 1},       {-0x8000, -1},       {0, 0},  {0x7FFF0000, 32767}, // the 16-bit top
        {INT32_MAX, 32767}, {INT32_MIN, -32768}, // held to 16 bits, never wrapped
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedToPixel(c.fixed), c.pixel) << std::hex << c.fixed;
}

TEST(CanvasTransforms, IdentityIsATranslationByTheAnchors)
{
    // Picture (w/2, h/2) of a 300 x 101 document sits at window (200, 200).
    CanvasTransforms t = Made(150 << 16, 0x328000, 200 << 16, 200 << 16, 0x10000, kIdentity);
    const int32_t p[2] = {0x12345, -0x54321};
    int32_t w[2];
    t.picture_fixed_to_window_fixed(p, w);
    EXPECT_EQ(w[0], 0x12345 + (50 << 16));
    EXPECT_EQ(w[1], -0x54321 + (200 << 16) - 0x328000);
    int32_t back[2];
    t.window_fixed_to_picture_fixed(w, back);
    EXPECT_EQ(back[0], p[0]);
    EXPECT_EQ(back[1], p[1]);

    Point pt{10, 20}, wp;
    t.picture_point_to_window_point(pt, wp);
    EXPECT_EQ(wp.h, 70);
    EXPECT_EQ(wp.v, 159); // the anchor 0x328000 is 50.5: 10 - 50.5 + 200 = 159.5 floors to 159
    t.window_point_to_picture_point(wp, wp);
    EXPECT_EQ(wp.h, 20);
    EXPECT_EQ(wp.v, 9); // 159 - 200 + 50.5 = 9.5: a floor again, not a rounding

    // Vectors ignore both anchors.
    int32_t v[2] = {0x30000, -0x20000};
    t.picture_fixed_to_window_fixed_vector(v, v);
    EXPECT_EQ(v[0], 0x30000);
    EXPECT_EQ(v[1], -0x20000);
    t.window_fixed_to_picture_fixed_vector(v, v);
    EXPECT_EQ(v[0], 0x30000);
    EXPECT_EQ(v[1], -0x20000);
}

TEST(CanvasTransforms, PointForms)
{
    // 200 %: window = 2 (picture - (10, 20)) + (100, 100).
    CanvasTransforms t = Made(10 << 16, 20 << 16, 100 << 16, 100 << 16, 0x20000, kIdentity);
    Point p{25, 12}; // v, h
    int32_t f[2];
    t.picture_point_to_window_fixed(p, f);
    EXPECT_EQ(f[0], 104 << 16);
    EXPECT_EQ(f[1], 110 << 16);
    Point w;
    const int32_t half[2] = {(12 << 16) + 0x8000, (25 << 16) + 0x4000};
    t.picture_fixed_to_window_point(half, w);
    EXPECT_EQ(w.h, 105);
    EXPECT_EQ(w.v, 110); // 110.5 floors
    t.window_point_to_picture_fixed(Point{110, 105}, f);
    EXPECT_EQ(f[0], (12 << 16) + 0x8000);
    EXPECT_EQ(f[1], 25 << 16);
    const int32_t windowFixed[2] = {105 << 16, 111 << 16};
    t.window_fixed_to_picture_point(windowFixed, w);
    EXPECT_EQ(w.h, 12);
    EXPECT_EQ(w.v, 25);
    double real[2];
    const int32_t third[2] = {(10 << 16) + 1, 20 << 16};
    t.picture_fixed_to_window_real64(third, real);
    EXPECT_DOUBLE_EQ(real[0], double(100 << 16) + 2.0); // unrounded
    EXPECT_DOUBLE_EQ(real[1], double(100 << 16));
}

TEST(CanvasTransforms, RoundTripLosesAtMostAUnitPerConversion)
{
    // Zooms whose way back is exact in 16.16, so only the truncation of the
    // two conversions is lost.
    for (int32_t zoom : {0x10000, 0x8000, 0x20000, 0x40000})
    {
        CanvasTransforms t = Made(0x123456, 0x234567, (400 << 16) + 3, 300 << 16, zoom, kIdentity);
        for (int32_t x = -0x50000; x <= 0x50000; x += 0x1357)
        {
            const int32_t p[2] = {x, -x / 3 + 7};
            int32_t w[2], back[2];
            t.picture_fixed_to_window_fixed(p, w);
            t.window_fixed_to_picture_fixed(w, back);
            EXPECT_LE(std::abs(back[0] - p[0]), 2) << zoom << " " << x;
            EXPECT_LE(std::abs(back[1] - p[1]), 2) << zoom << " " << x;
        }
    }
}

TEST(CanvasTransforms, RectanglesAndCorners)
{
    CanvasTransforms t = Made(0, 0, 0, 0, 0x10000, kIdentity);
    Rect r;
    // Left = right still covers one pixel.
    t.picture_rect_to_window_rect(Rect{5, 7, 9, 7}, r);
    ExpectRect(r, 5, 7, 10, 8);

    // Quarter turn at 100 %: 20 wide, 10 high becomes 11 wide, 21 high.
    CanvasTransforms q = Made(0, 0, 0, 0, 0x10000, kQuarterTurn);
    q.picture_rect_to_window_rect(Rect{0, 0, 10, 20}, r);
    EXPECT_EQ(r.right - r.left, 11);
    EXPECT_EQ(r.bottom - r.top, 21);
    ExpectRect(r, 0, -10, 21, 1);

    int32_t corners[8];
    q.picture_rect_to_window_rect4(Rect{0, 0, 10, 20}, corners);
    // (x, y) -> (-y, x): top-left, top-right, bottom-left, bottom-right.
    const int32_t expected[8] = {0, 0, 0, 20 << 16, -(10 << 16), 0, -(10 << 16), 20 << 16};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;

    // And back: the window rectangle maps onto the picture rectangle.
    q.window_rect_to_picture_rect(Rect{0, -10, 20, 0}, r);
    ExpectRect(r, 0, 0, 11, 21);
    q.window_rect_to_picture_rect4(Rect{0, -10, 20, 0}, corners);
    EXPECT_EQ(corners[0], 0);
    EXPECT_EQ(corners[1], 10 << 16);
}

TEST(CanvasTransforms, ZoomsFarOutOfRangeHoldTheEntriesTo32Bits)
{
    // 1/65536 % would need 65536 x 65536 in the window-to-picture entries,
    // 2^31 - 1 % the square of the zoom in the picture-to-window ones.
    const struct
    {
        int32_t zoom;
        int32_t pictureToWindowA, windowToPictureA;
    } cases[] = {
        {1, 1, INT32_MAX},
        {-1, -1, INT32_MIN},
        {INT32_MAX, INT32_MAX, 2},
        {0x20000, 0x20000, 0x8000},
    };
    for (const auto& c : cases)
    {
        CanvasTransforms t = Made(0, 0, 0, 0, c.zoom, kIdentity);
        EXPECT_EQ(t.picture_to_window.a, c.pictureToWindowA) << c.zoom;
        EXPECT_EQ(t.window_to_picture.a, c.windowToPictureA) << c.zoom;
        EXPECT_EQ(t.window_to_picture.b, 0) << c.zoom;
    }
}
