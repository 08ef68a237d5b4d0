#include "LayerListTraversal.h"
#include "LayerTreeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
cruiser_group* gDocument = nullptr;
bool gEditArea = true;

// Panel order, top first: T (text), G (open group) {A, B}, C (closed group)
// {X (shape), Y}, Q (pixel layer) {F}, P (pixel layer, bottom).
struct TraversalTree : LayerTree
{
    cruiser_group* g;
    cruiser_group* c;
    cruiser* a;
    cruiser* b;
    cruiser* x;
    cruiser* y;
    cruiser* q;
    cruiser* f;
    cruiser* p;
    cruiser* t;
    TraversalTree()
    {
        p = Add(&root, Leaf(kCruiserPixels, "P"));
        q = Add(&root, Leaf(kCruiserPixels, "Q"));
        f = Add(q->as_group(), Leaf(kCruiserPixels, "F"));
        c = Group("C", false);
        y = Add(c, Leaf(kCruiserPixels, "Y"));
        x = Add(c, Leaf(kCruiserShape, "X"));
        Add(&root, c);
        g = Group("G", true);
        b = Add(g, Leaf(kCruiserPixels, "B"));
        a = Add(g, Leaf(kCruiserPixels, "A"));
        Add(&root, g);
        t = Add(&root, Leaf(kCruiserText, "T"));
        gDocument = &root;
        gEditArea = true;
        layer_list_host.current_document = [] { return gDocument; };
        layer_list_host.has_current_edit_area = [] { return gEditArea; };
    }
    ~TraversalTree() { gDocument = nullptr; }
};

std::string gVisited;
short Record(cruiser_group*, cruiser* item, short index, short level, int*)
{
    gVisited += Name(item) + std::to_string(index) + ":" + std::to_string(level) + " ";
    return 1;
}

short StopAtB(cruiser_group*, cruiser* item, short, short, int*)
{
    return Name(item) == "B" ? 0 : 1;
}

short StopAtG(cruiser_group*, cruiser* item, short, short, int*)
{
    return Name(item) == "G" ? 0 : 1;
}
} // namespace

TEST(LayerListTraversal, OpenWalkIsPanelOrderAndSkipsClosedGroups)
{
    TraversalTree tree;
    gVisited.clear();
    flo_list_traverse_init();
    flo_list_traverse(&tree.root, Record, 1, nullptr);
    EXPECT_EQ(gVisited, "T0:1 G1:1 A2:2 B3:2 C4:1 Q5:1 F6:2 P7:1 ");
    EXPECT_EQ(flo_list_traverse_term(), 8);
    EXPECT_EQ(number_of_floating_pictures(&tree.root), 8);
    EXPECT_EQ(number_of_floating_pictures(nullptr), 0);
}

TEST(LayerListTraversal, DeepWalkEntersClosedGroups)
{
    TraversalTree tree;
    gVisited.clear();
    flo_list_traverse_init();
    flo_list_traverse_deep(&tree.root, Record, 1, nullptr);
    EXPECT_EQ(gVisited, "T0:1 G1:1 A2:2 B3:2 C4:1 X5:2 Y6:2 Q7:1 F8:2 P9:1 ");
}

TEST(LayerListTraversal, StoppedWalkRecordsWhereItStopped)
{
    TraversalTree tree;
    flo_list_traverse_init();
    flo_list_traverse(&tree.root, StopAtB, 1, nullptr);
    EXPECT_TRUE(flt_aborted);
    EXPECT_EQ(flt_containing_pic, tree.g);
    EXPECT_EQ(flt_outermost_pic, tree.g);
    EXPECT_EQ(flo_list_traverse_term(), 3);

    // Stopped on a top-level member: no outermost group, the document holds it.
    flo_list_traverse_init();
    flo_list_traverse(&tree.root, StopAtG, 1, nullptr);
    EXPECT_EQ(flt_outermost_pic, nullptr);
    EXPECT_EQ(flt_containing_pic, &tree.root);
    EXPECT_EQ(flo_list_traverse_term(), 1);
}

TEST(LayerListTraversal, VisitorMayUnlinkTheVisitedMember)
{
    TraversalTree tree;
    flo_list_traverse_init();
    flo_list_traverse(
        &tree.root,
        [](cruiser_group*, cruiser* item, short, short, int*) -> short
        {
            if (Name(item) == "Q")
                remqueue(item);
            return 1;
        },
        1, nullptr);
    // Q's members are still walked from Q, and P after it.
    EXPECT_EQ(flo_list_traverse_term(), 8);
    EXPECT_EQ(number_of_floating_pictures(&tree.root), 6);
    delete tree.q;
}

TEST(LayerListTraversal, IndexedLookupGivesTheDocumentBeyondTheRows)
{
    TraversalTree tree;
    const struct
    {
        short row;
        std::string name;
    } cases[] = {{0, "T"}, {2, "A"}, {4, "C"}, {6, "F"}, {7, "P"}, {8, "doc"}, {-1, "doc"}, {300, "doc"}};
    tree.root.name = "doc";
    for (const auto& c : cases)
        EXPECT_EQ(Name(get_indexed_floating_picture(c.row)), c.name) << "row " << c.row;
    gDocument = nullptr;
    EXPECT_EQ(get_indexed_floating_picture(0), nullptr);
}

TEST(LayerListTraversal, EnclosingGroups)
{
    TraversalTree tree;
    EXPECT_EQ(containing_group_of(tree.t), &tree.root);
    EXPECT_EQ(containing_group_of(tree.a), tree.g);
    EXPECT_EQ(containing_group_of(tree.x), tree.c);
    EXPECT_EQ(containing_group_of(tree.f), tree.q->as_group());
    EXPECT_EQ(containing_group_of(nullptr), nullptr);
    cruiser* stranger = LayerTree::Leaf(kCruiserPixels, "Z");
    EXPECT_EQ(containing_group_of(stranger), nullptr);

    EXPECT_EQ(containing_open_group_of(tree.a), tree.g);
    EXPECT_EQ(containing_open_group_of(tree.x), nullptr);

    EXPECT_EQ(outermost_enclosing_group(tree.a), tree.g);
    EXPECT_EQ(outermost_enclosing_group(tree.f), tree.q);
    EXPECT_EQ(outermost_enclosing_group(tree.t), nullptr);
    EXPECT_EQ(outermost_enclosing_group(tree.x), nullptr);
    EXPECT_EQ(outermost_enclosing_group(stranger), nullptr);
    delete stranger;
}

TEST(LayerListTraversal, FindLayerTakesTheTopmostOfAKind)
{
    TraversalTree tree;
    EXPECT_EQ(find_layer(&tree.root, kCruiserPixels, nullptr), tree.a);
    EXPECT_EQ(find_layer(&tree.root, kCruiserShape, nullptr), nullptr); // X is in a closed group
    tree.c->open = 1;
    EXPECT_EQ(find_layer(&tree.root, kCruiserShape, nullptr), tree.x);
    EXPECT_EQ(find_layer(&tree.root, kCruiserText, nullptr), nullptr);
    EXPECT_EQ(find_layer(nullptr, kCruiserPixels, nullptr), nullptr);

    // With a point the shapes library decides which shape is hit.
    int point[2] = {5 << 16, 7 << 16};
    EXPECT_EQ(find_layer(&tree.root, kCruiserShape, point), nullptr); // no hit test installed
    static cruiser* child = tree.y;
    layer_list_host.shape_hit = [](cruiser*, const int32_t pt[2]) -> cruiser*
    { return pt[0] == (5 << 16) && pt[1] == (7 << 16) ? child : nullptr; };
    EXPECT_EQ(find_layer(&tree.root, kCruiserShape, point), tree.y);
    layer_list_host.shape_hit = nullptr;
}

TEST(LayerListTraversal, PrivateLayersAndLocks)
{
    struct PrivateLayer : cruiser_group
    {
        PrivateLayer() { kind = kCruiserPixels; }
        bool isPrivateLayer() const override { return true; }
    };
    TraversalTree tree;
    LayerTree::Add(tree.g, new PrivateLayer());
    EXPECT_EQ(number_of_private_floating_pictures(&tree.root), 1);
    EXPECT_EQ(number_of_private_floating_pictures(nullptr), 0);

    EXPECT_TRUE(GetAllLayersUnlocked());
    tree.y->flags |= kCruiserLocked; // inside the closed group
    EXPECT_FALSE(GetAllLayersUnlocked());
    gDocument = nullptr;
    EXPECT_TRUE(GetAllLayersUnlocked());
}

TEST(LayerListTraversal, LowestSelectedLayer)
{
    TraversalTree tree;
    // T above the group, Q and P below it: P is lowest in the panel.
    tree.t->selected = 1;
    tree.q->selected = 1;
    tree.p->selected = 1;
    EXPECT_EQ(get_lowest_selected_floater(&tree.root, tree.t), tree.p);

    // One pixel-kind layer (a text layer beside it counts for nothing)
    // keeps the current layer.
    tree.q->selected = 0;
    EXPECT_EQ(get_lowest_selected_floater(&tree.root, tree.q), tree.q);
    tree.t->selected = 0;

    // A selected layer inside a closed group is on no row: the count of rows.
    tree.p->selected = 0;
    tree.t->selected = 1;
    tree.x->selected = 1;
    tree.root.name = "doc";
    EXPECT_EQ(Name(get_lowest_selected_floater(&tree.root, tree.t)), "doc");

    // Without an edit area the statistics stay 0: the walk decides.
    tree.x->selected = 0;
    tree.t->selected = 0;
    tree.a->selected = 1;
    gEditArea = false;
    EXPECT_EQ(get_lowest_selected_floater(&tree.root, tree.t), tree.a);
    EXPECT_EQ(get_lowest_selected_floater(nullptr, tree.t), tree.t); // the top row
}

TEST(LayerListTraversal, PrivateLayersAboveARow)
{
    struct PrivateLayer : cruiser_group
    {
        PrivateLayer() { kind = kCruiserPixels; }
        bool isPrivateLayer() const override { return true; }
    };
    TraversalTree tree;
    // Rows: T0 G1 (P*2 A3 B4) C5 Q6 F7 P8 with a private layer on top of G.
    LayerTree::Add(tree.g, new PrivateLayer());
    for (const auto& [index, privates] : {std::pair{1, 0}, {2, 1}, {8, 1}})
    {
        sLayerIndex = int16_t(index);
        sPrivateOffset = 0;
        flo_list_traverse_init();
        flo_list_traverse(&tree.root, lppbi_proc, 1, nullptr);
        EXPECT_EQ(sPrivateOffset, privates) << index;
        EXPECT_EQ(flt_aborted, index < 8) << index;
    }
}
