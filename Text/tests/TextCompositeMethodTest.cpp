#include "Text/TextCompositeMethod.h"

#include <gtest/gtest.h>

#include <map>

TEST(TextCompositeMethodTest, EveryMethodMapsToItsScanType)
{
    const std::map<int16_t, int16_t> mapped = {
        {1, 6},  {4, 6},  {11, 6},  {25, 6},  {2, 1},   {3, 2},   {5, 3},   {6, 4},   {9, 5},   {12, 7},
        {13, 8}, {14, 9}, {15, 10}, {17, 11}, {18, 12}, {19, 13}, {21, 14}, {22, 15}, {23, 16}, {24, 17},
    };
    for (int method = -2; method <= 30; ++method)
    {
        auto it = mapped.find(int16_t(method));
        int16_t expected = it == mapped.end() ? 0 : it->second;
        EXPECT_EQ(convert_composite_method(int16_t(method)), expected) << "method " << method;
    }
    EXPECT_EQ(convert_composite_method(0), 0); // opacity
    EXPECT_EQ(convert_composite_method(8), 0); // normal
    EXPECT_EQ(convert_composite_method(-32768), 0);
}
