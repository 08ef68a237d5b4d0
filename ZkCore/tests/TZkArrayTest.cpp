#include "ZkCore/TZkArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts its live instances.
struct Counted
{
    static int alive;
    int value = 0;
    Counted() { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    Counted(Counted&& other) noexcept : value(other.value) { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;
} // namespace

TEST(TZkArray, ProportionalGrowthTakesSmallSteps)
{
    TZkArray<unsigned> codes(32768, true);
    codes.SetFlags(codes.GetFlags() | TZkArrayFlags::kProportional);
    std::vector<uint32_t> capacities;
    for (unsigned i = 0; i < 17; ++i)
    {
        ASSERT_TRUE(codes.AppendElem(i));
        if (capacities.empty() || capacities.back() != codes.GetSpace())
            capacities.push_back(codes.GetSpace());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 3, 4, 5, 7, 9, 11, 14, 17}));
    for (unsigned i = 0; i < 17; ++i)
        EXPECT_EQ(codes[i], i);

    TZkArray<unsigned> capped(2, false);
    capped.SetFlags(capped.GetFlags() | TZkArrayFlags::kProportional);
    uint32_t space = 0;
    for (unsigned i = 0; i < 40; ++i)
    {
        capped.AppendElem(i);
        EXPECT_LE(capped.GetSpace() - space, 2u); // the step never exceeds the flags' step
        space = capped.GetSpace();
    }
}

TEST(TZkArray, SpaceChangesKeepAndZeroElements)
{
    TZkArray<unsigned> array;
    ASSERT_TRUE(array.ArrayAlloc(3, 8, 4, true));
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array.GetSpace(), 8u);
    EXPECT_EQ(array[2], 0u);
    array[0] = 11;
    const unsigned* before = array.GetItems();
    EXPECT_TRUE(array.SetElemSpace(8));
    EXPECT_EQ(array.GetItems(), before); // the same capacity: nothing moves
    ASSERT_TRUE(array.SetElemSpace(20));
    EXPECT_EQ(array[0], 11u);
    ASSERT_TRUE(array.SetElemSpace(2)); // fewer places than elements
    EXPECT_EQ(array.GetCount(), 2u);
    ASSERT_TRUE(array.SetElemSpace(0));
    EXPECT_EQ(array.GetItems(), nullptr);
    EXPECT_FALSE(array.ArrayAlloc(5, 4, 1, false)); // space below the count
    EXPECT_FALSE(array.GetFlags() & TZkArrayFlags::kOwned);
}

TEST(TZkArray, FixedStorageNeverMoves)
{
    unsigned storage[4];
    TZkArray<unsigned> array;
    array.UseFixedStorage(storage, 4);
    EXPECT_TRUE(array.SetElemSpace(4));
    EXPECT_FALSE(array.SetElemSpace(8));
    EXPECT_FALSE(array.SetElemSpace(0));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(array.AppendElem(i));
    EXPECT_FALSE(array.AppendElem(9));
    EXPECT_EQ(storage[3], 3u);
}

TEST(TZkArray, CopiesTakeTheElements)
{
    TZkArray<unsigned> source(8, false);
    source.SetFlags(source.GetFlags() | TZkArrayFlags::kProportional);
    for (unsigned i = 0; i < 5; ++i)
        source.AppendElem(i * 3);
    TZkArray<unsigned> copy(source);
    ASSERT_EQ(copy.GetCount(), 5u);
    EXPECT_EQ(copy[4], 12u);
    TZkArray<unsigned> assigned(1, false);
    assigned = source;
    EXPECT_EQ(assigned.GetCount(), 5u);
    EXPECT_EQ(assigned.GetFlags() & (TZkArrayFlags::kStepMask | TZkArrayFlags::kProportional),
              32768u | TZkArrayFlags::kProportional);
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 5u);
}

TEST(TZkClassArray, ElementsAreBuiltAndDestroyed)
{
    {
        TZkClassArray<Counted> array;
        ASSERT_TRUE(array.ArrayAlloc(3, 3, 4));
        EXPECT_EQ(Counted::alive, 3);
        array[1].value = 5;
        ASSERT_TRUE(array.SetElemCount(10));
        EXPECT_EQ(Counted::alive, 10);
        EXPECT_EQ(array[1].value, 5); // moved with the storage
        ASSERT_TRUE(array.SetElemCount(2));
        EXPECT_EQ(Counted::alive, 2);
        ASSERT_TRUE(array.SetElemSpace(1)); // fewer places destroy the rest
        EXPECT_EQ(Counted::alive, 1);
        Counted extra;
        extra.value = 9;
        ASSERT_TRUE(array.AppendElem(extra));
        EXPECT_EQ(array[1].value, 9);
        EXPECT_EQ(Counted::alive, 3);
    }
    EXPECT_EQ(Counted::alive, 0);
}
