// The bilinear warp renderer (triangles, subdivision, tiles, wrap-around)
// and the mapped stroke drawn through it (joins, arcs, profiles, texture
// scale), with the rendered brush that feeds it.
#include "TestBrushHost.h"

#include "BrushEngine/BilinearWarpRenderer.h"
#include "BrushEngine/BrushClasses.h"
#include "BrushEngine/BrushColorFunctions.h"
#include "BrushEngine/BrushExpressions.h"
#include "BrushEngine/MappedStroke.h"
#include "BrushEngine/ObjectBrushes.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Resampling/Mip.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/Picture.h"

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
CPoint2D P(float x, float y)
{
    CPoint2D p;
    p.x = x;
    p.y = y;
    return p;
}

float Distance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Visit
{
    int x, y;
    float sx, sy;
};

// A pixel procedure that records where it was called and marks the pixel.
struct Recorder
{
    std::vector<Visit> visits;
    static void Proc(void* self, uint32_t* target, float sx, float sy, int16_t x, int16_t y, int16_t, int16_t,
                     picture*, bool)
    {
        static_cast<Recorder*>(self)->visits.push_back({x, y, sx, sy});
        *target = 0x00FF0000;
    }
    static void Proc8(void* self, uint8_t* target, float sx, float sy, int16_t x, int16_t y, int16_t, int16_t,
                      picture*, bool)
    {
        static_cast<Recorder*>(self)->visits.push_back({x, y, sx, sy});
        *target = 255;
    }
    // Each row's first pixel and end (exclusive), in order.
    std::vector<std::tuple<int, int, int>> Rows() const
    {
        std::vector<std::tuple<int, int, int>> rows;
        for (const Visit& v : visits)
        {
            if (rows.empty() || std::get<0>(rows.back()) != v.y)
                rows.emplace_back(v.y, v.x, v.x + 1);
            else
                std::get<2>(rows.back()) = v.x + 1;
        }
        return rows;
    }
};

// A 480 x 480 layer over the host's pixels.
class RenderedStrokeTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        Host().pixels->valid = 1;
        holder = {Host().pixels, 2};
        document = std::make_unique<canvas>(false);
        document->height = document->width = 480;
        document->pd.holder = &holder;
        document->pd.attached = 1;
        Host().main_drawing_picture = document.get();
        Host().main_drawing_buffer = document.get();
        std::vector<uint32_t> row(480, 0x00FFFFFF);
        for (int r = 0; r < 480; ++r)
            Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
        Variant() = BrushDefinition();
    }
    void TearDown() override
    {
        document->pd.holder = nullptr;
        document.reset();
        Host().main_drawing_picture = nullptr;
        Host().main_drawing_buffer = nullptr;
        Host().clone_source = nullptr;
        BrushEngineTest::TearDown();
    }
    uint32_t Pixel(int x, int y)
    {
        uint32_t p = 0;
        Host().pixels->pb_get(int16_t(y), int16_t(x), 1, &p);
        return p;
    }
    void Renderer(CBilinearWarpRenderer& r, Recorder& rec, picture* target, float tolerance = 0.1f)
    {
        r.SetContext(target, document.get(), nullptr, tolerance);
        r.SetPixelProc(&rec, Recorder::Proc, Recorder::Proc8);
    }

    picture_database_holder holder{};
    std::unique_ptr<canvas> document;
};

TEST_F(RenderedStrokeTest, TrianglesFillTheRowsAndPixelsWhoseCentresTheyCover)
{
    struct Case
    {
        const char* name;
        CPoint2D a, b, c;
        std::vector<std::tuple<int, int, int>> rows; // row, first pixel, end
    } cases[] = {
        {"right triangle of side 4", P(0, 0), P(4, 0), P(0, 4), {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
        {"the same in another vertex order",
         P(0, 4),
         P(4, 0),
         P(0, 0),
         {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
        {"long edge on the left", P(4, 0), P(4, 4), P(0, 0), {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}, {3, 3, 4}}},
        {"cut by the target's left edge",
         P(-4, 0),
         P(4, 0),
         P(-4, 8),
         {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
        {"cut by the target's bottom", P(0, 14), P(4, 14), P(0, 18), {{14, 0, 4}, {15, 0, 3}}},
        {"collinear", P(0, 0), P(2, 2), P(4, 4), {}},
        {"within one row band", P(0, 0.2f), P(5, 0.5f), P(2, 0.9f), {}},
        {"below the target", P(0, 16), P(4, 16), P(0, 20), {}},
    };
    const CRect area(0, 0, 16, 16);
    for (const Case& c : cases)
    {
        CPicture target(&area);
        CBilinearWarpRenderer r;
        Recorder rec;
        Renderer(r, rec, nullptr);
        r.SetLowLevelContext(&target, false);
        const TBilinearTriangle t = {{c.a, c.b, c.c}, {P(0, 0), P(1, 0), P(0, 1)}};
        r.RasterizeTriangle(t, 0, 0, nullptr, false);
        EXPECT_EQ(rec.Rows(), c.rows) << c.name;
    }
}

TEST_F(RenderedStrokeTest, SourceCoordinatesFollowTheTriangleLinearly)
{
    const CRect area(0, 0, 16, 16);
    CPicture target(&area);
    CBilinearWarpRenderer r;
    Recorder rec;
    Renderer(r, rec, nullptr);
    r.SetLowLevelContext(&target, false);
    // Source = destination + (10, 20), then a map that doubles x.
    const TBilinearTriangle shifted = {{P(0, 0), P(8, 0), P(0, 8)}, {P(10, 20), P(18, 20), P(10, 28)}};
    r.RasterizeTriangle(shifted, 0, 0, nullptr, false);
    ASSERT_EQ(rec.visits.size(), 36u);
    for (const Visit& v : rec.visits)
    {
        EXPECT_NEAR(v.sx, 10 + v.x, 1e-4) << v.x << ", " << v.y;
        EXPECT_NEAR(v.sy, 20 + v.y, 1e-4) << v.x << ", " << v.y;
    }
    rec.visits.clear();
    const TBilinearTriangle doubled = {{P(0, 0), P(8, 0), P(0, 8)}, {P(0, 0), P(16, 0), P(0, 8)}};
    r.RasterizeTriangle(doubled, 0, 0, nullptr, false);
    for (const Visit& v : rec.visits)
        EXPECT_NEAR(v.sx, 2.0f * v.x, 1e-4) << v.x << ", " << v.y;
}

TEST_F(RenderedStrokeTest, QuadrilateralsAreSubdividedUntilFlatOrSixLevelsDeep)
{
    const CPoint2D square[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
    const CPoint2D parallelogram[4] = {P(0, 0), P(10, 0), P(14, 10), P(4, 10)};
    // Twist (2, 4), length 4.47: flat under 0.1 after three halvings of
    // each side (4.47 / 64), 4^3 quadrilaterals.
    const CPoint2D twisted[4] = {P(0, 0), P(10, 0), P(12, 14), P(0, 10)};
    struct Case
    {
        const char* name;
        const CPoint2D* shape;
        float tolerance;
        int64_t triangles;
    } cases[] = {
        {"parallelogram, 0.01", parallelogram, 0.01f, 2},
        {"parallelogram, 100", parallelogram, 100.0f, 2},
        {"twisted, 5", twisted, 5.0f, 2},
        {"twisted, 0.1", twisted, 0.1f, 128},
        {"parallelogram, 0", parallelogram, 0.0f, 8192},
        {"twisted, 0", twisted, 0.0f, 8192},
    };
    for (const Case& c : cases)
    {
        CBilinearWarpRenderer r;
        Recorder rec;
        Renderer(r, rec, nullptr, c.tolerance);
        CRect changed;
        r.Render(c.shape, square, changed, false);
        EXPECT_EQ(r.trianglesOutput, c.triangles) << c.name;
        EXPECT_EQ(r.subdivisionDepth, 0) << c.name;
    }
}

TEST_F(RenderedStrokeTest, TrianglesOnThePictureAcrossTilesAndTheChangedRectangle)
{
    struct Case
    {
        const char* name;
        CPoint2D a, b, c;
        CRect changed; // top, left, bottom, right; empty: null
        size_t pixels;
    } cases[] = {
        // 8 + 7 + ... + 1 pixels over four tiles.
        {"across a tile corner", P(236, 236), P(244, 236), P(236, 244), CRect(236, 236, 244, 244), 36},
        {"left of the picture", P(-20, 10), P(-12, 10), P(-20, 18), CRect(), 0},
        {"above the picture", P(10, -20), P(18, -20), P(10, -12), CRect(), 0},
        // Four rows of four: the rest lies outside.
        {"sticking out at the bottom right", P(476, 476), P(484, 476), P(476, 484), CRect(476, 476, 484, 484),
         16},
    };
    for (const Case& c : cases)
    {
        CBilinearWarpRenderer r;
        Recorder rec;
        Renderer(r, rec, document.get());
        CRect changed;
        r.RenderTriangle(c.a, c.b, c.c, P(0, 0), P(1, 0), P(0, 1), changed, false);
        if (c.pixels == 0)
            EXPECT_TRUE(changed.IsEmpty()) << c.name;
        else
            EXPECT_TRUE(changed.left == c.changed.left && changed.top == c.changed.top &&
                        changed.right == c.changed.right && changed.bottom == c.changed.bottom)
                << c.name << ": " << changed.left << ", " << changed.top << ", " << changed.right << ", "
                << changed.bottom;
        EXPECT_EQ(rec.visits.size(), c.pixels) << c.name;
        for (const Visit& v : rec.visits)
            EXPECT_EQ(Pixel(v.x, v.y), 0x00FF0000u) << c.name << " at " << v.x << ", " << v.y;
    }
}

TEST_F(RenderedStrokeTest, WrapAroundDrawsTheAliases)
{
    for (bool wrap : {false, true})
    {
        document->pattern_on = wrap;
        document->pattern_type = 1;
        CBilinearWarpRenderer r;
        Recorder rec;
        Renderer(r, rec, document.get());
        CRect changed;
        // Crosses the right edge by 4 pixels on row 100.
        r.RenderTriangle(P(472, 100), P(484, 100), P(472, 112), P(0, 0), P(1, 0), P(0, 1), changed, false);
        std::set<std::pair<int, int>> seen;
        for (const Visit& v : rec.visits)
            seen.insert({v.x, v.y});
        EXPECT_TRUE(seen.count({479, 100})) << "wrap " << wrap;
        EXPECT_EQ(seen.count({0, 100}) + seen.count({3, 100}), wrap ? 2u : 0u) << "wrap " << wrap;
        EXPECT_FALSE(seen.count({4, 100})) << "wrap " << wrap;
        EXPECT_EQ(Pixel(2, 100) == 0x00FF0000u, wrap);
    }
}

// The mapped stroke.

class MappedStrokeTest : public RenderedStrokeTest
{
protected:
    void SetUp() override
    {
        RenderedStrokeTest::SetUp();
        stroke.reset(CMappedStroke::Create(nullptr, nullptr, nullptr, 0));
        ASSERT_TRUE(stroke);
    }
    void Line(CPoint2D a, CPoint2D b, float r0, float r1, CRect* changed = nullptr)
    {
        CRect local;
        const uint32_t c = 0x00102030;
        stroke->RenderLine(a, b, r0, r1, 1, 1, c, c, changed ? *changed : local, false);
    }
    TMappedStrokeState State() const
    {
        TMappedStrokeState s;
        stroke->SaveState(s);
        return s;
    }
    std::unique_ptr<CMappedStroke> stroke;
};

TEST_F(MappedStrokeTest, TheFirstSegmentRecordsTheSecondDraws)
{
    stroke.reset(CMappedStroke::Create(document.get(), document.get(), nullptr, 0));
    CRect changed;
    Line(P(100, 100), P(140, 100), 5, 5, &changed);
    EXPECT_TRUE(changed.IsEmpty());
    EXPECT_EQ(stroke->Renderer()->trianglesOutput, 0);
    EXPECT_EQ(Pixel(120, 100), 0x00FFFFFFu);
    Line(P(140, 100), P(180, 100), 5, 5, &changed);
    EXPECT_FALSE(changed.IsEmpty());
    EXPECT_TRUE(changed.left <= 100 && changed.right >= 140 && changed.top <= 95 && changed.bottom >= 105);
    EXPECT_NE(Pixel(120, 100), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(120, 108), 0x00FFFFFFu);
    // The end draws the last segment and ends the stroke.
    stroke->RenderLineEnd(changed, false);
    EXPECT_NE(Pixel(160, 100), 0x00FFFFFFu);
    EXPECT_TRUE(State().first);
    stroke->RenderLineEnd(changed, false);
    EXPECT_TRUE(changed.IsEmpty());
}

TEST_F(MappedStrokeTest, ZeroLengthSegmentsAndSmallRadii)
{
    Line(P(10, 10), P(30, 10), 0.2f, 3);
    const TMappedStrokeState before = State();
    EXPECT_FLOAT_EQ(before.startRadius, 0.5f);
    Line(P(30, 10), P(30, 10), 5, 5);
    const TMappedStrokeState after = State();
    EXPECT_EQ(after.end.x, before.end.x);
    EXPECT_EQ(after.endRadius, before.endRadius);
    EXPECT_EQ(stroke->Renderer()->trianglesOutput, 0);
    stroke->RenderLineEnd(*std::make_unique<CRect>(), false);
    Variant().profile = kProfileTrapezoid;
    Line(P(10, 10), P(30, 10), 0.2f, 0.2f);
    EXPECT_FLOAT_EQ(State().startRadius, 0.7f);
}

TEST_F(MappedStrokeTest, SegmentsNoPictureCouldHoldDrawNothing)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        const char* name;
        CPoint2D a, b;
        float r0, r1;
        bool drawnAtTheLeastRadius;
    } cases[] = {
        {"not a number", P(nan, 10), P(20, 10), 5, 5, false},
        {"infinite end", P(10, 10), P(inf, 10), 5, 5, false},
        {"length beyond the floats", P(-3e38f, -3e38f), P(3e38f, 3e38f), 5, 5, false},
        {"far away", P(1e30f, 1e30f), P(2e30f, 1e30f), 5, 5, false},
        {"radius not a number", P(10, 10), P(30, 10), nan, inf, true},
    };
    for (const Case& c : cases)
    {
        stroke.reset(CMappedStroke::Create(document.get(), document.get(), nullptr, 0));
        // The bad segment is dropped or drawn as nothing; the stroke goes on.
        CRect changed;
        Line(c.a, c.b, c.r0, c.r1, &changed);
        EXPECT_TRUE(changed.IsEmpty()) << c.name;
        Line(c.b, P(c.b.x + 10, c.b.y + 10), c.r0, c.r1, &changed);
        EXPECT_EQ(changed.IsEmpty(), !c.drawnAtTheLeastRadius) << c.name;
        stroke->RenderLineEnd(changed, false);
    }
}

TEST_F(MappedStrokeTest, JoinsBetweenSegments)
{
    // The first segment runs along +x into the joint J = (200, 200); the
    // second leaves at the given angle (positive: a turn to the right, y
    // down).
    struct Case
    {
        const char* name;
        double degrees;
        float radius, nextEndRadius, firstLength, secondLength;
        bool leftRound, rightRound;
        float leftDistance, rightDistance; // of the corners from J (-1: rounded side)
        float joinAngle;
    } cases[] = {
        {"straight on", 0, 10, 10, 50, 50, false, false, 10, 10, 0},
        {"90 degrees at radius 10", 90, 10, 10, 50, 50, true, false, -1, 14.1421f, float(M_PI / 2)},
        {"90 degrees to the left", -90, 10, 10, 50, 50, false, true, 14.1421f, -1, float(M_PI / 2)},
        {"170 degrees, mitre limited by the shorter segment", 170, 10, 10, 50, 30, true, false, -1, 30,
         2.96706f},
        {"170 degrees at radius 1", 170, 1, 1, 50, 50, true, false, -1, 11.4737f, 2.96706f},
        {"gentle turn, fast radius change: cut", 20, 10, 20, 50, 20, false, false, 10, 10.1543f, 0.349066f},
        {"reversal", 180, 10, 10, 50, 50, false, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        stroke.reset(CMappedStroke::Create(nullptr, nullptr, nullptr, 0));
        const CPoint2D J = P(200, 200);
        Line(P(200 - c.firstLength, 200), J, c.radius, c.radius);
        const double a = c.degrees * M_PI / 180;
        Line(J, P(float(200 + c.secondLength * std::cos(a)), float(200 + c.secondLength * std::sin(a))),
             c.radius, c.nextEndRadius);
        const TMappedStrokeState s = State();
        EXPECT_EQ(s.leftRound, c.leftRound) << c.name;
        EXPECT_EQ(s.rightRound, c.rightRound) << c.name;
        EXPECT_NEAR(s.joinAngle, c.joinAngle, 1e-4) << c.name;
        if (c.leftRound)
        {
            EXPECT_NEAR(Distance(s.leftBisector, J), c.radius, 1e-3) << c.name;
            EXPECT_NEAR(Distance(s.leftPerpendicular, J), c.radius, 1e-3) << c.name;
        }
        else
            EXPECT_NEAR(Distance(s.leftCorner, J), c.leftDistance, 1e-3) << c.name;
        if (c.rightRound)
            EXPECT_NEAR(Distance(s.rightPerpendicular, J), c.radius, 1e-3) << c.name;
        else
            EXPECT_NEAR(Distance(s.rightCorner, J), c.rightDistance, 1e-3) << c.name;
    }
}

TEST_F(MappedStrokeTest, RoundedJoinHalvesAreFansOfAFewTriangles)
{
    struct Case
    {
        float radius, sweep;
        int64_t triangles;
    } cases[] = {
        {10, float(M_PI / 4), 3}, {50, float(M_PI / 4), 6}, {0.5f, float(M_PI / 4), 1}, {10, 0, 0},
        {1e6f, float(M_PI), 100},
    };
    for (const Case& c : cases)
    {
        CBilinearWarpRenderer* r = stroke->Renderer();
        const int64_t before = r->trianglesOutput;
        CRect changed;
        stroke->RenderCircularSection(P(50, 50), P(0, 0.5f), c.radius, P(50 + c.radius, 50), P(0, 0), P(0, 0),
                                      P(1, 0), c.sweep, true, changed, false);
        EXPECT_EQ(r->trianglesOutput - before, c.triangles) << "radius " << c.radius << ", sweep " << c.sweep;
    }
}

TEST_F(MappedStrokeTest, ProfileWeightsAcrossTheBand)
{
    struct Case
    {
        int32_t profile;
        float y;
        double weight; // 0..1
    } cases[] = {
        {kProfileLinear, 0.5f, 1},
        {kProfileLinear, 0, 0},
        {kProfileLinear, 1, 0},
        {kProfileLinear, 0.25f, 0.5},
        {kProfileCubic, 0.25f, 0.5},
        {kProfileCusp, 0.25f, 0.25},
        {kProfileRounded, 0.25f, 0.75},
        {kProfileWaterColor, 0.5f, 0},
        {kProfileWaterColor, 0.045f, 0.9},
        {kProfileWaterColor, 0.049f, 0.98},
        {kProfileWaterColor, 0.06f, 0.7744},
        {kProfileWaterColor, 0.955f, 0.9},
        {kProfileTrapezoid, 0.025f, 0.5},
        {kProfileTrapezoid, 0.3f, 1},
    };
    TMappedStrokeState s;
    s.first = false;
    s.startRadius = s.endRadius = 10;
    s.startOpacity = s.endOpacity = 1;
    s.startColor = s.endColor = 0x000000FF;
    s.mipEnabled = false;
    stroke->RestoreState(s);
    for (const Case& c : cases)
    {
        Variant().profile = c.profile;
        uint8_t value = 0;
        CMappedStroke::WritePixel8(stroke.get(), &value, 0.5f, c.y, 0, 0, 0, 0, nullptr, false);
        EXPECT_NEAR(value, 255 * c.weight, 1.01) << "profile " << c.profile << " at " << c.y;
    }
}

TEST_F(MappedStrokeTest, TextureAdvancesByTheBandsWidth)
{
    picture source;
    source.width = 100;
    source.height = 50;
    struct Case
    {
        int16_t brushSource;
        bool withSource;
        float length; // along which the texture advances by exactly 1
    } cases[] = {{0, false, 20}, {2, false, 20}, {3, true, 40}, {4, true, 40}, {3, false, 20}};
    for (const Case& c : cases)
    {
        Variant().brush_source = c.brushSource;
        Host().clone_source = c.withSource ? &source : nullptr;
        stroke.reset(CMappedStroke::Create(nullptr, nullptr, nullptr, 0));
        Line(P(0, 0), P(c.length, 0), 10, 10);
        const TMappedStrokeState s = State();
        EXPECT_FLOAT_EQ(s.endTexture - s.startTexture, 1.0f) << "brush source " << c.brushSource;
        Line(P(c.length, 0), P(2 * c.length, 0), 10, 10);
        EXPECT_FLOAT_EQ(State().startTexture, 1.0f) << "brush source " << c.brushSource;
    }
}

TEST_F(MappedStrokeTest, PatternOpacityStartsAtARandomTexturePositionThatASeedRepeats)
{
    Variant().brush_source = 5;
    auto start = [&](int32_t seed, bool seeded)
    {
        stroke.reset(CMappedStroke::Create(nullptr, nullptr, nullptr, 0));
        if (seeded)
            stroke->SetTextureSeed(seed);
        Line(P(0, 0), P(20, 0), 10, 10);
        return State().startTexture;
    };
    const float a = start(7, true), b = start(7, true), c = start(8, true), d = start(0, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (float t : {a, c, d})
    {
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, 1.0f);
    }
    Variant().brush_source = 0;
    EXPECT_EQ(start(7, true), 0.0f);
}

TEST_F(MappedStrokeTest, RenderedBrushPaintsOneRibbonInColourAndDepthPasses)
{
    CBrush* made = CRenderedBrush::Create(kBrushRendered, Host().fBrushGlobals);
    ASSERT_NE(made, nullptr);
    std::unique_ptr<CRenderedBrush> brush(static_cast<CRenderedBrush*>(made));
    Variant().radius = 6;
    Variant().profile = kProfileLinear;
    Host().fBrushGlobals->color = 0x00204080;
    brush->SetUpStroke(document.get(), document.get(), nullptr);
    ASSERT_NE(brush->stroke, nullptr);
    BrushSavePnt a{}, b{}, c{};
    a.x = 100 << 16, a.y = 300 << 16, a.pressure = 0x10000;
    b = a, b.x = 160 << 16;
    c = b, c.x = 220 << 16;
    BrushTrackingState sa{&a, 0, 0, 0}, sb{&b, 0, 0x10000, 0}, sc{&c, 0, 0x10000, 0};
    for (bool both : {false, true})
    {
        cbrush_do_color = true;
        cbrush_do_depth = both;
        brush->SetUpStroke(document.get(), document.get(), nullptr);
        CRect step, total;
        brush->PaintVector(nullptr, &sa, true, false, false);
        brush->PaintNextPoint(&sa, &sb, false, step);
        EXPECT_TRUE(step.IsEmpty());
        brush->PaintNextPoint(&sb, &sc, false, step);
        EXPECT_FALSE(step.IsEmpty());
        brush->EndStroke(total);
        EXPECT_EQ(brush->stroke, nullptr);
        EXPECT_TRUE(total.left <= 100 && total.right >= 220 && total.top <= 294 && total.bottom >= 306)
            << total.left << ", " << total.top << ", " << total.right << ", " << total.bottom;
        EXPECT_EQ(Pixel(130, 300) & 0xFFFFFF, 0x00204080u);
        EXPECT_EQ(Pixel(200, 300) & 0xFFFFFF, 0x00204080u);
        EXPECT_EQ(Pixel(130, 310), 0x00FFFFFFu);
    }
    cbrush_do_color = true;
    cbrush_do_depth = false;
}
// A pyramid that answers a fixed colour and keeps what it was asked.
class RecordingMip : public IMip
{
public:
    bool HasLevelPicture() const override { return built; }
    int Levels() const override { return 4; }
    uint32_t MipSample(Fixed u, Fixed v, Fixed level, int16_t index) const override
    {
        asked.push_back({u, v, level, index});
        return 0x00ABCDEF;
    }
    bool built = true;
    mutable std::vector<std::tuple<Fixed, Fixed, Fixed, int>> asked;
};

TEST_F(MappedStrokeTest, PatternsWithABuiltPyramidAreReadAtTheLevelOfTheScale)
{
    picture source;
    source.width = 100;
    source.height = 50;
    RecordingMip mip;
    source.mip = &mip;
    Host().clone_source = &source;
    EXPECT_EQ(PatternLookup(0.5f, 0.25f, 2.0f), 0x00ABCDEFu);
    ASSERT_EQ(mip.asked.size(), 1u);
    EXPECT_EQ(mip.asked[0], std::make_tuple(Fixed(25 << 16), Fixed(25 << 16), Fixed(2 << 16), 0));
    // Positions and scales that are not numbers read at 0.
    const float nan = std::nanf("");
    PatternLookup(nan, nan, nan);
    ASSERT_EQ(mip.asked.size(), 2u);
    EXPECT_EQ(mip.asked[1], std::make_tuple(Fixed(0), Fixed(0), Fixed(0), 0));
    mip.asked.pop_back();
    // The two-argument form, and a pyramid not built, read the picture.
    PatternLookup(0.5f, 0.25f);
    mip.built = false;
    PatternLookup(0.5f, 0.25f, 2.0f);
    EXPECT_EQ(mip.asked.size(), 1u);
    // The stroke's "Pattern" pixels go through the pyramid.
    mip.built = true;
    Variant().brush_source = 3;
    Variant().profile = kProfileLinear;
    TMappedStrokeState s;
    s.first = false;
    s.startRadius = s.endRadius = 10;
    s.startOpacity = s.endOpacity = 1;
    s.endTexture = 1;
    s.mipLevelEnd = 1, s.mipLevelStart = 3;
    stroke->RestoreState(s);
    uint32_t pixel = 0x00FFFFFF;
    CMappedStroke::WritePixel(stroke.get(), &pixel, 0.5f, 0.5f, 0, 0, 0, 0, nullptr, false);
    ASSERT_EQ(mip.asked.size(), 2u);
    EXPECT_EQ(std::get<2>(mip.asked[1]), Fixed(2 << 16));
    EXPECT_EQ(pixel & 0xFFFFFF, 0x00ABCDEFu);
    source.mip = nullptr;
}
} // namespace
