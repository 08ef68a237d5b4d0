#include "SymmetryData.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SymmetryData, PlanesFollowModeAndSwitches)
{
    CSymmetryData s;
    EXPECT_TRUE(s.plane_angles.empty()); // off by default
    s.ResetData(100, 300);
    EXPECT_EQ(s.center_x, 150.0);
    EXPECT_EQ(s.center_y, 50.0);

    s.symmetrical_painting = true;
    s.horizontal_plane = true;
    s.UpdatePlanes();
    ASSERT_EQ(s.plane_angles.size(), 2u);
    EXPECT_NEAR(s.plane_angles[0], M_PI / 2, 1e-12);
    EXPECT_NEAR(s.plane_angles[1], 0.0, 1e-12);

    s.painting_mode = 1;
    s.segments = 4;
    s.rotation = 0.5;
    s.UpdatePlanes();
    ASSERT_EQ(s.plane_angles.size(), 4u);
    EXPECT_NEAR(s.plane_angles[3], 0.5 + 3 * M_PI / 4, 1e-12);

    s.segments = 0; // never a division by zero
    s.UpdatePlanes();
    EXPECT_EQ(s.plane_angles.size(), 1u);
}

TEST(SymmetryData, GridControlRefreshReachesTheRegisteredPanel)
{
    int golden = 0, layout = 0;
    update_golden_grid_controls(true); // nobody registered: nothing happens
    GuideControls::golden = [&](bool) { ++golden; };
    GuideControls::layout = [&](bool) { ++layout; };
    update_golden_grid_controls(true);
    update_layout_grid_controls(true);
    update_layout_grid_controls(true);
    EXPECT_EQ(golden, 1);
    EXPECT_EQ(layout, 2);
    GuideControls::golden = nullptr;
    GuideControls::layout = nullptr;
}
