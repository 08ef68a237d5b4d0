#include "GridType.h"

#include <gtest/gtest.h>

TEST(GridType, KindNamesAndFallbacks)
{
    const struct
    {
        int value;
        const wchar_t* name;
    } cases[] = {{1, L"gk_rectangular"}, {2, L"gk_vert_lines"}, {3, L"gk_horiz_lines"}, {4, L"gk_dots"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(HlvPref::ToString(GridType(c.value)), c.name);
        EXPECT_EQ(HlvPref::FromString<GridType>(c.name), GridType(c.value));
    }
    // An unknown name reads as 0, which prints as the rectangular grid.
    const GridType unknown = HlvPref::FromString<GridType>(L"gk_hexagons");
    EXPECT_EQ(unknown, GridType(0));
    EXPECT_EQ(HlvPref::ToString(unknown), L"gk_rectangular");
    EXPECT_EQ(HlvPref::FromString<GridType>(L""), GridType(0));
    EXPECT_EQ(HlvPref::FromString<GridType>(L"GK_DOTS"), GridType(0));
}
