#include "TileServerAsync.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kIOIdle = 0;
constexpr int kIOInProgress = EINPROGRESS;
constexpr int kIOCancelled = ECANCELED;
} // namespace

TileServerAsync::TileServerAsync(TileServerAsyncListener* listener) : listener(listener)
{
    std::memset(aiocbList, 0, sizeof aiocbList);
    for (int i = 0; i < kIOSlots; ++i)
    {
        ioList[i].index = i;
        aiocbList[i].aio_fildes = -1;
    }
}

TileServerAsync::~TileServerAsync()
{
    Shutdown();
}

bool TileServerAsync::Init(const char* path)
{
    if (TileServerFileDes >= 0 || !path || !path[0])
        return false;
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Only a regular file is emptied: the path comes from another process.
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0)
    {
        close(fd);
        return false;
    }
    TileServerFileDes = fd;
    TileServerFileSize = 0;
    std::memset(aiocbList, 0, sizeof aiocbList);
    for (int i = 0; i < kIOSlots; ++i)
    {
        ioList[i] = IOSlot{i, kIOIdle, nullptr};
        aiocbList[i].aio_fildes = fd;
    }
    return true;
}

void TileServerAsync::Shutdown()
{
    for (int i = 0; i < kIOSlots; ++i)
        if (ioList[i].state == kIOInProgress && ioList[i].tile)
            CancelTile(ioList[i].tile);
    if (TileServerFileDes >= 0)
        close(TileServerFileDes);
    TileServerFileDes = -1;
}

bool TileServerAsync::Resize(uint64_t length)
{
    if (length == TileServerFileSize)
        return true;
    if (TileServerFileDes < 0 || length > uint64_t(INT64_MAX))
        return false;
    WaitIdle();
    // A file too large for the process's limit must fail, not kill us.
    struct sigaction ignore
    {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    int result = ftruncate(TileServerFileDes, off_t(length));
    sigaction(SIGXFSZ, &previous, nullptr);
    if (result != 0)
        return false;
    TileServerFileSize = length;
    return true;
}

bool TileServerAsync::SlotBusy(int ioSlot) const
{
    return ioList[ioSlot].state == kIOInProgress;
}

bool TileServerAsync::Submit(TileBuffer* tile, int ioSlot, uint64_t offset, bool write)
{
    IOSlot& slot = ioList[ioSlot];
    aiocb& cb = aiocbList[ioSlot];
    tile->SetSlot(ioSlot);
    tile->SetStatus(write ? TSAS_WritingToDisk : TSAS_ReadingFromDisk);
    slot.state = kIOInProgress;
    slot.tile = tile;
    std::memset(&cb, 0, sizeof cb);
    cb.aio_fildes = TileServerFileDes;
    cb.aio_offset = off_t(offset);
    cb.aio_buf = tile->Pixels();
    cb.aio_nbytes = kTileMsgPixelBytes;
    cb.aio_reqprio = 0;
    cb.aio_sigevent.sigev_notify = SIGEV_NONE;
    if ((write ? aio_write(&cb) : aio_read(&cb)) == 0)
        return true;
    slot.state = kIOCancelled;
    slot.tile = nullptr;
    tile->SetStatus(write ? TSAS_Dirty : TSAS_OnDiskOnly);
    tile->SetSlot(-1);
    return false;
}

bool TileServerAsync::WriteTile(TileBuffer* tile, int ioSlot)
{
    if (ioSlot < 0 || ioSlot >= kIOSlots || SlotBusy(ioSlot))
        return false;
    if (tile->Slot() == 0 || tile->Slot() == 1)
        CancelTile(tile);
    uint64_t offset = TileServerFileDes < 0 ? kTileMsgNoOffset : AllocateDiskOffset(tile->Key());
    if (offset == kTileMsgNoOffset)
    {
        tile->SetStatus(TSAS_Dirty);
        tile->SetSlot(-1);
        return false;
    }
    return Submit(tile, ioSlot, offset, true);
}

bool TileServerAsync::ReadTile(TileBuffer* tile, int ioSlot)
{
    if (TileServerFileDes < 0 || ioSlot < 0 || ioSlot >= kIOSlots || SlotBusy(ioSlot) ||
        tile->Status() != TSAS_OnDiskOnly)
        return false;
    if (tile->Slot() == 0 || tile->Slot() == 1)
        CancelTile(tile);
    uint64_t offset = TavrinOffsetToDiskOffset(tile->Key());
    if (offset == kTileMsgNoOffset)
        return false;
    return Submit(tile, ioSlot, offset, false);
}

void TileServerAsync::CollectSlot(int ioSlot)
{
    IOSlot& slot = ioList[ioSlot];
    aiocb& cb = aiocbList[ioSlot];
    int error = aio_error(&cb);
    ssize_t moved = aio_return(&cb);
    TileBuffer* tile = slot.tile;
    slot.state = kIOIdle;
    slot.tile = nullptr;
    if (!tile)
        return;
    tile->SetSlot(-1);
    bool whole = error == 0 && moved == ssize_t(kTileMsgPixelBytes);
    if (tile->Status() == TSAS_ReadingFromDisk)
    {
        tile->SetStatus(whole ? TSAS_Clean : TSAS_OnDiskOnly);
        return;
    }
    if (whole)
    {
        tile->SetStatus(TSAS_Clean);
        if (listener)
            listener->CleanTile(tile);
    }
    else
        tile->SetStatus(TSAS_Dirty);
}

void TileServerAsync::Tick()
{
    for (int i = 0; i < kIOSlots; ++i)
        if (ioList[i].state == kIOInProgress && aio_error(&aiocbList[i]) != EINPROGRESS)
            CollectSlot(i);
}

void TileServerAsync::SuspendOnRequests(int onlySlot)
{
    const aiocb* waiting[kIOSlots];
    int n = 0;
    for (int i = 0; i < kIOSlots; ++i)
        if ((onlySlot < 0 || onlySlot == i) && ioList[i].state == kIOInProgress)
            waiting[n++] = &aiocbList[i];
    if (n == 0)
        return;
    // The time-out only guards against a missed wake-up.
    timespec patience{0, 100 * 1000 * 1000};
    aio_suspend(waiting, n, &patience);
}

void TileServerAsync::WaitTile(TileBuffer* tile)
{
    for (;;)
    {
        Tick();
        int32_t slot = tile->Slot();
        if (slot != 0 && slot != 1)
            return;
        if (ioList[slot].tile != tile || !SlotBusy(slot))
        {
            // The slot word no longer matches a request: nothing to wait for.
            tile->SetSlot(-1);
            return;
        }
        SuspendOnRequests(slot);
    }
}

void TileServerAsync::WaitSlot(int ioSlot)
{
    for (;;)
    {
        Tick();
        if (!SlotBusy(ioSlot))
            return;
        SuspendOnRequests(ioSlot);
    }
}

void TileServerAsync::WaitIdle()
{
    for (;;)
    {
        Tick();
        if (IsIdle())
            return;
        SuspendOnRequests(-1);
    }
}

void TileServerAsync::CancelTile(TileBuffer* tile)
{
    int32_t ioSlot = tile->Slot();
    if (ioSlot != 0 && ioSlot != 1)
        return;
    IOSlot& slot = ioList[ioSlot];
    if (slot.tile == tile && slot.state == kIOInProgress)
    {
        aiocb& cb = aiocbList[ioSlot];
        aio_cancel(cb.aio_fildes, &cb);
        // Whether or not the system cancelled it, the request must have ended
        // before the buffer is touched again.
        while (aio_error(&cb) == EINPROGRESS)
        {
            const aiocb* waiting[1] = {&cb};
            timespec patience{0, 100 * 1000 * 1000};
            aio_suspend(waiting, 1, &patience);
        }
        aio_return(&cb);
    }
    // A slot word that no longer matches its slot's request leaves the slot be.
    if (slot.tile == tile)
    {
        slot.tile = nullptr;
        slot.state = kIOCancelled;
    }
    if (tile->Status() == TSAS_WritingToDisk)
        tile->SetStatus(TSAS_Dirty);
    else if (tile->Status() == TSAS_ReadingFromDisk)
        tile->SetStatus(TSAS_OnDiskOnly);
    tile->SetSlot(-1);
}

uint64_t TileServerAsync::TavrinOffsetToDiskOffset(uint64_t key) const
{
    auto found = oTavrinToDiskOffsetMap.find(key);
    return found == oTavrinToDiskOffsetMap.end() ? kTileMsgNoOffset : found->second;
}

uint64_t TileServerAsync::AllocateDiskOffset(uint64_t key)
{
    auto found = oTavrinToDiskOffsetMap.find(key);
    if (found != oTavrinToDiskOffsetMap.end())
        return found->second;
    if (oDiskOffsetFreeSpaceList.empty() && !ExpandCacheFile())
        return kTileMsgNoOffset;
    uint64_t offset = oDiskOffsetFreeSpaceList.front();
    oDiskOffsetFreeSpaceList.pop_front();
    oTavrinToDiskOffsetMap[key] = offset;
    return offset;
}

void TileServerAsync::FreeTavrinOffset(uint64_t key)
{
    auto found = oTavrinToDiskOffsetMap.find(key);
    if (found == oTavrinToDiskOffsetMap.end())
        return;
    oDiskOffsetFreeSpaceList.push_back(found->second);
    oTavrinToDiskOffsetMap.erase(found);
}

bool TileServerAsync::ExpandCacheFile()
{
    uint64_t growth = nDiskOffsetMax / 2;
    if (growth < kMinimumGrowth)
        growth = kMinimumGrowth;
    if (growth > kMaximumGrowth)
        growth = kMaximumGrowth;
    growth = (growth + kTileMsgPixelBytes - 1) / kTileMsgPixelBytes * kTileMsgPixelBytes;
    uint64_t end = nDiskOffsetMax + growth;
    if (!Resize(end))
        return false;
    for (uint64_t offset = nDiskOffsetMax; offset < end; offset += kTileMsgPixelBytes)
        oDiskOffsetFreeSpaceList.push_back(offset);
    nDiskOffsetMax = end;
    return true;
}
