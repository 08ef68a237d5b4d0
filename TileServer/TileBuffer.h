// A tile as the server holds it: the very buffer its store request arrived
// in (header, key, pixels), then the tile's I/O status and slot words, plus
// the links of the two recency lists it can be on.
#pragma once

#include "TileServer/Protocol/TileProtocol.h"

#include <cstddef>
#include <cstdint>

// The I/O status of a held tile.
enum TileServerASyncStatus : int32_t
{
    TSAS_Dirty = 0,           // newer in memory than in its cache-file slot, or it has none
    TSAS_WritingToDisk = 1,   // a write of it is in progress
    TSAS_Clean = 2,           // its slot holds the same bytes as memory
    TSAS_ReadingFromDisk = 3, // a read of it from its slot is in progress
    TSAS_OnDiskOnly = 5,      // its pixels are only in its slot
};

struct TileBuffer;

struct TileLink
{
    TileBuffer* previous = nullptr;
    TileBuffer* next = nullptr;
    bool linked = false;
};

struct TileBuffer
{
    TileIPCAllMessageUnion message; // left uninitialised: it is always received into
    TileLink lru;
    TileLink dirty;

    uint8_t* Bytes() { return message.bytes; }
    const uint8_t* Bytes() const { return message.bytes; }
    uint8_t* Pixels() { return message.bytes + kTileMsgTileOffset; }
    uint64_t Key() const { return TileMsgKey(message.bytes); }

    TileServerASyncStatus Status() const;
    void SetStatus(TileServerASyncStatus status);
    // The I/O slot serving the tile, or -1.
    int32_t Slot() const;
    void SetSlot(int32_t slot);
};

// Null when memory is short.
TileBuffer* NewTileBuffer();
void FreeTileBuffer(TileBuffer* tile);
// How many buffers exist in this process: what the server's memory is made of.
size_t LiveTileBuffers();
// How many were ever allocated.
size_t TileBuffersMade();

// A list of tiles threaded through one of their links, oldest at the front.
class TileList
{
public:
    explicit TileList(TileLink TileBuffer::*link) : link(link) {}
    TileList(const TileList&) = delete;
    TileList& operator=(const TileList&) = delete;

    void PushBack(TileBuffer* tile);
    void Remove(TileBuffer* tile);
    bool Contains(const TileBuffer* tile) const { return (tile->*link).linked; }
    TileBuffer* Front() const { return head; }
    TileBuffer* Next(const TileBuffer* tile) const { return (tile->*link).next; }
    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }

private:
    TileLink TileBuffer::*link;
    TileBuffer* head = nullptr;
    TileBuffer* tail = nullptr;
    size_t count = 0;
};
