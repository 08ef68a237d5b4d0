#include "TileBuffer.h"

#include <atomic>
#include <new>

namespace
{
std::atomic<size_t> gLiveTileBuffers{0};
std::atomic<size_t> gTileBuffersMade{0};
} // namespace

TileServerASyncStatus TileBuffer::Status() const
{
    return TileServerASyncStatus(int32_t(TileMsgGet32(message.bytes, kTileMsgStatusOffset)));
}

void TileBuffer::SetStatus(TileServerASyncStatus status)
{
    TileMsgSet32(message.bytes, kTileMsgStatusOffset, uint32_t(status));
}

int32_t TileBuffer::Slot() const
{
    return int32_t(TileMsgGet32(message.bytes, kTileMsgSlotOffset));
}

void TileBuffer::SetSlot(int32_t slot)
{
    TileMsgSet32(message.bytes, kTileMsgSlotOffset, uint32_t(slot));
}

TileBuffer* NewTileBuffer()
{
    TileBuffer* tile = new (std::nothrow) TileBuffer;
    if (tile)
    {
        gLiveTileBuffers.fetch_add(1, std::memory_order_relaxed);
        gTileBuffersMade.fetch_add(1, std::memory_order_relaxed);
        tile->SetStatus(TSAS_Dirty);
        tile->SetSlot(-1);
    }
    return tile;
}

void FreeTileBuffer(TileBuffer* tile)
{
    if (tile)
        gLiveTileBuffers.fetch_sub(1, std::memory_order_relaxed);
    delete tile;
}

size_t LiveTileBuffers()
{
    return gLiveTileBuffers.load(std::memory_order_relaxed);
}

void TileList::PushBack(TileBuffer* tile)
{
    TileLink& l = tile->*link;
    if (l.linked)
        return;
    l.previous = tail;
    l.next = nullptr;
    l.linked = true;
    if (tail)
        (tail->*link).next = tile;
    else
        head = tile;
    tail = tile;
    ++count;
}

void TileList::Remove(TileBuffer* tile)
{
    TileLink& l = tile->*link;
    if (!l.linked)
        return;
    if (l.previous)
        (l.previous->*link).next = l.next;
    else
        head = l.next;
    if (l.next)
        (l.next->*link).previous = l.previous;
    else
        tail = l.previous;
    l = TileLink{};
    --count;
}

size_t TileBuffersMade()
{
    return gTileBuffersMade.load(std::memory_order_relaxed);
}
