// The store of pixel blocks: blocks given back are taken again warm first,
// and the undo copy past the caches copies every cell whatever the alignment.
#include "ITile.h"
#include "TileSlabs_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
TEST(TileSlabsTest, ABlockGivenBackIsTakenNextAndAReleasedOneLast)
{
    TileSlabs slabs;
    uint32_t* a = slabs.Take();
    uint32_t* b = slabs.Take();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4096, 0u) << "blocks are page-aligned";
    EXPECT_EQ(slabs.SlabCount(), 1u);
    slabs.Release(a);
    slabs.Give(b);
    EXPECT_EQ(slabs.Take(), b) << "the block whose pages are kept comes first";
    while (slabs.FreeBlockCount() > 1)
        slabs.Take();
    EXPECT_EQ(slabs.Take(), a) << "a released block is taken only when no warm one is left";
    EXPECT_EQ(slabs.SlabCount(), 1u) << "recycled blocks map no new slab";
}

TEST(TileSlabsTest, CopyPastCachesCopiesEveryCellAtAnyAlignment)
{
    struct Case
    {
        const char* what;
        size_t toOffset, fromOffset; // in cells from a page-aligned start
    };
    const Case cases[] = {
        {"a block of the store from another", 0, 0},
        {"a destination off the 32-byte grid takes the plain copy", 1, 0},
        {"a source off the grid", 0, 3},
        {"both off the grid", 5, 7},
    };
    TileSlabs slabs;
    uint32_t* to = slabs.Take();
    uint32_t* from = slabs.Take();
    ASSERT_NE(to, nullptr);
    ASSERT_NE(from, nullptr);
    // Blocks are a page apart at least, so a few cells past one stay in its stride.
    ASSERT_GE(slabs.BlockStride(), kTileBytes + 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        uint32_t* source = from + c.fromOffset;
        uint32_t* target = to + c.toOffset;
        for (int i = 0; i < kTileCells; ++i)
            source[i] = uint32_t(i) * 2654435761u;
        std::memset(to, 0xAB, kTileBytes + 64);
        TileSlabs::CopyPastCaches(target, source);
        EXPECT_EQ(std::memcmp(target, source, kTileBytes), 0);
        for (size_t i = 0; i < c.toOffset; ++i)
            EXPECT_EQ(to[i], 0xABABABABu) << "nothing before the destination";
        EXPECT_EQ(target[kTileCells], 0xABABABABu) << "nothing past the tile";
    }
}
} // namespace
