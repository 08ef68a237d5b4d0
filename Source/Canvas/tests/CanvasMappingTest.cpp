#include "Canvas.h"
#include "CanvasHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A view of a width x height picture at scale (16.16) turned by angle, its
// centre on window (400, 300), with a raster of rasterW x rasterH.
void SetView(canvas& doc, int16_t width, int16_t height, int32_t scale, double angle, int32_t rasterW = 2001,
             int32_t rasterH = 1501)
{
    doc.width = width;
    doc.height = height;
    doc.view_scale = scale;
    const int32_t c = int32_t(std::lround(std::cos(angle) * 65536)),
                  s = int32_t(std::lround(std::sin(angle) * 65536));
    const int32_t m[4] = {c, s, -s, c};
    for (int i = 0; i < 4; ++i)
        doc.view_rotation_matrix[i] = m[i];
    doc.picture_anchor[0] = (int32_t(width) << 16) / 2;
    doc.picture_anchor[1] = (int32_t(height) << 16) / 2;
    doc.window_anchor[0] = 400 << 16;
    doc.window_anchor[1] = 300 << 16;
    doc.transforms.Init(doc.picture_anchor, doc.window_anchor, scale, doc.view_rotation_matrix);
    doc.raster_rect = {0, 0, rasterH, rasterW};
    doc.window_clip_rect = {0, 0, 600, 800};
}
} // namespace

TEST(CanvasMapping, PixelLengthsAtTheScale)
{
    const struct
    {
        int32_t scale;
        int32_t one;
        int32_t at_least_one;
    } cases[] = {
        {0x10000, 0x10000, 0x10000},
        {0x20000, 0x8000, 0x10000},
        {0x8000, 0x20000, 0x20000},
        // Before the view is set the scale is 0: taken as 100 %, never a
        // division by it.
        {0, 0x10000, 0x10000},
        {-0x10000, 0x10000, 0x10000},
    };
    canvas doc(false);
    for (const auto& c : cases)
    {
        doc.view_scale = c.scale;
        EXPECT_EQ(doc._one_pixel(), c.one) << std::hex << c.scale;
        EXPECT_EQ(doc._at_least_one_pixel(), c.at_least_one) << std::hex << c.scale;
    }
    doc.view_scale = 0;
    EXPECT_EQ(doc._picture_scale(0x30000), 0x30000);
    EXPECT_EQ(doc._window_scale(0x30000), 0x30000);
    doc.view_scale = 0x20000;
    EXPECT_EQ(doc._picture_scale(0x30000), 0x18000);
    EXPECT_EQ(doc._window_scale(0x30000), 0x60000);
    EXPECT_EQ(doc._window_scale(-3), -6);
}

TEST(CanvasMapping, PictureToWindowPairRoundsHalvesUpAndSaturates)
{
    const struct
    {
        int32_t scale;
        int16_t in;
        int16_t out;
    } cases[] = {
        {0x18000, 3, 5},
        {0x18000, -3, -4},
        {0x10000, 7, 7},
        {0x8000, 5, 3},
        // 32,767 at 200 % does not fit 32 bits in the product.
        {0x20000, 32767, 32767},
        {0x20000, -32768, -32768},
        {0x20000, 20000, 32767},
        {0, 9, 9},
    };
    canvas doc(false);
    for (const auto& c : cases)
    {
        doc.view_scale = c.scale;
        int16_t a = c.in, b = c.in;
        doc._picture_to_window_pair(&a, &b);
        EXPECT_EQ(a, c.out) << std::hex << c.scale << std::dec << " " << c.in;
        EXPECT_EQ(b, c.out);
    }
}

TEST(CanvasMapping, PictureCentreIsRasterCentreAtAnyScaleAndRotation)
{
    canvas doc(false);
    for (int32_t scale : {0x4000, 0x10000, 0x18000, 0x40000})
        for (double angle : {0.0, 0.3, 1.5707963267948966, 2.5, -0.7})
        {
            SetView(doc, 5, 8, scale, angle);
            const int32_t centre[2] = {2 << 16, 4 << 16}; // width 5 puts it at column 2
            long_point r;
            doc._picture_fixed_to_raster_long(centre, r);
            EXPECT_EQ(r.h, 1000) << scale << " " << angle;
            EXPECT_EQ(r.v, 750) << scale << " " << angle;
            int32_t back[2];
            doc._raster_long_to_picture_fixed(r, back);
            EXPECT_EQ(back[0], centre[0]);
            EXPECT_EQ(back[1], centre[1]);
        }
}

TEST(CanvasMapping, RasterConversionsAtTwiceTheSize)
{
    canvas doc(false);
    SetView(doc, 100, 60, 0x20000, 0.0, 1001, 501);
    // Ten pixels right of the centre (50, 30) is twenty raster pixels right.
    const int32_t p[2] = {60 << 16, 30 << 16};
    long_point r;
    doc._picture_fixed_to_raster_long(p, r);
    EXPECT_EQ(r.h, 520);
    EXPECT_EQ(r.v, 250);
    int32_t f24[2];
    doc._picture_fixed_to_raster_fixed24(p, f24);
    EXPECT_EQ(f24[0], 520 * 256);
    int32_t back[2];
    doc._raster_fixed24_to_picture_fixed(f24, back);
    EXPECT_EQ(back[0], 60 << 16);

    long_rect bounds;
    doc._raster_bounding_longrect(nullptr, bounds);
    EXPECT_EQ(bounds.left, 400);
    EXPECT_EQ(bounds.right, 600);
    EXPECT_EQ(bounds.top, 190);
    EXPECT_EQ(bounds.bottom, 310);
    int32_t corners[8];
    const Rect r4{0, 0, 10, 20};
    doc._picture_rect_to_raster_longrect4(r4, corners);
    EXPECT_EQ(corners[0], 400); // left, top
    EXPECT_EQ(corners[1], 190);
    EXPECT_EQ(corners[2], 440); // right, top
    EXPECT_EQ(corners[7], 210); // right, bottom: y
}

TEST(CanvasMapping, ScreenBoundsAreClippedToTheWindow)
{
    canvas doc(false);
    SetView(doc, 100, 100, 0x10000, 0.0);
    Rect out;
    const Rect inside{0, 0, 10, 10};
    EXPECT_TRUE(doc._screen_bounding_rect(&inside, out));
    EXPECT_EQ(out.left, 350);
    EXPECT_EQ(out.top, 250);
    EXPECT_EQ(out.right, 361);
    EXPECT_EQ(out.bottom, 261);

    doc.window_clip_rect = {0, 0, 100, 100}; // the picture lies beyond it
    EXPECT_FALSE(doc._screen_bounding_rect(&inside, out));
    doc._screen_bounding_rect_noclip(&inside, out);
    EXPECT_EQ(out.left, 350);
    doc._screen_bounding_rect_noclip(nullptr, out);
    EXPECT_EQ(out.right, 451);

    Point w{300, 400}, p;
    doc._window_point_to_picture_point(w, p);
    EXPECT_EQ(p.h, 50);
    EXPECT_EQ(p.v, 50);
}

TEST(CanvasMapping, WithoutWindowNothingIsAskedOfIt)
{
    canvas doc(false);
    EXPECT_EQ(doc.getWindow(), nullptr);
    EXPECT_EQ(doc.GetEditArea(), nullptr);
    doc.Invalidate();
    doc.Invalidate(Rect{0, 0, 5, 5});
    doc.UpdateWindowTitle();
}

TEST(CanvasMapping, SnapToGridGoesToThePictureAndBack)
{
    canvas doc(false);
    SetView(doc, 100, 100, 0x20000, 0.0);
    Point pt{301, 403};
    int32_t fixed[2], copy[2] = {0, 0};
    doc.SnapToGrid(pt, fixed, copy);
    EXPECT_EQ(fixed[0], (50 << 16) + 0x18000);
    EXPECT_EQ(copy[1], fixed[1]);
    EXPECT_EQ(pt.h, 403);
    EXPECT_EQ(pt.v, 301);

    // With snapping the point moves to the grid.
    canvas_host.snap_point_to_grid = [](int32_t point[2])
    {
        point[0] &= ~0xFFFFF; // every 16 pixels
        point[1] &= ~0xFFFFF;
    };
    doc.SnapToGrid(pt, fixed);
    EXPECT_EQ(fixed[0], 48 << 16);
    EXPECT_EQ(pt.h, 396);
    canvas_host.snap_point_to_grid = nullptr;
}
