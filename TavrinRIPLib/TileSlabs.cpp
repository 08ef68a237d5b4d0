#include "TileSlabs_p.h"

#include "ITile.h"

#include "Platform/Memory/PageMemory.h"

TileSlabs::TileSlabs()
    : stride(Platform::RoundUpToPages(kTileBytes)),
      slabBytes((stride * kBlocksPerSlab + Platform::LargePageSize() - 1) / Platform::LargePageSize() *
                Platform::LargePageSize())
{
}

TileSlabs::~TileSlabs()
{
    for (char* slab : slabs)
        Platform::UnmapPages(slab, slabBytes);
}

uint32_t* TileSlabs::Take()
{
    std::lock_guard<std::mutex> hold(lock);
    if (freeBlocks.empty())
    {
        auto* slab = static_cast<char*>(Platform::MapLargePages(slabBytes));
        if (!slab)
            return nullptr;
        slabs.push_back(slab);
        // Highest address first, so blocks are handed out in address order.
        for (size_t i = kBlocksPerSlab; i-- > 0;)
            freeBlocks.push_back(reinterpret_cast<uint32_t*>(slab + i * stride));
    }
    uint32_t* block = freeBlocks.back();
    freeBlocks.pop_back();
    return block;
}

void TileSlabs::Give(uint32_t* block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> hold(lock);
    freeBlocks.push_back(block);
}

void TileSlabs::Release(uint32_t* block)
{
    if (!block)
        return;
    Platform::DiscardPages(block, kTileBytes);
    std::lock_guard<std::mutex> hold(lock);
    // Reclaimable blocks go to the far end, so warm blocks are taken first.
    freeBlocks.insert(freeBlocks.begin(), block);
}

size_t TileSlabs::SlabCount()
{
    std::lock_guard<std::mutex> hold(lock);
    return slabs.size();
}

size_t TileSlabs::FreeBlockCount()
{
    std::lock_guard<std::mutex> hold(lock);
    return freeBlocks.size();
}
