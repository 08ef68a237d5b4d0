// The winding of shapes' outlines and their holes.
#include "Source/Shapes/ShapeOrientation.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"

#include "Source/Shapes/ShapeControlPoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using ControlPoint = shape_control_point;

// A polygon shape (straight segments: controls on the anchors); point i has
// reserved word i + 1 and flags 0x10000 | i.
shape* Polygon(const std::vector<std::pair<int, int>>& anchors, bool open = false)
{
    auto* s = new shape();
    s->kind = kCruiserShape;
    const int n = int(anchors.size());
    s->last_point = int16_t(n);
    s->points = NewHandleClear(Size((n + 1) * sizeof(ControlPoint)));
    auto* p = reinterpret_cast<ControlPoint*>(*s->points);
    for (int i = 0; i < n; ++i)
    {
        const auto [x, y] = anchors[size_t(i)];
        const auto [nx, ny] = anchors[size_t((i + 1) % n)];
        p[i].flags = 0x10000u | uint32_t(i);
        p[i].anchor[0] = x << 16, p[i].anchor[1] = y << 16;
        p[i].control_a[0] = x << 16, p[i].control_a[1] = y << 16;
        p[i].control_b[0] = nx << 16, p[i].control_b[1] = ny << 16;
        p[i].extra[0] = uint32_t(i + 1);
    }
    p[n] = p[0];
    s->flags = open ? 0x1 : 0;
    return s;
}

std::vector<std::pair<int, int>> Anchors(const shape* s)
{
    std::vector<std::pair<int, int>> out;
    const auto* p = reinterpret_cast<const ControlPoint*>(*s->points);
    for (int i = 0; i <= s->last_point; ++i)
        out.emplace_back(p[i].anchor[0] >> 16, p[i].anchor[1] >> 16);
    return out;
}

// On screen (y down): (0,0) (10,0) (10,10) (0,10) runs clockwise.
const std::vector<std::pair<int, int>> kClockwise = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<std::pair<int, int>> kOtherWay = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
} // namespace

TEST(ShapeOrientation, ReversesOnlyOutlinesRunningTheOtherWay)
{
    struct Case
    {
        std::vector<std::pair<int, int>> anchors;
        bool open;
        int direction;
        std::vector<std::pair<int, int>> expected; // with the closing copy
    } cases[] = {
        {kClockwise, false, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {kClockwise, false, 1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {kOtherWay, false, 1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {kOtherWay, false, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {kClockwise, true, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {{{3, 4}}, false, 1, {{3, 4}, {3, 4}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.anchors.size() << (c.open ? " open " : " closed ") << c.direction);
        shape* s = Polygon(c.anchors, c.open);
        orient_shape(s, c.direction);
        EXPECT_EQ(Anchors(s), c.expected);
        dispose_cruiser(s);
    }
}

TEST(ShapeOrientation, AReversedOutlineKeepsItsSegmentsAndPointData)
{
    shape* s = Polygon(kClockwise);
    // A curved first segment: controls off the anchors.
    auto* p = reinterpret_cast<ControlPoint*>(*s->points);
    p[0].control_a[0] = 3 << 16, p[0].control_a[1] = -2 << 16;
    p[0].control_b[0] = 7 << 16, p[0].control_b[1] = -2 << 16;
    p[4] = p[0];
    orient_shape(s, 1);
    p = reinterpret_cast<ControlPoint*>(*s->points);
    // The old first segment, (0,0) to (10,0), is now the last one, walked
    // from (10,0) back to (0,0) with its controls exchanged.
    EXPECT_EQ(p[3].anchor[0], 10 << 16);
    EXPECT_EQ(p[3].control_a[0], 7 << 16);
    EXPECT_EQ(p[3].control_b[0], 3 << 16);
    EXPECT_EQ(p[3].extra[0], 2u) << "point data stays with its anchor";
    EXPECT_EQ(p[1].extra[0], 4u);
    EXPECT_EQ(std::memcmp(&p[4], &p[0], sizeof(ControlPoint)), 0) << "the closing copy";
    dispose_cruiser(s);
}

TEST(ShapeOrientation, HolesRunOppositeToTheirOutlineAtEveryDepth)
{
    shape* outer = Polygon(kClockwise);
    shape* hole = Polygon(kClockwise);
    shape* island = Polygon(kOtherWay);
    insqueue(outer->children.prev, hole);
    insqueue(hole->children.prev, island);
    orient_shape(outer, 1);
    EXPECT_EQ(Anchors(outer)[1], std::make_pair(0, 10));
    EXPECT_EQ(Anchors(hole)[1], std::make_pair(10, 0));
    EXPECT_EQ(Anchors(island)[1], std::make_pair(0, 10));
    dispose_cruiser(outer);
}

TEST(ShapeOrientation, StorageTooShortForItsPointsIsLeftAlone)
{
    shape* s = Polygon(kOtherWay);
    s->last_point = 40;
    orient_shape(s, 0);
    s->last_point = 4;
    EXPECT_EQ(Anchors(s)[1], std::make_pair(0, 10));
    orient_shape(nullptr, 1);
    dispose_cruiser(s);
}
