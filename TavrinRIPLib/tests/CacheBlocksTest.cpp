// The store of reduced copies: aligned blocks of each cache size, blocks
// given back taken again, slabs unmapped once their blocks are all back (so
// a picture's copies leave with it), and many threads taking and giving at
// once without two of them holding the same block.
#include "CacheBlocks_p.h"
#include "RIPTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
TEST(CacheBlocksTest, BlocksOfEverySizeAreAlignedAndDoNotOverlap)
{
    CacheBlocks store;
    for (int sizeClass = 0; sizeClass < CacheBlocks::kSizeClasses; ++sizeClass)
    {
        SCOPED_TRACE(sizeClass);
        const size_t bytes = CacheBlocks::BlockBytes(sizeClass);
        EXPECT_EQ(bytes, ITileControl::cache_type_to_size[sizeClass]);
        EXPECT_EQ(CacheBlocks::BlockStride(sizeClass) % CacheBlocks::kAlignment, 0u);
        EXPECT_GE(CacheBlocks::BlockStride(sizeClass), bytes);
        // More than a slab's worth, so the second slab is checked too.
        const size_t count = CacheBlocks::BlocksPerSlab(sizeClass) + 3;
        std::vector<char*> blocks;
        for (size_t i = 0; i < count; ++i)
        {
            auto* b = static_cast<char*>(store.Take(sizeClass));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % CacheBlocks::kAlignment, 0u);
            // Every byte is the caller's.
            std::memset(b, int(i & 0x7F), bytes);
            blocks.push_back(b);
        }
        std::vector<char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_GE(size_t(sorted[i] - sorted[i - 1]), bytes) << "blocks overlap";
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(blocks[i][bytes - 1], char(i & 0x7F)) << "a later block wrote over block " << i;
        EXPECT_EQ(store.SlabCount(), 2u);
        for (char* b : blocks)
            store.Give(b);
        EXPECT_EQ(store.SlabCount(), 0u);
    }
    EXPECT_EQ(store.Take(-1), nullptr);
    EXPECT_EQ(store.Take(CacheBlocks::kSizeClasses), nullptr);
    store.Give(nullptr);
}

TEST(CacheBlocksTest, AGivenBlockIsTakenAgainBeforeAFreshOne)
{
    CacheBlocks store;
    void* a = store.Take(1);
    void* b = store.Take(1);
    void* c = store.Take(1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), ptrdiff_t(CacheBlocks::BlockStride(1)))
        << "copies made one after another lie side by side";
    store.Give(b);
    EXPECT_EQ(store.Take(1), b);
    store.Give(a);
    store.Give(c);
    EXPECT_EQ(store.Take(1), c) << "the block given last is the warmest";
    EXPECT_EQ(store.Take(1), a);
    EXPECT_EQ(store.SlabCount(), 1u) << "reused blocks map nothing new";
    void* other = store.Take(3);
    EXPECT_EQ(store.SlabCount(), 2u) << "each size has slabs of its own";
    store.Give(other);
    EXPECT_EQ(store.SlabCount(), 1u);
}

TEST(CacheBlocksTest, ASlabLeavesOnceAllItsBlocksAreBackWhicheverComesLast)
{
    CacheBlocks store;
    const size_t perSlab = CacheBlocks::BlocksPerSlab(0);
    std::vector<void*> blocks;
    for (size_t i = 0; i < 2 * perSlab; ++i)
        blocks.push_back(store.Take(0));
    ASSERT_EQ(store.SlabCount(), 2u);
    ASSERT_EQ(store.MappedBytes(), 2 * CacheBlocks::SlabBytes());
    // The first slab's blocks back in an order of their own, but one.
    for (size_t i = perSlab - 1; i-- > 0;)
        store.Give(blocks[i]);
    EXPECT_EQ(store.SlabCount(), 2u) << "one block still out";
    // A block of the full second slab, then the last of the first.
    store.Give(blocks[perSlab]);
    store.Give(blocks[perSlab - 1]);
    EXPECT_EQ(store.SlabCount(), 1u);
    void* again = store.Take(0);
    EXPECT_EQ(again, blocks[perSlab]) << "the slab with room is used before a new one";
    store.Give(again);
    for (size_t i = perSlab + 1; i < 2 * perSlab; ++i)
        store.Give(blocks[i]);
    EXPECT_EQ(store.MappedBytes(), 0u);
}

TEST(CacheBlocksTest, ManyThreadsTakeAndGiveWithoutSharingABlock)
{
    CacheBlocks store;
    constexpr int kThreads = 8, kRounds = 3000, kHeld = 48;
    std::vector<int> faults(kThreads, 0);
    // Blocks taken on one thread are given back on another.
    std::vector<std::vector<void*>> handedOver(kThreads);
    auto work = [&](int id)
    {
        uint32_t x = 0x9E3779B9u * uint32_t(id + 1);
        struct Held
        {
            uint32_t* block;
            int sizeClass;
            uint32_t mark;
        };
        std::vector<Held> held;
        auto check = [&](const Held& h)
        {
            const size_t words = CacheBlocks::BlockBytes(h.sizeClass) / 4;
            if (h.block[0] != h.mark || h.block[words / 2] != h.mark || h.block[words - 1] != h.mark)
                ++faults[id];
        };
        for (int round = 0; round < kRounds; ++round)
        {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            if (held.size() < kHeld && (x & 3) != 0)
            {
                const int sizeClass = int(x >> 8) % CacheBlocks::kSizeClasses;
                auto* b = static_cast<uint32_t*>(store.Take(sizeClass));
                if (!b)
                {
                    ++faults[id];
                    continue;
                }
                const uint32_t mark = uint32_t(id) << 24 | uint32_t(round);
                const size_t words = CacheBlocks::BlockBytes(sizeClass) / 4;
                b[0] = b[words / 2] = b[words - 1] = mark;
                held.push_back({b, sizeClass, mark});
            }
            else if (!held.empty())
            {
                const size_t i = (x >> 4) % held.size();
                check(held[i]);
                store.Give(held[i].block);
                held[i] = held.back();
                held.pop_back();
            }
        }
        for (const Held& h : held)
        {
            check(h);
            handedOver[id].push_back(h.block);
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(work, id);
    for (std::thread& t : threads)
        t.join();
    for (int id = 0; id < kThreads; ++id)
        EXPECT_EQ(faults[id], 0) << "thread " << id << " found its block written by another";
    std::set<void*> distinct;
    size_t total = 0;
    for (const auto& list : handedOver)
    {
        total += list.size();
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), total) << "no block held twice";
    // The others give back what each thread still held.
    threads.clear();
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(
            [&, id]
            {
                for (void* b : handedOver[(id + 1) % kThreads])
                    store.Give(b);
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(store.SlabCount(), 0u);
}

using CacheBlocksPictureTest = RasterCoreTest;

TEST_F(CacheBlocksPictureTest, APicturesCopiesLeaveWithIt)
{
    CacheBlocks& store = CacheBlocks::Shared();
    const size_t before = store.SlabCount();
    // 20 x 20 tiles: more copies of each size than one slab holds.
    IPictureDatabase* db = NewDatabase(4800, 4800, 0xFF000000);
    ASSERT_NE(db, nullptr);
    const size_t perSlab = CacheBlocks::BlocksPerSlab(1);
    ASSERT_GT(size_t(db->tilesAcross) * size_t(db->tilesDown), perSlab);
    for (int row = 0; row < db->tilesDown; ++row)
        for (int column = 0; column < db->tilesAcross; ++column)
            for (int type : {0, 1, 3})
            {
                void* buffer = nullptr;
                ITileControl* slot = db->GetSlot(column, row);
                EXPECT_TRUE(slot->GetCacheTile(ITileControl::cache_type(type), buffer));
                ASSERT_NE(buffer, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 64, 0u);
                std::memset(buffer, 0x5A, ITileControl::cache_type_to_size[type]);
            }
    EXPECT_GE(store.SlabCount(), before + 4) << "copies of three sizes, more than a slab of two";
    databases.erase(std::find(databases.begin(), databases.end(), db));
    ASSERT_TRUE(db->dispose_database());
    EXPECT_EQ(store.SlabCount(), before) << "every slab of the picture's copies unmapped";
}

TEST_F(CacheBlocksPictureTest, AControlsCopyIsReusedUntilItIsDisposed)
{
    // Another copy of that size keeps the slab mapped throughout.
    void* keep = CacheBlocks::Shared().Take(ITileControl::kCacheHalf);
    ASSERT_NE(keep, nullptr);
    ITileControl cell;
    void* first = nullptr;
    ASSERT_TRUE(cell.GetCacheTile(ITileControl::kCacheHalf, first));
    cell.ValidateCache(ITileControl::kCacheHalf);
    cell.MarkCachesStale();
    void* again = nullptr;
    EXPECT_TRUE(cell.GetCacheTile(ITileControl::kCacheHalf, again)) << "stale: to be remade";
    EXPECT_EQ(again, first) << "in the same block";
    cell.DisposeCache();
    EXPECT_EQ(cell.caches[ITileControl::kCacheHalf], nullptr);
    void* taken = CacheBlocks::Shared().Take(ITileControl::kCacheHalf);
    EXPECT_EQ(taken, first) << "the disposed block went back to the store";
    CacheBlocks::Shared().Give(taken);
    CacheBlocks::Shared().Give(keep);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define CACHE_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CACHE_BLOCKS_ASAN 1
#endif
#endif
#ifdef CACHE_BLOCKS_ASAN
namespace
{
// A copy read after its cell gave it back is caught as a heap block's would be.
TEST(CacheBlocksDeathTest, ABlockGivenBackCannotBeWritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CacheBlocks store;
            void* keep = store.Take(2);
            auto* b = static_cast<volatile char*>(store.Take(2));
            store.Give(const_cast<char*>(b));
            b[100] = 1;
            store.Give(keep);
        },
        "use-after-poison");
}
} // namespace
#endif
