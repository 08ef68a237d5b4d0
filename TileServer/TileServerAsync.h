// Tilekeep's cache file: a flat array of 230,400-byte slots from offset 0,
// no header, one slot per key that has been written, filled by POSIX
// asynchronous I/O from the server's single thread. Two I/O slots: slot 0
// writes, slot 1 reads; at most one request runs in each.
#pragma once

#include "TileBuffer.h"

#include <aio.h>
#include <cstdint>
#include <deque>
#include <map>

// Told when a tile's write has completed and its slot matches memory.
class TileServerAsyncListener
{
public:
    virtual void CleanTile(TileBuffer* tile) = 0;

protected:
    ~TileServerAsyncListener() = default;
};

class TileServerAsync
{
public:
    static constexpr int kWriteSlot = 0;
    static constexpr int kReadSlot = 1;
    static constexpr int kIOSlots = 2;
    // Cache-file growth: half the slot area, kept between these, in whole slots.
    static constexpr uint64_t kMinimumGrowth = 16ull * kTileMsgPixelBytes;
    static constexpr uint64_t kMaximumGrowth = 128ull * kTileMsgPixelBytes;

    explicit TileServerAsync(TileServerAsyncListener* listener = nullptr);
    ~TileServerAsync();
    TileServerAsync(const TileServerAsync&) = delete;
    TileServerAsync& operator=(const TileServerAsync&) = delete;

    // Opens the cache file read-write (created with mode 0600, emptied when
    // present; a symbolic link or anything but a regular file is refused) and
    // resets the I/O slots. False when it cannot be opened or is open already.
    bool Init(const char* path);
    // Cancels requests in progress and closes the file.
    void Shutdown();
    // Sets the file's length; a change waits until no request runs.
    bool Resize(uint64_t length);

    // Starts writing the tile to its key's slot in I/O slot `ioSlot`. False
    // when the write cannot start: the tile then stays dirty with slot -1.
    bool WriteTile(TileBuffer* tile, int ioSlot);
    // Starts reading a tile whose pixels are only in its slot.
    bool ReadTile(TileBuffer* tile, int ioSlot);
    // Cancels the tile's request, if it has one; the buffer is free to reuse
    // when this returns.
    void CancelTile(TileBuffer* tile);
    // Completes finished requests.
    void Tick();
    // Wait for the tile's request, for the slot, or for every request to end.
    // They sleep on the requests rather than spin.
    void WaitTile(TileBuffer* tile);
    void WaitSlot(int ioSlot);
    void WaitIdle();

    int GetFreeWriteSlots() const { return SlotBusy(kWriteSlot) ? 0 : 1; }
    int GetFirstWriteSlot() const { return SlotBusy(kWriteSlot) ? -1 : kWriteSlot; }
    int GetFirstReadSlot() const { return SlotBusy(kReadSlot) ? -1 : kReadSlot; }
    bool IsIdle() const { return !SlotBusy(kWriteSlot) && !SlotBusy(kReadSlot); }

    static TileServerASyncStatus GetStatusForTile(const TileBuffer* tile) { return tile->Status(); }
    static void SetStatusForTile(TileBuffer* tile, TileServerASyncStatus status) { tile->SetStatus(status); }

    // The key's slot offset, or all ones when it has none.
    uint64_t TavrinOffsetToDiskOffset(uint64_t key) const;
    // The key's slot offset, giving it one (growing the file) when it has
    // none; all ones when none can be had.
    uint64_t AllocateDiskOffset(uint64_t key);
    // Returns the key's slot, if any, to the back of the free list.
    void FreeTavrinOffset(uint64_t key);
    // Grows the file and adds the new slots to the free list.
    bool ExpandCacheFile();

    int FileDescriptor() const { return TileServerFileDes; }
    uint64_t FileSize() const { return TileServerFileSize; }
    uint64_t DiskOffsetMax() const { return nDiskOffsetMax; }
    const std::deque<uint64_t>& FreeSpaceList() const { return oDiskOffsetFreeSpaceList; }
    // The I/O slot's state: 0 idle or finished, EINPROGRESS, ECANCELED.
    int SlotState(int ioSlot) const { return ioList[ioSlot].state; }

private:
    struct IOSlot
    {
        int index = 0;
        int state = 0;
        TileBuffer* tile = nullptr;
    };

    bool SlotBusy(int ioSlot) const;
    bool Submit(TileBuffer* tile, int ioSlot, uint64_t offset, bool write);
    // Sleeps until one of the requests in progress ends (or a short while).
    void SuspendOnRequests(int onlySlot);
    void CollectSlot(int ioSlot);

    TileServerAsyncListener* listener;
    IOSlot ioList[kIOSlots];
    aiocb aiocbList[kIOSlots];

    int TileServerFileDes = -1;
    uint64_t TileServerFileSize = 0;
    std::map<uint64_t, uint64_t> oTavrinToDiskOffsetMap;
    std::deque<uint64_t> oDiskOffsetFreeSpaceList;
    uint64_t nDiskOffsetMax = 0;
};
