#include "Source/BrushLibrary/CurrentVariant.h"

#include <gtest/gtest.h>

namespace
{
TEST(CurrentVariant, StrokePreviewsNestAndNeverGoBelowNone)
{
    EXPECT_FALSE(IsDoingStrokePreview());
    BeginStrokePreview();
    BeginStrokePreview();
    EndStrokePreview();
    EXPECT_TRUE(IsDoingStrokePreview());
    EndStrokePreview();
    EXPECT_FALSE(IsDoingStrokePreview());
    EndStrokePreview(); // one end too many
    BeginStrokePreview();
    EXPECT_TRUE(IsDoingStrokePreview());
    EndStrokePreview();
}

TEST(CurrentVariant, MethodsCategoryIsTheOneSelected)
{
    set_methods_category(kCloningMethodsCategory);
    EXPECT_EQ(get_methods_category(), 5);
    set_methods_category(0);
    EXPECT_EQ(get_methods_category(), 0);
}
} // namespace
