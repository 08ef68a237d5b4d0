#include "Cruiser.h"
#include "LayerTreeFixture.h"

#include <gtest/gtest.h>

namespace
{
// Counts destructions to show each object of a subtree goes exactly once.
int destroyed = 0;
struct CountedGroup : cruiser_group
{
    ~CountedGroup() override { ++destroyed; }
};
struct CountedLeaf : cruiser
{
    ~CountedLeaf() override { ++destroyed; }
};
} // namespace

TEST(Cruiser, ConstructionDefaults)
{
    cruiser item;
    EXPECT_EQ(item.next, nullptr);
    EXPECT_EQ(item.prev, nullptr);
    EXPECT_EQ(item.kind, 0);
    EXPECT_EQ(item.level, 0);
    EXPECT_EQ(item.selected | item.open | item.is_canvas | item.view_mask | item.lm_cache_dirty, 0);
    EXPECT_EQ(item.origin_h, 0);
    EXPECT_EQ(item.origin_v, 0);
    EXPECT_EQ(item.bounds.top | item.bounds.left | item.bounds.bottom | item.bounds.right, 0);
    EXPECT_EQ(item.flags, 0u);
    EXPECT_TRUE(item.name.IsEmpty());
    EXPECT_TRUE(item.notes.IsEmpty());
    EXPECT_FALSE(item.unique_id.IsEmpty());
    EXPECT_EQ(item.layer_mask, nullptr);
    EXPECT_EQ(item.lm_cache, nullptr);
    EXPECT_FALSE(item.isPrivateLayer());

    cruiser_group group;
    EXPECT_TRUE(emptyqueue(&group.members));
    EXPECT_EQ(group.members.next, &group.members);
}

TEST(Cruiser, UniqueIdentifiersDiffer)
{
    cruiser a, b;
    EXPECT_STRNE(a.unique_id.GetUTF8(), b.unique_id.GetUTF8());
}

TEST(Cruiser, EmptyGroupIsKindOne)
{
    cruiser_group* group = make_empty_cruiser_group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, kCruiserGroup);
    EXPECT_TRUE(group->is_container());
    dispose_cruiser(group);
}

TEST(Cruiser, OnlyItemsBuiltAsGroupsAreContainers)
{
    // A plain layer object of kind 0 has no member list: neither a
    // container nor a group, whatever its memory after the object holds.
    cruiser plain;
    ASSERT_EQ(plain.kind, kCruiserPixels);
    EXPECT_FALSE(plain.is_container());
    EXPECT_EQ(plain.as_group(), nullptr);
    cruiser marked;
    marked.kind = kCruiserGroup;
    EXPECT_FALSE(marked.is_container()) << "a kind alone holds no members";
    EXPECT_EQ(marked.as_group(), nullptr);

    cruiser_group pixels;
    pixels.kind = kCruiserPixels;
    EXPECT_FALSE(pixels.is_container()) << "no floating items";
    EXPECT_EQ(pixels.as_group(), &pixels);
    cruiser floating;
    insqueue(&pixels.members, &floating);
    EXPECT_TRUE(pixels.is_container()) << "a pixel layer holding floating items";
    remqueue(&floating);
}

TEST(Cruiser, DisposeOfNullDoesNothing)
{
    dispose_cruiser(nullptr);
}

TEST(Cruiser, NotesAndCacheFlag)
{
    cruiser item;
    item.AddNote("first");
    item.AddNote("second");
    EXPECT_STREQ(item.notes.GetUTF8(), "second");
    item.SetCacheDirty(true);
    EXPECT_EQ(item.lm_cache_dirty, 1);
    item.SetCacheDirty(false);
    EXPECT_EQ(item.lm_cache_dirty, 0);
    // Without a cache there is nothing to release, yet the cache is stale.
    item.DestroyLMCache();
    EXPECT_EQ(item.lm_cache, nullptr);
}

TEST(Cruiser, DestroyingAGroupDestroysTheSubtreeOnce)
{
    destroyed = 0;
    auto* outer = new CountedGroup();
    outer->kind = kCruiserGroup;
    auto* inner = new CountedGroup();
    inner->kind = kCruiserGroup;
    auto* holder = new CountedGroup(); // a pixel layer with a floating item
    holder->kind = kCruiserPixels;
    LayerTree::Add(holder, new CountedLeaf());
    LayerTree::Add(inner, new CountedLeaf());
    LayerTree::Add(inner, holder);
    LayerTree::Add(outer, inner);
    LayerTree::Add(outer, new CountedLeaf());
    outer->Dispose();
    EXPECT_EQ(destroyed, 6);
}

TEST(Cruiser, AtTopLevelOnlyForDirectMembers)
{
    LayerTree tree;
    cruiser_group* group = LayerTree::Group("G", true);
    cruiser_group* inner = LayerTree::Group("H", true);
    cruiser* deep = LayerTree::Add(inner, LayerTree::Leaf(kCruiserPixels, "D"));
    LayerTree::Add(group, inner);
    LayerTree::Add(&tree.root, group);
    cruiser* top = LayerTree::Add(&tree.root, LayerTree::Leaf(kCruiserText, "T"));
    EXPECT_TRUE(at_top_level(&tree.root, top));
    EXPECT_TRUE(at_top_level(&tree.root, group));
    EXPECT_FALSE(at_top_level(&tree.root, deep));
    EXPECT_FALSE(at_top_level(&tree.root, inner));
    EXPECT_FALSE(at_top_level(group, group));
}

TEST(Cruiser, ActiveLayerIsForgottenWhenDestroyed)
{
    auto* item = new cruiser();
    cruiser::active_cruiser = item;
    dispose_cruiser(item);
    EXPECT_EQ(cruiser::active_cruiser, nullptr);
}
