#include "TileDiskClient.h"

#include "ITile.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
TileSwapFile* SwapFile()
{
    ITileManager* manager = ITileManager::m_instance.load();
    return manager ? manager->swap : nullptr;
}
} // namespace

// The file itself belongs to the tile manager, which creates it, locks it and
// deletes it; the client writes and reads it through the manager's
// descriptor, so both always see the same file even after it was made anew.
bool TileDiskClient::connectToServer(uint64_t)
{
    ITileManager* manager = ITileManager::instance();
    const char* path = manager->getSwapFilePath();
    connected = path && path[0];
    generation = manager->swap->generation;
    fileSize = 0;
    return connected;
}

bool TileDiskClient::sendTile(uint32_t* pixels, uint64_t offset)
{
    TileSwapFile* swap = SwapFile();
    return swap && pixels && swap->file.WriteAt(pixels, kTileBytes, offset) == noErr;
}

// One call for a run of slots: one pass through the file system's locks
// instead of one a tile.
bool TileDiskClient::sendTiles(uint32_t* const* blocks, int count, uint64_t offset)
{
    TileSwapFile* swap = SwapFile();
    if (!swap || !swap->file.IsOpen() || count < 0)
        return false;
    constexpr int kMostAtOnce = 16;
    iovec pieces[kMostAtOnce];
    for (int done = 0; done < count;)
    {
        const int n = std::min(count - done, kMostAtOnce);
        for (int i = 0; i < n; ++i)
        {
            if (!blocks[done + i])
                return false;
            pieces[i].iov_base = blocks[done + i];
            pieces[i].iov_len = kTileBytes;
        }
        const uint64_t at = offset + uint64_t(done) * kTileBytes;
        ssize_t written;
        do
            written = pwritev(swap->file.Descriptor(), pieces, n, off_t(at));
        while (written < 0 && errno == EINTR);
        if (written < 0)
            return false;
        // A short write: the rest tile by tile, from where it stopped.
        size_t left = size_t(written);
        for (int i = 0; i < n; ++i)
        {
            const size_t from = std::min(left, kTileBytes);
            left -= from;
            if (from < kTileBytes &&
                swap->file.WriteAt(reinterpret_cast<const char*>(blocks[done + i]) + from, kTileBytes - from,
                                   at + uint64_t(i) * kTileBytes + from) != noErr)
                return false;
        }
        done += n;
    }
    return true;
}

bool TileDiskClient::getTile(uint32_t* pixels, uint64_t offset)
{
    if (!pixels)
        return false;
    TileSwapFile* swap = SwapFile();
    if (swap && swap->file.ReadAt(pixels, kTileBytes, offset) == noErr)
        return true;
    uint64_t nowhere = ~uint64_t(0);
    std::memcpy(pixels, &nowhere, sizeof nowhere);
    return false;
}

bool TileDiskClient::resizeFile(uint64_t size)
{
    TileSwapFile* swap = SwapFile();
    if (!swap || !swap->file.IsOpen())
        return false;
    if (swap->generation != generation)
    {
        generation = swap->generation;
        fileSize = 0;
    }
    if (size <= fileSize)
        return true;
    if (swap->file.Allocate(fileSize, size - fileSize) != noErr)
        return false;
    fileSize = size;
    return true;
}

void TileDiskClient::terminate()
{
    if (ITileManager* manager = ITileManager::m_instance.load())
        manager->DiscardSwapFile();
    connected = false;
}
