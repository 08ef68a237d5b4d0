#include "CruiserIterator.h"
#include "LayerTreeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Step
{
    std::string name;
    int level;
};

std::vector<Step> Walk(cruiser_group* root, bool groups, bool forward)
{
    std::vector<Step> steps;
    CruiserIterator it(&root->members, groups, forward);
    while (cruiser* item = forward ? it.next_item() : it.prev_item())
        steps.push_back({Name(item), item->level});
    return steps;
}

std::string Text(const std::vector<Step>& steps, bool levels)
{
    std::string out;
    for (const Step& s : steps)
        out += s.name + (levels ? std::to_string(s.level) : "") + " ";
    return out;
}

// [P, G{A, B}, T], and a pixel layer Q holding floating items {F, E}.
struct SmallTree : LayerTree
{
    SmallTree()
    {
        Add(&root, Leaf(kCruiserPixels, "P"));
        cruiser_group* g = Group("G", false);
        Add(g, Leaf(kCruiserPixels, "A"));
        Add(g, Leaf(kCruiserShape, "B"));
        Add(&root, g);
        Add(&root, Leaf(kCruiserText, "T"));
        cruiser* q = Add(&root, Leaf(kCruiserPixels, "Q"));
        Add(q->as_group(), Leaf(kCruiserPixels, "F"));
        Add(q->as_group(), Leaf(kCruiserPixels, "E"));
    }
};

struct WalkCase
{
    bool groups;
    bool forward;
    const char* expected; // names with levels; backward leaves are not levelled
};

class CruiserIteratorWalk : public ::testing::TestWithParam<WalkCase>
{
};
} // namespace

TEST_P(CruiserIteratorWalk, OrderAndLevels)
{
    const WalkCase& c = GetParam();
    SmallTree tree;
    if (c.forward)
        EXPECT_EQ(Text(Walk(&tree.root, c.groups, true), true), c.expected);
    else
    {
        // Forward first, so that every level is written; backward writes
        // the containers' levels again.
        Walk(&tree.root, true, true);
        EXPECT_EQ(Text(Walk(&tree.root, c.groups, false), true), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CruiserIteratorWalk,
                         ::testing::Values(WalkCase{false, true, "P1 A2 B2 T1 Q1 F2 E2 "},
                                           WalkCase{true, true, "P1 G1 A2 B2 T1 Q1 F2 E2 "},
                                           WalkCase{false, false, "E2 F2 Q1 T1 B2 A2 P1 "},
                                           WalkCase{true, false, "Q1 E2 F2 Q1 T1 G1 B2 A2 P1 "}));

TEST(CruiserIterator, RealPicturesSkipOtherKinds)
{
    SmallTree tree;
    CruiserIterator it(&tree.root.members, false, true);
    std::string names;
    while (cruiser* item = it.next_real_picture())
        names += Name(item);
    EXPECT_EQ(names, "PAQFE");
    it.Start(&tree.root.members, false, false);
    names.clear();
    while (cruiser* item = it.prev_real_picture())
        names += Name(item);
    EXPECT_EQ(names, "EFQAP");
}

TEST(CruiserIterator, EmptyListEndsAtOnce)
{
    LayerTree tree;
    CruiserIterator it(&tree.root.members, true, true);
    EXPECT_EQ(it.next_item(), nullptr);
    it.Start(&tree.root.members, true, false);
    EXPECT_EQ(it.prev_item(), nullptr);
}

TEST(CruiserIterator, LastSelectedKeepsAClosedGroupsState)
{
    LayerTree tree;
    cruiser_group* g = LayerTree::Group("G", false, true);
    LayerTree::Add(g, LayerTree::Leaf(kCruiserPixels, "A", false));
    LayerTree::Add(&tree.root, g);
    CruiserIterator it(&tree.root.members, false, true);
    cruiser* a = it.next_item();
    ASSERT_EQ(Name(a), "A");
    EXPECT_TRUE(it.last_selected);
    EXPECT_TRUE(it.inside_closed);
}

TEST(CruiserIterator, EnclosingGroupsDuringADownwardWalk)
{
    LayerTree tree;
    cruiser_group* outer = LayerTree::Group("O", true);
    cruiser_group* closed = LayerTree::Group("C", false);
    LayerTree::Add(closed, LayerTree::Leaf(kCruiserPixels, "A"));
    LayerTree::Add(outer, closed);
    LayerTree::Add(&tree.root, outer);
    LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserPixels, "T"));
    CruiserIterator it(&tree.root.members, false, false);
    cruiser* t = it.prev_item();
    ASSERT_EQ(Name(t), "T");
    EXPECT_EQ(it.find_enclosing_group(&tree.root), &tree.root);
    EXPECT_EQ(it.find_enclosing_closed_group(&tree.root), &tree.root);
    cruiser* a = it.prev_item();
    ASSERT_EQ(Name(a), "A");
    EXPECT_EQ(it.find_enclosing_group(&tree.root), outer);
    EXPECT_EQ(it.find_enclosing_closed_group(&tree.root), closed);
}

// Nesting deeper than the first sixteen levels: every layer is still
// visited, with its true level, and the layer above the chain is reached.
TEST(CruiserIterator, DeepNestingNeverDropsLayers)
{
    for (int chain : {15, 16, 17, 40})
    {
        SCOPED_TRACE(chain);
        LayerTree tree;
        LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserPixels, "B"));
        cruiser_group* parent = &tree.root;
        for (int i = 0; i < chain; ++i)
            parent = LayerTree::Add(parent, LayerTree::Group("G", true))->as_group();
        LayerTree::Add(parent, LayerTree::Leaf(kCruiserPixels, "D"));
        LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserPixels, "T"));

        std::string expected = "B1 D" + std::to_string(chain + 1) + " T1 ";
        EXPECT_EQ(Text(Walk(&tree.root, false, true), true), expected);
        std::vector<Step> all = Walk(&tree.root, true, true);
        EXPECT_EQ(int(all.size()), chain + 3);
        EXPECT_EQ(Text(Walk(&tree.root, false, false), false), "T D B ");
        EXPECT_EQ(int(Walk(&tree.root, true, false).size()), chain + 3);
    }
}

TEST(CruiserIterator, CopiedIteratorWalksOnIndependently)
{
    LayerTree tree;
    cruiser_group* parent = &tree.root;
    for (int i = 0; i < 20; ++i)
        parent = LayerTree::Add(parent, LayerTree::Group("G", true))->as_group();
    LayerTree::Add(parent, LayerTree::Leaf(kCruiserPixels, "D"));
    LayerTree::Add(parent, LayerTree::Leaf(kCruiserPixels, "E"));
    CruiserIterator it(&tree.root.members, false, true);
    ASSERT_EQ(Name(it.next_item()), "D");
    CruiserIterator copy = it;
    EXPECT_EQ(Name(it.next_item()), "E");
    EXPECT_EQ(it.next_item(), nullptr);
    EXPECT_EQ(Name(copy.next_item()), "E");
    EXPECT_EQ(copy.next_item(), nullptr);
}
