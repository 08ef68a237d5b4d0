// The store the tile manager takes pixel blocks from: large slabs of
// page-aligned blocks that are kept and reused. A block given back keeps its
// pages, so the next tile that takes it costs no page faults; only blocks
// given up to make room for other allocations let the system reclaim their
// pages, and even those stay mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class TileSlabs
{
public:
    // Seventeen page-aligned blocks fill two large pages.
    static constexpr size_t kBlocksPerSlab = 17;

    TileSlabs();
    ~TileSlabs();
    TileSlabs(const TileSlabs&) = delete;
    TileSlabs& operator=(const TileSlabs&) = delete;

    // A block of kTileBytes, page-aligned; maps a new slab when none is free.
    uint32_t* Take();
    // Back to the free blocks with its pages kept.
    void Give(uint32_t* block);
    // Back to the free blocks; the system may reclaim its pages meanwhile.
    void Release(uint32_t* block);

    // Copies one tile's cells into a block of the store past the caches: an
    // undo copy is written once and read, if ever, much later, so it need not
    // read the block's old lines first nor push out the cells being painted.
    // Any alignment works; blocks of the store take the fast path.
    static void CopyPastCaches(uint32_t* to, const uint32_t* from);

    size_t SlabCount();
    size_t FreeBlockCount();
    size_t BlockStride() const { return stride; }

private:
    std::mutex lock;
    size_t stride;
    size_t slabBytes;
    std::vector<char*> slabs;
    std::vector<uint32_t*> freeBlocks; // taken from the back: the most recently used first
};
