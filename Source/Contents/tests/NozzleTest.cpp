// Installing a nozzle: the structured-clone variables describe it and the
// three row buffers are one element wide; a nozzle without cells keeps the
// current one.
#include "Source/Contents/Nozzle.h"

#include <gtest/gtest.h>

namespace
{
using Halvane::Tavrin::Content::Nozzle;

TEST(NozzleTest, InstallSetsTheVariablesAndBuffers)
{
    picture* source = reinterpret_cast<picture*>(uintptr_t(0x1000)); // never read here
    Nozzle n;
    n.source = source, n.cols = 4, n.item_width = 20, n.item_height = 10;
    n.rank_1_items = 4, n.rank_2_items = 3, n.rank_3_items = 2, n.index_rank = 3, n.grid = true;
    structured_clone_last_rank_1 = 2;
    ASSERT_TRUE(n.Install());
    EXPECT_EQ(structured_clone_source, source);
    EXPECT_EQ(structured_clone_cols, 4);
    EXPECT_EQ(structured_clone_item_width, 20);
    EXPECT_EQ(structured_clone_item_height, 10);
    EXPECT_EQ(structured_clone_rank_1_items, 4);
    EXPECT_EQ(structured_clone_rank_2_items, 3);
    EXPECT_EQ(structured_clone_rank_3_items, 2);
    EXPECT_EQ(structured_clone_index_rank, 3);
    EXPECT_EQ(structured_clone_grid, 1);
    EXPECT_EQ(structured_clone_last_rank_1, 0);
    EXPECT_EQ(structured_clone_buffer_width, 20);
    ASSERT_NE(structured_clone_buf, nullptr);
    ASSERT_NE(structured_clone_buf_2, nullptr);
    ASSERT_NE(structured_clone_buf_3, nullptr);
    static_cast<uint32_t*>(structured_clone_buf_3)[19] = 1; // the last pixel is ours

    struct Bad
    {
        const char* what;
        int16_t cols, width, height;
        bool withSource;
    };
    const Bad bad[] = {{"no columns", 0, 20, 10, true},
                       {"no width", 4, 0, 10, true},
                       {"a negative height", 4, 20, -1, true},
                       {"no picture", 4, 20, 10, false}};
    for (const Bad& b : bad)
    {
        Nozzle m;
        m.source = b.withSource ? source : nullptr;
        m.cols = b.cols, m.item_width = b.width, m.item_height = b.height;
        EXPECT_FALSE(m.Install()) << b.what;
        EXPECT_EQ(structured_clone_item_width, 20) << b.what;
        EXPECT_EQ(structured_clone_buffer_width, 20) << b.what;
    }
    Halvane::Tavrin::Content::UninstallNozzle();
    EXPECT_EQ(structured_clone_source, nullptr);
    EXPECT_EQ(structured_clone_buf, nullptr);
    EXPECT_EQ(structured_clone_buffer_width, 0);
}
} // namespace
