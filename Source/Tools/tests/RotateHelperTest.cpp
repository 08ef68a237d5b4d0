#include "RotateHelper.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RotateHelper, QuarterTurnsAboutACentre)
{
    CRotateHelper r;
    r.SetRotateCenter(10, 20);
    r.SetRotateAngle(M_PI / 2);
    double x = 15, y = 20;
    r.Rotate(x, y);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 25, 1e-9);
    double cx = 10, cy = 20; // the centre stays
    r.Rotate(cx, cy);
    EXPECT_NEAR(cx, 10, 1e-12);
    EXPECT_NEAR(cy, 20, 1e-12);
    r.SetRotateAngle(0);
    x = 3, y = 4;
    r.Rotate(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}
