// The clone mapping from the host's reference points: each clone type with
// mapped points, the incomplete and degenerate sets, and the integer and
// 16.16 mappers' rounding and bounds.
#include "CloneFixture.h"

#include "BrushEngine/CloneMapping.h"

#include <cmath>

namespace
{
using CloneMappingTest = CloneTest;

Point Map(int h, int v)
{
    Point in{int16_t(v), int16_t(h)}, out{};
    map_clone_point(&in, &out);
    return out;
}

TEST_F(CloneMappingTest, OffsetCloneFromOnePointPair)
{
    SetPoints(1, 1, {{300, 80}}, {{100, 50}});
    refigure_clone_mapping();
    EXPECT_EQ(Host().clone_delta_h, -200);
    EXPECT_EQ(Host().clone_delta_v, -30);
    EXPECT_EQ(Host().master_clone_delta_h, -200);
    EXPECT_EQ(Host().master_clone_delta_v, -30);
    Point p = Map(310, 90);
    EXPECT_EQ(p.v, 60);
    EXPECT_EQ(p.h, 110);
    int32_t in[2] = {310 << 16, 90 << 16}, out[2];
    map_clone_fixed(in, out);
    EXPECT_EQ(out[0], 110 << 16);
    EXPECT_EQ(out[1], 60 << 16);
}

TEST_F(CloneMappingTest, EachCloneTypeMapsItsReferencePoints)
{
    struct Case
    {
        int type, max;
        std::vector<std::pair<double, double>> dest, src;
        int h, v;         // a document point
        int wantH, wantV; // its source point
    };
    const Case cases[] = {
        {0, 0, {}, {}, 17, 23, 17, 23},
        // Rotation by a quarter turn and scale 2.
        {2, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 5, 0, 100, 110},
        {2, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 0, -10, 120, 100},
        // Scale only: the direction stays the destination's.
        {3, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 10, 0, 120, 100},
        // Rotation only: the length stays the destination's.
        {4, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 10, 0, 100, 110},
        // Rotation with a reflection.
        {5, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 0, 5, 105, 100},
        {5, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}}, 4, 0, 100, 104},
        {6, 3, {{0, 0}, {10, 0}, {0, 10}}, {{100, 50}, {100, 70}, {80, 50}}, 10, 10, 80, 70},
        {7,
         4,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{100, 100}, {120, 100}, {120, 120}, {100, 120}},
         5,
         5,
         110,
         110},
        {8,
         4,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{100, 100}, {120, 100}, {120, 120}, {100, 120}},
         5,
         5,
         110,
         110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        TestBrushHost& h = Host();
        Variant().clone_type = uint8_t(c.type);
        h.clone_max = int16_t(c.max);
        h.clone_cnt = int16_t(c.dest.size());
        for (size_t i = 0; i < c.dest.size(); ++i)
        {
            h.clone_dest[2 * i] = c.dest[i].first, h.clone_dest[2 * i + 1] = c.dest[i].second;
            h.clone_dest_h[i] = int16_t(c.dest[i].first), h.clone_dest_v[i] = int16_t(c.dest[i].second);
            h.clone_src[2 * i] = c.src[i].first, h.clone_src[2 * i + 1] = c.src[i].second;
            h.clone_org_h[i] = int16_t(c.src[i].first), h.clone_org_v[i] = int16_t(c.src[i].second);
        }
        refigure_clone_mapping();
        // Whole pixels truncate: compare through the 16.16 mapper, rounded.
        int32_t in[2] = {c.h << 16, c.v << 16}, out[2];
        map_clone_fixed(in, out);
        EXPECT_NEAR(out[0] / 65536.0, c.wantH, 1e-3);
        EXPECT_NEAR(out[1] / 65536.0, c.wantV, 1e-3);
    }
}

TEST_F(CloneMappingTest, IncompleteSetsResetTheMapping)
{
    SetPoints(2, 2, {{0, 0}, {10, 0}}, {{100, 100}, {100, 120}});
    refigure_clone_mapping();
    EXPECT_NE(Map(5, 5).h, 5);
    Host().clone_awaiting = 1;
    refigure_clone_mapping();
    EXPECT_EQ(Map(5, 7).h, 5);
    EXPECT_EQ(Map(5, 7).v, 7);
    // Mode 1 adds nothing.
    SetPoints(1, 1, {{300, 80}}, {{100, 50}});
    refigure_clone_mapping();
    Host().clone_cnt = 0;
    refigure_clone_mapping();
    EXPECT_EQ(Host().clone_delta_h, 0);
    EXPECT_EQ(Map(31, 9).h, 31);
    // Mode 4 keeps the quad mapping it had.
    SetPoints(8, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{100, 100}, {120, 100}, {120, 120}, {100, 120}});
    refigure_clone_mapping();
    Host().clone_cnt = 3;
    refigure_clone_mapping();
    EXPECT_EQ(Map(5, 5).h, 110);
}

// Coinciding points never divide by zero: a length below 0.01 counts as
// 1.0 (types 3 to 5), and a zero determinant keeps the identity (types 2
// and 6, which divided by it before).
TEST_F(CloneMappingTest, DegeneratePointSetsGiveFiniteMaps)
{
    struct Case
    {
        int type, max;
        std::vector<std::pair<double, double>> dest, src;
        bool identity;
    };
    const Case cases[] = {
        {3, 2, {{0, 0}, {10, 0}}, {{50, 50}, {50, 50}}, false},
        {4, 2, {{0, 0}, {10, 0}}, {{50, 50}, {50, 50}}, false},
        {5, 2, {{0, 0}, {10, 0}}, {{50, 50}, {50, 50}}, false},
        {3, 2, {{7, 7}, {7, 7}}, {{50, 50}, {60, 50}}, false},
        {2, 2, {{7, 7}, {7, 7}}, {{50, 50}, {60, 50}}, true},
        {6, 3, {{0, 0}, {5, 5}, {10, 10}}, {{1, 2}, {3, 4}, {5, 9}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::initializer_list<std::pair<double, double>> none{};
        (void)none;
        TestBrushHost& h = Host();
        Variant().clone_type = uint8_t(c.type);
        h.clone_max = int16_t(c.max);
        h.clone_cnt = int16_t(c.dest.size());
        for (size_t i = 0; i < c.dest.size(); ++i)
        {
            h.clone_dest_h[i] = int16_t(c.dest[i].first), h.clone_dest_v[i] = int16_t(c.dest[i].second);
            h.clone_org_h[i] = int16_t(c.src[i].first), h.clone_org_v[i] = int16_t(c.src[i].second);
        }
        refigure_clone_mapping();
        for (double m : clone_lxf)
            EXPECT_TRUE(std::isfinite(m));
        if (c.identity)
        {
            EXPECT_EQ(Map(13, 21).h, 13);
            EXPECT_EQ(Map(13, 21).v, 21);
        }
    }
}

TEST_F(CloneMappingTest, IntegerMappingsHoldToSixteenBits)
{
    // Affine: scale 1000 sends (100, 100) far past the bound.
    SetPoints(3, 2, {{0, 0}, {1, 0}}, {{0, 0}, {1000, 0}});
    refigure_clone_mapping();
    EXPECT_EQ(Map(100, 100).h, 32767);
    EXPECT_EQ(Map(-100, -100).v, -32768);
    // Quad: the source quad lies beyond 32767; the result wrapped before.
    SetPoints(7, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{30000, 0}, {40000, 0}, {40000, 10}, {30000, 10}});
    refigure_clone_mapping();
    EXPECT_EQ(Map(5, 5).h, 32767);
    EXPECT_EQ(Map(5, 5).v, 5);
}

TEST_F(CloneMappingTest, FixedQuadMapAddsAHalfAndTruncatesTowardZero)
{
    SetPoints(8, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{-1.7, 0}, {8.3, 0}, {8.3, 10}, {-1.7, 10}});
    refigure_clone_mapping();
    int32_t in[2] = {0, 0}, out[2];
    map_clone_fixed(in, out);
    EXPECT_EQ(out[0], -111410); // not -111411
    EXPECT_EQ(out[1], 0);
}

TEST_F(CloneMappingTest, FourPointTilingWrapsOutsidePointsIntoTheSource)
{
    SetPoints(7, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{100, 100}, {120, 100}, {120, 120}, {100, 120}});
    Variant().clone_flags = kClone4PtTiling;
    refigure_clone_mapping();
    // (12.5, -5) is (1.25, -0.5) of the square, used as (0.25, 0.5).
    int32_t in[2] = {int32_t(12.5 * 65536), -5 * 65536}, out[2];
    map_clone_fixed(in, out);
    EXPECT_EQ(out[0], 105 << 16);
    EXPECT_EQ(out[1], 110 << 16);
    Variant().clone_flags = 0;
    map_clone_fixed(in, out);
    EXPECT_EQ(out[0], 125 << 16);
    EXPECT_EQ(out[1], 90 << 16);
}

TEST_F(CloneMappingTest, SetIdentityMappingByMode)
{
    SetPoints(1, 1, {{300, 80}}, {{100, 50}});
    refigure_clone_mapping();
    set_identity_mapping();
    EXPECT_EQ(Host().clone_delta_h, 0);
    EXPECT_EQ(Host().master_clone_delta_v, 0);
    SetPoints(6, 3, {{0, 0}, {10, 0}, {0, 10}}, {{100, 50}, {100, 70}, {80, 50}});
    refigure_clone_mapping();
    set_identity_mapping();
    EXPECT_EQ(Map(4, 9).h, 4);
    Point out{};
    map_clone_short(4, 9, &out);
    EXPECT_EQ(out.v, 9);
}
} // namespace
