// Mask contents of the dab shapes.
#include "TestBrushHost.h"

#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/DabShapes.h"
#include "BrushEngine/Pens.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr Fixed kOne = 0x10000;
const Fixed kIdentity[4] = {kOne, 0, 0, kOne};

// The circular mask of the current variant for radius r at offset 0.
std::vector<uint8_t> CircularMask(double r, int& side, const uint8_t* water = nullptr)
{
    EXPECT_TRUE(EnsureStandardDab());
    Fixed s = Fixed(r * 65536 + 0.5);
    side = 2 * int(std::floor(r)) + 4;
    std::vector<uint8_t> mask(size_t(side * side), 0xEE);
    compute_circular_pen_dab(mask.data(), nullptr, s, 0, kOne, kOne, 0, 0, water, 0, kIdentity, kIdentity,
                             false);
    return mask;
}
} // namespace

TEST_F(BrushEngineTest, LinearDabIsFullAtTheAnchorAndEmptyFromItsRadius)
{
    Variant().profile = kProfileLinear;
    int side = 0;
    std::vector<uint8_t> mask = CircularMask(10, side);
    ASSERT_EQ(side, 24);
    int c = side / 2;
    EXPECT_EQ(mask[size_t(c * side + c)], 255);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col)
        {
            double distance = std::hypot(col - c, row - c);
            uint8_t v = mask[size_t(row * side + col)];
            if (distance >= 10)
                EXPECT_EQ(v, 0) << row << "," << col;
            else
                EXPECT_NEAR(v, 255 * (1 - distance / 10), 2.5) << row << "," << col;
        }
}

TEST_F(BrushEngineTest, CubicDabOfRadiusOneGolden)
{
    Variant().profile = kProfileCubic;
    int side = 0;
    std::vector<uint8_t> mask = CircularMask(1.0, side);
    ASSERT_EQ(side, 6);
    // Distance 1 and beyond is outside; the anchor (3, 3) is the centre.
    const uint8_t golden[36] = {
        0, 0, 0, 0,   0, 0, //
        0, 0, 0, 0,   0, 0, //
        0, 0, 0, 0,   0, 0, //
        0, 0, 0, 255, 0, 0, //
        0, 0, 0, 0,   0, 0, //
        0, 0, 0, 0,   0, 0, //
    };
    EXPECT_EQ(std::vector<uint8_t>(golden, golden + 36), mask);
    // Half a pixel off centre the dab covers the four pixels around the point.
    std::vector<uint8_t> shifted(36);
    compute_circular_pen_dab(shifted.data(), nullptr, 0x10000, 0, kOne, kOne, 0x8000, 0x8000, nullptr, 0,
                             kIdentity, kIdentity, false);
    // Each of the four is sqrt(0.5) = 0.707 from the centre: 255 x (1 - 3 x 0.5 + 2 x 0.354) = 52.8.
    for (int i : {21, 22, 27, 28})
        EXPECT_NEAR(shifted[size_t(i)], 53, 1) << i;
    EXPECT_EQ(shifted[14], 0);
}

TEST_F(BrushEngineTest, TrapezoidDabIsFullUpToOnePixelInsideTheRim)
{
    ASSERT_TRUE(EnsureStandardDab());
    Fixed s = 10 * kOne, flat = kOne - Fixed(65536.0 / s * 65536.0);
    struct Case
    {
        double distance;
        int expected;
    } cases[] = {{0, 255},   {5, 255},   {8.9, 255}, {9.0, 255}, {9.25, 191},
                 {9.5, 127}, {9.75, 63}, {10, 0},    {11, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(GetDabValueAtPosition(Fixed(c.distance / 10 * 65536), 0, s, flat, nullptr, nullptr, 6,
                                          kOne, kOne),
                    c.expected, 2)
            << c.distance << " px from the centre";

    // The flat bristle previews take it, squashed to 0.3 across and turned a
    // quarter: along the anchor column the dab keeps its full length.
    Variant().dab_type = kDabFlat;
    Variant().mouse_bearing = 0;
    int side = 0;
    std::vector<uint8_t> mask = CircularMask(10, side);
    int c = side / 2;
    for (int row = c - 8; row <= c + 8; ++row)
        EXPECT_EQ(mask[size_t(row * side + c)], 255) << row;
    EXPECT_EQ(mask[size_t((c + 10) * side + c)], 0);
    EXPECT_EQ(mask[size_t(c * side + c + 4)], 0) << "three pixels across is outside";
}

TEST_F(BrushEngineTest, WaterColourRimOfRadiusTen)
{
    Variant().profile = kProfileWaterColor;
    uint8_t water[512];
    FillWaterTable(water, 6.0);
    int side = 0;
    std::vector<uint8_t> mask = CircularMask(10, side, water);
    int c = side / 2;
    // Along the anchor row, x pixels inward from the rim.
    for (int col = 0; col < side; ++col)
    {
        double inward = 10 - std::abs(col - c);
        uint8_t v = mask[size_t(c * side + col)];
        SCOPED_TRACE(testing::Message() << "column " << col << ", " << inward << " px in");
        bool rising = inward > 0 && inward<1.25, top = inward> 1.35 && inward < 1.95;
        bool falling = inward > 2.05 && inward < 3.95, interior = inward >= 4.05;
        EXPECT_TRUE(inward > 0 || v == 0) << int(v) << ": outside";
        EXPECT_TRUE(!rising || (v % 2 == 0 && v <= 254)) << int(v) << ": the rising edge is even";
        EXPECT_TRUE(!top || v == 255) << int(v);
        EXPECT_TRUE(!falling || (v % 2 == 1 && v > 65 && v < 255)) << int(v) << ": odd, falling";
        EXPECT_TRUE(!interior || v == 65) << int(v);
    }
    // The table itself: 254 at 1.3 pixels, 255 to 2, 65 from 4.
    EXPECT_EQ(water_profile(1.3, 6), 254);
    EXPECT_EQ(water_profile(1.5, 6), 255);
    EXPECT_EQ(water_profile(2.0, 6), 255);
    EXPECT_EQ(water_profile(3.999, 6), 65);
    EXPECT_EQ(water_profile(4.0, 6), 65);
    EXPECT_EQ(water_profile(0.0, 6), 0);
}

TEST_F(BrushEngineTest, ProfilesWithoutACircularFormGiveAnEmptyMask)
{
    for (int32_t profile : {8, 13, 0, 99})
    {
        Variant().profile = profile;
        int side = 0;
        std::vector<uint8_t> mask = CircularMask(4, side);
        for (uint8_t v : mask)
            ASSERT_EQ(v, 0) << "profile " << profile;
    }
}

TEST_F(BrushEngineTest, ThinnessOneIgnoresTheAngle)
{
    Variant().profile = kProfileCubic;
    EnsureStandardDab();
    std::vector<uint8_t> plain(16 * 16), turned(16 * 16);
    const Fixed turn[4] = {46341, -46341, 46341, 46341}; // 45 degrees
    compute_circular_pen_dab(plain.data(), nullptr, 6 * kOne, 0, kOne, kOne, 0x4000, 0, nullptr, 0, kIdentity,
                             kIdentity, false);
    compute_circular_pen_dab(turned.data(), nullptr, 6 * kOne, 51472, kOne, kOne, 0x4000, 0, nullptr, 0, turn,
                             kIdentity, false);
    EXPECT_EQ(plain, turned);
}

TEST_F(BrushEngineTest, TurnedDabOfATinyRadiusLeavesFarPointsEmpty)
{
    // Radius 1/65536: the step between pixels saturates, and at row 2,
    // column 2 both terms of the turned coordinate are at the 32-bit top.
    // Their sum is far outside the dab, not a wrapped value near its centre.
    Variant().profile = kProfileCubic;
    Variant().thinness = 0.5f;
    EnsureStandardDab();
    const Fixed shear[4] = {kOne, kOne, -kOne, kOne};
    std::vector<uint8_t> mask(16, 0xEE);
    compute_circular_pen_dab(mask.data(), nullptr, 1, 51472, kOne, kOne, 0, 0, nullptr, 0, shear, kIdentity,
                             false);
    EXPECT_EQ(mask[2 * 4 + 2], 0);
    for (uint8_t v : mask)
        EXPECT_NE(v, 0xEE);
}

TEST_F(BrushEngineTest, CapturedDabMapsTheUnitSquareOntoThePicture)
{
    Variant().dab_type = kDabCaptured;
    Variant().thinness = 1;
    Host().penpic_ncols = 4;
    Host().penpic_nrows = 4;
    Handle picture = NewHandle(16);
    for (int i = 0; i < 16; ++i)
        (*picture)[i] = char(200);
    EnsureStandardDab();
    int side = 2 * 5 + 4;
    std::vector<uint8_t> mask(size_t(side * side));
    compute_circular_pen_dab(mask.data(), picture, 5 * kOne, 0, kOne, kOne, 0, 0, nullptr, 0, kIdentity,
                             kIdentity, false);
    int c = side / 2;
    EXPECT_EQ(mask[size_t(c * side + c)], 200) << "inside the square: the picture";
    EXPECT_EQ(mask[size_t(c * side + c + 4)], 200);
    EXPECT_EQ(mask[0], 0) << "outside the square: nothing";
    EXPECT_EQ(mask[size_t(c * side + c + 6)], 0);
    // A picture smaller than its stated size is not read.
    Host().penpic_ncols = 40;
    EXPECT_EQ(penpic_get_tmap(picture, 0x10000, 0x10000), 0);
    DisposeHandle(picture);
}

TEST_F(BrushEngineTest, HardEllipticDabGolden)
{
    Variant().dab_type = kDabComputedElliptic;
    Variant().hardness = 1;
    Variant().dab_opacity = 1;
    uint8_t mask[36];
    compute_psstyle_dab(mask, Fixed(2.2 * 65536 + 0.5), 0);
    const uint8_t golden[36] = {
        0, 0,   0,   0,   0,   0,   //
        0, 0,   0,   255, 0,   0,   //
        0, 0,   255, 255, 255, 0,   //
        0, 255, 255, 255, 255, 255, //
        0, 0,   255, 255, 255, 0,   //
        0, 0,   0,   255, 0,   0,   //
    };
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(mask[i], golden[i]) << "row " << i / 6 << " column " << i % 6;
}

TEST_F(BrushEngineTest, SoftEllipticDabs)
{
    Variant().dab_type = kDabComputedElliptic;
    Variant().hardness = 0;
    Variant().dab_opacity = 1;
    // Radius 0.4 with no core: the centre is the half-pixel average.
    PenGeometry g = PenGeometryFor(Variant(), Fixed(0.4 * 65536), kOne, kOne, 0, 0);
    std::vector<uint8_t> mask(size_t(g.width * g.height));
    compute_psstyle_dab(mask.data(), Fixed(0.4 * 65536), 0);
    double D = 0.5 / 20, e = 1 / 0.2, E = 0;
    for (int j = 1; j <= 20; ++j)
        E += std::exp(-std::pow(j * D * e, 2));
    int centre = g.hot_v * g.width + g.hot_h;
    EXPECT_EQ(mask[size_t(centre)], int(E / 20 * 255 + 0.5));

    // Thinness 0.1 at radius 5: the minor radius is 1.42 pixels, not 0.5.
    Variant().hardness = 1;
    Variant().thinness = 0.1f;
    g = PenGeometryFor(Variant(), 5 * kOne, kOne, kOne, 0, 0);
    mask.assign(size_t(g.width * g.height), 0);
    compute_psstyle_dab(mask.data(), 5 * kOne, 0);
    int c = g.width / 2;
    EXPECT_EQ(mask[size_t((c + 1) * g.width + c)], 255) << "one pixel off the long axis is inside";
    EXPECT_EQ(mask[size_t((c + 2) * g.width + c)], 0) << "two pixels off is outside";
    EXPECT_EQ(mask[size_t(c * g.width + c + 4)], 255) << "along the long axis";

    // A negative angle turns the dab as a positive one does, the other way.
    std::vector<uint8_t> plus(mask.size()), minus(mask.size());
    compute_psstyle_dab(plus.data(), 5 * kOne, 0x8000);
    compute_psstyle_dab(minus.data(), 5 * kOne, -0x8000);
    EXPECT_NE(minus, mask) << "a negative angle is not ignored";
    // Row i lies J - i below the centre (J = m / 2): row m - i mirrors it.
    for (int i = 1; i < g.height; ++i)
        for (int j = 0; j < g.width; ++j)
            EXPECT_EQ(minus[size_t(i * g.width + j)], plus[size_t((g.height - i) * g.width + j)])
                << "mirror images across the row axis: " << i << "," << j;
}

TEST_F(BrushEngineTest, StaticBristleMasks)
{
    Variant().dab_type = kDabStaticBristle;
    PenGeometry g = PenGeometryFor(Variant(), 6 * kOne, kOne, kOne, 0, 0);
    std::vector<uint8_t> one(size_t(g.width * g.height), 1), two(one.size(), 2);
    double scale = s_scale * 1.0;
    render_bristle_array(one.data(), 6, 0, 0, scale, 1, 0.5, 0.5, true, 0.5, avgmindist, 0x1234567);
    render_bristle_array(two.data(), 6, 0, 0, scale, 1, 0.5, 0.5, true, 0.5, avgmindist, 0x1234567);
    EXPECT_EQ(one, two) << "the same inputs make the same pattern";
    int painted = 0;
    for (uint8_t v : one)
        painted += v > 0;
    EXPECT_GT(painted, int(one.size()) / 4);
    EXPECT_EQ(one[0], 0) << "the corner lies outside the dab";

    // A digital watercolour method keeps only 0 and 65.
    Variant().pen_type = 42;
    render_bristle_array(one.data(), 6, 0, 0, scale, 1, 0.5, 0.5, true, 0.5, avgmindist, 0x1234567);
    for (uint8_t v : one)
        ASSERT_TRUE(v == 0 || v == 65) << int(v);

    // Without the point set the masks are empty.
    int16_t saved = npoints;
    npoints = 0;
    render_bristle_array(one.data(), 6, 0, 0, scale, 1, 0.5, 0.5, true, 0.5, avgmindist, 0x1234567);
    npoints = saved;
    for (uint8_t v : one)
        ASSERT_EQ(v, 0);
}

TEST_F(BrushEngineTest, RenderedPreviewBar)
{
    Variant().profile = kProfileLinear;
    int16_t height, width, top, left;
    Ptr bar = compute_rectangular_pen_dab(10 * kOne, 0, &height, &width, &top, &left);
    ASSERT_NE(bar, nullptr);
    // n = 10 x 0.88 = 8; side 10; the bar in row 6, columns 1 to 8.
    EXPECT_EQ(height, 10);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(top, -5);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            EXPECT_EQ(uint8_t(bar[row * 10 + col]), row == 6 && col >= 1 && col <= 8 ? 255 : 0)
                << row << "," << col;
    DisposePtr(bar);
    EXPECT_EQ(compute_rectangular_pen_dab(0, 0, &height, &width, &top, &left), nullptr);
}

TEST_F(BrushEngineTest, PencilPeaksBehindTheCentreAndFadesAcross)
{
    Variant().profile = kProfilePencil;
    int side = 0;
    std::vector<uint8_t> mask = CircularMask(10, side);
    int c = side / 2;
    auto at = [&](int row, int col) { return int(mask[size_t(row * side + col)]); };
    // Along the anchor row U is the column offset over the radius; the peak
    // lies at U = -0.8.
    EXPECT_EQ(at(c, c - 8), 255);
    EXPECT_NEAR(at(c, c - 9), 128, 2) << "linear toward U = -1: (1 - 0.5) x 255";
    EXPECT_NEAR(at(c, c), 85, 2) << "square root toward U = +1: (1 - sqrt(0.8 / 1.8)) x 255";
    EXPECT_EQ(at(c, c + 10), 0);
    // Across, in the outer half of the width the value fades: at U = 0 the
    // half width is 5 pixels, and 7.5 pixels off gives half of the centre's.
    EXPECT_EQ(at(c + 4, c), at(c, c)) << "inside the half width";
    EXPECT_LT(at(c + 7, c), at(c, c));
}

TEST_F(BrushEngineTest, StaticBristleStepAtTheFullRadiusUsesTheSetsOwnScale)
{
    Variant().dab_type = kDabStaticBristle;
    Variant().radius = 6;
    Variant().speckle_scale = 0.5f;
    Variant().scale_size = 2;
    ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone);
    const aa_pen* step = Host().pen_vector[0];
    ASSERT_EQ(step->grid, 4);
    pen_header* pen = PenOf(step->pens[0]);
    std::vector<uint8_t> expected(size_t(pen->width * pen->height));
    render_bristle_array(expected.data(), 6, 0, 0, 0.5 * s_scale, 1, 0.5, 0.5, true, 0, avgmindist,
                         0x1234567);
    EXPECT_EQ(std::vector<uint8_t>(PenMask(pen), PenMask(pen) + expected.size()), expected);
}

// The unsqueezed Pencil multiplies by 5.0 and 0.555556 for its divisors 0.2
// and 1.8: at U = 22699 / 65536 the square-root side gives 51, where an exact
// division by 1.8 would round to 52.
TEST_F(BrushEngineTest, PencilFixedFormUsesItsRoundedReciprocals)
{
    ASSERT_TRUE(EnsureStandardDab());
    Variant().profile = kProfilePencil;
    const Fixed s = 10 * kOne;
    const int side = 24;
    std::vector<uint8_t> mask(size_t(side * side), 0xEE);
    // x offset 35060: column 0 at x0 = -82149, a column every 6553, so
    // column 16 lies at u = 22699; row 12 at v = -7 (on the long axis).
    compute_circular_pen_dab(mask.data(), nullptr, s, 0, kOne, kOne, 35060, 0, nullptr, 0, kIdentity,
                             kIdentity, false);
    EXPECT_EQ(mask[size_t(12 * side + 16)], 51);
}

// A computed elliptic dab from a variant whose hardness or opacity is far
// out of range still writes bytes: no conversion out of range, no endless
// averaging loop.
TEST_F(BrushEngineTest, EllipticDabOfOutOfRangeHardnessOrOpacity)
{
    Variant().dab_type = kDabComputedElliptic;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        double radius;
        float hardness, opacity;
    } cases[] = {{0.3, -1, 1},        {0.3, -1e30f, 1}, {0.3, nan, 1}, {2, 0.5f, 1e30f},
                 {0.3, 0.5f, -1e30f}, {0.3, 0.5f, nan}, {3, -3, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hardness);
        SCOPED_TRACE(c.opacity);
        Variant().hardness = c.hardness;
        Variant().dab_opacity = c.opacity;
        const Fixed s = Fixed(c.radius * 65536 + 0.5);
        PenGeometry g = PenGeometryFor(Variant(), s, kOne, kOne, 0, 0);
        if (g.width <= 0 || g.width > 4096)
            continue;
        std::vector<uint8_t> mask(size_t(g.width * g.height), 0xEE);
        compute_psstyle_dab(mask.data(), s, 0);
    }
    Variant().hardness = 1;
    Variant().dab_opacity = 1;
    // In range the core stays the opacity's byte.
    std::vector<uint8_t> mask(16);
    compute_psstyle_dab(mask.data(), 2 * kOne, 0);
    EXPECT_EQ(mask[2 * 4 + 2], 255);
}

// Static bristles from a variant whose scale or bristle factors are far out
// of range: a tile of a sliver of a pixel is drawn at a coarser scale rather
// than over countless tiles, and bristle sizes of none or of huge reach write
// only inside the mask.
TEST_F(BrushEngineTest, StaticBristlesOfOutOfRangeScaleOrFactors)
{
    Variant().dab_type = kDabStaticBristle;
    PenGeometry g = PenGeometryFor(Variant(), 6 * kOne, kOne, kOne, 0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double scale, factor, randomRadius;
    } cases[] = {{1e-6, 1, 0.5},        {1e-30, 1, 0.5},   {s_scale, nan, 0.5}, {s_scale, 1e30, 0.5},
                 {s_scale, -1e30, 0.5}, {s_scale, 1, nan}, {s_scale, 1, 1e30}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.factor);
        std::vector<uint8_t> mask(size_t(g.width * g.height) + 1, 0xEE);
        render_bristle_array(mask.data(), 6, 0, 0, c.scale, c.factor, 0.5, 0.5, true, c.randomRadius,
                             avgmindist, 0x1234567);
        EXPECT_EQ(mask.back(), 0xEE) << "nothing past the mask";
    }
    // A bristle of huge reach covers the dab.
    std::vector<uint8_t> mask(size_t(g.width * g.height));
    render_bristle_array(mask.data(), 6, 0, 0, s_scale, 1e30, 0.5, 0.5, true, 0, avgmindist, 0x1234567);
    EXPECT_EQ(mask[size_t(g.hot_v * g.width + g.hot_h)], 255);
}
