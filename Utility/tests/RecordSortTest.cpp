#include "Utility/RecordSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
struct Item
{
    int32_t key;
    int32_t order; // position before sorting, to see stability
};

int gCompares = 0;

bool ItemGreater(const void* a, const void* b)
{
    ++gCompares;
    return static_cast<const Item*>(a)->key > static_cast<const Item*>(b)->key;
}

std::vector<Item> MakeItems(const std::vector<int>& keys)
{
    std::vector<Item> items;
    for (size_t i = 0; i < keys.size(); ++i)
        items.push_back({keys[i], int32_t(i)});
    return items;
}

void ExpectSorted(const std::vector<Item>& items, const std::vector<int>& keys, const char* name)
{
    std::vector<int> expected = keys;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(items.size(), expected.size()) << name;
    for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i].key, expected[i]) << name << " at " << i;
}
} // namespace

TEST(RecordSortTest, FewRecordsDoNotCompare)
{
    gCompares = 0;
    Item one{5, 0};
    EXPECT_TRUE(quicksort(&one, 1, sizeof(Item), ItemGreater));
    EXPECT_TRUE(quicksort(nullptr, 0, sizeof(Item), ItemGreater));
    EXPECT_EQ(gCompares, 0);
    EXPECT_FALSE(quicksort(&one, 1, 0, ItemGreater));
}

TEST(RecordSortTest, ShapesOfInput)
{
    std::mt19937 generator(7);
    std::vector<int> randomKeys(5000);
    for (int& k : randomKeys)
        k = int(generator() % 100);
    struct Case
    {
        const char* name;
        std::vector<int> keys;
    };
    std::vector<Case> cases = {
        {"ten", {9, 3, 7, 1, 8, 2, 6, 4, 5, 0}},
        {"eleven", {10, 9, 3, 7, 1, 8, 2, 6, 4, 5, 0}},
        {"in order", {}},
        {"reversed", {}},
        {"all equal", std::vector<int>(300, 4)},
        {"random with repeats", randomKeys},
    };
    for (int i = 0; i < 500; ++i)
    {
        cases[2].keys.push_back(i);
        cases[3].keys.push_back(500 - i);
    }
    for (const Case& c : cases)
    {
        std::vector<Item> items = MakeItems(c.keys);
        ASSERT_TRUE(quicksort(items.data(), uint32_t(items.size()), sizeof(Item), ItemGreater));
        ExpectSorted(items, c.keys, c.name);
    }
}

TEST(RecordSortTest, ShortArraysAreStable)
{
    std::vector<int> keys = {2, 1, 2, 1, 0, 2, 1, 0, 2, 1};
    std::vector<Item> items = MakeItems(keys);
    ASSERT_TRUE(quicksort(items.data(), uint32_t(items.size()), sizeof(Item), ItemGreater));
    for (size_t i = 1; i < items.size(); ++i)
    {
        if (items[i].key == items[i - 1].key)
        {
            EXPECT_LT(items[i - 1].order, items[i].order) << "equal records swapped at " << i;
        }
    }
}

TEST(RecordSortTest, LongArraysAndLargeRecords)
{
    std::mt19937 generator(11);
    std::vector<int> keys(40000);
    for (int& k : keys)
        k = int(generator());
    std::vector<Item> items = MakeItems(keys);
    ASSERT_TRUE(lquicksort(items.data(), uint32_t(items.size()), sizeof(Item), ItemGreater));
    ExpectSorted(items, keys, "lquicksort");
    items = MakeItems(keys);
    ASSERT_TRUE(quicksort(items.data(), uint32_t(items.size()), sizeof(Item), ItemGreater));
    ExpectSorted(items, keys, "quicksort over 32767 records");

    // Records above the 256-byte exchange buffer sort whole.
    struct Big
    {
        int32_t key;
        char payload[400];
    };
    std::vector<Big> big(50);
    for (size_t i = 0; i < big.size(); ++i)
    {
        big[i].key = int32_t((i * 37) % 50);
        std::memset(big[i].payload, big[i].key, sizeof big[i].payload);
    }
    auto bigGreater = [](const void* a, const void* b)
    { return static_cast<const Big*>(a)->key > static_cast<const Big*>(b)->key; };
    ASSERT_TRUE(quicksort(big.data(), uint32_t(big.size()), int16_t(sizeof(Big)), bigGreater));
    for (size_t i = 0; i < big.size(); ++i)
    {
        EXPECT_EQ(big[i].key, int32_t(i));
        EXPECT_EQ(big[i].payload[399], char(i));
    }
}
