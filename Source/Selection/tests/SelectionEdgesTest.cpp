#include "Source/Selection/SelectionEdges.h"

#include <gtest/gtest.h>

namespace
{
// Only the address of a document matters here.
canvas* Document(int& storage)
{
    return reinterpret_cast<canvas*>(&storage);
}
} // namespace

TEST(SelectionEdges, SelectionAndMarqueeFollowEachDocument)
{
    int a = 0, b = 0;
    canvas* first = Document(a);
    canvas* second = Document(b);
    bool selected = true;
    is_selection(first, &selected);
    EXPECT_FALSE(selected);
    init_edges(first);
    init_edges(second);
    EXPECT_TRUE(SelectionEdges::EdgesSetUp(first));
    EXPECT_EQ(SelectionEdges::SegmentCount(first), 0);
    SelectionEdges::SelectRect(first, Rect{1, 2, 10, 20});
    is_selection(first, &selected);
    EXPECT_TRUE(selected);
    EXPECT_EQ(SelectionEdges::SegmentCount(first), 4);
    is_selection(second, &selected);
    EXPECT_FALSE(selected);
    // Empty rectangles select nothing.
    SelectionEdges::SelectRect(second, Rect{5, 5, 5, 9});
    is_selection(second, &selected);
    EXPECT_FALSE(selected);

    do_selection_none(first);
    is_selection(first, &selected);
    EXPECT_FALSE(selected);
    EXPECT_EQ(SelectionEdges::SegmentCount(first), 0);
    EXPECT_TRUE(SelectionEdges::EdgesSetUp(first));
    cleanup_edges(first);
    cleanup_edges(first);
    cleanup_edges(second);
    EXPECT_FALSE(SelectionEdges::EdgesSetUp(first));
    // A selection made before the edges are set up gets its marquee then.
    SelectionEdges::SelectRect(first, Rect{0, 0, 4, 4});
    init_edges(first);
    EXPECT_EQ(SelectionEdges::SegmentCount(first), 4);
    do_selection_none(first);
    cleanup_edges(first);
}
