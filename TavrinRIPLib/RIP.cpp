// The raster-core object: the host's callbacks and settings, and the doors
// to the tile manager, the picture databases and the random tables.
#include "IRIP.h"

#include "IPictureDatabase.h"
#include "ITileManager.h"
#include "RRandomData.h"
#include "TileServerController.h"

#include "Utility/MemoryPrepHook.h"

#include <cstring>
#include <new>

int16_t* HostInfoStorage::absorption_table = nullptr;
uint8_t* HostInfoStorage::density_table = nullptr;
RIPFreeMemoryCallback HostInfoStorage::pfnAppFreeMemCallback = nullptr;
RIPStopAlertCallback HostInfoStorage::pfnAppStopAlertCallback = nullptr;
RIPGivenFSRefCallback HostInfoStorage::pfnAppGivenFSRefReturnUnicodeChar = nullptr;
uint32_t HostInfoStorage::gSystemReservedMemory = 0;
bool HostInfoStorage::gTileServerIPCMemSwapPossible = false;
bool HostInfoStorage::gTileServerIPCMemSwapOn = true;
char HostInfoStorage::tempFileLocation[1024] = {};

std::atomic<bool> showSwapFileError{false};

namespace
{
IRIP gRasterCore;

// The allocators below the raster core ask for room through this.
void PrepareMemory(uint64_t bytes)
{
    ITileManager::instance()->memory_prep(bytes);
}
} // namespace

IRIP* RIP_instance()
{
    return &gRasterCore;
}

bool IRIP::init()
{
    FinalizeFloatCombine();
    InitializeFloatCombine();
    RIP::RRandomData::instance();
    SetMemoryPrepHook(PrepareMemory);
    return RIP_setup_transfer_tables();
}

RIPStopAlertCallback IRIP::SetReportRipErrorCallback(RIPStopAlertCallback callback)
{
    return HostInfoStorage::pfnAppStopAlertCallback = callback;
}

RIPFreeMemoryCallback IRIP::SetFreeMemoryRequestCallback(RIPFreeMemoryCallback callback)
{
    return HostInfoStorage::pfnAppFreeMemCallback = callback;
}

RIPGivenFSRefCallback IRIP::SetGivenFSRefReturnUnicodeCharCallback(RIPGivenFSRefCallback callback)
{
    return HostInfoStorage::pfnAppGivenFSRefReturnUnicodeChar = callback;
}

void IRIP::SetAbsorbtionDensityTables(short* absorption, unsigned char* density)
{
    HostInfoStorage::absorption_table = absorption;
    HostInfoStorage::density_table = density;
}

void IRIP::SetSystemPreferences(const char* volume)
{
    char* location = HostInfoStorage::tempFileLocation;
    std::memset(location, 0, 256);
    if (volume)
        std::memcpy(location, volume, strnlen(volume, 255));
    location[255] = 0;
}

uint32_t IRIP::GetSystemReservedMemory()
{
    return HostInfoStorage::gSystemReservedMemory;
}

bool IRIP::IsTileServerMemorySwapPossible()
{
    return HostInfoStorage::gTileServerIPCMemSwapPossible;
}

bool IRIP::IsTileServerMemorySwapOn()
{
    return HostInfoStorage::gTileServerIPCMemSwapOn;
}

void IRIP::SetTileServerToMemorySwap(bool on)
{
    HostInfoStorage::gTileServerIPCMemSwapOn = on;
}

void IRIP::SetPhysicalMemoryUsage(int percent)
{
    ITileManager::instance()->SetPhysicalMemoryUsage(percent);
}

void IRIP::SetTempFileName(const HFSUniStr255& name)
{
    ITileManager::instance()->SetTempFileName(name);
}

uint64_t IRIP::GetTotalMemForApp()
{
    return ITileManager::instance()->GetTotalMemForApp();
}

RIPInfo IRIP::GetRIPInfo()
{
    ITileManager* manager = ITileManager::instance();
    RIPInfo info;
    info.tileCount = manager->get_n_tiles();
    info.lockedTiles = manager->locked_tiles();
    info.freeUnlockedTiles = manager->free_tiles();
    return info;
}

ITileManager* IRIP::GetTileManager()
{
    return ITileManager::instance();
}

RIP::RRandomData* IRIP::GetRandomData()
{
    return RIP::RRandomData::instance();
}

IPictureDatabase* IRIP::CreatePictureDatabase(short width, short height, unsigned value, tile_data_type type,
                                              double low, double high)
{
    auto* database = new (std::nothrow) IPictureDatabase();
    if (database)
        database->new_database(width, height, value, type, low, high);
    return database;
}

IPictureDatabase* IRIP::CreatePictureDatabase(short width, short height, IPictureDatabase* source)
{
    auto* database = new (std::nothrow) IPictureDatabase();
    if (database)
        database->new_database(width, height, source);
    return database;
}

void RIP_terminate()
{
    if (ITileManager* manager = ITileManager::m_instance.load())
        manager->cleanupTiles();
    IRIP::FinalizeFloatCombine();
    TileServerController::finalize();
    SetMemoryPrepHook(nullptr);
    // The tiles go with the manager.
    ITileManager::finalize();
}
