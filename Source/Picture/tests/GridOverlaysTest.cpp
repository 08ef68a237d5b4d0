#include "GridOverlays.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Line
{
    int32_t x0, y0, x1, y1;
    uint32_t colour;
    int32_t width;
    bool operator==(const Line&) const = default;
};

void Collect(void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width)
{
    static_cast<std::vector<Line>*>(context)->push_back({x0, y0, x1, y1, colour, width});
}

constexpr int32_t P = 65536;

grid_def Layout(int16_t type, float spacing)
{
    grid_def g;
    g.grid_type = type;
    g.h_spacing = g.v_spacing = spacing;
    return g;
}
} // namespace

TEST(GridOverlays, DotsEveryTwelvePixels)
{
    std::vector<Line> lines;
    enumerate_layout_grid_lines(Layout(4, 12), {0, 0, 30, 30}, Collect, &lines);
    ASSERT_EQ(lines.size(), 9u);
    for (const Line& l : lines)
    {
        EXPECT_EQ(l.x0, l.x1) << "a dot, not a line";
        EXPECT_EQ(l.y0, l.y1);
        EXPECT_EQ(l.x0 % (12 * P), 0);
        EXPECT_EQ(l.width, P);
        EXPECT_EQ(l.colour, 0x008080FFu);
    }
}

TEST(GridOverlays, LinesByTypeKeepTheirPhase)
{
    std::vector<Line> lines;
    // Spacing 12.5 from origin 0: the first column left of x = 30 is 25, not 30.
    enumerate_layout_grid_lines(Layout(2, 12.5f), {0, 30, 10, 60}, Collect, &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Line{25 * P, 0, 25 * P, 10 * P, 0x008080FF, P}));
    EXPECT_EQ(lines[1].x0, int32_t(37.5 * P));
    EXPECT_EQ(lines[2].x0, 50 * P);

    lines.clear();
    enumerate_layout_grid_lines(Layout(1, 10), {0, 0, 20, 20}, Collect, &lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Line{0, 0, 20 * P, 0, 0x008080FF, P})) << "rows first";
    EXPECT_EQ(lines[2], (Line{0, 0, 0, 20 * P, 0x008080FF, P}));
    lines.clear();
    enumerate_layout_grid_lines(Layout(3, 10), {0, 0, 20, 20}, Collect, &lines);
    EXPECT_EQ(lines.size(), 2u);
    lines.clear();
    enumerate_layout_grid_lines(Layout(1, 0), {0, 0, 20, 20}, Collect, &lines);
    EXPECT_TRUE(lines.empty()) << "no spacing: nothing, and no endless loop";
}

TEST(GridOverlays, SpansOutsideThePictureDrawNothing)
{
    Rect r;
    EXPECT_FALSE(grid_rect_in_picture({0, 100, 10, 120}, 50, 80, &r));
    ASSERT_TRUE(grid_rect_in_picture({-5, 70, 10, 120}, 50, 80, &r));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 80);
}

TEST(GridOverlays, ShownGridPicksLayoutOrPerspective)
{
    grid_def g = Layout(1, 10);
    std::vector<Line> lines;
    const bool saved = grid_tracing;
    grid_tracing = false;
    enumerate_grid_lines(g, 20, 20, {0, 0, 20, 20}, {0, 0, 20, 20}, Collect, &lines);
    EXPECT_TRUE(lines.empty()) << "hidden";
    grid_tracing = true;
    enumerate_grid_lines(g, 20, 20, {0, 0, 20, 20}, {0, 0, 20, 20}, Collect, &lines);
    EXPECT_EQ(lines.size(), 4u);
    lines.clear();
    g.perspective_on = 1;
    enumerate_grid_lines(g, 100, 200, {0, 0, 20, 20}, {0, 0, 100, 200}, Collect, &lines);
    EXPECT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Line{0, 25 * P, 200 * P, 25 * P, 0x008080FF, P}))
        << "the horizon at the placed vanishing point";
    grid_tracing = saved;
}

TEST(GridOverlays, PerspectiveGridPlacementAndNearRows)
{
    grid_def g;
    g.perspective_spacing = 0;
    std::vector<Line> lines;
    enumerate_perspective_grid_lines(g, 400, 800, {0, 0, 400, 800}, Collect, &lines);
    EXPECT_EQ(g.perspective_spacing, 10) << "0 is drawn as 10 and stays 10";
    EXPECT_EQ(g.place_on_next_draw, 0);
    EXPECT_EQ(g.vanish.h, 200);
    EXPECT_EQ(g.vanish.v, 100);
    EXPECT_EQ(g.edges.h, 600);
    EXPECT_EQ(g.edges.v, 300);

    // The tick goes down from the vanishing point (it lies above the edge point).
    EXPECT_EQ(lines[1], (Line{200 * P, 100 * P, 200 * P, 90 * P, 0x008000FF, P}));
    // The nearest floor row: columns side by side, 10 pixels wide, on y = ey.
    bool found = false;
    for (const Line& l : lines)
        if (l.y0 == 300 * P && l.y1 == 300 * P && l.x0 == 395 * P && l.x1 == 405 * P &&
            l.colour == 0x008080FF)
            found = true;
    EXPECT_TRUE(found) << "the column i = 0 at depth 0 spans (W - d)/2 to (W + d)/2";
    // The nearest wall row stands at the edge point with courses d high.
    found = false;
    for (const Line& l : lines)
        if (l.x0 == 600 * P && l.x1 == 600 * P && l.y0 == 300 * P && l.y1 == 290 * P &&
            l.colour == 0x008000FF)
            found = true;
    EXPECT_TRUE(found);

    // Hidden families: only the horizon, the tick and the ground line.
    g.horizontal_visible = 0;
    g.vertical_visible = 0;
    lines.clear();
    enumerate_perspective_grid_lines(g, 400, 800, {0, 0, 400, 800}, Collect, &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (Line{0, 300 * P, 800 * P, 300 * P, 0x008080FF, P}));
}
