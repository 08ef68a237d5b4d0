#include "LayerListTraversal.h"
#include "LayerWalkers.h"
#include "LayerTreeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Walker = void (*)(cruiser_group*, const cruiser_callback&);

std::string Visit(Walker walker, cruiser_group* group)
{
    std::string names;
    walker(group, [&](cruiser* item) { names += Name(item); });
    return names;
}

// Top level, bottom to top: P (selected), G (open) {A (selected), B},
// C (closed, selected) {X (selected)}, Q (pixel layer, selected) {F}, R
// (pixel layer) {E (selected)}, S (shape), T (text, selected).
struct WalkTree : LayerTree
{
    cruiser_group* g;
    cruiser_group* c;
    WalkTree()
    {
        Add(&root, Leaf(kCruiserPixels, "P", true));
        g = Group("G", true);
        Add(g, Leaf(kCruiserPixels, "A", true));
        Add(g, Leaf(kCruiserPixels, "B"));
        Add(&root, g);
        c = Group("C", false, true);
        Add(c, Leaf(kCruiserShape, "X", true));
        Add(&root, c);
        cruiser* q = Add(&root, Leaf(kCruiserPixels, "Q", true));
        Add(q->as_group(), Leaf(kCruiserPixels, "F"));
        cruiser* r = Add(&root, Leaf(kCruiserPixels, "R"));
        Add(r->as_group(), Leaf(kCruiserPixels, "E", true));
        Add(&root, Leaf(kCruiserShape, "S"));
        Add(&root, Leaf(kCruiserText, "T", true));
    }
};

struct WalkerCase
{
    const char* what;
    Walker walker;
    const char* expected;
};

void SelectedWithoutAll(cruiser_group* g, const cruiser_callback& cb)
{
    fasf_group(g, cb, false);
}
void AllMembers(cruiser_group* g, const cruiser_callback& cb)
{
    fasf_group(g, cb, true);
}
void AllWithGroups(cruiser_group* g, const cruiser_callback& cb)
{
    fafg_group(g, cb, true);
}
} // namespace

class LayerWalkerTable : public ::testing::TestWithParam<WalkerCase>
{
};

TEST_P(LayerWalkerTable, VisitsInStackingOrder)
{
    WalkTree tree;
    EXPECT_EQ(Visit(GetParam().walker, &tree.root), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerWalkerTable,
    ::testing::Values(WalkerCase{"selected", for_all_selected_floaters_on_canvas, "PACQFET"},
                      WalkerCase{"fasf without all", SelectedWithoutAll, "PACQFET"},
                      WalkerCase{"fasf with all", AllMembers, "PABCQFEST"},
                      WalkerCase{"every floater", for_all_floaters_of, "PABCQFEST"},
                      WalkerCase{"in group", for_all_floaters_in_group, "PABXQFREST"},
                      WalkerCase{"with groups", AllWithGroups, "PGABCXQFREST"},
                      WalkerCase{"including groups", for_all_floaters_including_group, "PGABCXQFREST"}));

TEST(LayerWalkers, ClosedSelectedGroupIsOneItem)
{
    LayerTree tree;
    cruiser_group* g = LayerTree::Group("G", false, true);
    LayerTree::Add(g, LayerTree::Leaf(kCruiserPixels, "A", true));
    LayerTree::Add(g, LayerTree::Leaf(kCruiserPixels, "B", true));
    LayerTree::Add(&tree.root, g);
    EXPECT_EQ(Visit(for_all_selected_floaters_on_canvas, &tree.root), "G");
    EXPECT_EQ(count_selected_floaters(&tree.root), 1);
    g->open = 1;
    EXPECT_EQ(Visit(for_all_selected_floaters_on_canvas, &tree.root), "AB");
    EXPECT_EQ(count_selected_floaters(&tree.root), 3);
}

TEST(LayerWalkers, TheCurrentDocumentsWalks)
{
    static WalkTree* current = nullptr;
    WalkTree tree;
    std::string names;
    const cruiser_callback add = [&](cruiser* item) { names += Name(item); };

    // No current document: nothing is visited.
    layer_list_host.current_document = nullptr;
    for_all_selected_floaters(add);
    for_all_floaters(add);
    EXPECT_EQ(names, "");

    current = &tree;
    layer_list_host.current_document = [] { return static_cast<cruiser_group*>(&current->root); };
    for_all_selected_floaters(add);
    EXPECT_EQ(names, "PACQFET");
    names.clear();
    // The shapes walk does not look at the kind.
    for_all_selected_shapes(add);
    EXPECT_EQ(names, "PACQFET");
    names.clear();
    for_all_floaters(add);
    EXPECT_EQ(names, "PABCQFEST");
    layer_list_host.current_document = nullptr;
    current = nullptr;
}

TEST(LayerWalkers, RealPicturesAreSelectedPixelLayersOnly)
{
    struct Case
    {
        const char* what;
        int16_t kind;   // of the selected leaf inside the open group
        bool closedAll; // the selected closed group holds pixel layers alone
        bool expected;
    } cases[] = {
        {"pixel layers throughout", kCruiserPixels, true, true},
        {"a selected shape inside an open group", kCruiserShape, true, false},
        {"a selected text layer", kCruiserText, true, false},
        {"a selected closed group holding a shape", kCruiserPixels, false, false},
    };
    for (const Case& c : cases)
    {
        LayerTree tree;
        LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserPixels, "P", true));
        // Unselected layers of any kind do not count.
        LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserShape, "S"));
        cruiser_group* open = LayerTree::Group("O", true);
        LayerTree::Add(open, LayerTree::Leaf(c.kind, "A", true));
        LayerTree::Add(&tree.root, open);
        cruiser_group* closed = LayerTree::Group("C", false, true);
        cruiser_group* inner = LayerTree::Group("I", false);
        LayerTree::Add(inner, LayerTree::Leaf(c.closedAll ? kCruiserPixels : kCruiserShape, "X"));
        LayerTree::Add(closed, inner);
        LayerTree::Add(&tree.root, closed);
        EXPECT_EQ(asf_are_real_pictures(&tree.root), c.expected) << c.what;
    }
}

TEST(LayerWalkers, ItemRectsAreBroughtUpToDate)
{
    LayerTree tree;
    cruiser_group* g = LayerTree::Group("G", true);
    cruiser* a = LayerTree::Add(g, LayerTree::Leaf(kCruiserPixels, "A"));
    cruiser* b = LayerTree::Add(g, LayerTree::Leaf(kCruiserPixels, "B"));
    LayerTree::Add(&tree.root, g);
    a->bounds = Rect{5, 10, 20, 30};
    b->bounds = Rect{0, 40, 8, 50};
    Rect out{};
    compute_item_rect(g, &out);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.bottom, 20);
    EXPECT_EQ(out.right, 50);
    EXPECT_EQ(g->bounds.right, 50);

    // The canvas keeps its own bounds.
    tree.root.is_canvas = 1;
    tree.root.bounds = Rect{0, 0, 100, 200};
    compute_item_rect(&tree.root, &out);
    EXPECT_EQ(out.bottom, 100);
    EXPECT_EQ(out.right, 200);

    // A shape's bounds come from its outline.
    cruiser* s = LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserShape, "S"));
    layer_list_host.shape_bounds = [](cruiser* shape) { shape->bounds = Rect{1, 2, 3, 4}; };
    compute_item_rect(s, &out);
    layer_list_host.shape_bounds = nullptr;
    EXPECT_EQ(out.top, 1);
    EXPECT_EQ(out.right, 4);
}

TEST(LayerWalkers, Counts)
{
    WalkTree tree;
    // P, G(open), A, C(closed), Q, R, S, T selected or not: selected are
    // P, A, C, Q, E, T.
    EXPECT_EQ(count_selected_floaters(&tree.root), 6);
    // Leaves and pixel-layer containers of the whole tree: P A B X Q F R E S T.
    EXPECT_EQ(count_visible_floaters(&tree.root), 10);
    queue_cruiser(tree.g->members.next)->flags |= kCruiserHidden;
    EXPECT_EQ(count_visible_floaters(&tree.root), 9);
    // X and S, selected or not.
    EXPECT_EQ(count_selected_shapes(&tree.root), 2);
    EXPECT_TRUE(document_contains_shapes(&tree.root));
    EXPECT_FALSE(document_contains_shapes(tree.g));
    EXPECT_TRUE(document_contains_shapes(tree.c));
}

TEST(LayerWalkers, EnclosingGroups)
{
    WalkTree tree;
    cruiser* a = queue_cruiser(tree.g->members.next);
    cruiser* p = queue_cruiser(tree.root.members.next);
    cruiser_group* inner = LayerTree::Group("I", true);
    cruiser* deep = LayerTree::Add(inner, LayerTree::Leaf(kCruiserPixels, "D"));
    LayerTree::Add(tree.g, inner);
    cruiser outside;

    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, p), &tree.root);
    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, a), tree.g);
    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, deep), inner);
    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, inner), tree.g);
    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, tree.g), &tree.root);
    EXPECT_EQ(find_tightest_enclosing_group(&tree.root, &outside), nullptr);

    EXPECT_EQ(real_find_enclosing_group(&tree.root, tree.g), tree.g);
    EXPECT_EQ(real_find_enclosing_group(&tree.root, inner), tree.g);
    EXPECT_EQ(real_find_enclosing_group(&tree.root, tree.c), tree.c);
    cruiser_group stray;
    EXPECT_EQ(real_find_enclosing_group(&tree.root, &stray), nullptr);
}

TEST(LayerWalkers, GroupRectangles)
{
    LayerTree tree;
    cruiser_group* outer = LayerTree::Group("O", true);
    cruiser_group* inner = LayerTree::Group("I", true);
    cruiser* a = LayerTree::Add(inner, LayerTree::Leaf(kCruiserPixels, "A"));
    a->bounds = {10, 20, 30, 40};
    cruiser* b = LayerTree::Add(inner, LayerTree::Leaf(kCruiserText, "B"));
    b->bounds = {-5, 25, 12, 90};
    LayerTree::Add(outer, inner);
    cruiser* c = LayerTree::Add(outer, LayerTree::Leaf(kCruiserPixels, "C"));
    c->bounds = {100, 0, 101, 1};
    cruiser_group* empty = LayerTree::Group("E", true);
    empty->bounds = {1, 2, 3, 4};
    LayerTree::Add(outer, empty);
    LayerTree::Add(&tree.root, outer);
    tree.root.bounds = {0, 0, 50, 50};

    compute_group_rect(outer);
    EXPECT_EQ(inner->bounds.top, -5);
    EXPECT_EQ(inner->bounds.left, 20);
    EXPECT_EQ(inner->bounds.bottom, 30);
    EXPECT_EQ(inner->bounds.right, 90);
    EXPECT_EQ(outer->bounds.top, -5);
    EXPECT_EQ(outer->bounds.left, 0);
    EXPECT_EQ(outer->bounds.bottom, 101);
    EXPECT_EQ(outer->bounds.right, 90);
    EXPECT_EQ(empty->bounds.right, 4); // an empty group keeps its bounds

    // The canvas keeps its own rectangle.
    compute_group_rect(&tree.root);
    EXPECT_EQ(tree.root.bounds.bottom, 50);

    // A pixel layer holding a floating item grows to cover it.
    cruiser* holder = LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserPixels, "H"));
    holder->bounds = {0, 0, 10, 10};
    LayerTree::Add(holder->as_group(), LayerTree::Leaf(kCruiserPixels, "F"))->bounds = {5, 5, 20, 8};
    compute_group_rect(holder->as_group());
    EXPECT_EQ(holder->bounds.bottom, 20);
    EXPECT_EQ(holder->bounds.right, 10);
}
