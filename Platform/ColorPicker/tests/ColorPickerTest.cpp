#include "Platform/ColorPicker/ColorPicker.h"

#include <gtest/gtest.h>

TEST(ColorPicker, TheDriverAnswersForTheUser)
{
    const unsigned char prompt[] = "\x0C"
                                   "Choose color";
    RGBColor in{1, 2, 3};
    RGBColor out{9, 9, 9};
    EXPECT_FALSE(GetColor(Point{0, 0}, prompt, &in, &out)); // no driver: cancelled
    EXPECT_EQ(out.red, 9);

    std::string seen;
    Platform::SetColorPickerDriver(
        [&seen](const std::string& text, const RGBColor& start, RGBColor& picked)
        {
            seen = text;
            picked = RGBColor{UInt16(start.red + 1), 0xFFFF, 0};
            return true;
        });
    ASSERT_TRUE(GetColor(Point{-1, -1}, prompt, &in, &out));
    EXPECT_EQ(seen, "Choose color");
    EXPECT_EQ(out.red, 2);
    EXPECT_EQ(out.green, 0xFFFF);
    EXPECT_FALSE(GetColor(Point{0, 0}, prompt, &in, nullptr));
    Platform::SetColorPickerDriver(nullptr);
}
