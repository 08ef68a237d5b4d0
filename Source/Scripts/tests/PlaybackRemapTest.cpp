#include "Source/Scripts/Playback.h"

#include "Platform/Memory/Memory.h"
#include "Source/Paths/Frisket.h"

#include <gtest/gtest.h>

namespace
{
playback_state Mapped(Rect recorded, Rect target)
{
    playback_state pbs{};
    EXPECT_TRUE(set_playback_remapping(&pbs, recorded, target));
    return pbs;
}
} // namespace

TEST(PlaybackRemap, ScalesRecordedRectangleOntoTarget)
{
    playback_state pbs = Mapped({0, 0, 100, 100}, {50, 50, 250, 250});
    EXPECT_EQ(pbs.scale_x, 131072);
    EXPECT_EQ(pbs.scale_y, 131072);
    EXPECT_TRUE(pbs.remap);
    Point p{10, 10};
    xform_pnt(&pbs, &p);
    EXPECT_EQ(p.h, 70);
    EXPECT_EQ(p.v, 70);
    short d = 10;
    xform_delta_x(&pbs, &d);
    EXPECT_EQ(d, 20);
    d = -10;
    xform_delta_y(&pbs, &d);
    EXPECT_EQ(d, -20);
    int32_t x = 10 << 16, y = 10 << 16;
    xform_fixed_pnt(&pbs, &x, &y);
    EXPECT_EQ(x, 70 << 16);
    Rect r{0, 0, 100, 100};
    xform_Rect(&pbs, &r);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 250);
}

TEST(PlaybackRemap, WholePixelsRoundHalvesUpAndNeverGoNegative)
{
    // Scale 1/2 from origin: 5 → 2.5 → 3, -1 → -0.5 → 0.
    playback_state pbs = Mapped({0, 0, 100, 100}, {0, 0, 50, 50});
    Point p{-1, 5};
    xform_pnt(&pbs, &p);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, 0);
    // Far negative: 0 for whole pixels, negative for 16.16 and doubles.
    Point q{-40, -40};
    xform_pnt(&pbs, &q);
    EXPECT_EQ(q.h, 0);
    int32_t x = -40 << 16, y = 0;
    xform_fixed_pnt(&pbs, &x, &y);
    EXPECT_EQ(x, -20 << 16);
    double dx = 0.25, dy = -40.0;
    xform_double_pnt(&pbs, &dx, &dy);
    EXPECT_EQ(dx, 8192.0 / 65536.0);
    // -40 × 65536 + 0.5 truncates toward zero first.
    EXPECT_EQ(dy, -1310719.0 / 65536.0);

    // Past the 16-bit range the 32-bit sum wraps, and the point stays a
    // point of the canvas: never negative.
    playback_state same = Mapped({0, 0, 100, 100}, {0, 30000, 100, 30100});
    Point far{0, 10000};
    xform_pnt(&same, &far);
    EXPECT_EQ(far.h, 0);
    Rect r{0, 10000, 0, 2767};
    xform_Rect(&same, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 32767);
}

// A reference rectangle without width or height divided by zero; it now
// leaves re-mapping off.
TEST(PlaybackRemap, EmptyReferenceRectangleLeavesRemappingOff)
{
    for (Rect recorded : {Rect{0, 0, 100, 0}, Rect{10, 0, 10, 100}})
    {
        playback_state pbs{};
        pbs.remap = 1;
        EXPECT_FALSE(set_playback_remapping(&pbs, recorded, {0, 0, 50, 50}));
        EXPECT_FALSE(pbs.remap);
    }
}

// Paths: every point up to the last-point index, sub-paths too; in a list
// only the paths that take part in the selection.
TEST(PlaybackRemap, PathsMapTheirPointsAndSubPaths)
{
    playback_state pbs = Mapped({0, 0, 100, 100}, {50, 50, 250, 250});
    frisket* path = newfrisket(3);
    ASSERT_NE(path, nullptr);
    for (int16_t i = 0; i < 3; ++i)
    {
        frisket_point(path, i)[0] = (10 + i) << 16;
        frisket_point(path, i)[1] = 10 << 16;
    }
    path->last_point = 1; // the third point is beyond the path
    frisket* sub = newfrisket(1);
    frisket_point(sub, 0)[0] = 0;
    frisket_point(sub, 0)[1] = -(5 << 16);
    insqueue(path->sub_paths.prev, &sub->link);
    SInt8 before = HGetState(path->points);

    xform_frisket(&pbs, path);
    EXPECT_EQ(frisket_point(path, 0)[0], 70 << 16);
    EXPECT_EQ(frisket_point(path, 1)[0], 72 << 16);
    EXPECT_EQ(frisket_point(path, 1)[1], 70 << 16);
    EXPECT_EQ(frisket_point(path, 2)[0], 12 << 16) << "past the last point";
    EXPECT_EQ(frisket_point(sub, 0)[0], 50 << 16);
    EXPECT_EQ(frisket_point(sub, 0)[1], 40 << 16) << "16.16 points may go below the target";
    EXPECT_EQ(HGetState(path->points), before) << "the lock is given back";
    freefrisket(path);
}

TEST(PlaybackRemap, AQueueMapsOnlyTheSelectedPaths)
{
    playback_state pbs = Mapped({0, 0, 100, 100}, {50, 50, 250, 250});
    queue paths;
    initqueue(&paths);
    frisket* in = newfrisket(1);
    frisket* out = newfrisket(1);
    frisket* empty = newfrisket(0);
    in->flags = kFrisketSelected;
    empty->flags = kFrisketSelected;
    frisket_point(in, 0)[0] = frisket_point(out, 0)[0] = 1 << 16;
    for (frisket* p : {in, out, empty})
        insqueue(paths.prev, &p->link);
    xform_frisket_queue(&pbs, &paths);
    EXPECT_EQ(frisket_point(in, 0)[0], 52 << 16);
    EXPECT_EQ(frisket_point(out, 0)[0], 1 << 16);
    free_frisket_queue(&paths);
    EXPECT_TRUE(emptyqueue(&paths));
}
