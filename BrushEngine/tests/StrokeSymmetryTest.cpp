// The symmetry copies of a sample: how many, in which order, and where.
#include "CloneFixture.h"

#include "BrushEngine/StrokeSymmetry.h"

#include <cmath>
#include <vector>

namespace
{
using StrokeSymmetryTest = CloneTest;

TEST_F(StrokeSymmetryTest, MirrorAngleZeroReflectsAcrossTheCentre)
{
    StrokeParams params{};
    const double centre[2] = {100, 40};
    int32_t xy[2] = {30 << 16, 7 << 16};
    int32_t bearing = 0, rotation = 0;
    mirror_point(xy, &bearing, &rotation, params, 0, centre);
    EXPECT_EQ(xy[0], 170 << 16);
    EXPECT_EQ(xy[1], 7 << 16);
    // On a layer the centre is taken into the layer's coordinates.
    layer* L = new layer;
    L->origin_h = 20;
    Host().main_drawing_picture = L;
    int32_t onLayer[2] = {30 << 16, 7 << 16};
    mirror_point(onLayer, &bearing, &rotation, params, 0, centre);
    EXPECT_EQ(onLayer[0], 130 << 16);
    Host().main_drawing_picture = nullptr;
    delete L;
}

TEST_F(StrokeSymmetryTest, CountsOfCopiesAndChainedReflections)
{
    StrokeParams params{};
    const double centre[2] = {50, 50};
    const double angles[14] = {0, M_PI / 3, 2 * M_PI / 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int count : {0, 1, 3, 14})
    {
        BrushSavePnt sample{};
        sample.x = 60 << 16;
        sample.y = 50 << 16;
        std::vector<int> copies;
        std::vector<std::pair<int32_t, int32_t>> at;
        for_each_symmetry_copy(sample, params, count, angles, 0, centre,
                               [&](int k, const BrushSavePnt& s)
                               {
                                   copies.push_back(k);
                                   at.emplace_back(s.x, s.y);
                               });
        const int n = count > 12 ? 12 : count;
        const size_t expected = n == 0 ? 1 : size_t(2 * n);
        ASSERT_EQ(copies.size(), expected) << count;
        for (size_t k = 0; k < copies.size(); ++k)
            EXPECT_EQ(copies[k], int(k));
        EXPECT_EQ(sample.x, 60 << 16); // restored
        if (count == 3)
        {
            // Copy 1 reflects across the vertical line; copy 4 reflects copy
            // 3 again across the first angle: each acts on the previous one.
            EXPECT_EQ(at[1].first, 40 << 16);
            for (const auto& [x, y] : at)
            {
                const double dx = x / 65536.0 - 50, dy = y / 65536.0 - 50;
                EXPECT_NEAR(dx * dx + dy * dy, 100, 1e-3); // all on the circle of radius 10
            }
        }
    }
}
} // namespace
