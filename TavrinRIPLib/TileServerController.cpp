#include "TileServerController.h"

#include "IRIP.h"
#include "ITile.h"
#include "ITileManager.h"
#include "TileIOQueue_p.h"
#include "TileDiskClient.h"
#include "TileManagerClient.h"

#include <cstring>
#include <vector>

TileServerController* TileServerController::pInstance = nullptr;
TileClient* TileServerController::pClient = nullptr;
bool TileServerController::usingServer = false;
TileServerClientFactory TileServerController::serverFactory = TileManagerClient::Create;

TileServerController* TileServerController::getInstance()
{
    if (!pInstance)
        pInstance = new TileServerController();
    return pInstance;
}

void TileServerController::finalize()
{
    if (!pInstance)
        return;
    disconnect();
    delete pInstance;
    pInstance = nullptr;
}

bool TileServerController::establishConnection(bool useDisk, uint64_t serverBudget)
{
    if (pClient)
        return true;
    if (!useDisk && serverFactory)
    {
        if (TileClient* server = serverFactory())
        {
            if (server->startServer() && server->connectToServer(serverBudget))
            {
                pClient = server;
                usingServer = true;
                return true;
            }
            server->terminate();
            delete server;
        }
        // No server: the swap file inside this process takes its place, and
        // the user hears of it as of any trouble with the swap file.
        if (HostInfoStorage::pfnAppStopAlertCallback)
            HostInfoStorage::pfnAppStopAlertCallback(kTileServerFailedAlert);
    }
    auto* disk = new TileDiskClient();
    pClient = disk;
    usingServer = false;
    // A disk client that cannot reach the file yet stays: the file is made
    // again when the first slot is needed.
    return disk->startServer() && disk->connectToServer(serverBudget);
}

bool TileClient::sendTiles(uint32_t* const* blocks, int count, uint64_t offset)
{
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok &= sendTile(blocks[i], offset + uint64_t(i) * kTileBytes);
    return ok;
}

bool TileServerController::sendTile(uint32_t* pixels, uint64_t offset)
{
    return pClient && pClient->sendTile(pixels, offset);
}

bool TileServerController::sendTiles(uint32_t* const* blocks, int count, uint64_t offset)
{
    return pClient && pClient->sendTiles(blocks, count, offset);
}

bool TileServerController::getTile(uint32_t* pixels, uint64_t offset)
{
    if (!pClient)
    {
        // Nowhere to read it from.
        uint64_t nowhere = ~uint64_t(0);
        std::memcpy(pixels, &nowhere, sizeof nowhere);
        return false;
    }
    return pClient->getTile(pixels, offset);
}

bool TileServerController::resizeFile(uint64_t size)
{
    return pClient && pClient->resizeFile(size);
}

void TileServerController::killTile(uint64_t offset)
{
    if (pClient)
        pClient->killTile(offset);
}

bool TileServerController::disconnect()
{
    if (pClient)
    {
        // Writes on their way go through the client that is going.
        if (ITileManager* manager = ITileManager::m_instance.load())
            manager->io->Drain();
        pClient->terminate();
        delete pClient;
        pClient = nullptr;
        usingServer = false;
    }
    return true;
}

void TileServerController::SetServerClientFactory(TileServerClientFactory factory)
{
    serverFactory = factory;
}

bool TileServerController::IsUsingTileServer()
{
    return pClient && usingServer;
}

bool testTileSwap()
{
    TileServerController::getInstance();
    std::vector<uint32_t> tile(kTileCells);
    for (int i = 0; i < kTileCells; ++i)
        tile[size_t(i)] = uint32_t(i) * 2654435761u;
    int failures = 0;
#pragma omp critical(gWorkingFile)
    {
        for (uint64_t k = 0; k < 94; ++k)
        {
            uint64_t base = 1073741824ull + 100 * k;
            for (uint64_t i = 0; i < 100; ++i)
                failures += !TileServerController::sendTile(tile.data(), base + i);
            for (uint64_t i = 0; i < 100; ++i)
                failures += !TileServerController::getTile(tile.data(), base + i);
        }
    }
    return failures == 0;
}
