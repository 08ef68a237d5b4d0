#include "Utility/Allocators.h"
#include "Utility/MemoryPrepHook.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<uint64_t> gPrepared;
int gFailures = 0; // NewPtr calls still to fail

void RecordPrep(uint64_t bytes)
{
    gPrepared.push_back(bytes);
}

Ptr FailingNewPtr(Size size)
{
    if (gFailures > 0)
    {
        --gFailures;
        return nullptr;
    }
    return NewPtr(size);
}

class AllocatorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gPrepared.clear();
        gFailures = 0;
        SetMemoryPrepHook(RecordPrep);
        UtilityTesting::SetNewPtrFunction(FailingNewPtr);
    }
    void TearDown() override
    {
        SetMemoryPrepHook(nullptr);
        UtilityTesting::SetNewPtrFunction(nullptr);
    }
};
} // namespace

TEST_F(AllocatorsTest, SizedBlocks)
{
    char* empty = SMmalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SMgetsize(empty), 0);
    SMmfree(empty);

    char* zeroed = SMcalloc(100);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(SMgetsize(zeroed), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(zeroed[i], 0);
    std::memcpy(zeroed, "abcdefgh", 8);

    char* smaller = SMrealloc(zeroed, 4);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(SMgetsize(smaller), 4);
    EXPECT_EQ(std::memcmp(smaller, "abcd", 4), 0);
    char* larger = SMrealloc(smaller, 1000);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(SMgetsize(larger), 1000);
    EXPECT_EQ(std::memcmp(larger, "abcd", 4), 0);
    SMmfree(larger);
    SMmfree(nullptr); // tolerated

    // Room is asked for the length plus the length word, before every allocation.
    EXPECT_EQ(gPrepared, (std::vector<uint64_t>{4, 104, 8, 1004}));
    EXPECT_EQ(SMmalloc(-1), nullptr);
    EXPECT_EQ(SMmalloc(0x7FFFFFFE), nullptr); // no room for the length word
}

TEST_F(AllocatorsTest, FailedReallocKeepsOldBlock)
{
    char* block = SMmalloc(16);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    gFailures = 1;
    EXPECT_EQ(SMrealloc(block, 64), nullptr);
    EXPECT_EQ(SMgetsize(block), 16);
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    SMmfree(block);

    gFailures = 1;
    EXPECT_EQ(SMmalloc(10), nullptr);
}

TEST_F(AllocatorsTest, FullNewPtrRetriesOnce)
{
    gFailures = 1;
    Ptr p = FullNewPtr(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gPrepared, (std::vector<uint64_t>{1000, 129000}));
    DisposePtr(p);

    gPrepared.clear();
    gFailures = 2;
    EXPECT_EQ(FullNewPtr(50), nullptr);
    EXPECT_EQ(gPrepared, (std::vector<uint64_t>{50, 128050}));

    gPrepared.clear();
    Handle h = FullNewHandle(77);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 77);
    DisposeHandle(h);
    EXPECT_EQ(gPrepared, (std::vector<uint64_t>{77}));
}
