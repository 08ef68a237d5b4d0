#include "Equation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double kHalfRoot3 = 0.86602540378443865;

struct CubicCase
{
    const char* name;
    double a3, a2, a1, a0;
    int result;
    double root1, root2, root3;
    double im1; // checked only with the result 1
    double tolerance;
};

const CubicCase kCubicCases[] = {
    // The 8-digit √3 of the trigonometric branch puts root2 and root3 off by about 2e-9.
    {"three distinct roots", 1, -6, 11, -6, 3, 3, 1, 2, 0, 1e-8},
    {"one real root and a pair", 1, 0, 0, -1, 1, 1, -0.5, -0.5, kHalfRoot3, 1e-12},
    {"single and double root", 1, 0, -3, 2, 2, -2, 1, 1, 0, 1e-12},
    {"a1 and a0 zero", 1, -1, 0, 0, 3, 0, 0, 1, 0, 0},
    {"a0 zero, pair from the quadratic", 1, 0, 1, 0, 1, 0, 0, 0, 1, 1e-15},
    {"a0 zero, two real from the quadratic", 2, -6, 4, 0, 3, 0, 2, 1, 0, 1e-15},
    {"scaled leading term", -2, 12, -22, 12, 3, 3, 1, 2, 0, 1e-8},
};
} // namespace

TEST(Equation, LinearAndDegenerateLeads)
{
    double x = 7;
    EXPECT_EQ(solve_linear(0, 3, &x), 0);
    EXPECT_EQ(x, 7) << "no root written for a zero slope";
    EXPECT_EQ(solve_linear(2, -3, &x), 1);
    EXPECT_EQ(x, 1.5);

    double out[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(solve_quadratic(0, 1, 1, &out[0], &out[1], &out[2], &out[3]), -1);
    EXPECT_EQ(solve_cubic(0, 1, 1, 1, &out[0], &out[1], &out[2], &out[3], &out[4]), -1);
    EXPECT_EQ(
        solve_quartic(0, 1, 1, 1, 1, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
        -1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], 11 + i) << "output " << i << " written for a zero leading coefficient";
}

TEST(Equation, Quadratic)
{
    double x1 = 0, x2 = 0, im1 = 9, im2 = 9;
    EXPECT_EQ(solve_quadratic(1, -3, 2, &x1, &x2, &im1, &im2), 2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(x2, 1);
    EXPECT_EQ(im1, 9) << "imaginary parts written only for a pair";
    EXPECT_EQ(solve_quadratic(2, 4, 0, &x1, &x2, &im1, &im2), 2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, -2);
    EXPECT_EQ(solve_quadratic(1, 2, 5, &x1, &x2, &im1, &im2), 0);
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(x2, -1);
    EXPECT_EQ(im1, 2);
    EXPECT_EQ(im2, -2);
    EXPECT_EQ(solve_quadratic(1, -2, 1, &x1, &x2, &im1, &im2), 2) << "a double root counts two";
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(x2, 1);
}

TEST(Equation, CubeRoot)
{
    EXPECT_EQ(cube_root(0), 0);
    EXPECT_NEAR(cube_root(27), 3, 1e-14);
    EXPECT_NEAR(cube_root(-8), -2, 1e-14);
}

TEST(Equation, CubicCases)
{
    for (const CubicCase& c : kCubicCases)
    {
        SCOPED_TRACE(c.name);
        double r1 = 0, r2 = 0, r3 = 0, im1 = 99, im2 = 99;
        ASSERT_EQ(solve_cubic(c.a3, c.a2, c.a1, c.a0, &r1, &r2, &r3, &im1, &im2), c.result);
        EXPECT_NEAR(r1, c.root1, c.tolerance);
        EXPECT_NEAR(r2, c.root2, c.tolerance);
        EXPECT_NEAR(r3, c.root3, c.tolerance);
        if (c.result == 1)
        {
            EXPECT_NEAR(im1, c.im1, 1e-12);
            EXPECT_EQ(im2, -im1);
        }
        else
        {
            EXPECT_EQ(im1, 99);
            EXPECT_EQ(im2, 99);
        }
    }
}

TEST(Equation, CubicNearDoubleRootStaysFinite)
{
    // (x - ra)²(x - rb) in doubles: D is below 0 yet rounding puts the
    // arccos argument at 1 + 2^-52; unclamped, all three roots were NaN.
    const double a2 = 2.1800000000000423, a1 = 0.45560000000003709, a0 = -0.89780000000002635;
    double r[3] = {0, 0, 0}, im1 = 0, im2 = 0;
    ASSERT_EQ(solve_cubic(1, a2, a1, a0, &r[0], &r[1], &r[2], &im1, &im2), 3);
    for (double x : r)
    {
        ASSERT_TRUE(std::isfinite(x));
        EXPECT_NEAR(((x + a2) * x + a1) * x + a0, 0, 1e-6) << "x = " << x;
    }
}

TEST(Equation, ComplexHelpers)
{
    double re = 1, im = 1;
    complex_sqrt(0, 0, &re, &im);
    EXPECT_EQ(re, 0) << "zero has no angle; it must not come back NaN";
    EXPECT_EQ(im, 0);
    complex_sqrt(-4, 0, &re, &im);
    EXPECT_NEAR(re, 0, 1e-15);
    EXPECT_NEAR(im, 2, 1e-15);
    complex_sqrt(3, 4, &re, &im);
    EXPECT_NEAR(re, 2, 1e-15);
    EXPECT_NEAR(im, 1, 1e-15);
    complex_multiply(1, 2, 3, 4, &re, &im);
    EXPECT_EQ(re, -5);
    EXPECT_EQ(im, 10);
}

namespace
{
struct QuarticCase
{
    const char* name;
    double a[5]; // a4 .. a0
    int result;
    std::vector<std::complex<double>> roots; // in order; empty: residues only
    double tolerance = 1e-12;
};

const QuarticCase kQuarticCases[] = {
    {"biquadratic, four real", {1, 0, -5, 0, 4}, 4, {{1, 0}, {-1, 0}, {2, 0}, {-2, 0}}},
    {"x^4 + 1", {1, 0, 0, 0, 1}, 0, {}},
    {"a0 zero with a pair", {1, 0, 0, -1, 0}, 2, {{0, 0}, {1, 0}, {-0.5, kHalfRoot3}, {-0.5, -kHalfRoot3}}},
    {"a0 zero, four real", {1, -6, 11, -6, 0}, 4, {{0, 0}, {3, 0}, {1, 0}, {2, 0}}, 1e-8},
    // zmin = -4 first.
    {"biquadratic, both z below 0", {1, 0, 5, 0, 4}, 0, {{0, 2}, {0, -2}, {0, 1}, {0, -1}}},
    {"biquadratic, z of both signs", {1, 0, -3, 0, -4}, 2, {{2, 0}, {-2, 0}, {0, 1}, {0, -1}}},
    {"biquadratic, r zero", {1, 0, -4, 0, 0}, 4, {{0, 0}, {0, 0}, {2, 0}, {-2, 0}}},
    // (x-1)(x-2)(x-3)(x-4): resolvent with three real roots.
    {"general, four real", {1, -10, 35, -50, 24}, 4, {}},
    // (x² + 1)(x - 1)(x - 2): resolvent with one real root and a pair.
    {"general, two real and a pair", {1, -3, 3, -3, 2}, 2, {}},
};

std::complex<double> evaluate(const double (&a)[5], std::complex<double> x)
{
    return (((a[0] * x + a[1]) * x + a[2]) * x + a[3]) * x + a[4];
}
} // namespace

TEST(Equation, QuarticCases)
{
    for (const QuarticCase& c : kQuarticCases)
    {
        SCOPED_TRACE(c.name);
        double re[4], im[4];
        const int result = solve_quartic(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], &re[0], &re[1], &re[2],
                                         &re[3], &im[0], &im[1], &im[2], &im[3]);
        ASSERT_EQ(result, c.result);
        for (int i = 0; i < 4; ++i)
        {
            const std::complex<double> x(re[i], im[i]);
            EXPECT_LT(std::abs(evaluate(c.a, x)), 1000 * c.tolerance) << "root " << i << " = " << x;
            if (!c.roots.empty())
            {
                EXPECT_NEAR(re[i], c.roots[i].real(), c.tolerance) << "root " << i;
                EXPECT_NEAR(im[i], c.roots[i].imag(), c.tolerance) << "root " << i;
            }
            if (i < result)
                EXPECT_EQ(im[i], 0) << "the real roots come first";
            else
                EXPECT_NE(im[i], 0) << "root " << i;
        }
        if (c.a[1] == 0 && c.a[2] == 0 && c.a[3] == 0 && c.a[4] == 1)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(std::hypot(re[i], im[i]), 1, 1e-12);
        }
    }
}
