#include "PageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(PageMemory, MappedPagesAreAlignedZeroedAndWritable)
{
    const size_t page = Platform::PageSize();
    ASSERT_GE(page, 4096u);
    EXPECT_EQ(Platform::RoundUpToPages(1), page);
    EXPECT_EQ(Platform::RoundUpToPages(page), page);
    EXPECT_EQ(Platform::RoundUpToPages(page + 1), 2 * page);

    const size_t bytes = 3 * page + 10;
    auto* p = static_cast<uint8_t*>(Platform::MapPages(bytes));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
    for (size_t i = 0; i < bytes; i += 97)
        EXPECT_EQ(p[i], 0) << "at " << i;
    std::memset(p, 0x5A, bytes);
    EXPECT_EQ(p[bytes - 1], 0x5A);
    Platform::UnmapPages(p, bytes);
    EXPECT_EQ(Platform::MapPages(0), nullptr);
}

TEST(PageMemory, DiscardedPagesStayUsable)
{
    const size_t page = Platform::PageSize();
    auto* p = static_cast<uint8_t*>(Platform::MapPages(2 * page));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 2 * page);
    Platform::DiscardPages(p, page);
    // Whatever the discarded page holds now, it can be written and read back.
    std::memset(p, 7, page);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[page - 1], 7);
    EXPECT_EQ(p[page], 1);
    Platform::UnmapPages(p, 2 * page);
}

TEST(PageMemory, LargePagesAreAlignedToTheirSize)
{
    const size_t large = Platform::LargePageSize();
    auto* p = static_cast<uint8_t*>(Platform::MapLargePages(2 * large));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % large, 0u);
    std::memset(p, 3, 2 * large);
    EXPECT_EQ(p[2 * large - 1], 3);
    Platform::UnmapPages(p, 2 * large);
    EXPECT_EQ(Platform::MapLargePages(0), nullptr);
}
