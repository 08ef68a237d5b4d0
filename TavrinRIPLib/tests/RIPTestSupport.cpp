#include "RIPTestSupport.h"

#include "Platform/Memory/Memory.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

std::vector<short> RasterCoreTest::alerts;
int RasterCoreTest::freeMemoryCalls = 0;
bool RasterCoreTest::freeMemoryAnswer = false;

namespace
{
void RecordAlert(short code)
{
    RasterCoreTest::alerts.push_back(code);
}
bool AnswerFreeMemory()
{
    ++RasterCoreTest::freeMemoryCalls;
    return RasterCoreTest::freeMemoryAnswer;
}
} // namespace

void RasterCoreTest::SetUp()
{
    std::string pattern = ::testing::TempDir() + "rip-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    cacheHome = folder + "/cache";
    if (const char* value = std::getenv("XDG_CACHE_HOME"))
        savedCacheHome = value, hadCacheHome = true;
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    alerts.clear();
    freeMemoryCalls = 0;
    freeMemoryAnswer = false;
    IRIP* rip = RIP_instance();
    rip->SetReportRipErrorCallback(RecordAlert);
    rip->SetFreeMemoryRequestCallback(AnswerFreeMemory);
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    // No tile server unless a test asks for one.
    TileServerController::SetServerClientFactory(nullptr);
    ASSERT_TRUE(rip->init());
}

void RasterCoreTest::StartRasterCore(uint64_t mebibytes, int percent)
{
    Platform::SetPhysicalMemoryOverride(mebibytes << 20);
    RIP_instance()->SetPhysicalMemoryUsage(percent);
}

void RasterCoreTest::LimitTiles(uint32_t tiles)
{
    Manager()->maxTiles.store(tiles);
}

IPictureDatabase* RasterCoreTest::NewDatabase(short width, short height, uint32_t fill, tile_data_type type)
{
    IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(width, height, fill, type, 0, 0);
    databases.push_back(db);
    return db;
}

std::vector<std::string> RasterCoreTest::SwapFiles() const
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(SwapFolder().c_str()))
    {
        while (struct dirent* entry = readdir(dir))
            if (std::strstr(entry->d_name, ".swap"))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

void RasterCoreTest::TearDown()
{
    for (IPictureDatabase* db : databases)
        if (db && !db->dispose_database())
            delete db;
    databases.clear();
    RIP_terminate();
    IRIP* rip = RIP_instance();
    rip->SetReportRipErrorCallback(nullptr);
    rip->SetFreeMemoryRequestCallback(nullptr);
    rip->SetSystemPreferences("");
    rip->SetTileServerToMemorySwap(true);
    showSwapFileError.store(false);
    HostInfoStorage::gSystemReservedMemory = 0;
    HostInfoStorage::gTileServerIPCMemSwapPossible = false;
    TileServerController::SetServerClientFactory(nullptr);
    Platform::SetPhysicalMemoryOverride(0);
    hadCacheHome ? setenv("XDG_CACHE_HOME", savedCacheHome.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    std::system(("rm -rf '" + folder + "'").c_str());
}

void WritePattern(IPictureDatabase* db, uint32_t seed, int width, int height)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = PatternCell(seed, y, x);
        ASSERT_TRUE(db->pb_put(short(y), 0, short(width), row.data())) << "row " << y;
    }
}

int64_t CountPatternMismatches(IPictureDatabase* db, uint32_t seed, int width, int height)
{
    std::vector<uint32_t> row(static_cast<size_t>(width));
    int64_t mismatches = 0;
    for (int y = 0; y < height; ++y)
    {
        if (!db->pb_get(short(y), 0, short(width), row.data()))
            return -1;
        for (int x = 0; x < width; ++x)
            mismatches += row[size_t(x)] != PatternCell(seed, y, x);
    }
    return mismatches;
}

FlakyClient* InstallFlakyClient()
{
    auto* flaky = new FlakyClient(TileServerController::pClient);
    TileServerController::pClient = flaky;
    return flaky;
}
