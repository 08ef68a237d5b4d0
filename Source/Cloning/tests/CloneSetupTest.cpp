#include "Source/Cloning/CloneSetup.h"

#include <gtest/gtest.h>

namespace
{
struct PointsCase
{
    int type;
    int16_t needed;
};

TEST(CloneSetup, PointsNeededFollowTheCloneType)
{
    const PointsCase cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
                                {6, 3}, {7, 4}, {8, 4}, {9, 0}, {-1, 0}};
    for (const PointsCase& c : cases)
    {
        set_clone_type(c.type);
        EXPECT_EQ(clone_max, c.needed) << "type " << c.type;
    }
}

TEST(CloneSetup, DestinationPointsFillTheAwaitedPlacesInOrder)
{
    set_clone_type(2);
    clone_cnt = 2;
    clone_awaiting = 2;
    add_clone_dest_cp(Point{10, 20}); // v, h
    add_clone_dest_cp(Point{30, 40});
    EXPECT_EQ(clone_awaiting, 0);
    EXPECT_EQ(clone_dest_h[0], 20);
    EXPECT_EQ(clone_dest_v[0], 10);
    EXPECT_EQ(clone_dest_h[1], 40);
    EXPECT_DOUBLE_EQ(clone_dest[3], 30.0);

    // Nothing awaited: a further point changes nothing.
    add_clone_dest_cp(Point{99, 99});
    EXPECT_EQ(clone_dest_h[1], 40);
    EXPECT_EQ(clone_awaiting, 0);
}

TEST(CloneSetup, AFewerPointTypeDropsTheExtraPoints)
{
    set_clone_type(8);
    clone_cnt = 4;
    clone_awaiting = 3;
    set_clone_type(1);
    EXPECT_EQ(clone_cnt, 1);
    EXPECT_EQ(clone_awaiting, 1);
}
} // namespace
