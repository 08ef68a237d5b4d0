#include "TileDiskClient.h"

#include "ITile.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"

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
