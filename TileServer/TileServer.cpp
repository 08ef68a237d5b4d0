#include "TileServer.h"

#include <algorithm>

namespace
{
// The server's short answer to a request: the request's reply right moves
// back (the low byte of its bits), to the port it named as its reply port.
void SendShortReply(TileReplyPort& reply, const uint8_t* request, uint32_t id, uint64_t value)
{
    uint8_t answer[kTileMsgShortBytes];
    TileMsgMakeShort(answer, id, value, TileMsgBits(request) & 0xFF);
    TileMsgSet32(answer, kTileMsgRemotePortOffset, TileMsgGet32(request, kTileMsgLocalPortOffset));
    reply.SendReply(answer, kTileMsgShortBytes);
}
} // namespace

TileServer::TileServer() : async(this) {}

TileServer::~TileServer()
{
    Shutdown();
}

TileBuffer* TileServer::handle_mach_msg(TileBuffer* message, TileReplyPort& reply)
{
    const uint8_t* m = message->Bytes();
    uint32_t id = TileMsgId(m);
    uint32_t size = TileMsgRequestSize(id);
    // Sizes are checked before anything is read: a short store would
    // otherwise file whatever an earlier message left in the buffer.
    if (size == 0 || TileMsgSize(m) != size)
        return message;

    TileBuffer* next = message;
    switch (id)
    {
    case kTileMsgStore:
        Store(message, reply, next);
        break;
    case kTileMsgFetch:
        Fetch(message, reply);
        break;
    case kTileMsgQuit:
        bKeepServerGoing = false;
        break;
    case kTileMsgSetup:
        SetUp(message, reply);
        break;
    case kTileMsgResize:
        SendShortReply(reply, m, kTileMsgResize, 0);
        break;
    case kTileMsgFree:
        Free(TileMsgKey(m));
        break;
    }
    return next;
}

void TileServer::Store(TileBuffer* message, TileReplyPort& reply, TileBuffer*& next)
{
    uint8_t* m = message->Bytes();
    uint64_t key = TileMsgKey(m);
    TileBuffer* old = FindTileInMap(key);
    // A new key that finds no room is refused, so that the application keeps
    // the tile: holding it past the budget would let memory grow without
    // bound whenever the cache file cannot be written. The buffer is
    // received into again.
    if (!old && !MakeRoomForNewTile())
    {
        SendShortReply(reply, m, kTileMsgStore, kTileMsgStoreRefused);
        return;
    }
    SendShortReply(reply, m, kTileMsgStore, kTileMsgStoreTaken);
    // The header is sent back later as a fetch reply.
    TileMsgSet32(m, kTileMsgBitsOffset, TileMsgBits(m) & 0xFF);
    message->SetStatus(TSAS_Dirty);
    message->SetSlot(-1);

    if (!old)
    {
        tileStorage[key] = message;
        next = nullptr;
    }
    else
    {
        // The key keeps its cache-file slot; the old buffer is received into
        // next, once its I/O has ended.
        tileStorage[key] = message;
        async.CancelTile(old);
        RemoveLRUForRecycledTile(old);
        next = old;
    }
    AdjustLRU(message);
}

bool TileServer::MakeRoomForNewTile()
{
    // Before set-up there is no budget and no cache file to make room in.
    if (!setUpDone)
        return false;
    // A maximum of 0 still holds one tile, which each new key writes out.
    uint64_t room = nMaxTilesToStore ? nMaxTilesToStore : 1;
    if (tileStorage.size() < room)
        return true;
    return CommitAndFreeLRUTile();
}

void TileServer::Fetch(TileBuffer* message, TileReplyPort& reply)
{
    uint8_t* m = message->Bytes();
    uint64_t key = TileMsgKey(m);
    if (TileBuffer* tile = FindTileInMap(key))
    {
        AdjustLRU(tile);
        // Sent straight from the buffer the tile arrived in. A write of the
        // tile may be reading its pixels meanwhile; the header is not part of
        // that.
        uint8_t* t = tile->Bytes();
        TileMsgSet32(t, kTileMsgSizeOffset, kTileMsgTileBytes);
        TileMsgSet32(t, kTileMsgRemotePortOffset, TileMsgGet32(m, kTileMsgLocalPortOffset));
        TileMsgSet32(t, kTileMsgLocalPortOffset, 0);
        TileMsgSet32(t, kTileMsgReservedOffset, 0);
        TileMsgSet32(t, kTileMsgIdOffset, kTileMsgFetch);
        reply.SendReply(t, kTileMsgTileBytes);
        return;
    }
    SendShortReply(reply, m, kTileMsgFetch, async.TavrinOffsetToDiskOffset(key));
}

void TileServer::SetUp(TileBuffer* message, TileReplyPort& reply)
{
    const uint8_t* m = message->Bytes();
    // Set-up comes once: a second one would empty the cache file under the
    // slots recorded for its keys.
    if (setUpDone)
    {
        SendShortReply(reply, m, kTileMsgSetup, 0);
        return;
    }
    setUpDone = true;
    const char* path = TileMsgSetupPath(m);
    bool opened = path && async.Init(path);
    nMaxTilesToStore = TileMsgKey(m) / kTileMsgPixelBytes;
    SendShortReply(reply, m, kTileMsgSetup, opened ? 1 : 0);
}

void TileServer::Free(uint64_t key)
{
    TileBuffer* tile = FindTileInMap(key);
    if (!tile)
        return;
    async.CancelTile(tile);
    async.FreeTavrinOffset(key);
    RemoveTileFromMap(key);
}

void TileServer::handle_aio_update()
{
    async.Tick();
    if (DirtyTileLRU.Size() > (nMaxTilesToStore * 3) >> 2 && async.GetFreeWriteSlots() > 0)
    {
        TileBuffer* tile;
        if (GetLeastRecentUnsavedTiles(1, &tile) == 1)
            async.WriteTile(tile, async.GetFirstWriteSlot());
    }
}

void TileServer::AdjustLRU(TileBuffer* tile)
{
    DirtyTileLRU.Remove(tile);
    TileLRU.Remove(tile);
    TileLRU.PushBack(tile);
    if (tile->Status() == TSAS_Dirty || tile->Status() == TSAS_WritingToDisk)
        DirtyTileLRU.PushBack(tile);
}

bool TileServer::CommitAndFreeLRUTile()
{
    if (async.FileDescriptor() < 0)
        return false; // nothing can be written
    // Once the file could not grow, tiles without a slot of their own cannot
    // be written either; trying each again would cost a resize apiece.
    bool fileFull = false;
    for (TileBuffer* tile = TileLRU.Front(); tile;)
    {
        // Waiting and writing change the dirty list only.
        TileBuffer* next = TileLRU.Next(tile);
        bool hasSlot = async.TavrinOffsetToDiskOffset(tile->Key()) != kTileMsgNoOffset;
        if (tile->Status() == TSAS_Dirty && (hasSlot || !fileFull))
        {
            async.WaitSlot(TileServerAsync::kWriteSlot);
            async.WriteTile(tile, TileServerAsync::kWriteSlot);
            if (!hasSlot && async.TavrinOffsetToDiskOffset(tile->Key()) == kTileMsgNoOffset)
                fileFull = true;
        }
        if (tile->Status() == TSAS_WritingToDisk)
            async.WaitTile(tile);
        if (tile->Status() != TSAS_Dirty)
        {
            RemoveTileFromMap(tile->Key());
            return true;
        }
        tile = next;
    }
    return false;
}

TileBuffer* TileServer::FindTileInMap(uint64_t key) const
{
    auto found = tileStorage.find(key);
    return found == tileStorage.end() ? nullptr : found->second;
}

const TileBuffer* TileServer::FindTile(uint64_t key) const
{
    return FindTileInMap(key);
}

void TileServer::RemoveTileFromMap(uint64_t key)
{
    auto found = tileStorage.find(key);
    if (found == tileStorage.end())
        return;
    TileBuffer* tile = found->second;
    // Never free a buffer the system may still be reading or filling.
    async.CancelTile(tile);
    RemoveLRUForRecycledTile(tile);
    tileStorage.erase(found);
    RecycleBuffer(tile);
}

TileBuffer* TileServer::NewReceiveBuffer()
{
    if (spareBuffers.empty())
        return NewTileBuffer();
    TileBuffer* buffer = spareBuffers.back();
    spareBuffers.pop_back();
    return buffer;
}

void TileServer::RecycleBuffer(TileBuffer* buffer)
{
    if (!buffer)
        return;
    uint64_t room = nMaxTilesToStore > tileStorage.size() ? nMaxTilesToStore - tileStorage.size() : 0;
    if (spareBuffers.size() >= std::max<uint64_t>(room, kIdleSpareBuffers))
    {
        FreeTileBuffer(buffer);
        return;
    }
    buffer->SetStatus(TSAS_Dirty);
    buffer->SetSlot(-1);
    spareBuffers.push_back(buffer);
}

void TileServer::TrimSpareBuffers()
{
    while (spareBuffers.size() > kIdleSpareBuffers)
    {
        FreeTileBuffer(spareBuffers.back());
        spareBuffers.pop_back();
    }
}

void TileServer::RemoveLRUForRecycledTile(TileBuffer* tile)
{
    DirtyTileLRU.Remove(tile);
    TileLRU.Remove(tile);
}

void TileServer::CleanTile(TileBuffer* tile)
{
    DirtyTileLRU.Remove(tile);
}

size_t TileServer::GetLeastRecentUnsavedTiles(size_t n, TileBuffer** tiles) const
{
    size_t found = 0;
    for (TileBuffer* tile = DirtyTileLRU.Front(); tile && found < n; tile = DirtyTileLRU.Next(tile))
        if (tile->Status() == TSAS_Dirty)
            tiles[found++] = tile;
    return found;
}

void TileServer::Shutdown()
{
    async.Shutdown();
    // Dirty tiles are not written: the application that owned them is gone.
    while (!tileStorage.empty())
        RemoveTileFromMap(tileStorage.begin()->first);
    for (TileBuffer* buffer : spareBuffers)
        FreeTileBuffer(buffer);
    spareBuffers.clear();
}

std::vector<uint64_t> TileServer::LRUKeys() const
{
    std::vector<uint64_t> keys;
    for (TileBuffer* tile = TileLRU.Front(); tile; tile = TileLRU.Next(tile))
        keys.push_back(tile->Key());
    return keys;
}

std::vector<uint64_t> TileServer::DirtyKeys() const
{
    std::vector<uint64_t> keys;
    for (TileBuffer* tile = DirtyTileLRU.Front(); tile; tile = DirtyTileLRU.Next(tile))
        keys.push_back(tile->Key());
    return keys;
}
