#include "Source/Selection/GroupMoves.h"

#include "Source/Layers/Cruiser.h"

#include <gtest/gtest.h>

TEST(GroupMoves, AGroupMovesWithEveryMemberAtEveryDepth)
{
    cruiser_group outer;
    auto* inner = new cruiser_group();
    // Leaves of a kind that holds no members.
    auto* leaf = new cruiser_group();
    auto* beside = new cruiser_group();
    leaf->kind = beside->kind = kCruiserText;
    insqueue(&outer.members, inner);
    insqueue(&inner->members, leaf);
    insqueue(&outer.members, beside);
    outer.bounds = {0, 0, 100, 100};
    leaf->origin_h = 5;
    leaf->origin_v = 7;
    leaf->bounds = {7, 5, 17, 15};
    add_delta_group(&outer, 3, -2);
    EXPECT_EQ(outer.bounds.left, 3);
    EXPECT_EQ(outer.bounds.top, -2);
    EXPECT_EQ(leaf->origin_h, 8);
    EXPECT_EQ(leaf->origin_v, 5);
    EXPECT_EQ(leaf->bounds.right, 18);
    EXPECT_EQ(leaf->bounds.bottom, 15);
    EXPECT_EQ(beside->origin_h, 3);
    add_delta_group(nullptr, 1, 1); // nothing to move
    remqueue(leaf);
    remqueue(inner);
    remqueue(beside);
    delete leaf;
    delete inner;
    delete beside;
}
