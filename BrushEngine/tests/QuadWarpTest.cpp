// The quad-warp geometry: identity quads, affine and projective set-ups,
// the inverse bilinear map's branches, wrapping, and the degenerate cases
// that must give finite results.
#include "BrushEngine/QuadWarp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const double kUnit[8] = {0, 0, 1, 0, 1, 1, 0, 1};

void ExpectIdentity(const double* m)
{
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], id[i], 1e-12) << i;
}

TEST(QuadWarp, UnitSquareIsTheIdentityBothWays)
{
    double c[8], m[9], a[9];
    setup_bilinear_quad_mapping(kUnit, c);
    setup_perspective_square_to_quad_mapping(kUnit, m);
    ExpectIdentity(m);
    setup_perspective_quad_to_square_mapping(kUnit, a);
    const double points[][2] = {{0.3, 0.7}, {-2, 5}, {1, 1}};
    for (auto& p : points)
    {
        double r[2];
        bilinear_quad_map(c, c, p, r, 0);
        EXPECT_NEAR(r[0], p[0], 1e-12);
        EXPECT_NEAR(r[1], p[1], 1e-12);
        perspective_quad_map(a, m, p, r);
        EXPECT_NEAR(r[0], p[0], 1e-12);
        EXPECT_NEAR(r[1], p[1], 1e-12);
    }
}

TEST(QuadWarp, ParallelogramIsAffineAndInvertsThroughTheLinearBranch)
{
    const double quad[8] = {10, 20, 40, 25, 45, 55, 15, 50};
    double m[9];
    setup_perspective_square_to_quad_mapping(quad, m);
    EXPECT_NEAR(m[2], 0, 1e-12); // g
    EXPECT_NEAR(m[5], 0, 1e-12); // h
    double c[8];
    setup_bilinear_quad_mapping(quad, c);
    EXPECT_EQ(c[3], 0);
    EXPECT_EQ(c[7], 0);
    const double uv[2] = {0.25, 0.6};
    double xy[2], back[2];
    map_bilinear_square_to_quad(uv, xy, c);
    EXPECT_TRUE(map_bilinear_quad_to_square(xy, back, c, 0));
    EXPECT_NEAR(back[0], 0.25, 1e-12);
    EXPECT_NEAR(back[1], 0.6, 1e-12);
}

TEST(QuadWarp, BilinearAndProjectiveQuadsRoundTrip)
{
    const double quad[8] = {10, 10, 50, 14, 60, 70, 5, 40};
    double c[8], s2q[9], q2s[9];
    setup_bilinear_quad_mapping(quad, c);
    setup_perspective_square_to_quad_mapping(quad, s2q);
    setup_perspective_quad_to_square_mapping(quad, q2s);
    const int root = is_bilinear_ccw(quad);
    for (double u : {0.1, 0.5, 0.9})
        for (double v : {0.2, 0.7})
        {
            const double uv[2] = {u, v};
            double xy[2], back[2];
            map_bilinear_square_to_quad(uv, xy, c);
            ASSERT_TRUE(map_bilinear_quad_to_square(xy, back, c, root));
            EXPECT_NEAR(back[0], u, 1e-9);
            EXPECT_NEAR(back[1], v, 1e-9);
            map_3x3_norm(uv, xy, s2q);
            map_3x3_norm(xy, back, q2s);
            EXPECT_NEAR(back[0], u, 1e-9);
            EXPECT_NEAR(back[1], v, 1e-9);
        }
}

TEST(QuadWarp, DegenerateQuadsGiveIdentityAndUnchangedPoints)
{
    // Corners B, C and D collinear: the projective set-ups give the identity.
    const double flat[8] = {5, 5, 1, 0, 2, 0, 3, 0};
    double m[9], a[9];
    setup_perspective_square_to_quad_mapping(flat, m);
    ExpectIdentity(m);
    setup_perspective_quad_to_square_mapping(flat, a);
    ExpectIdentity(a);
    // A parallelogram flattened onto a line: k2 and k1 vanish.
    const double line[8] = {0, 0, 1, 0, 2, 0, 1, 0};
    double c[8], r[2];
    setup_bilinear_quad_mapping(line, c);
    const double p[2] = {0.5, 3};
    EXPECT_FALSE(map_bilinear_quad_to_square(p, r, c, 0));
    EXPECT_EQ(r[0], 0.5);
    EXPECT_EQ(r[1], 3);
}

// A quad whose first edge collapses: k1 alone is non-zero and c1 + c3 v is
// 0, which divided by zero before; the point now comes back unchanged.
TEST(QuadWarp, InverseBilinearWithZeroDenominatorReturnsThePoint)
{
    const double quad[8] = {0, 0, 0, 0, 0, 2, 0, 1};
    double c[8], r[2];
    setup_bilinear_quad_mapping(quad, c);
    const double p[2] = {0.5, 0.75};
    EXPECT_FALSE(map_bilinear_quad_to_square(p, r, c, 0));
    EXPECT_EQ(r[0], 0.5);
    EXPECT_EQ(r[1], 0.75);
    double through[2];
    bilinear_quad_map(c, c, p, through, 0);
    EXPECT_EQ(through[0], 0.5);
    EXPECT_EQ(through[1], 0.75);
}

TEST(QuadWarp, WrappingUsesTheFractionalSquarePosition)
{
    const double to[8] = {10, 20, 30, 20, 30, 40, 10, 40};
    double from[8], toc[8], a[9], b[9];
    setup_bilinear_quad_mapping(kUnit, from);
    setup_bilinear_quad_mapping(to, toc);
    setup_perspective_quad_to_square_mapping(kUnit, a);
    setup_perspective_square_to_quad_mapping(to, b);
    const double p[2] = {1.25, -0.5}; // used as (0.25, 0.5)
    double r[2];
    bilinear_quad_wrap_map(from, toc, p, r, 0);
    EXPECT_NEAR(r[0], 15, 1e-9);
    EXPECT_NEAR(r[1], 30, 1e-9);
    perspective_quad_wrap_map(a, b, p, r);
    EXPECT_NEAR(r[0], 15, 1e-9);
    EXPECT_NEAR(r[1], 30, 1e-9);
    single_bilinear_quad_wrap_map(kUnit, to, p, r, 0);
    EXPECT_NEAR(r[0], 15, 1e-9);
    single_perspective_quad_wrap_map(kUnit, to, p, r);
    EXPECT_NEAR(r[1], 30, 1e-9);
    // Without wrapping the point stays outside.
    bilinear_quad_map(from, toc, p, r, 0);
    EXPECT_NEAR(r[0], 35, 1e-9);
    EXPECT_NEAR(r[1], 10, 1e-9);
}

TEST(QuadWarp, AffineMapThroughThreePointsAndCollinearPoints)
{
    double m[9];
    find_affine_map(0, 0, 10, 0, 0, 10, 100, 50, 100, 70, 80, 50, m);
    const double in[3] = {10, 10, 1};
    double out[3];
    vec_mul3(out, in, m);
    EXPECT_NEAR(out[0], 80, 1e-9);
    EXPECT_NEAR(out[1], 70, 1e-9);
    EXPECT_NEAR(out[2], 1, 1e-12);
    // Collinear destination points divided by a zero determinant before.
    find_affine_map(0, 0, 5, 5, 10, 10, 1, 2, 3, 4, 5, 6, m);
    ExpectIdentity(m);
    const double p[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const double q[9] = {1, 2, 1, 3, 4, 1, 5, 6, 1};
    mat_find_affine_map(p, q, m);
    ExpectIdentity(m);
}

TEST(QuadWarp, MatricesAndAffineInverse)
{
    double a[9] = {2, 0, 0, 0, 3, 0, 5, 7, 1};
    double inv[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    invert_affine_mat(a, inv);
    inv[2] = inv[5] = 0, inv[8] = 1;
    double product[9];
    mat_mul3(product, a, inv);
    ExpectIdentity(product);
    // The result may be an input.
    double b[9] = {1, 2, 0, 3, 4, 0, 5, 6, 1};
    double expected[9];
    mat_mul3(expected, b, a);
    mat_mul3(b, b, a);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b[i], expected[i]);
    // Below 1e-11 the matrix comes back as it is.
    const double singular[9] = {1, 2, 0, 2, 4, 0, 9, 9, 1};
    double copy[9];
    invert_affine_mat(singular, copy);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copy[i], singular[i]);
}

TEST(QuadWarp, LinearTransformsInFixedAndWholePixels)
{
    const double scale[6] = {2, 0, 0, 2, 10, -3};
    EXPECT_EQ(lxf_x(3 << 16, 1 << 16, scale), (6 << 16) + (10 << 16));
    EXPECT_EQ(lxf_y(3 << 16, 1 << 16, scale), (2 << 16) - (3 << 16));
    EXPECT_EQ(lxf_x_short(5, 7, scale), 20);
    const double huge[6] = {1000, 0, 0, -1000, 0, 0};
    EXPECT_EQ(lxf_x_short(100, 100, huge), 32767);
    EXPECT_EQ(lxf_y_short(100, 100, huge), -32768);
    EXPECT_EQ(lxf_x(30000 << 16, 0, huge), INT32_MAX);
}

TEST(QuadWarp, OrientationAndCentroid)
{
    EXPECT_EQ(is_bilinear_ccw(kUnit), 0);
    const double reversed[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    EXPECT_EQ(is_bilinear_ccw(reversed), 1);
    double cx = -1, cy = -1, area = -1;
    const double two[4] = {0, 0, 1, 1};
    EXPECT_EQ(poly_centroid(two, 2, &cx, &cy, &area), 1);
    const double collinear[6] = {0, 0, 1, 1, 2, 2};
    EXPECT_EQ(poly_centroid(collinear, 3, &cx, &cy, &area), 2);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(cx, -1);
    const double square[8] = {0, 0, 4, 0, 4, 2, 0, 2};
    EXPECT_EQ(poly_centroid(square, 4, &cx, &cy, &area), 0);
    EXPECT_DOUBLE_EQ(cx, 2);
    EXPECT_DOUBLE_EQ(cy, 1);
    EXPECT_DOUBLE_EQ(area, 8);
}
} // namespace
