#include "MosaicPacking.h"

#include "MosaicTiles.h"

#include "Source/Canvas/Canvas.h"

#include "Platform/Memory/Memory.h"

#include <vector>

namespace
{
constexpr size_t kTileBytes = 20;

void Put32(uint8_t* p, int32_t v)
{
    const auto u = uint32_t(v);
    p[0] = uint8_t(u >> 24), p[1] = uint8_t(u >> 16), p[2] = uint8_t(u >> 8), p[3] = uint8_t(u);
}

int32_t Get32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
} // namespace

Handle pack_mosaic_tiles(const canvas* document)
{
    if (!document || emptyqueue(const_cast<queue*>(&document->mosaic_tiles)))
        return nullptr;
    std::vector<const mosaic_tile*> tiles;
    for (const queue* q = document->mosaic_tiles.next;
         q != &document->mosaic_tiles && tiles.size() < INT32_MAX; q = q->next)
        tiles.push_back(reinterpret_cast<const mosaic_tile*>(q));
    Handle h = NewHandle(Size(4 + tiles.size() * kTileBytes));
    if (!h)
        return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*h);
    Put32(p, int32_t(tiles.size()));
    p += 4;
    for (const mosaic_tile* tile : tiles)
    {
        Put32(p, tile->colour);
        for (int k = 0; k < 4; ++k)
            Put32(p + 4 + 4 * k, tile->bounds[k]);
        p += kTileBytes;
    }
    return h;
}

bool unpack_mosaic_tiles(canvas* document, const uint8_t* data, size_t bytes)
{
    if (!document || !data || bytes < 4)
        return false;
    const int32_t count = Get32(data);
    if (count < 0 || size_t(count) > (bytes - 4) / kTileBytes)
        return false;
    std::vector<mosaic_tile*> made;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i)
    {
        const uint8_t* p = data + 4 + size_t(i) * kTileBytes;
        int32_t bounds[4];
        for (int k = 0; k < 4; ++k)
            bounds[k] = Get32(p + 4 + 4 * k);
        mosaic_tile* tile =
            bounds[0] <= bounds[2] && bounds[1] <= bounds[3] ? make_mosaic_tile(Get32(p), bounds) : nullptr;
        ok = tile != nullptr;
        if (ok)
            made.push_back(tile);
    }
    if (!ok)
    {
        for (mosaic_tile* tile : made)
            free_mosaic_tile(tile);
        return false;
    }
    for (mosaic_tile* tile : made)
        insqueue(document->mosaic_tiles.prev, &tile->link);
    return true;
}
