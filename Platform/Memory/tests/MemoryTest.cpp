#include "AllocationFailures.h"
#include "Memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Memory, PointersCarryTheirSize)
{
    Ptr p = NewPtrClear(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(p[i], 0);
    DisposePtr(p);
    EXPECT_EQ(NewPtr(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
}

TEST(Memory, HandlesKeepContentsAcrossResize)
{
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(*h, nullptr);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, -5);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);

    SInt8 state = HGetState(h);
    HLock(h);
    EXPECT_NE(HGetState(h), state);
    HSetState(h, state);
    EXPECT_EQ(HGetState(h), state);
    DisposeHandle(h);

    Handle empty = NewHandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);
}

TEST(Memory, GestaltAnswersPhysicalMemoryInMiB)
{
    Platform::SetPhysicalMemoryOverride(8192ull << 20);
    SInt32 mib = 0;
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("ramm"), &mib), noErr);
    EXPECT_EQ(mib, 8192);
    SInt32 bytes = 0;
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("ram "), &bytes), noErr);
    EXPECT_EQ(bytes, INT32_MAX); // more than the answer holds
    Platform::SetPhysicalMemoryOverride(1536ull << 20);
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("ram "), &bytes), noErr);
    EXPECT_EQ(bytes, SInt32(1536 << 20));
    Platform::SetPhysicalMemoryOverride(0);
    EXPECT_GT(Platform::PhysicalMemoryBytes(), 0u);
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("xxxx"), &mib), gestaltUnknownErr);
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("ramm"), nullptr), paramErr);
}

TEST(Memory, AnEmptiedHandleStaysAndTakesAFreshBlock)
{
    Handle h = NewHandle(32);
    ASSERT_NE(h, nullptr);
    EmptyHandle(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    ReallocateHandle(h, 12);
    EXPECT_EQ(MemError(), noErr);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 12);
    std::memset(*h, 7, 12);
    DisposeHandle(h);
    EmptyHandle(nullptr);
    EXPECT_EQ(MemError(), nilHandleErr);
}

TEST(Memory, InjectedFailuresStartAfterTheGrantedBlocksAndStopWhenAsked)
{
    Platform::FailAllocationsAfter(2);
    Ptr first = NewPtr(8);
    Handle second = NewHandle(8);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(NewPtrClear(8), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(NewHandle(8), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Platform::StopFailingAllocations();
    Ptr third = NewPtr(8);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(MemError(), noErr);
    DisposePtr(first);
    DisposePtr(third);
    DisposeHandle(second);
}
