#include "ContentItems.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Content::FlowMap;
using Halvane::Tavrin::Content::Paper;

TEST(ContentItems, PaperCopiesAndRepeatsItsGrain)
{
    Paper basic(L"id-1", L"Basic", 2, 2, {1, 2, 3, 4});
    Paper copy;
    copy = basic;
    EXPECT_EQ(copy.GetUniqueId(), L"id-1");
    EXPECT_EQ(copy.GrainAt(0, 0), 1);
    EXPECT_EQ(copy.GrainAt(3, 1), 4);   // repeats to the right
    EXPECT_EQ(copy.GrainAt(-1, -2), 2); // and to the left and up

    Paper wrong(L"id-2", L"Wrong", 3, 3, {1, 2}); // too few bytes for its size
    EXPECT_EQ(wrong.Width(), 0);
    EXPECT_EQ(wrong.GrainAt(5, 5), 0);
    EXPECT_EQ(FlowMap(L"flow").GetUniqueId(), L"flow");
}
