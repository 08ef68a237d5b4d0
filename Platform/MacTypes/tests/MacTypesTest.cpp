#include "MacTypes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MacTypes, FourCharCodeRoundTrip)
{
    constexpr FourCharCode code = FOUR_CHAR_CODE("ramm");
    static_assert(code == 0x72616D6D);
    char text[5];
    FourCharCodeToText(code, text);
    EXPECT_STREQ(text, "ramm");
}

TEST(MacTypes, FixedConversions)
{
    EXPECT_EQ(IntToFixed(3), 0x30000);
    EXPECT_EQ(IntToFixed(-1), int32_t(0xFFFF0000));
    EXPECT_EQ(FixedToInt(IntToFixed(-7)), -7);
    EXPECT_EQ(DoubleToFixed(1.5), 0x18000);
    EXPECT_EQ(DoubleToFixed(1e12), INT32_MAX);
    EXPECT_EQ(DoubleToFixed(-1e12), INT32_MIN);
    EXPECT_EQ(DoubleToFixed(NAN), 0);
}

TEST(MacTypes, RecordLayouts)
{
    EXPECT_EQ(sizeof(Rect), 8u);
    EXPECT_EQ(sizeof(Point), 4u);
    EXPECT_EQ(offsetof(Rect, left), 2u);
}
