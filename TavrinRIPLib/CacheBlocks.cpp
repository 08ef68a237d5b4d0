#include "CacheBlocks_p.h"

#include "ITile.h"

#include "Platform/Memory/PageMemory.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{
// Enough for the threads of a team on this kind of machine; more threads
// share shards.
constexpr unsigned kShards = 8;

// Each slab begins with its record; the blocks follow on the next line.
constexpr size_t kHeaderBytes = CacheBlocks::kAlignment;

std::atomic<unsigned> sNextThreadShard{0};
thread_local unsigned tThreadShard = sNextThreadShard.fetch_add(1, std::memory_order_relaxed) % kShards;
} // namespace

// A slab's record, at its start: a block's slab is its address rounded down
// to the slab size (slabs are mapped aligned to their size).
struct CacheBlocks::Slab
{
    Shard* shard;
    Slab* prev; // in the shard's list of slabs of this class with a free block
    Slab* next;
    Slab* allPrev; // in the shard's list of all its slabs
    Slab* allNext;
    void* freeList; // blocks given back; each holds the next in its first word
    uint32_t used;  // blocks out
    uint32_t fresh; // blocks never handed out begin at this index
    uint8_t sizeClass;
    bool listed; // on the list of slabs with a free block

    char* Block(size_t i)
    {
        return reinterpret_cast<char*>(this) + kHeaderBytes + i * BlockStride(sizeClass);
    }
};
static_assert(sizeof(CacheBlocks::Slab) <= kHeaderBytes, "the record fits before the first block");

struct alignas(64) CacheBlocks::Shard
{
    mutable std::mutex lock;
    Slab* withFree[kSizeClasses] = {};
    Slab* all = nullptr;
    size_t slabCount = 0;

    void Link(Slab* s)
    {
        s->prev = nullptr;
        s->next = withFree[s->sizeClass];
        if (s->next)
            s->next->prev = s;
        withFree[s->sizeClass] = s;
        s->listed = true;
    }
    void Unlink(Slab* s)
    {
        if (s->prev)
            s->prev->next = s->next;
        else
            withFree[s->sizeClass] = s->next;
        if (s->next)
            s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        s->listed = false;
    }
    void Forget(Slab* s)
    {
        if (s->allPrev)
            s->allPrev->allNext = s->allNext;
        else
            all = s->allNext;
        if (s->allNext)
            s->allNext->allPrev = s->allPrev;
        --slabCount;
    }
};

namespace
{
void UnmapSlab(CacheBlocks::Slab* s)
{
    // Mapping the same addresses again must not find them poisoned.
    ASAN_UNPOISON_MEMORY_REGION(s, CacheBlocks::SlabBytes());
    Platform::UnmapPages(s, CacheBlocks::SlabBytes());
}
} // namespace

CacheBlocks& CacheBlocks::Shared()
{
    static CacheBlocks* store = new CacheBlocks;
    return *store;
}

CacheBlocks::CacheBlocks() : shards(new Shard[kShards]) {}

CacheBlocks::~CacheBlocks()
{
    for (unsigned i = 0; i < kShards; ++i)
        for (Slab* s = shards[i].all; s;)
        {
            Slab* next = s->allNext;
            UnmapSlab(s);
            s = next;
        }
}

size_t CacheBlocks::BlockBytes(int sizeClass)
{
    return ITileControl::cache_type_to_size[sizeClass];
}

size_t CacheBlocks::BlockStride(int sizeClass)
{
    return (BlockBytes(sizeClass) + kAlignment - 1) / kAlignment * kAlignment;
}

size_t CacheBlocks::SlabBytes()
{
    static const size_t bytes = []
    {
        // One large page: a power of two, and mapped aligned to its size,
        // so that a block finds its slab.
        const size_t large = Platform::LargePageSize();
        assert((large & (large - 1)) == 0 && large >= kHeaderBytes + 8 * BlockStride(0));
        return large;
    }();
    return bytes;
}

size_t CacheBlocks::BlocksPerSlab(int sizeClass)
{
    return (SlabBytes() - kHeaderBytes) / BlockStride(sizeClass);
}

CacheBlocks::Shard& CacheBlocks::ShardOfThisThread()
{
    return shards[tThreadShard];
}

void* CacheBlocks::Take(int sizeClass)
{
    if (sizeClass < 0 || sizeClass >= kSizeClasses)
        return nullptr;
    Shard& shard = ShardOfThisThread();
    std::unique_lock<std::mutex> hold(shard.lock);
    Slab* s = shard.withFree[sizeClass];
    if (!s)
    {
        const size_t bytes = SlabBytes();
        void* pages = Platform::MapLargePages(bytes);
        if (pages && reinterpret_cast<uintptr_t>(pages) % bytes != 0) // never with large pages
        {
            Platform::UnmapPages(pages, bytes);
            pages = nullptr;
        }
        if (!pages)
            return nullptr;
        s = new (pages) Slab{};
        s->shard = &shard;
        s->sizeClass = uint8_t(sizeClass);
        s->allNext = shard.all;
        if (shard.all)
            shard.all->allPrev = s;
        shard.all = s;
        ++shard.slabCount;
        shard.Link(s);
        ASAN_POISON_MEMORY_REGION(s->Block(0), bytes - kHeaderBytes);
    }
    char* block;
    if (s->freeList)
    {
        block = static_cast<char*>(s->freeList);
        s->freeList = *reinterpret_cast<void**>(block);
    }
    else
        block = s->Block(s->fresh++);
    if (++s->used == BlocksPerSlab(sizeClass))
        shard.Unlink(s);
    hold.unlock();
    ASAN_UNPOISON_MEMORY_REGION(block, BlockBytes(sizeClass));
    return block;
}

void CacheBlocks::Give(void* block)
{
    if (!block)
        return;
    auto* s = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(SlabBytes() - 1));
    const int sizeClass = s->sizeClass;
    assert((static_cast<char*>(block) - s->Block(0)) % ptrdiff_t(BlockStride(sizeClass)) == 0);
    Shard& shard = *s->shard;
    {
        std::lock_guard<std::mutex> hold(shard.lock);
        if (--s->used > 0)
        {
            // The link word stays open; the rest of a free block is poisoned.
            ASAN_POISON_MEMORY_REGION(static_cast<char*>(block), BlockStride(sizeClass));
            ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
            *static_cast<void**>(block) = s->freeList;
            s->freeList = block;
            if (!s->listed)
                shard.Link(s);
            return;
        }
        if (s->listed)
            shard.Unlink(s);
        shard.Forget(s);
    }
    UnmapSlab(s);
}

size_t CacheBlocks::SlabCount() const
{
    size_t count = 0;
    for (unsigned i = 0; i < kShards; ++i)
    {
        std::lock_guard<std::mutex> hold(shards[i].lock);
        count += shards[i].slabCount;
    }
    return count;
}
