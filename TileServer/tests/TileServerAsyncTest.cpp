#include "TileServer/TileServerAsync.h"
#include "TileServerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct FreeTile
{
    void operator()(TileBuffer* t) const { FreeTileBuffer(t); }
};
using TilePtr = std::unique_ptr<TileBuffer, FreeTile>;

TilePtr MakeTile(uint64_t key, uint64_t seed)
{
    TilePtr tile(NewTileBuffer());
    std::vector<uint8_t> message = StoreMessage(key, seed);
    std::memcpy(tile->Bytes(), message.data(), message.size());
    tile->SetStatus(TSAS_Dirty);
    tile->SetSlot(-1);
    return tile;
}

std::vector<uint8_t> PixelsOf(TileBuffer* tile)
{
    return std::vector<uint8_t>(tile->Pixels(), tile->Pixels() + kTileMsgPixelBytes);
}

uint64_t FileLength(const std::string& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return uint64_t(info.st_size);
}

class RecordingListener : public TileServerAsyncListener
{
public:
    void CleanTile(TileBuffer* tile) override { cleaned.push_back(tile); }
    std::vector<TileBuffer*> cleaned;
};

class CacheFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.File("cache");
        ASSERT_TRUE(async.Init(path.c_str()));
    }
    // Writes the tile and waits for the write to end.
    bool WriteAndWait(TileBuffer* tile)
    {
        if (!async.WriteTile(tile, async.GetFirstWriteSlot()))
            return false;
        async.WaitTile(tile);
        return tile->Status() == TSAS_Clean;
    }

    TempFolder folder;
    std::string path;
    RecordingListener listener;
    TileServerAsync async{&listener};
};
} // namespace

TEST_F(CacheFileTest, FirstWritesGrowTheFileAndLandAtTheirSlots)
{
    std::vector<TilePtr> tiles;
    for (uint64_t key = 1; key <= 17; ++key)
    {
        tiles.push_back(MakeTile(key * 1000, key));
        ASSERT_TRUE(WriteAndWait(tiles.back().get())) << key;
        if (key == 1)
        {
            EXPECT_EQ(FileLength(path), 3686400u);
            EXPECT_EQ(async.TavrinOffsetToDiskOffset(1000), 0u);
        }
    }
    EXPECT_EQ(FileLength(path), 7372800u);
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(17000), 3686400u);
    for (uint64_t key = 1; key <= 17; ++key)
        EXPECT_EQ(ReadFileTile(path, (key - 1) * kTileMsgPixelBytes), TilePattern(key)) << key;
    ASSERT_EQ(listener.cleaned.size(), 17u);
    EXPECT_EQ(listener.cleaned[0], tiles[0].get());
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(99), kTileMsgNoOffset);
}

TEST_F(CacheFileTest, GrowthFollowsHalfTheAreaBetweenSixteenAndOneHundredTwentyEightSlots)
{
    const uint64_t slots[] = {16, 32, 48, 72, 108, 162, 243, 365, 493, 621};
    for (uint64_t expected : slots)
    {
        ASSERT_TRUE(async.ExpandCacheFile());
        EXPECT_EQ(async.DiskOffsetMax(), expected * kTileMsgPixelBytes);
        EXPECT_EQ(async.FileSize(), expected * kTileMsgPixelBytes);
        EXPECT_EQ(FileLength(path), expected * kTileMsgPixelBytes);
        EXPECT_EQ(async.FreeSpaceList().size(), expected);
    }
    // No two slots overlap: the list holds every slot start once, in order.
    const auto& list = async.FreeSpaceList();
    for (size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list[i], i * kTileMsgPixelBytes);
}

TEST_F(CacheFileTest, SlotsAreKeptPerKeyAndFreedSlotsComeBackAfterFreshOnes)
{
    EXPECT_EQ(async.AllocateDiskOffset(1), 0u);
    EXPECT_EQ(async.AllocateDiskOffset(2), 1u * kTileMsgPixelBytes);
    EXPECT_EQ(async.AllocateDiskOffset(3), 2u * kTileMsgPixelBytes);
    EXPECT_EQ(async.AllocateDiskOffset(2), 1u * kTileMsgPixelBytes) << "a key keeps its slot";

    async.FreeTavrinOffset(2);
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(2), kTileMsgNoOffset);
    async.FreeTavrinOffset(2); // a key without a slot: nothing
    for (uint64_t key = 10; key < 23; ++key)
        EXPECT_EQ(async.AllocateDiskOffset(key), (key - 7) * kTileMsgPixelBytes);
    EXPECT_EQ(async.AllocateDiskOffset(23), 1u * kTileMsgPixelBytes);
    EXPECT_EQ(async.AllocateDiskOffset(24), 16u * kTileMsgPixelBytes) << "then the file grows";

    // A rewrite of a key goes to the same place.
    TilePtr tile = MakeTile(3, 30);
    ASSERT_TRUE(WriteAndWait(tile.get()));
    TilePtr again = MakeTile(3, 31);
    ASSERT_TRUE(WriteAndWait(again.get()));
    EXPECT_EQ(ReadFileTile(path, 2 * kTileMsgPixelBytes), TilePattern(31));
}

TEST_F(CacheFileTest, ResizeToTheCurrentLengthDoesNotWait)
{
    TilePtr tile = MakeTile(1, 1);
    ASSERT_TRUE(async.WriteTile(tile.get(), 0));
    EXPECT_EQ(tile->Status(), TSAS_WritingToDisk);
    EXPECT_EQ(tile->Slot(), 0);
    EXPECT_EQ(async.GetFreeWriteSlots(), 0);
    EXPECT_EQ(async.GetFirstWriteSlot(), -1);
    EXPECT_FALSE(async.WriteTile(MakeTile(2, 2).get(), 0)) << "one write at a time";
    EXPECT_TRUE(async.Resize(async.FileSize()));
    EXPECT_EQ(async.SlotState(0), EINPROGRESS) << "the write was not waited for";
    async.WaitIdle();
    EXPECT_TRUE(async.IsIdle());
    EXPECT_EQ(tile->Status(), TSAS_Clean);
    EXPECT_EQ(tile->Slot(), -1);
    EXPECT_EQ(async.SlotState(0), 0);
}

TEST_F(CacheFileTest, CancellingLeavesTheBufferFreeAndTheTileDirty)
{
    TilePtr tile = MakeTile(1, 1);
    ASSERT_TRUE(async.WriteTile(tile.get(), 0));
    async.CancelTile(tile.get());
    EXPECT_EQ(tile->Status(), TSAS_Dirty);
    EXPECT_EQ(tile->Slot(), -1);
    EXPECT_EQ(async.SlotState(0), ECANCELED);
    EXPECT_EQ(async.GetFreeWriteSlots(), 1);
    EXPECT_TRUE(listener.cleaned.empty());
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(1), 0u) << "the key keeps its slot";
    async.Tick();
    EXPECT_EQ(tile->Status(), TSAS_Dirty);

    // A tile without a request is left as it is.
    TilePtr idle = MakeTile(2, 2);
    idle->SetStatus(TSAS_Clean);
    async.CancelTile(idle.get());
    EXPECT_EQ(idle->Status(), TSAS_Clean);
}

TEST_F(CacheFileTest, ReadBackRestoresATileThatIsOnlyOnDisk)
{
    TilePtr tile = MakeTile(5, 5);
    ASSERT_TRUE(WriteAndWait(tile.get()));
    EXPECT_FALSE(async.ReadTile(tile.get(), 1)) << "only a tile whose pixels are on disk only";
    tile->SetStatus(TSAS_OnDiskOnly);
    std::memset(tile->Pixels(), 0, kTileMsgPixelBytes);
    EXPECT_EQ(async.GetFirstReadSlot(), 1);
    ASSERT_TRUE(async.ReadTile(tile.get(), async.GetFirstReadSlot()));
    EXPECT_EQ(tile->Status(), TSAS_ReadingFromDisk);
    EXPECT_EQ(async.GetFirstReadSlot(), -1);
    async.WaitIdle();
    EXPECT_EQ(tile->Status(), TSAS_Clean);
    EXPECT_EQ(PixelsOf(tile.get()), TilePattern(5));
    EXPECT_EQ(listener.cleaned.size(), 1u) << "a read does not clean a dirty tile";

    TilePtr never = MakeTile(6, 6);
    never->SetStatus(TSAS_OnDiskOnly);
    EXPECT_FALSE(async.ReadTile(never.get(), 1)) << "a key without a slot";
    EXPECT_EQ(never->Status(), TSAS_OnDiskOnly);
}

TEST_F(CacheFileTest, ShutdownCancelsAndCloses)
{
    TilePtr tile = MakeTile(1, 1);
    ASSERT_TRUE(async.WriteTile(tile.get(), 0));
    async.Shutdown();
    EXPECT_EQ(async.FileDescriptor(), -1);
    EXPECT_EQ(tile->Slot(), -1);
    EXPECT_NE(tile->Status(), TSAS_WritingToDisk);
    EXPECT_TRUE(async.IsIdle());
    // Closed: nothing more can be written.
    TilePtr later = MakeTile(40, 40);
    EXPECT_FALSE(async.WriteTile(later.get(), 0));
    EXPECT_EQ(later->Status(), TSAS_Dirty);
    EXPECT_EQ(FileLength(path), 3686400u) << "the file stays on disk";
}

TEST_F(CacheFileTest, AFileThatCannotGrowLeavesTheTileDirtyUntilItCan)
{
    std::vector<TilePtr> tiles;
    for (uint64_t key = 1; key <= 16; ++key)
    {
        tiles.push_back(MakeTile(key, key));
        ASSERT_TRUE(WriteAndWait(tiles.back().get()));
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4000000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TilePtr tile = MakeTile(17, 17);
    bool started = async.WriteTile(tile.get(), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(started);
    EXPECT_EQ(tile->Status(), TSAS_Dirty);
    EXPECT_EQ(tile->Slot(), -1);
    EXPECT_EQ(async.DiskOffsetMax(), 3686400u);
    EXPECT_TRUE(async.FreeSpaceList().empty());
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(17), kTileMsgNoOffset);
    EXPECT_EQ(async.GetFreeWriteSlots(), 1);

    ASSERT_TRUE(WriteAndWait(tile.get())) << "the next attempt grows the file";
    EXPECT_EQ(async.TavrinOffsetToDiskOffset(17), 3686400u);
    EXPECT_EQ(ReadFileTile(path, 3686400), TilePattern(17));
}

TEST(CacheFileOpen, OnlyAFreshOrRegularFileOfOurOwnIsUsed)
{
    TempFolder folder;
    std::string target = folder.File("target");
    {
        FILE* f = fopen(target.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("keep me", f);
        fclose(f);
    }
    std::string link = folder.File("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case
    {
        std::string path;
        bool opens;
    };
    for (const Case& c : {Case{link, false}, Case{folder.Path(), false}, Case{fifo, false},
                          Case{folder.File("missing/cache"), false}, Case{"", false}})
    {
        TileServerAsync async;
        EXPECT_FALSE(async.Init(c.path.c_str())) << c.path;
        EXPECT_EQ(async.FileDescriptor(), -1);
        // Without a file no write starts.
        std::vector<uint8_t> message = StoreMessage(1, 1);
        TileBuffer* tile = NewTileBuffer();
        std::memcpy(tile->Bytes(), message.data(), message.size());
        EXPECT_FALSE(async.WriteTile(tile, 0));
        EXPECT_EQ(tile->Status(), TSAS_Dirty);
        EXPECT_EQ(tile->Slot(), -1);
        FreeTileBuffer(tile);
    }
    EXPECT_EQ(FileLength(target), 7u) << "the link's target is untouched";

    // A regular file is emptied and used; a second opening is refused.
    TileServerAsync async;
    ASSERT_TRUE(async.Init(target.c_str()));
    EXPECT_EQ(FileLength(target), 0u);
    EXPECT_FALSE(async.Init(target.c_str()));

    TileServerAsync fresh;
    std::string created = folder.File("created");
    ASSERT_TRUE(fresh.Init(created.c_str()));
    struct stat info
    {
    };
    ASSERT_EQ(stat(created.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "nobody else may read the tiles";
}
