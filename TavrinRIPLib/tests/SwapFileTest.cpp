// The swap file: where it lives, how it is named, slots, and the tile clients.
#include "RIPTestSupport.h"
#include "TileIOQueue_p.h"

#include "Platform/Files/PosixFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
uint64_t FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

// Answers fetches as a tile server does for a tile it spilled: with where the
// tile lies in the shared file, or all ones.
struct SpillingServer : TileClient
{
    uint64_t where = ~uint64_t(0);
    bool startServer() override { return true; }
    bool connectToServer(uint64_t) override { return true; }
    bool sendTile(uint32_t*, uint64_t) override { return true; }
    bool getTile(uint32_t* pixels, uint64_t) override
    {
        std::memcpy(pixels, &where, 8);
        return false;
    }
    void killTile(uint64_t) override {}
    bool resizeFile(uint64_t) override { return true; }
    void terminate() override {}
};
} // namespace

using SwapFileTest = RasterCoreTest;

TEST_F(SwapFileTest, TheFileIsPrivateUniqueAndInTheUsersCacheFolder)
{
    StartRasterCore();
    const char* path = Manager()->getSwapFilePath();
    ASSERT_NE(path[0], 0);
    std::string expectedStart = SwapFolder() + "/Temp-" + std::to_string(getpid()) + "-";
    EXPECT_EQ(std::string(path).compare(0, expectedStart.size(), expectedStart), 0) << path;
    EXPECT_EQ(std::string(path).substr(std::strlen(path) - 5), ".swap");
    struct stat info;
    ASSERT_EQ(stat(path, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::string(Manager()->getSwapFilePath()), path) << "made once";
}

TEST_F(SwapFileTest, TheHostsNameIsUsedAndMadeSafe)
{
    HFSUniStr255 name{};
    const char16_t text[] = u"Tavrin/Sw\u00e4p";
    name.length = uint16_t(std::char_traits<char16_t>::length(text));
    std::memcpy(name.unicode, text, name.length * 2);
    RIP_instance()->SetTempFileName(name);
    StartRasterCore();
    std::string path = Manager()->getSwapFilePath();
    std::string expectedStart = SwapFolder() + "/Tavrin_Sw\xc3\xa4p-";
    EXPECT_EQ(path.compare(0, expectedStart.size(), expectedStart), 0) << path;
}

TEST_F(SwapFileTest, AnotherProcesssFileIsNeverTouchedButAbandonedOnesGo)
{
    std::system(("mkdir -p '" + SwapFolder() + "'").c_str());
    Platform::PosixFile live, left;
    ASSERT_EQ(live.CreateExclusive(SwapFolder() + "/Temp-1-00000001.swap"), noErr);
    ASSERT_TRUE(live.TryLockExclusive());
    ASSERT_EQ(left.CreateExclusive(SwapFolder() + "/Temp-2-00000002.swap"), noErr);
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    futimens(live.Descriptor(), old);
    futimens(left.Descriptor(), old);
    left.Close();

    StartRasterCore();
    ASSERT_NE(Manager()->getSwapFilePath()[0], 0);
    EXPECT_TRUE(Platform::FileExists(SwapFolder() + "/Temp-1-00000001.swap")) << "in use by its process";
    EXPECT_FALSE(Platform::FileExists(SwapFolder() + "/Temp-2-00000002.swap")) << "left by a finished run";
    EXPECT_EQ(SwapFiles().size(), 2u);
}

TEST_F(SwapFileTest, SlotsStartAtOneAndTheFileGrowsBy251Slots)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells(new ITileControl[252]);
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cells[0]));
    EXPECT_EQ(cells[0].swapOffset, 230400u) << "slot 1";
    EXPECT_TRUE(cells[0].HasFlags(kSlotInSwap));
    EXPECT_EQ(FileSize(Manager()->getSwapFilePath()), 57830400u);
    for (int i = 1; i < 250; ++i)
        ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cells[size_t(i)]));
    EXPECT_EQ(cells[249].swapOffset, 250u * 230400);
    EXPECT_EQ(Manager()->slotCount.load(), 251u);
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cells[250]));
    EXPECT_EQ(cells[250].swapOffset, 251u * 230400);
    EXPECT_EQ(Manager()->slotCount.load(), 502u);
    EXPECT_EQ(FileSize(Manager()->getSwapFilePath()), 502u * 230400);

    Manager()->free_tile_in_temp_file(&cells[6]);
    EXPECT_EQ(cells[6].swapOffset, 0u);
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cells[251]));
    EXPECT_EQ(cells[251].swapOffset, 7u * 230400) << "the lowest free slot again";
}

TEST_F(SwapFileTest, FreeingACellWithoutASlotChangesNothing)
{
    StartRasterCore();
    ITileControl cell;
    cell.swapOffset = 12345;
    Manager()->free_tile_in_temp_file(&cell);
    EXPECT_EQ(cell.swapOffset, 12345u);
    Manager()->free_tile_in_temp_file(nullptr);
}

TEST_F(SwapFileTest, ReadingOffsetZeroIsNotADiskError)
{
    StartRasterCore();
    ITile* t = Manager()->get_free_tile(gft_use, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(Manager()->read_tile(t, 0));
    EXPECT_FALSE(Manager()->GetDiskError());
    EXPECT_FALSE(Manager()->read_tile(nullptr, 230400));
}

TEST_F(SwapFileTest, AFailedReadLeavesTheSlotAsItWasAndLatchesTheError)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    WritePattern(db, 21, 720, 720);
    Manager()->io->WaitIdle(); // the evicted cells are on the file, not on their way
    ITileControl* evicted = nullptr;
    for (int i = 0; i < 9 && !evicted; ++i)
        if (!db->controls[i].tile.load())
            evicted = &db->controls[i];
    ASSERT_NE(evicted, nullptr);
    const uint64_t offset = evicted->swapOffset;
    FlakyClient* flaky = InstallFlakyClient();
    flaky->failGets = true;
    int index = int(evicted - db->controls);
    EXPECT_EQ(db->load_tile(short(index % 3), short(index / 3), false, false, false), nullptr);
    EXPECT_TRUE(Manager()->GetDiskError());
    EXPECT_EQ(evicted->tile.load(), nullptr);
    EXPECT_EQ(evicted->swapOffset, offset);
    flaky->failGets = false;
    EXPECT_EQ(CountPatternMismatches(db, 21, 720, 720), 0) << "read again once the file answers";
}

TEST_F(SwapFileTest, ATileTheServerSpilledIsReadFromTheSharedFile)
{
    StartRasterCore();
    ITile* t = Manager()->get_free_tile(gft_use, 0);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < kTileCells; ++i)
        t->pixels[i] = uint32_t(i) * 3;
    ITileControl cell;
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cell));
    ASSERT_TRUE(TileServerController::sendTile(t->pixels, cell.swapOffset));
    std::fill_n(t->pixels, kTileCells, 0u);

    auto* server = new SpillingServer();
    TileClient* disk = TileServerController::pClient;
    TileServerController::pClient = server;
    server->where = cell.swapOffset;
    EXPECT_TRUE(Manager()->read_tile(t, 999 * 230400)) << "the key does not matter, the place does";
    EXPECT_EQ(t->pixels[kTileCells - 1], uint32_t(kTileCells - 1) * 3);
    server->where = ~uint64_t(0);
    EXPECT_FALSE(Manager()->read_tile(t, 230400)) << "all ones: the server never wrote it";
    EXPECT_TRUE(Manager()->GetDiskError());
    TileServerController::pClient = disk;
    delete server;
    Manager()->free_tile_in_temp_file(&cell);
}

TEST_F(SwapFileTest, ClosingDeletesTheFileAndTheNextOneIsNew)
{
    StartRasterCore();
    ASSERT_TRUE(Manager()->open_temp_file());
    std::string first = Manager()->getSwapFilePath();
    EXPECT_TRUE(Platform::FileExists(first));
    EXPECT_TRUE(Manager()->close_temp_file());
    EXPECT_FALSE(Platform::FileExists(first));
    EXPECT_FALSE(Manager()->GetTempFileOpen());
    EXPECT_EQ(Manager()->slotCount.load(), 0u);
    EXPECT_TRUE(Manager()->close_temp_file()) << "closing a closed file is fine";

    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    WritePattern(db, 8, 720, 720);
    std::string second = Manager()->getSwapFilePath();
    EXPECT_NE(second, first);
    EXPECT_TRUE(Platform::FileExists(second));
    EXPECT_EQ(CountPatternMismatches(db, 8, 720, 720), 0) << "the disk client follows the new file";
}

TEST_F(SwapFileTest, TheRasterCoreRemovesItsFileWhenItEnds)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    WritePattern(db, 2, 720, 720);
    std::string path = Manager()->getSwapFilePath();
    ASSERT_TRUE(Platform::FileExists(path));
    EXPECT_TRUE(db->dispose_database());
    databases.clear();
    RIP_terminate();
    EXPECT_FALSE(Platform::FileExists(path));
    EXPECT_TRUE(SwapFiles().empty());
}

TEST_F(SwapFileTest, AFileMadeButNeverOpenedGoesToo)
{
    StartRasterCore();
    std::string path = Manager()->getSwapFilePath();
    ASSERT_TRUE(Platform::FileExists(path));
    EXPECT_FALSE(Manager()->GetTempFileOpen());
    RIP_terminate();
    EXPECT_FALSE(Platform::FileExists(path));
}

TEST_F(SwapFileTest, AChosenVolumeGetsAPrivateFolderAndAnUnknownOneFallsBack)
{
    std::string volume = folder + "/scratch";
    std::system(("mkdir -p '" + volume + "'").c_str());
    RIP_instance()->SetSystemPreferences(volume.c_str());
    StartRasterCore();
    std::string path = Manager()->getSwapFilePath();
    std::string expected = volume + "/.Tavrin-" + std::to_string(geteuid()) + "/Temp-";
    EXPECT_EQ(path.compare(0, expected.size(), expected), 0) << path;
    RIP_terminate();

    RIP_instance()->SetSystemPreferences("no-such-volume-here");
    StartRasterCore();
    path = Manager()->getSwapFilePath();
    EXPECT_EQ(path.compare(0, SwapFolder().size(), SwapFolder()), 0) << path;
}

TEST_F(SwapFileTest, ExpandingTheFileMakesRoomForThatManySlots)
{
    StartRasterCore();
    EXPECT_TRUE(Manager()->expand_temp_file(9));
    EXPECT_EQ(Manager()->slotCount.load(), 10u);
    EXPECT_EQ(FileSize(Manager()->getSwapFilePath()), 10u * 230400);
    EXPECT_TRUE(Manager()->expand_temp_file(3)) << "never shrinks";
    EXPECT_EQ(Manager()->slotCount.load(), 10u);
    EXPECT_TRUE(Manager()->expand_temp_file(3000));
    EXPECT_GE(Manager()->slotMapCapacity, 3001u);
}

TEST_F(SwapFileTest, TheControllerConnectsOnceAndForwardsNothingWithoutAClient)
{
    uint32_t pixels[2] = {0, 0};
    EXPECT_FALSE(TileServerController::sendTile(pixels, 230400)) << "no client yet";
    EXPECT_FALSE(TileServerController::resizeFile(230400));
    TileServerController* controller = TileServerController::getInstance();
    EXPECT_TRUE(controller->establishConnection(true, 0));
    TileClient* client = TileServerController::pClient;
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(controller->establishConnection(false, 1 << 30));
    EXPECT_EQ(TileServerController::pClient, client) << "the second call changes nothing";
    EXPECT_TRUE(TileServerController::disconnect());
    EXPECT_EQ(TileServerController::pClient, nullptr);
}

TEST_F(SwapFileTest, TheSelfTestStoresAndFetchesThroughTheDiskClient)
{
    StartRasterCore();
    EXPECT_TRUE(testTileSwap());
}

TEST_F(SwapFileTest, ARunOfTilesGoesToConsecutiveSlotsInOneCall)
{
    StartRasterCore();
    ASSERT_TRUE(Manager()->expand_temp_file(40));
    TileClient* client = TileServerController::pClient;
    ASSERT_NE(client, nullptr);
    constexpr int kRun = 20; // more than one call of the client takes at once
    std::vector<std::vector<uint32_t>> tiles(kRun);
    std::vector<uint32_t*> blocks;
    for (int i = 0; i < kRun; ++i)
    {
        tiles[size_t(i)].assign(kTileCells, 0x01000000u + uint32_t(i));
        tiles[size_t(i)][kTileCells - 1] = 0xAB000000u + uint32_t(i); // the last cell of each slot
        blocks.push_back(tiles[size_t(i)].data());
    }
    ASSERT_TRUE(TileServerController::sendTiles(blocks.data(), kRun, 3 * kTileBytes));
    std::vector<uint32_t> back(kTileCells);
    for (int i = 0; i < kRun; ++i)
    {
        ASSERT_TRUE(client->getTile(back.data(), uint64_t(3 + i) * kTileBytes));
        EXPECT_EQ(back, tiles[size_t(i)]) << "slot " << 3 + i;
    }
    EXPECT_TRUE(TileServerController::sendTiles(blocks.data(), 0, kTileBytes)) << "nothing to write";
}

TEST_F(SwapFileTest, MacRomanNamesBecomeUnicode)
{
    HFSUniStr255 name;
    const unsigned char text[] = {'T', 0x8A, 0xA5, 0};
    GetUnicodeString(text, name);
    EXPECT_EQ(name.length, 3);
    EXPECT_EQ(name.unicode[0], u'T');
    EXPECT_EQ(name.unicode[1], 0x00E4);
    EXPECT_EQ(name.unicode[2], 0x2022);
}
