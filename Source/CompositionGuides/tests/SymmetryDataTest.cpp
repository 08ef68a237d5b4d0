#include "Source/CompositionGuides/SymmetryData.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(SymmetryData, ResetKeepsTheModeAndCentresOnTheDocument)
{
    CSymmetryData data;
    data.paintingMode = 1;
    data.symmetricalPainting = true;
    data.segmentNumber = 5;
    data.angleOffset = 1.0;
    data.color = 0xFF000000u;
    data.UpdatePlanes();
    EXPECT_EQ(data.planeCount, 5);
    data.ResetData(101, 300);
    EXPECT_EQ(data.paintingMode, 1);
    EXPECT_FALSE(data.symmetricalPainting);
    EXPECT_EQ(data.planeCount, 0);
    EXPECT_EQ(data.planeAngles[1], 0.0);
    EXPECT_EQ(data.angleOffset, 0.0);
    EXPECT_EQ(data.color, CSymmetryData::defaultColor);
    EXPECT_EQ(data.segmentNumber, 3);
    EXPECT_EQ(data.centerX, 150.0);
    EXPECT_EQ(data.centerY, 50.5);
    EXPECT_EQ(data.InitData(), 0);
    EXPECT_EQ(data.paintingMode, 0);
    EXPECT_EQ(data.centerX, 0.0);
}

TEST(SymmetryData, PlaneTables)
{
    const double pi = std::numbers::pi;
    const struct
    {
        int8_t mode;
        bool vertical, horizontal;
        int32_t segments;
        int32_t count;
        double angles[3];
    } cases[] = {
        {0, true, true, 3, 2, {0, pi / 2, 0}},
        {0, true, false, 3, 1, {0, 0, 0}},
        {0, false, true, 3, 1, {pi / 2, 0, 0}},
        {0, false, false, 3, 0, {0, 0, 0}},
        {1, true, false, 3, 3, {0, pi / 3, 2 * pi / 3}},
        {1, true, false, 1, 1, {0, 0, 0}},
        {1, true, false, 0, 0, {0, 0, 0}},
        // Past the table's twelve slots the count is held to them.
        {1, true, false, 40, 12, {0, pi / 12, 2 * pi / 12}},
    };
    for (const auto& c : cases)
    {
        CSymmetryData data;
        data.symmetricalPainting = true;
        data.paintingMode = c.mode;
        data.verticalPlane = c.vertical;
        data.horizontalPlane = c.horizontal;
        data.segmentNumber = c.segments;
        data.UpdatePlanes();
        EXPECT_EQ(data.planeCount, c.count) << int(c.mode) << " " << c.segments;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(data.planeAngles[i], c.angles[i])
                << int(c.mode) << " " << c.segments << " " << i;
        // A copy carries the same table.
        CSymmetryData copy;
        copy = data;
        EXPECT_EQ(copy.planeCount, data.planeCount);
    }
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
