#include "Source/Scripts/Playback.h"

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
