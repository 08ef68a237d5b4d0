#include "WindowStructure.h"


#include "Platform/Windows/Windows.h"

#include <gtest/gtest.h>

TEST(WindowStructure, TitleBarHeightIsMeasuredFromAWindow)
{
    Platform::SetWindowTitleBarHeight(28);
    measure_window_structure();
    EXPECT_EQ(window_top_structure_height, 28);
    Platform::SetWindowTitleBarHeight(22);
    measure_window_structure();
    EXPECT_EQ(window_top_structure_height, 22);
}
