// Pen sizes, anchors, step counts and the memory estimate.
#include "TestBrushHost.h"

#include "BrushEngine/Pens.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr Fixed kOne = 0x10000;

Fixed Fix(double x)
{
    return Fixed(x * 65536.0 + 0.5);
}
} // namespace

TEST_F(BrushEngineTest, PenSizesAndAnchorsByDabType)
{
    struct Case
    {
        const char* what;
        int32_t dabType;
        double radius, sx, sy, x, y, hardness;
        int16_t height, width, hot_v, hot_h;
    } cases[] = {
        {"circular 0.4", kDabCircular, 0.4, 1, 1, 0, 0, 1, 4, 4, 2, 2},
        {"circular 3.0", kDabCircular, 3.0, 1, 1, 0, 0, 1, 10, 10, 5, 5},
        {"circular 3.0 off-centre (offsets do not size it)", kDabCircular, 3.0, 1, 1, 0.75, 0.5, 1, 10, 10, 5,
         5},
        {"circular 10 squeezed both ways to 0.5", kDabCircular, 10, 0.5, 0.5, 0, 0, 1, 14, 14, 7, 7},
        {"circular 10 squeezed one way", kDabCircular, 10, 0.5, 1, 0, 0, 1, 24, 24, 12, 12},
        {"captured 3.0", kDabCaptured, 3.0, 1, 1, 0, 0, 1, 10, 10, 5, 5},
        {"eraser 3.0", kDabEraser, 3.0, 1, 1, 0, 0, 1, 10, 10, 5, 5},
        {"single pixel", kDabSinglePixel, 7.0, 1, 1, 0.5, 0.5, 1, 1, 1, 0, 0},
        {"static bristle 3.0 at (0, 0)", kDabStaticBristle, 3.0, 1, 1, 0, 0, 1, 8, 8, 4, 4},
        {"static bristle 3.0 at (0.5, 0.25)", kDabStaticBristle, 3.0, 1, 1, 0.5, 0.25, 1, 9, 9, 5, 5},
        {"elliptic 2.0 hard", kDabComputedElliptic, 2.0, 1, 1, 0, 0, 1, 4, 4, 2, 2},
        {"elliptic 2.2 hard: parity", kDabComputedElliptic, 2.2, 1, 1, 0, 0, 1, 6, 6, 3, 3},
        {"elliptic 2.0 soft", kDabComputedElliptic, 2.0, 1, 1, 0, 0, 0, 8, 8, 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().dab_type = c.dabType;
        Variant().hardness = float(c.hardness);
        long bytes = 0;
        Handle h = allocate_pen(Fix(c.radius), Fix(c.sx), Fix(c.sy), Fix(c.x), Fix(c.y), &bytes);
        ASSERT_NE(h, nullptr);
        pen_header* pen = PenOf(h);
        EXPECT_EQ(pen->height, c.height);
        EXPECT_EQ(pen->width, c.width);
        EXPECT_EQ(pen->hot_v, c.hot_v);
        EXPECT_EQ(pen->hot_h, c.hot_h);
        EXPECT_EQ(bytes, long(c.height) * c.width + 8);
        EXPECT_EQ(GetHandleSize(h), bytes);
        if (c.dabType == kDabSinglePixel)
        {
            EXPECT_EQ(PenMask(pen)[0], 255);
        }
        short widest = 0, tallest = 0;
        Rect r = {0, 0, 0, 0};
        EXPECT_EQ(compute_pen_size(Fix(c.radius), 0, Fix(c.x), Fix(c.y), 0, Fix(c.sx), Fix(c.sy), &widest,
                                   &tallest, &r),
                  bytes);
        EXPECT_EQ(widest, c.width);
        EXPECT_EQ(tallest, c.height);
        EXPECT_EQ(r.top, -c.hot_v);
        EXPECT_EQ(r.bottom, c.height - c.hot_v);
        DisposeHandle(h);
    }
}

TEST_F(BrushEngineTest, NoPenForPenlessTypesNoRadiusOrNoThickness)
{
    long bytes = -1;
    Variant().dab_type = kDabAirbrush;
    EXPECT_EQ(allocate_pen(3 * kOne, kOne, kOne, 0, 0, &bytes), nullptr);
    short widest = 0, tallest = 0;
    Rect r = {0, 0, 0, 0};
    EXPECT_EQ(compute_pen_size(3 * kOne, 0, 0, 0, 0, kOne, kOne, &widest, &tallest, &r), 0);
    Variant().dab_type = kDabCircular;
    Variant().thinness = 0;
    EXPECT_EQ(allocate_pen(3 * kOne, kOne, kOne, 0, 0, &bytes), nullptr);
    Variant().thinness = 1;
    Variant().radius = 0;
    EXPECT_EQ(allocate_pen(3 * kOne, kOne, kOne, 0, 0, &bytes), nullptr);
    Variant().radius = 4;
    // A pen wider than its 16-bit header can say is not made.
    EXPECT_EQ(allocate_pen(20000 * kOne, kOne, kOne, 0, 0, &bytes), nullptr);
}

TEST_F(BrushEngineTest, AStepHasAGridOfPensOrNone)
{
    Variant().dab_type = kDabCircular;
    long bytes = 0;
    aa_pen* step = allocate_aa_pen(3 * kOne, kOne, kOne, 4, &bytes);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->grid, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(step->pens[i], nullptr) << i;
    EXPECT_EQ(step->pens[16], nullptr);
    EXPECT_EQ(bytes, 280 + 16 * 108) << "the 280-byte record and its pens";
    dispose_aa_pen(step);
    EXPECT_EQ(allocate_aa_pen(3 * kOne, kOne, kOne, 3, &bytes), nullptr) << "grids are 1, 2, 4 or 8";
    Variant().thinness = 0;
    EXPECT_EQ(allocate_aa_pen(3 * kOne, kOne, kOne, 2, &bytes), nullptr) << "never a partly filled step";
}

TEST_F(BrushEngineTest, StepCounts)
{
    struct Case
    {
        const char* what;
        float radius, fraction, radiusLog, delta, minAngle, minX, maxX, minY, maxY, squeezeLog;
        int32_t n_rad, n_ang, n_sq;
        bool squeezed;
    } cases[] = {
        {"one of each", 10, 1, 1.01f, 0, 0, 1, 1, 1, 1, 1.01f, 1, 1, 1, false},
        {"radius 20 from a tenth by 1.05", 20, 0.1f, 1.05f, 0, 0, 1, 1, 1, 1, 1.01f, 48, 1, 1, false},
        {"radius 5 from a tenth: from one pixel", 5, 0.1f, 1.01f, 0, 0, 1, 1, 1, 1, 1.01f, 163, 1, 1, false},
        {"20 degrees in steps of at least 2", 10, 1, 1.01f, 0.349f, 0.01f, 1, 1, 1, 1, 1.01f, 1, 11, 1,
         false},
        {"20 degrees in steps of 5", 10, 1, 1.01f, 0.349f, 0.0873f, 1, 1, 1, 1, 1.01f, 1, 5, 1, false},
        {"equal squeezes below 1", 10, 1, 1.01f, 0, 0, 0.5f, 0.5f, 1, 1, 1.01f, 1, 1, 1, true},
        {"x squeeze 1 to 0.5 by 1.1", 10, 1, 1.01f, 0, 0, 0.5f, 1, 1, 1, 1.1f, 1, 1, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrushDefinition v;
        v.radius = c.radius;
        v.min_radius_fraction = c.fraction;
        v.radius_log = c.radiusLog;
        v.delta_angle = c.delta;
        v.min_angle = c.minAngle;
        v.min_x_squeeze = c.minX;
        v.max_x_squeeze = c.maxX;
        v.min_y_squeeze = c.minY;
        v.max_y_squeeze = c.maxY;
        v.squeeze_log = c.squeezeLog;
        BrushSteps st = ComputeBrushSteps(v);
        EXPECT_EQ(st.n_rad, c.n_rad);
        EXPECT_EQ(st.n_ang, c.n_ang);
        EXPECT_EQ(st.n_sq, c.n_sq);
        EXPECT_EQ(st.squeezed, c.squeezed);
        // The radial steps run from the smallest to the full radius.
        EXPECT_NEAR(RadialStepRadius(st, st.n_rad - 1) / 65536.0, c.radius, c.radius * 0.02);
        if (st.n_rad > 1)
        {
            EXPECT_LT(RadialStepRadius(st, 0), RadialStepRadius(st, st.n_rad - 1));
        }
    }
}

TEST_F(BrushEngineTest, AngleAndSqueezeSteps)
{
    BrushDefinition v;
    v.delta_angle = 0.349f;
    v.min_angle = 0.01f;
    v.base_angle = 0.5f;
    BrushSteps st = ComputeBrushSteps(v);
    EXPECT_EQ(st.angleIncrement, 2287) << "2 degrees";
    EXPECT_EQ(st.baseAngle, 32768);

    v = BrushDefinition();
    v.min_x_squeeze = 0.5f;
    v.squeeze_log = 1.1f;
    st = ComputeBrushSteps(v);
    Fixed sx, sy;
    SqueezeStepSqueezes(st, 0, sx, sy);
    EXPECT_EQ(sx, kOne) << "from the maximum";
    SqueezeStepSqueezes(st, st.n_sq - 1, sx, sy);
    // Seven truncated increments of -0.5 / 7 fall 8 / 65536 short.
    EXPECT_NEAR(sx, kOne / 2, 8) << "to the minimum";
    EXPECT_EQ(sy, kOne);

    // A squeezed minimum radius under one pixel is raised to one pixel.
    v.radius = 1.5f;
    v.min_x_squeeze = 0.25f;
    st = ComputeBrushSteps(v);
    SqueezeStepSqueezes(st, st.n_sq - 1, sx, sy);
    EXPECT_EQ(sx, Fixed(65536.0 / st.rmin * 65536.0) + 1);
}

TEST_F(BrushEngineTest, SubPixelGridBySize)
{
    BrushDefinition v;
    BrushSteps st = ComputeBrushSteps(v);
    struct Case
    {
        double radius;
        int16_t grid;
    } cases[] = {{0.5, 8}, {1.99, 8}, {2, 4}, {9.9, 4}, {10, 2}, {29.9, 2}, {30, 1}, {200, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StepGrid(st, kDabCircular, Fix(c.radius), kOne, kOne, nullptr), c.grid) << c.radius;
    EXPECT_EQ(StepGrid(st, kDabComputedElliptic, Fix(0.5), kOne, kOne, nullptr), 1);
    // A squeezed variant sizes the grid by the radius times the larger
    // squeeze: 4 under 2 pixels, 2 under 10, else 1.
    BrushDefinition squeezedVariant;
    squeezedVariant.min_x_squeeze = squeezedVariant.max_x_squeeze = 0.5f;
    BrushSteps squeezed = ComputeBrushSteps(squeezedVariant);
    ASSERT_TRUE(squeezed.squeezed);
    struct SqueezedCase
    {
        double radius, sx, sy;
        int16_t grid;
    } squeezedCases[] = {{3.9, 0.5, 0.5, 4},  {4, 0.5, 0.5, 2},  {1.9, 1, 0.25, 4}, {2, 1, 0.25, 2},
                         {19.9, 0.5, 0.5, 2}, {20, 0.5, 0.5, 1}, {10, 1, 0.1, 1}};
    for (const SqueezedCase& c : squeezedCases)
        EXPECT_EQ(StepGrid(squeezed, kDabCircular, Fix(c.radius), Fix(c.sx), Fix(c.sy), nullptr), c.grid)
            << c.radius << " at " << c.sx << ", " << c.sy;
    Fixed relative = 0;
    v.radius = 8;
    st = ComputeBrushSteps(v);
    EXPECT_EQ(StepGrid(st, kDabStaticBristle, 4 * kOne, kOne, kOne, &relative), 4);
    EXPECT_EQ(relative, kOne / 2);
}

// "radius-log" is the size-step factor; a variant that holds the 16.16 log
// of the radius there, a factor of 1 or below, or none at all, still gives
// whole steps without a division by zero.
TEST_F(BrushEngineTest, BadSizeStepFactorsNeverDivideByZero)
{
    for (float factor :
         {177475.0f, 249415.0f, 1.0f, 0.9f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::infinity(), 1.000001f})
    {
        SCOPED_TRACE(factor);
        BrushDefinition v;
        v.radius = 20;
        v.min_radius_fraction = 0.1f;
        v.radius_log = factor;
        BrushSteps st = ComputeBrushSteps(v);
        EXPECT_GE(st.n_rad, 2) << "at least one step when the fraction is not 1";
        EXPECT_LE(st.n_rad, kMaxStepsPerAxis);
        EXPECT_GT(st.ratio, kOne);
        EXPECT_NEAR(RadialStepRadius(st, 0) / 65536.0, 2.0, 0.01);
        EXPECT_NEAR(RadialStepRadius(st, st.n_rad - 1) / 65536.0, 20.0, 0.4);
    }
    BrushDefinition v;
    v.radius = 20;
    v.min_radius_fraction = 0.1f;
    v.radius_log = 1.0f;
    EXPECT_EQ(ComputeBrushSteps(v).n_rad, 232) << "a factor of 1 counts as 1.01";
}

TEST_F(BrushEngineTest, BadAngleAndSqueezeStepsNeverDivideByZero)
{
    BrushDefinition v;
    v.delta_angle = 0.0001f; // far below the 2-degree step
    BrushSteps st = ComputeBrushSteps(v);
    EXPECT_EQ(st.n_ang, 2);
    EXPECT_EQ(st.angleIncrement, 7);
    v.delta_angle = -0.349f;
    st = ComputeBrushSteps(v);
    EXPECT_EQ(st.n_ang, 2);
    EXPECT_LT(st.angleIncrement, 0);

    for (float squeezeLog : {1.0f, 0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(squeezeLog);
        v = BrushDefinition();
        v.min_x_squeeze = 0.0f; // no logarithm of 0: at least 0.01
        v.squeeze_log = squeezeLog;
        st = ComputeBrushSteps(v);
        EXPECT_TRUE(st.squeezed);
        EXPECT_EQ(st.n_sq, 2) << "one step";
        Fixed sx, sy;
        SqueezeStepSqueezes(st, st.n_sq - 1, sx, sy);
        EXPECT_GE(sx, Fix(0.01) - 1);
    }
}

TEST_F(BrushEngineTest, EstimateOfAOneStepVariant)
{
    Variant().radius = 3;
    short n_rad, n_ang, n_sq, widest = 0, tallest = 0;
    Rect r = {0, 0, 0, 0};
    uint64_t bytes = compute_brush_size(&n_rad, &n_ang, &n_sq, &widest, &tallest, &r);
    EXPECT_EQ(n_rad, 1);
    EXPECT_EQ(n_ang, 1);
    EXPECT_EQ(n_sq, 1);
    // A 4-byte vector entry, the 280-byte step, and 4 x 4 pens of 10 x 10
    // (radius 3 has a grid of 4).
    EXPECT_EQ(bytes, 4u + 280u + 16u * 108u);
    EXPECT_EQ(widest, 10);
    EXPECT_EQ(tallest, 10);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_EQ(r.right, 5);
}

TEST_F(BrushEngineTest, EstimateOfAVariantOfTooManyStepsIsNotWalked)
{
    Variant().radius = 500;
    Variant().min_radius_fraction = 0.0001f;
    Variant().radius_log = 1.0002f;
    Variant().delta_angle = 6.28f;
    short n_rad, n_ang, n_sq, widest = 0, tallest = 0;
    Rect r = {0, 0, 0, 0};
    EXPECT_EQ(compute_brush_size(&n_rad, &n_ang, &n_sq, &widest, &tallest, &r), UINT64_MAX);
    EXPECT_GT(int64_t(n_rad) * n_ang, 32767);
    EXPECT_EQ(widest, 0);
}

// A variant of an infinite radius and a minimum fraction of 0 counts its
// size steps without negating the least 32-bit value.
TEST_F(BrushEngineTest, SizeStepsOfAnInfiniteRadiusFromNothing)
{
    BrushDefinition v;
    v.radius = std::numeric_limits<float>::infinity();
    v.min_radius_fraction = 0;
    BrushSteps st = ComputeBrushSteps(v);
    EXPECT_GE(st.n_rad, 2);
    EXPECT_LE(st.n_rad, kMaxStepsPerAxis);
    EXPECT_FALSE(st.small);
}
