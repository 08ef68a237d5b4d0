#include "Platform/FixMath/FixMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FixMathTest, ArctangentOfAxesAndDiagonals)
{
    struct Case
    {
        SInt32 x, y;
        Fixed expected;
    };
    const Case cases[] = {
        {0x10000, 0, 0},
        {0x10000, 0x10000, 51472}, // pi/4
        {0, 0x10000, 102944},      // pi/2
        {-0x10000, 0, 205887},     // pi
        {0, -0x10000, -102944},    // -pi/2
        {0, 0, 0},                 // no direction
        {0x10000, 0x8000, 30386},  // atan(0.5)
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixATan2(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(FixMathTest, CosineAndSineAsFractions)
{
    EXPECT_EQ(FracCos(0), 0x40000000);
    EXPECT_EQ(FracSin(0), 0);
    EXPECT_NEAR(FracCos(102944), 0, 8000); // cos of the 16.16 angle nearest pi/2
    EXPECT_NEAR(FracSin(102944), 0x40000000, 64);
    EXPECT_EQ(FracCos(51472), 759248434); // cos(0.785400390625)
    EXPECT_EQ(FracCos(-51472), FracCos(51472));
    EXPECT_EQ(FracSin(-51472), -FracSin(51472));
}

TEST(FixMathTest, RatioRoundsToNearest)
{
    struct Case
    {
        SInt16 numerator, denominator;
        Fixed expected;
    } cases[] = {
        {1, 1, 0x10000},
        {1, 2, 0x8000},
        {1, 8, 0x2000},
        {1, 3, 21845},
        {2, 3, 43691},
        {-1, 3, -21845},
        {128, 255, 32897},
        {254, 255, 65279},
        {0, 5, 0},
        {1, 0, 0x7FFFFFFF},
        {-1, 0, Fixed(0x80000001)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixRatio(c.numerator, c.denominator), c.expected) << c.numerator << "/" << c.denominator;
}
