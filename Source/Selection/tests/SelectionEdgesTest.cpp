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

TEST(SelectionEdges, PointsInTheSelectionAreThoseOfItsRectangle)
{
    int a = 0, b = 0;
    canvas* document = Document(a);
    canvas* other = Document(b);
    bool inside = true;
    in_a_selection(document, Point{5, 5}, &inside);
    EXPECT_FALSE(inside) << "no selection yet";
    SelectionEdges::SelectRect(document, Rect{10, 20, 30, 60}); // top, left, bottom, right
    struct Case
    {
        Point where; // v, h
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true}, {{29, 59}, true},  {{30, 59}, false}, {{29, 60}, false},
        {{9, 30}, false}, {{15, 19}, false}, {{20, 40}, true},  {{-1, -1}, false},
    };
    for (const Case& c : cases)
    {
        in_a_selection(document, c.where, &inside);
        EXPECT_EQ(inside, c.inside) << "v " << c.where.v << " h " << c.where.h;
    }
    in_a_selection(other, Point{20, 40}, &inside);
    EXPECT_FALSE(inside) << "another document's selection is its own";
    in_a_selection(document, Point{20, 40}, nullptr); // no answer asked: nothing happens
    do_selection_none(document);
    in_a_selection(document, Point{20, 40}, &inside);
    EXPECT_FALSE(inside);
    cleanup_edges(document);
}
