// Tilekeep's tile store: the tiles the application hands over, held in
// memory under the budget given at set-up in least-recently-used order,
// written ahead to the cache file when most of them are dirty, and written
// out and dropped when a new tile would exceed the budget. A new tile for
// which no room can be made that way (the cache file cannot be written, or
// set-up has not come) is refused in the store's acknowledgement and stays
// with the application, so the server never holds more than its budget. A
// fetch of a tile that has left memory answers with its place in the cache
// file, which the application reads itself.
#pragma once

#include "TileServerAsync.h"

#include <cstdint>
#include <map>
#include <vector>

// Where the replies to one connection's requests go.
class TileReplyPort
{
public:
    // Sends `size` bytes of `message`; a failing send is not retried.
    virtual void SendReply(const uint8_t* message, uint32_t size) = 0;

protected:
    ~TileReplyPort() = default;
};

class TileServer : private TileServerAsyncListener
{
public:
    TileServer();
    ~TileServer();
    TileServer(const TileServer&) = delete;
    TileServer& operator=(const TileServer&) = delete;

    // Handles one received message (its length is its header's size word)
    // and returns the buffer to receive into next: the same buffer, a
    // recycled tile buffer, or null when the buffer was kept as a tile.
    // A message whose size is not its id's, or whose id is unknown, is
    // ignored.
    TileBuffer* handle_mach_msg(TileBuffer* message, TileReplyPort& reply);
    // A buffer to receive into: one the server has let go of when it keeps
    // any, else a new one; null when memory is short.
    TileBuffer* NewReceiveBuffer();
    // Takes back a receive buffer that is no longer needed: kept for the
    // next new tile while held tiles and kept buffers together stay within
    // the budget (a few always), else freed.
    void RecycleBuffer(TileBuffer* buffer);
    // Frees the kept buffers beyond the few always kept: for an idle server,
    // so that tiles the application freed give their memory back.
    void TrimSpareBuffers();
    size_t SpareBuffers() const { return spareBuffers.size(); }
    // Buffers kept however idle the server is.
    static constexpr size_t kIdleSpareBuffers = 4;

    // Advances the cache-file writes and starts a write-ahead when due.
    void handle_aio_update();
    // Cancels pending I/O, closes the cache file and frees every tile.
    void Shutdown();

    bool KeepServerGoing() const { return bKeepServerGoing; }
    bool SetUpDone() const { return setUpDone; }
    uint64_t TilesStored() const { return tileStorage.size(); }
    uint64_t MaxTilesToStore() const { return nMaxTilesToStore; }
    uint64_t DirtyTileCount() const { return DirtyTileLRU.Size(); }
    // Held tiles and dirty tiles, least recently used first.
    std::vector<uint64_t> LRUKeys() const;
    std::vector<uint64_t> DirtyKeys() const;
    // The held tile of a key, or null.
    const TileBuffer* FindTile(uint64_t key) const;
    TileServerAsync& Async() { return async; }

private:
    void AdjustLRU(TileBuffer* tile);
    // Writes out and frees one tile; false when none could be written.
    bool CommitAndFreeLRUTile();
    // Whether a new key may be held: there is room under the budget, or
    // room could be made by writing a tile out.
    bool MakeRoomForNewTile();
    TileBuffer* FindTileInMap(uint64_t key) const;
    void RemoveTileFromMap(uint64_t key);
    void RemoveLRUForRecycledTile(TileBuffer* tile);
    void CleanTile(TileBuffer* tile) override;
    size_t GetLeastRecentUnsavedTiles(size_t n, TileBuffer** tiles) const;

    void Store(TileBuffer* message, TileReplyPort& reply, TileBuffer*& next);
    void Fetch(TileBuffer* message, TileReplyPort& reply);
    void SetUp(TileBuffer* message, TileReplyPort& reply);
    void Free(uint64_t key);

    TileServerAsync async;
    // Buffers of tiles that left memory, for the next ones to arrive in: a
    // burst of new keys after frees then touches no fresh memory.
    std::vector<TileBuffer*> spareBuffers;
    std::map<uint64_t, TileBuffer*> tileStorage;
    uint64_t nMaxTilesToStore = 0;
    TileList TileLRU{&TileBuffer::lru};
    TileList DirtyTileLRU{&TileBuffer::dirty};
    bool bKeepServerGoing = true;
    bool setUpDone = false;
};
