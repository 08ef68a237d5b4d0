#include "TileSlabs_p.h"

#include "ITile.h"

#include "Platform/Memory/PageMemory.h"

#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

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

void TileSlabs::CopyPastCaches(uint32_t* to, const uint32_t* from)
{
#if defined(__AVX2__)
    static_assert(kTileBytes % 128 == 0, "a tile is whole 128-byte steps");
    if (reinterpret_cast<uintptr_t>(to) % 32 == 0)
    {
        auto* d = reinterpret_cast<__m256i*>(to);
        auto* s = reinterpret_cast<const __m256i*>(from);
        for (size_t i = 0; i < kTileBytes / 32; i += 4)
        {
            __m256i a = _mm256_loadu_si256(s + i), b = _mm256_loadu_si256(s + i + 1);
            __m256i c = _mm256_loadu_si256(s + i + 2), e = _mm256_loadu_si256(s + i + 3);
            _mm256_stream_si256(d + i, a);
            _mm256_stream_si256(d + i + 1, b);
            _mm256_stream_si256(d + i + 2, c);
            _mm256_stream_si256(d + i + 3, e);
        }
        // Streamed stores are weakly ordered: visible before the block is.
        _mm_sfence();
        return;
    }
#endif
    std::memcpy(to, from, kTileBytes);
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
