// A raster core of known size for each test: its own cache folder for the
// swap file, a chosen physical memory, recorded host alerts; torn down with
// RIP_terminate so that every test starts from nothing.
#pragma once

#include "IPictureDatabase.h"
#include "IRIP.h"
#include "ITile.h"
#include "ITileManager.h"
#include "TileServerController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class RasterCoreTest : public ::testing::Test
{
public:
    static std::vector<short> alerts;
    static int freeMemoryCalls;
    static bool freeMemoryAnswer;

protected:
    void SetUp() override;
    void TearDown() override;

    // Physical memory (MiB) and share the budget is computed from; 512 MiB
    // gives the smallest budget, 72 tiles.
    void StartRasterCore(uint64_t mebibytes = 512, int percent = 80);
    // Then narrows the budget to exactly that many tiles.
    void LimitTiles(uint32_t tiles);

    ITileManager* Manager() { return ITileManager::instance(); }
    IPictureDatabase* NewDatabase(short width, short height, uint32_t fill = 0,
                                  tile_data_type type = tile_data_pixels);
    std::string SwapFolder() const { return cacheHome + "/Tavrin"; }
    std::vector<std::string> SwapFiles() const;

    std::string folder;    // this test's own temporary folder
    std::string cacheHome; // XDG_CACHE_HOME for this test
    std::vector<IPictureDatabase*> databases;

private:
    std::string savedCacheHome;
    bool hadCacheHome = false;
};

// A deterministic cell for (database seed, row, column).
inline uint32_t PatternCell(uint32_t seed, int row, int column)
{
    uint32_t x = seed * 0x9E3779B9u ^ uint32_t(row) * 0x85EBCA6Bu ^ uint32_t(column) * 0xC2B2AE35u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

// Fills rows [0, height) of the database with the pattern through pb_put.
void WritePattern(IPictureDatabase* db, uint32_t seed, int width, int height);
// Counts the cells that differ from the pattern, read back through pb_get.
int64_t CountPatternMismatches(IPictureDatabase* db, uint32_t seed, int width, int height);

// Wraps the connected client and can make its calls fail.
class FlakyClient : public TileClient
{
public:
    explicit FlakyClient(TileClient* inner) : inner(inner) {}
    ~FlakyClient() override { delete inner; }
    bool startServer() override { return inner->startServer(); }
    bool connectToServer(uint64_t budget) override { return inner->connectToServer(budget); }
    bool sendTile(uint32_t* pixels, uint64_t offset) override
    {
        ++sends;
        return !failSends && inner->sendTile(pixels, offset);
    }
    bool getTile(uint32_t* pixels, uint64_t offset) override
    {
        ++gets;
        if (failGets)
        {
            uint64_t nowhere = ~uint64_t(0);
            std::memcpy(pixels, &nowhere, 8);
            return false;
        }
        return inner->getTile(pixels, offset);
    }
    void killTile(uint64_t offset) override { inner->killTile(offset); }
    bool resizeFile(uint64_t size) override { return !failResize && inner->resizeFile(size); }
    void terminate() override { inner->terminate(); }

    TileClient* inner;
    // The raster core's swap thread calls it too.
    std::atomic<bool> failSends{false}, failGets{false}, failResize{false};
    std::atomic<int> sends{0}, gets{0};
};

// Puts a FlakyClient around the connected client; the controller owns it.
FlakyClient* InstallFlakyClient();
