// The outline walk, the flattener and the bounds of shapes with their
// strokes, curves, holes and handles.
#include "Source/Shapes/ShapeGeometry.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int32_t F(double v)
{
    return int32_t(v * 65536);
}

struct Anchor
{
    int x, y;
};

// A polygon (straight segments: each wing on its own anchor side).
shape* Polygon(const std::vector<Anchor>& anchors, bool open = false)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    const int n = int(anchors.size());
    s->last_point = int16_t(n);
    s->points = NewHandleClear(Size((n + 1) * sizeof(shape_control_point)));
    auto* p = reinterpret_cast<shape_control_point*>(*s->points);
    for (int i = 0; i < n; ++i)
    {
        const Anchor a = anchors[size_t(i)], next = anchors[size_t((i + 1) % n)];
        const bool last = open && i == n - 1;
        p[i].flags = last ? 0u : 0x10000u;
        p[i].anchor[0] = F(a.x), p[i].anchor[1] = F(a.y);
        p[i].control_a[0] = F(a.x), p[i].control_a[1] = F(a.y);
        p[i].control_b[0] = F(next.x), p[i].control_b[1] = F(next.y);
    }
    p[n] = p[0];
    if (open)
        s->flags |= kShapeOutlineOpen;
    return s;
}

shape_control_point* Points(shape* s)
{
    return reinterpret_cast<shape_control_point*>(*s->points);
}

// An open arch from (0, 0) to (40, 0) with both handles 40 below: the curve
// reaches y = 30 (at t = 0.5), its handles y = 40.
shape* Arch()
{
    shape* s = Polygon({{0, 0}, {40, 0}}, true);
    shape_control_point* p = Points(s);
    p[0].control_a[0] = F(0), p[0].control_a[1] = F(40);
    p[0].control_b[0] = F(40), p[0].control_b[1] = F(40);
    p[2] = p[0];
    return s;
}

void ExpectBounds(const shape* s, double l, double t, double r, double b)
{
    EXPECT_EQ(s->path_bounds[0], F(l));
    EXPECT_EQ(s->path_bounds[1], F(t));
    EXPECT_EQ(s->path_bounds[2], F(r));
    EXPECT_EQ(s->path_bounds[3], F(b));
}
} // namespace

TEST(ShapeGeometry, StraightSegmentsFlattenToTheirEnds)
{
    const int32_t b0[2] = {F(1), F(2)}, b3[2] = {F(9), F(7)};
    bezeval_t(b0, b0, b3, b3, F(1));
    ASSERT_EQ(bezcount, 2);
    EXPECT_EQ(bezarray[0].x, F(1));
    EXPECT_EQ(bezarray[0].t, 0);
    EXPECT_EQ(bezarray[1].y, F(7));
    EXPECT_EQ(bezarray[1].t, F(1));
}

TEST(ShapeGeometry, CurvesSplitAtLeastOnceAndAtMostEightDeep)
{
    const int32_t b0[2] = {0, 0}, b1[2] = {0, F(40)}, b2[2] = {F(40), F(40)}, b3[2] = {F(40), 0};
    bezeval_t(b0, b1, b2, b3, F(1000));
    EXPECT_EQ(bezcount, 5) << "one split even when flat enough";
    EXPECT_EQ(bezarray[2].t, F(0.5));
    EXPECT_EQ(bezarray[2].y, F(30));
    EXPECT_EQ(bezarray[4].x, F(40));
    EXPECT_EQ(bezarray[4].t, F(1));

    bezeval_t(b0, b1, b2, b3, 0);
    EXPECT_EQ(bezcount, kBezierMaxPoints) << "never flat: 256 leaves";
    for (int k = 1; k < bezcount; ++k)
        EXPECT_GE(bezarray[k].t, bezarray[k - 1].t);

    bezeval_t(b0, b1, b2, b3, F(1));
    EXPECT_GT(bezcount, 5);
    EXPECT_LT(bezcount, kBezierMaxPoints);
}

struct BoundsCase
{
    const char* what;
    uint32_t flags;
    int32_t stroke_width;
    uint8_t cap_join;
    int32_t miter_limit;
    double left, top, right, bottom;
    Rect pixels;
};

// A triangle with a sharp tip at (40, 10), whose miter reaches sqrt(17)
// half widths out, and two blunter corners at (0, 0) and (0, 20), whose
// miters reach 1.625 half widths out, to y = -1.28 and 21.28.
TEST(ShapeGeometry, BoundsFollowTheStrokeCapsAndMiters)
{
    const double tip = 40 + std::sqrt(17.0), up = -1.2807764, down = 21.2807764;
    const BoundsCase cases[] = {
        {"no stroke: the outline", 0, F(2), 0, F(10), 0, 0, 40, 20, Rect{0, 0, 20, 40}},
        {"stroke width 2, round join: half the width", kShapeHasStroke, F(2), 0x10, F(10), -1, -1, 41, 21,
         Rect{-1, -1, 21, 41}},
        {"miter join: the tips", kShapeHasStroke, F(2), 0x00, F(10), -1, up, tip, down, Rect{-2, -1, 22, 45}},
        {"limit 4: no tip at the sharp corner", kShapeHasStroke, F(2), 0x00, F(4), -1, up, 41, down,
         Rect{-2, -1, 22, 41}},
    };
    for (const BoundsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        shape* s = Polygon({{0, 0}, {40, 10}, {0, 20}});
        s->flags |= c.flags;
        s->stroke_width = c.stroke_width;
        s->cap_join = c.cap_join;
        s->miter_limit = c.miter_limit;
        shape_bounds(s);
        EXPECT_NEAR(s->path_bounds[0], c.left * 65536, 2);
        EXPECT_NEAR(s->path_bounds[1], c.top * 65536, 2);
        EXPECT_NEAR(s->path_bounds[2], c.right * 65536, 2);
        EXPECT_NEAR(s->path_bounds[3], c.bottom * 65536, 2);
        EXPECT_EQ(s->bounds.top, c.pixels.top);
        EXPECT_EQ(s->bounds.left, c.pixels.left);
        EXPECT_EQ(s->bounds.bottom, c.pixels.bottom);
        EXPECT_EQ(s->bounds.right, c.pixels.right);
        EXPECT_EQ(s->origin_h, c.pixels.left);
        EXPECT_EQ(s->origin_v, c.pixels.top);
        EXPECT_EQ(s->flags & kShapePointsLocked, 0u) << "the walk lets go of the points";
        delete s;
    }
}

TEST(ShapeGeometry, OpenOutlinesWithSquareCapsGrowByThreeQuartersOfTheWidth)
{
    shape* s = Polygon({{10, 10}, {30, 10}}, true);
    s->flags |= kShapeHasStroke;
    s->stroke_width = F(8);
    s->cap_join = 0x12; // square caps, round join
    shape_bounds(s);
    ExpectBounds(s, 4, 4, 36, 16);
    s->cap_join = 0x11; // round caps
    shape_bounds(s);
    ExpectBounds(s, 6, 6, 34, 14);
    delete s;
}

TEST(ShapeGeometry, CurvesBoundTheirPointsNotTheirHandles)
{
    shape* s = Arch();
    shape_bounds(s);
    ExpectBounds(s, 0, 0, 40, 30);
    EXPECT_EQ(s->bounds.bottom, 30);
    int32_t wings[4];
    ASSERT_TRUE(shape_wing_rect(s, wings));
    EXPECT_EQ(wings[3], F(40)) << "the handles reach further";
    EXPECT_EQ(wings[2], F(40));
    delete s;
}

TEST(ShapeGeometry, HolesKeepTheirOwnBoundsAndWidenTheParents)
{
    shape* outer = Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    shape* hole = Polygon({{5, 5}, {30, 5}, {30, 8}});
    insqueue(outer->children.prev, static_cast<queue*>(hole));
    shape_bounds(outer);
    ExpectBounds(outer, 0, 0, 30, 20);
    ExpectBounds(hole, 5, 5, 30, 8);
    EXPECT_EQ(outer->bounds.right, 30);
    delete outer;
}

TEST(ShapeGeometry, OnePointAndPointlessShapes)
{
    shape* dot = Polygon({{7, 9}});
    Points(dot)[0].control_a[0] = F(12);
    Points(dot)[1] = Points(dot)[0];
    shape_bounds(dot);
    ExpectBounds(dot, 7, 9, 12, 9);
    delete dot;

    auto* empty = new shape();
    empty->kind = kCruiserShape;
    empty->bounds = Rect{1, 2, 3, 4};
    shape_bounds(empty);
    EXPECT_EQ(empty->bounds.bottom - empty->bounds.top, 0) << "nothing to cover";
    EXPECT_EQ(empty->bounds.right - empty->bounds.left, 0);
    int32_t wings[4];
    EXPECT_FALSE(shape_wing_rect(empty, wings));
    delete empty;
    shape_bounds(nullptr);
}

namespace
{
int16_t HitAtY30(const flat_point& p, shape_control_point*)
{
    return p.y >= F(30) ? 1 : 0;
}
std::vector<int> gSegments;
int16_t RecordSegment(shape_control_point*, int32_t* in_wing, int32_t* anchor, int32_t*)
{
    gSegments.push_back(in_wing ? anchor[0] >> 16 : -1);
    return 0;
}
} // namespace

TEST(ShapeGeometry, AStoppingHitTellsWhereItWas)
{
    shape* s = Arch();
    shape_procs procs = std_shape_procs(PROCS_STOP_ON_HIT | PROCS_FLATTEN | PROCS_PICTURE_COORDS);
    procs.flat_next = HitAtY30;
    EXPECT_EQ(process_shape(s, procs), 1);
    EXPECT_EQ(return_shape, s);
    EXPECT_EQ(return_cpoint, 0);
    EXPECT_EQ(return_t, F(0.5));
    procs.flags |= PROCS_INVERT;
    EXPECT_EQ(process_shape(s, procs), 0);

    // Segment mode: an open outline's first point has no incoming wing.
    gSegments.clear();
    shape_procs segments = std_shape_procs(PROCS_BY_SEGMENT);
    segments.segment = RecordSegment;
    process_shape(s, segments);
    EXPECT_EQ(gSegments, (std::vector<int>{-1, 40}));
    delete s;
}

TEST(ShapeGeometry, TheLockIsLeftToItsOutermostHolder)
{
    shape s;
    const bool outer = lock_shape(&s);
    const bool inner = lock_shape(&s);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
    unlock_shape(&s, inner);
    EXPECT_NE(s.flags & kShapePointsLocked, 0u);
    unlock_shape(&s, outer);
    EXPECT_EQ(s.flags & kShapePointsLocked, 0u);
}

// Start-up installs the one shape-bounds service the layer walks (and the
// layer, shape and undo code above them) call.
TEST(ShapeGeometry, TheLayerWalksReachTheShapeBounds)
{
    InstallShapeGeometry();
    ASSERT_NE(layer_list_host.shape_bounds, nullptr);
    shape* s = Arch();
    Rect out{};
    compute_item_rect(s, &out);
    EXPECT_EQ(out.bottom, 30);
    EXPECT_EQ(out.right, 40);
    ExpectBounds(s, 0, 0, 40, 30);
    layer_list_host.shape_bounds = nullptr;
    delete s;
}
