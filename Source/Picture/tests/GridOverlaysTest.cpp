#include "GridOverlays.h"

#include "CanvasTransforms.h"
#include "Source/CompositionGuides/SymmetryData.h"
#include "Source/Perspective/PerspectiveGuidesData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

TEST(GridOverlays, StoredGridsOfAnyValueGiveFewLines)
{
    // A grid record restored from a file may hold any floats: the lines stay
    // within four a pixel and the walk ends.
    struct Case
    {
        const char* what;
        float offset, spacing;
        size_t most;
    } cases[] = {
        {"lines far closer than a pixel", 0, 1e-30f, 4 * 20 + 1},
        {"a tenth of a pixel apart", 0, 0.1f, 4 * 20 + 1},
        {"a huge origin", 1e30f, 12, 3},
        {"an infinite spacing", 0, INFINITY, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<Line> lines;
        grid_def g = Layout(2, c.spacing);
        g.h_offset = c.offset;
        enumerate_layout_grid_lines(g, {0, 0, 20, 20}, Collect, &lines);
        EXPECT_LE(lines.size(), c.most) << c.what;
        for (const Line& l : lines)
        {
            EXPECT_GE(l.x0, 0) << c.what;
            EXPECT_LT(l.x0, 20 * P) << c.what;
        }
    }
    // A tenth of a pixel apart still reaches across the whole span.
    std::vector<Line> lines;
    enumerate_layout_grid_lines(Layout(2, 0.1f), {0, 0, 20, 20}, Collect, &lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.back().x0, 19 * P);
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

namespace
{
struct Overlay : ::testing::Test
{
    CanvasTransforms transforms;
    CSymmetryData symmetry;
    PerspectiveGuidesData guides;
    grid_def grid;
    grid_overlay_view view;
    std::vector<Line> lines;

    void SetUp() override
    {
        const int32_t anchor[2] = {0, 0}, identity[4] = {P, 0, 0, P};
        transforms.Init(anchor, anchor, P, identity);
        view.transforms = &transforms;
        view.height = 100;
        view.width = 100;
        view.grid = &grid;
        view.symmetry = &symmetry;
        view.perspective_guides = &guides;
        grid_tracing = false;
        GridOverlayHooks::draw_layout_grid = nullptr;
        GridOverlayHooks::draw_golden_grid = nullptr;
        GridOverlayHooks::rotation_point = nullptr;
    }
    void TearDown() override
    {
        grid_tracing = false;
        GridOverlayHooks::draw_layout_grid = nullptr;
        GridOverlayHooks::draw_golden_grid = nullptr;
        GridOverlayHooks::rotation_point = nullptr;
    }
    // A lone vanishing point at (100, 100) with one guide line to the right.
    void OnePoint()
    {
        guides.enabled = true;
        guides.guides_visible = true;
        guides.secondary_guides_visible = false;
        guides.horizon_visible = false;
        guides.vanishing_points = 1;
        guides.primary_opacity = 1.5f; // the guide width in pixels
        guides.points[0].enabled = true;
        guides.points[0].control_points = 1;
        guides.points[0].position.x = guides.points[0].position.y = 100 * P;
        guides.points[0].first.x = 200 * P;
        guides.points[0].first.y = 100 * P;
    }
};

int32_t F(double v)
{
    return int32_t(std::trunc(v * 65536.0 + 0.5));
}
} // namespace

TEST_F(Overlay, SymmetryPlanesLeaveAGapAroundTheirCircle)
{
    symmetry.planeCount = 2;
    symmetry.planeAngles[0] = 0.0;
    symmetry.planeAngles[1] = std::numbers::pi / 2;
    symmetry.centerX = symmetry.centerY = 50.0;
    symmetry.color = 0xFF8ECB2E;
    view.zoom = 2 * P; // r = 4 window pixels = 2 picture pixels
    draw_symmetry_planes(view, &lines, Collect);
    ASSERT_EQ(lines.size(), 4u + 16u);
    const double d = std::hypot(100.0, 100.0);
    EXPECT_EQ(lines[0], (Line{F(50 - d), F(50), F(48), F(50), 0x008ECB2E, P}));
    EXPECT_EQ(lines[1], (Line{F(50 + d), F(50), F(52), F(50), 0x008ECB2E, P}));
    EXPECT_EQ(lines[4].x0, F(52)) << "the circle starts at the rotation";
    EXPECT_EQ(lines[4].y0, F(50));

    lines.clear();
    symmetry.planeCount = 0;
    draw_symmetry_planes(view, &lines, Collect);
    EXPECT_TRUE(lines.empty()) << "no planes, no centre circle";
}

TEST_F(Overlay, AGuideLineRunsToTheBoundAndTheToolHighlightsIt)
{
    OnePoint();
    draw_perspective_guides(view, &lines, Collect);
    ASSERT_EQ(lines.size(), 16u + 1u);
    EXPECT_EQ(lines[0].width, F(1.5));
    EXPECT_EQ(lines[0].x0, F(105)) << "a circle of five window pixels";
    EXPECT_EQ(lines[16], (Line{100 * P, 100 * P, 16000 * P, 100 * P, 0x00FF00, F(1.5)}));

    lines.clear();
    view.perspective_tool_active = true;
    view.tool_state = 2;
    view.tool_point = 0;
    view.tool_line = 0;
    draw_perspective_guides(view, &lines, Collect);
    ASSERT_EQ(lines.size(), 16u + 1u + 4u) << "with the line's square handle";
    EXPECT_EQ(lines[16].colour, 0xFF0000u);
    EXPECT_EQ(lines[16].width, P);
    EXPECT_EQ(lines[17].x0, F(203)) << "three window pixels around the control point";
    EXPECT_EQ(lines[0].colour, 0x00FF00u) << "state 2 leaves the circle";
}

TEST_F(Overlay, DensityLinesAndTheHorizonOfALonePoint)
{
    OnePoint();
    guides.guides_visible = false;
    guides.secondary_guides_visible = true;
    guides.secondary_density = 0.0f;
    guides.secondary_opacity = 1.0f;
    guides.horizon_visible = true;
    guides.horizon_opacity = 2.0f;
    draw_perspective_guides(view, &lines, Collect);
    // f = 0.35^4; m = floor(f·180·2) + 1 = 6; with the guide lines hidden
    // the count starts at 0: seven lines, the first along the guide line.
    ASSERT_EQ(lines.size(), 7u + 1u);
    EXPECT_EQ(lines[0], (Line{100 * P, 100 * P, 16000 * P, 100 * P, 0x00FF00, P}));
    const double angle = 2 * std::numbers::pi / 7;
    EXPECT_NEAR(std::atan2(lines[1].y1 - lines[1].y0, lines[1].x1 - lines[1].x0), angle, 1e-4);
    EXPECT_EQ(lines[7], (Line{F(-16000), 100 * P, 16000 * P, 100 * P, 0xC02020, 2 * P}))
        << "trunc(v·65536 + 0.5)";
}

TEST_F(Overlay, TheRadidezuFeatureDrawsOnlyTheGrid)
{
    grid_tracing = true;
    grid.grid_type = 3;
    view.symmetry_shown = true;
    symmetry.planeCount = 1;
    OnePoint();
    static int layout_calls;
    layout_calls = 0;
    view.layout_grid_shown = true;
    GridOverlayHooks::draw_layout_grid = [](const grid_overlay_view&, void*, grid_line_proc)
    { ++layout_calls; };
    view.radidezu_ui = true;
    enumerate_overlay_lines(view, &lines, {0, 0, 30, 30}, Collect, Collect);
    EXPECT_EQ(lines.size(), 3u) << "rows 0, 12 and 24 only";
    EXPECT_EQ(layout_calls, 0);

    lines.clear();
    view.radidezu_ui = false;
    enumerate_overlay_lines(view, &lines, {0, 0, 30, 30}, Collect, Collect);
    EXPECT_EQ(layout_calls, 1);
    EXPECT_EQ(lines.size(), 3u + (2u + 16u) + (16u + 1u));
}

TEST_F(Overlay, RenderGridDrawsIntoTheSpan)
{
    grid_tracing = true;
    grid.grid_type = 3; // rows every 12 pixels
    grid.grid_color = 0x000000FF;
    std::vector<uint32_t> span(20 * 20, 0x40000000);
    render_grid(view, span.data(), {0, 0, 20, 20});
    // The row at y = 12 lies on a pixel edge: rows 11 and 12 half covered.
    EXPECT_EQ(span[11 * 20 + 5], 0x40000080u);
    EXPECT_EQ(span[12 * 20 + 5], 0x40000080u);
    EXPECT_EQ(span[5 * 20 + 5], 0x40000000u);

    // A span beyond the picture's bottom gets no grid.
    std::vector<uint32_t> outside(10 * 10, 0x40000000);
    render_grid(view, outside.data(), {110, 0, 120, 10});
    EXPECT_EQ(outside, std::vector<uint32_t>(10 * 10, 0x40000000));
    // The span's window rectangle is subtracted: window row 24 is its row 4.
    std::vector<uint32_t> lower(10 * 10, 0);
    render_grid(view, lower.data(), {20, 0, 30, 10});
    EXPECT_EQ(lower[3 * 10 + 2], 0x00000080u);
    EXPECT_EQ(lower[4 * 10 + 2], 0x00000080u);
}

TEST_F(Overlay, RotatingALineHighlightsItsHandlesNotTheLine)
{
    OnePoint();
    view.perspective_tool_active = true;
    view.tool_state = 5;
    GridOverlayHooks::rotation_point =
        [](const grid_overlay_view&, int32_t, int32_t, int index, double out[2])
    {
        out[0] = index == 0 ? 150.0 : 180.0;
        out[1] = 100.0;
        return true;
    };
    draw_perspective_guides(view, &lines, Collect);
    // Circle, guide line, square handle, two rotation handles, the red line.
    ASSERT_EQ(lines.size(), 16u + 1u + 4u + 8u + 1u);
    EXPECT_EQ(lines[0].colour, 0xFF0000u) << "the current point's circle";
    EXPECT_EQ(lines[16].colour, 0x00FF00u) << "the line itself is not highlighted";
    EXPECT_EQ(lines[17].colour, 0x00FF00u) << "nor its square handle";
    for (size_t i = 21; i < 29; ++i)
        EXPECT_EQ(lines[i].colour, 0xFF0000u) << "rotation handles " << i;
    EXPECT_EQ(lines[21].x0, F(152)) << "two window pixels around the rotation point";
    EXPECT_EQ(lines[29], (Line{200 * P, 100 * P, 100 * P, 100 * P, 0xFF0000, P}));
}
