#include "Utility/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(FixedMathTest, QuotientsAndFractions)
{
    EXPECT_EQ(ZFixDiv(1, 3), 21845);
    EXPECT_EQ(ZFixDiv(2, 3), 43691);
    EXPECT_EQ(ZFixDiv(-1, 3), -21845);
    EXPECT_EQ(ZFixDiv(5, 0), 0);
    EXPECT_EQ(ZFixRatio(1, 0), 0);
    EXPECT_EQ(ZFixRatio(1, 2), 0x8000);
    EXPECT_EQ(ZFixRatio(-3, 2), -0x18000);
    // Ties go to even: 1/131072 of a unit is half a 16.16 step.
    EXPECT_EQ(NearestFixed16_16(1.0 / 131072.0), 0);
    EXPECT_EQ(NearestFixed16_16(3.0 / 131072.0), 2);

    EXPECT_EQ(ZFracMul(0x40000000, 0x20000000), 0x20000000);
    EXPECT_EQ(ZFracMul(-0x40000000, 0x20000000), -0x20000000);
    EXPECT_EQ(ZFracMul(0x7FFFFFFF, 0x7FFFFFFF), 0x7FFFFFFF); // saturates
    EXPECT_EQ(ZFracDiv(1, 2), 0x20000000);
    EXPECT_EQ(ZFracDiv(1, 0), int32_t(0x80000000));
    EXPECT_EQ(ZFracSqrt(0x10000000), 0x20000000);
    EXPECT_EQ(ZFracSqrt(0x40000000), 0x40000000);          // sqrt(1.0)
    EXPECT_EQ(ZFracSqrt(int32_t(0xFFFFFFFF)), 0x7FFFFFFF); // saturates instead of overflowing
}

TEST(FixedMathTest, QuickLength)
{
    EXPECT_NEAR(quick_length(3, 4) / 65536.0, 5.0, 0.001);
    EXPECT_EQ(quick_length(0, 0), 0);
    EXPECT_EQ(quick_length(-7, 0), 7 * 65536);
    EXPECT_EQ(quick_length(0, -7), 7 * 65536);
    EXPECT_NEAR(quick_length(100, 100) / 65536.0, 141.421, 0.02);
    // A long diagonal does not fit 16.16: the result saturates, it does not wrap.
    EXPECT_EQ(quick_length(-32768, -32768), 0x7FFFFFFF);
    EXPECT_NEAR(quick_length(32767, 0) / 65536.0, 32767.0, 0.0);
}

TEST(FixedMathTest, VectorLength)
{
    EXPECT_EQ(FixedVectorLength(7, 100), 100);
    EXPECT_NEAR(FixedVectorLength(300, 400), 500, 1);
    EXPECT_LE(FixedVectorLength(300, 400), 500);
    EXPECT_EQ(FixedVectorLength(-300, 400), FixedVectorLength(300, -400));
    EXPECT_EQ(FixedVectorLength(INT32_MIN, 0), 0x7FFFFFFF);
}

TEST(FixedMathTest, PowerExponentialLogarithm)
{
    EXPECT_EQ(FixExp(0), 0x10000);
    EXPECT_EQ(FixLog(0), int32_t(0x80000000));
    EXPECT_EQ(FixLog(-5), int32_t(0x80000000));
    EXPECT_EQ(FixLog(0x10000), 0);
    EXPECT_EQ(FixExp(720896), 0x7FFFFFFF);
    EXPECT_EQ(FixedPower(20, 0x30000), 0);
    EXPECT_EQ(FixedPower(0x20000, 0x30000), 0x80000);     // 2^3
    EXPECT_EQ(FixedPower(0x20000, 0x100000), 0x7FFFFFFF); // 65536 saturates
    EXPECT_NEAR(FixLog(0x28000) / 65536.0, std::log(2.5), 1.0 / 65536);
}

TEST(FixedMathTest, ReciprocalSquareRoot)
{
    for (double x : {0.25, 1.0, 2.0, 100.0, 12345.678})
        EXPECT_NEAR(fsqrtrecip(x, 0.5f, 3.0f), 1.0 / std::sqrt(x), 1e-5 / std::sqrt(x)) << x;
}

TEST(FixedMathTest, FloorCeilingRound)
{
    struct Case
    {
        const char* name;
        int32_t got, expected;
    };
    const Case cases[] = {
        {"truefloor(-0.5)", truefloor(-0.5f), -1},
        {"truefloor(-0.5) double", truefloor(-0.5), -1},
        {"truefloor(2.0)", truefloor(2.0f), 2},
        {"trueceiling(2.0)", trueceiling(2.0f), 2},
        {"trueceiling(2.1)", trueceiling(2.1), 3},
        {"trueceiling(-2.5)", trueceiling(-2.5f), -2},
        {"trueround(-2.5)", trueround(-2.5f), -3},
        {"trueround(2.5)", trueround(2.5f), 3},
        {"trueround(2.5) double", trueround(2.5), 3},
        {"myround(-0.4)", myround(-0.4f), 0},
        {"truefloor(40000.5)", truefloor(40000.5f), -25536},
        {"trueround(40000.0)", trueround(40000.0f), -25536},
        {"truefloor(1e10)", truefloor(1e10f), 0}, // the processor's indefinite value wraps to 0
        {"truefloor(NaN)", truefloor(std::nanf("")), 0},
        {"truefloor32(-0.5)", truefloor32(-0.5f), -1},
        {"truefloor32(2.5)", truefloor32(2.5f), 2},
        {"trueceiling32(2.5)", trueceiling32(2.5f), 3},
        {"truefloor32(-3e9)", truefloor32(-3e9f), INT32_MIN},
        {"trueceiling32(3e9)", trueceiling32(3e9f), INT32_MAX},
        {"truefloor32(40000.5)", truefloor32(40000.5f), 40000},
        {"trueround32(-2.5)", trueround32(-2.5f), -3},
        {"trueround32(0.49999997)", trueround32(0.49999997f), 1}, // single precision sum rounds up
        {"trueround(0.49999997)", trueround(0.49999997f), 0},     // the double sum does not
        {"trueround32(3e9)", trueround32(3e9f), INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}
