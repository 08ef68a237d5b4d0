#include "PerspectiveGuidesData.h"

#include <gtest/gtest.h>

TEST(PerspectiveGuidesData, DefaultsAndEnabledPoints)
{
    PerspectiveGuidesData d;
    EXPECT_FALSE(d.initialised);
    EXPECT_TRUE(d.horizon_visible);
    EXPECT_EQ(d.primary_color, 0x00FF00u);
    EXPECT_EQ(d.horizon_color, 0xC02020u);
    EXPECT_EQ(d.EnabledPointCount(), 0);
    d.points[0].enabled = d.points[2].enabled = true;
    d.vanishing_points = 2; // the third is not in use
    EXPECT_EQ(d.EnabledPointCount(), 1);
    d.vanishing_points = 99; // never beyond the three records
    EXPECT_EQ(d.EnabledPointCount(), 2);
    d.points[0].position = 0;
    EXPECT_EQ(d.points[0].position.x, 0);
}
