// The store of a tile control's reduced copies (its caches): blocks of the
// four cache sizes, 64-byte aligned, cut from slabs of one large page each.
// A zoomed-out redraw reads thousands of small copies one after another;
// from the heap they lie in 4 KiB pages scattered among other allocations,
// here the copies made together lie together under few address translations.
//
// Each thread takes from a shard of its own (each shard has its lock; there
// is no lock over the store), so the threads of a first walk reducing tiles
// side by side do not wait on one another. A block goes back to the slab it
// came from, wherever it is given back, and a slab whose blocks are all back
// is unmapped: a picture's copies leave with the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CacheBlocks
{
public:
    static constexpr int kSizeClasses = 4;
    static constexpr size_t kAlignment = 64;

    // The store every tile control uses; never destroyed, so controls that
    // outlive static destruction can still give their blocks back.
    static CacheBlocks& Shared();

    CacheBlocks();
    // Unmaps every slab, blocks still out or not.
    ~CacheBlocks();
    CacheBlocks(const CacheBlocks&) = delete;
    CacheBlocks& operator=(const CacheBlocks&) = delete;

    // A block of BlockBytes(sizeClass) bytes, kAlignment-aligned, contents
    // undefined; null for a size class out of range or when no slab can be
    // mapped.
    void* Take(int sizeClass);
    // Back to its slab; null is ignored. The block must come from Take of
    // this store and not have been given back since.
    void Give(void* block);

    // The sizes of the tile control's caches (ITileControl::cache_type_to_size).
    static size_t BlockBytes(int sizeClass);
    // The distance between blocks of a class: the size rounded up to kAlignment.
    static size_t BlockStride(int sizeClass);
    static size_t BlocksPerSlab(int sizeClass);
    static size_t SlabBytes();

    size_t SlabCount() const;
    size_t MappedBytes() const { return SlabCount() * SlabBytes(); }

    struct Slab;
    struct Shard;

private:
    Shard& ShardOfThisThread();
    std::unique_ptr<Shard[]> shards;
};
