#include "TileServer/TileServer.h"
#include "TileServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr uint64_t kBudget32 = 7372800; // 32 tiles

std::vector<uint8_t> TileOf(const std::vector<uint8_t>& reply)
{
    return std::vector<uint8_t>(reply.begin() + kTileMsgTileOffset, reply.begin() + kTileMsgTileBytes);
}

class TileServerTest : public ::testing::Test
{
protected:
    std::string CachePath() const { return folder.File("swap"); }
    TempFolder folder;
    ServerHarness h;
};
} // namespace

TEST_F(TileServerTest, SetUpOpensTheCacheFileAndSetsTheMaximum)
{
    auto replies = h.Send(SetupMessage(kBudget32 + 230399, CachePath()));
    ASSERT_EQ(replies.size(), 1u);
    const uint8_t* r = replies[0].data();
    EXPECT_EQ(replies[0].size(), 32u);
    EXPECT_EQ(TileMsgId(r), uint32_t(kTileMsgSetup));
    EXPECT_EQ(TileMsgSize(r), 32u);
    EXPECT_EQ(TileMsgBits(r), 0x13u) << "the reply moves the send-once right back";
    EXPECT_EQ(TileMsgKey(r), 1u);
    EXPECT_EQ(h.server.MaxTilesToStore(), 32u);
    struct stat info
    {
    };
    ASSERT_EQ(stat(CachePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(TileServerTest, ASecondSetUpIsRefusedAndChangesNothing)
{
    h.SetUp(kTileMsgPixelBytes, CachePath()); // one tile
    h.Store(1, 1);
    h.Store(2, 2); // writes key 1 out and drops it
    std::vector<uint8_t> reply = h.Fetch(1);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(TileMsgKey(reply.data()), 0u);

    auto replies = h.Send(SetupMessage(kBudget32, CachePath()));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(TileMsgKey(replies[0].data()), 0u);
    EXPECT_EQ(h.server.MaxTilesToStore(), 1u);
    // The file was not emptied under key 1's slot.
    reply = h.Fetch(1);
    EXPECT_EQ(TileMsgKey(reply.data()), 0u);
    EXPECT_EQ(ReadFileTile(CachePath(), 0), TilePattern(1));
}

TEST_F(TileServerTest, SetUpWithAnUnusablePathAnswersZeroAndTheServerGoesOn)
{
    std::vector<uint8_t> message = SetupMessage(2 * kTileMsgPixelBytes, CachePath());
    std::memset(message.data() + kTileMsgPathOffset, 'a', kTileMsgPathBytes); // no NUL
    auto replies = h.Send(message);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(TileMsgKey(replies[0].data()), 0u);
    EXPECT_EQ(h.server.MaxTilesToStore(), 2u);
    // Nothing can be written, so tiles past the maximum are refused and stay
    // with the application.
    h.Store(1, 1);
    h.Store(2, 2);
    EXPECT_EQ(h.StoreAnswer(3, 3), kTileMsgStoreRefused);
    EXPECT_EQ(h.StoreAnswer(4, 4), kTileMsgStoreRefused);
    EXPECT_EQ(h.server.TilesStored(), 2u);
    for (uint64_t key = 1; key <= 2; ++key)
    {
        std::vector<uint8_t> reply = h.Fetch(key);
        ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes));
        EXPECT_EQ(TileOf(reply), TilePattern(key));
    }
    for (uint64_t key = 3; key <= 4; ++key)
        EXPECT_EQ(TileMsgKey(h.Fetch(key).data()), kTileMsgNoOffset);
}

TEST_F(TileServerTest, StoresBeforeSetUpAreRefusedAndHoldNoMemory)
{
    size_t before = LiveTileBuffers();
    for (uint64_t key = 1; key <= 50; ++key)
        EXPECT_EQ(h.StoreAnswer(key, key), kTileMsgStoreRefused);
    EXPECT_EQ(h.server.TilesStored(), 0u);
    EXPECT_EQ(LiveTileBuffers(), before) << "the refused tiles' buffer is received into again";
    EXPECT_EQ(TileMsgKey(h.Fetch(1).data()), kTileMsgNoOffset);

    h.SetUp(kBudget32, CachePath());
    h.Store(1, 1);
    EXPECT_EQ(TileOf(h.Fetch(1)), TilePattern(1));
}

TEST_F(TileServerTest, AServerThatCannotWriteRefusesStoresPastItsBudget)
{
    // Two tiles of memory and a cache file that cannot grow.
    h.SetUp(2 * kTileMsgPixelBytes, CachePath());
    size_t before = LiveTileBuffers();
    {
        FileSizeLimitScope full(kTileMsgPixelBytes);
        h.Store(1, 1);
        h.Store(2, 2);
        size_t most = LiveTileBuffers();
        int refused = 0;
        std::vector<uint8_t> message = StoreMessage(0, 3);
        for (uint64_t key = 3; key <= 1000; ++key)
        {
            SetTileMsgKey(message.data(), key);
            auto replies = h.Send(message);
            refused += replies.size() == 1 && TileMsgKey(replies[0].data()) == kTileMsgStoreRefused;
            most = std::max(most, LiveTileBuffers());
        }
        EXPECT_EQ(refused, 998);
        EXPECT_EQ(h.server.TilesStored(), 2u);
        EXPECT_LE(most, before + 2) << "memory stays at the budget";
        // A held key may still be replaced: it takes no more room.
        h.Store(2, 22);
        EXPECT_EQ(h.server.TilesStored(), 2u);
    }
    EXPECT_EQ(TileOf(h.Fetch(1)), TilePattern(1));
    EXPECT_EQ(TileOf(h.Fetch(2)), TilePattern(22));
    EXPECT_EQ(TileMsgKey(h.Fetch(3).data()), kTileMsgNoOffset) << "a refused tile was never the server's";

    // Once the file can grow, new keys are taken again and the oldest tile
    // goes to the cache file.
    h.Store(3, 3);
    EXPECT_EQ(h.server.TilesStored(), 2u);
    std::vector<uint8_t> reply = h.Fetch(1);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(ReadFileTile(CachePath(), TileMsgKey(reply.data())), TilePattern(1));
    EXPECT_EQ(TileOf(h.Fetch(3)), TilePattern(3));
}

TEST_F(TileServerTest, StoreIsAcknowledgedAndFetchReturnsTheLatestBytes)
{
    h.SetUp(kBudget32, CachePath());
    auto replies = h.Send(StoreMessage(77, 1));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].size(), 32u);
    EXPECT_EQ(TileMsgId(replies[0].data()), uint32_t(kTileMsgStore));
    EXPECT_EQ(TileMsgKey(replies[0].data()), 0u);
    EXPECT_EQ(TileMsgBits(replies[0].data()), 0x13u);

    std::vector<uint8_t> reply = h.Fetch(77);
    ASSERT_EQ(reply.size(), size_t(kTileMsgTileBytes));
    EXPECT_EQ(TileMsgSize(reply.data()), kTileMsgTileBytes);
    EXPECT_EQ(TileMsgId(reply.data()), uint32_t(kTileMsgFetch));
    EXPECT_EQ(TileMsgKey(reply.data()), 77u);
    EXPECT_EQ(TileMsgBits(reply.data()), 0x13u);
    EXPECT_EQ(TileOf(reply), TilePattern(1));

    h.Store(77, 2);
    EXPECT_EQ(h.server.TilesStored(), 1u);
    EXPECT_EQ(TileOf(h.Fetch(77)), TilePattern(2));

    reply = h.Fetch(78);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(TileMsgId(reply.data()), uint32_t(kTileMsgFetch));
    EXPECT_EQ(TileMsgKey(reply.data()), kTileMsgNoOffset);
}

TEST_F(TileServerTest, EvictionWritesTheLeastRecentlyUsedTileFirst)
{
    struct Case
    {
        const char* name;
        bool touchFirst; // fetch key 1 before the 33rd store
        uint64_t evicted;
    };
    for (Case c : {Case{"in order", false, 1}, Case{"key 1 fetched", true, 2}})
    {
        SCOPED_TRACE(c.name);
        TempFolder local;
        ServerHarness s;
        s.SetUp(kBudget32, local.File("swap"));
        for (uint64_t key = 1; key <= 32; ++key)
            s.Store(key, key);
        if (c.touchFirst)
        {
            EXPECT_EQ(s.Fetch(1).size(), size_t(kTileMsgTileBytes));
        }
        s.Store(33, 33);
        EXPECT_EQ(s.server.TilesStored(), 32u);
        EXPECT_EQ(s.server.FindTile(c.evicted), nullptr);
        EXPECT_NE(s.server.FindTile(33), nullptr);
        std::vector<uint8_t> reply = s.Fetch(c.evicted);
        ASSERT_EQ(reply.size(), 32u);
        uint64_t offset = TileMsgKey(reply.data());
        ASSERT_NE(offset, kTileMsgNoOffset);
        EXPECT_EQ(offset % kTileMsgPixelBytes, 0u);
        EXPECT_EQ(ReadFileTile(local.File("swap"), offset), TilePattern(c.evicted));
    }
}

TEST_F(TileServerTest, AZeroMaximumHoldsOneTileAtATime)
{
    h.SetUp(kTileMsgPixelBytes - 1, CachePath());
    EXPECT_EQ(h.server.MaxTilesToStore(), 0u);
    h.Store(1, 1);
    EXPECT_EQ(h.server.TilesStored(), 1u);
    for (uint64_t key = 2; key <= 5; ++key)
    {
        h.Store(key, key);
        EXPECT_EQ(h.server.TilesStored(), 1u);
        EXPECT_EQ(h.server.LRUKeys(), std::vector<uint64_t>{key});
    }
    for (uint64_t key = 1; key <= 4; ++key)
    {
        std::vector<uint8_t> reply = h.Fetch(key);
        ASSERT_EQ(reply.size(), 32u);
        EXPECT_EQ(ReadFileTile(CachePath(), TileMsgKey(reply.data())), TilePattern(key));
    }
}

TEST_F(TileServerTest, NewTilesArriveInTheBuffersOfTilesThatLeft)
{
    h.SetUp(2 * kTileMsgPixelBytes, CachePath());
    h.Store(1, 1);
    h.Store(2, 2);
    size_t made = TileBuffersMade();
    for (uint64_t key = 3; key <= 20; ++key)
    {
        const TileBuffer* leaving = h.server.FindTile(key - 2);
        h.Store(key, key);
        EXPECT_EQ(h.ReceiveBuffer(), leaving) << "key " << key - 2 << "'s buffer takes the next message";
    }
    EXPECT_EQ(TileBuffersMade(), made) << "no fresh memory per key";
    EXPECT_EQ(h.server.TilesStored(), 2u);
    for (uint64_t key = 1; key <= 18; ++key)
        EXPECT_EQ(ReadFileTile(CachePath(), TileMsgKey(h.Fetch(key).data())), TilePattern(key)) << key;
    EXPECT_EQ(TileOf(h.Fetch(20)), TilePattern(20));

    // Freed tiles' buffers are kept within the budget for a burst of new
    // keys, which then needs no fresh memory; an idle server gives all but a
    // few back.
    TempFolder local;
    ServerHarness wide;
    wide.SetUp(kBudget32, local.File("swap"));
    for (uint64_t key = 1; key <= 20; ++key)
        wide.Store(key, key);
    size_t before = LiveTileBuffers();
    for (uint64_t key = 1; key <= 20; ++key)
        wide.Send(ShortMessage(kTileMsgFree, key));
    EXPECT_EQ(wide.server.SpareBuffers(), 20u);
    EXPECT_EQ(LiveTileBuffers(), before);
    made = TileBuffersMade();
    for (uint64_t key = 101; key <= 120; ++key)
        wide.Store(key, key);
    EXPECT_EQ(TileBuffersMade(), made) << "a burst of new keys after frees arrives in kept buffers";
    for (uint64_t key = 101; key <= 120; ++key)
        EXPECT_EQ(TileOf(wide.Fetch(key)), TilePattern(key)) << key;
    for (uint64_t key = 101; key <= 120; ++key)
        wide.Send(ShortMessage(kTileMsgFree, key));
    wide.server.TrimSpareBuffers();
    EXPECT_EQ(wide.server.SpareBuffers(), TileServer::kIdleSpareBuffers);
    EXPECT_EQ(LiveTileBuffers(), before - 20 + TileServer::kIdleSpareBuffers);
}

TEST_F(TileServerTest, KeptBuffersAndHeldTilesStayWithinTheBudget)
{
    // Budget 8 tiles, all held; freeing keeps each buffer while held tiles
    // and kept buffers together stay within the 8.
    h.SetUp(8 * kTileMsgPixelBytes, CachePath());
    for (uint64_t key = 1; key <= 8; ++key)
        h.Store(key, key);
    for (uint64_t key = 1; key <= 6; ++key)
    {
        h.Send(ShortMessage(kTileMsgFree, key));
        EXPECT_LE(h.server.TilesStored() + h.server.SpareBuffers(), 8u) << "after freeing key " << key;
    }
    EXPECT_EQ(h.server.TilesStored(), 2u);
    EXPECT_EQ(h.server.SpareBuffers(), 6u) << "every freed buffer is kept: 2 held and 6 kept make the budget";
    // A buffer beyond the budget (a closed connection's, say) is freed.
    size_t live = LiveTileBuffers();
    h.server.RecycleBuffer(NewTileBuffer());
    EXPECT_EQ(h.server.SpareBuffers(), 6u);
    EXPECT_EQ(LiveTileBuffers(), live);
}

TEST_F(TileServerTest, StoringAHeldKeyKeepsTheCountAndTheOthersOrder)
{
    h.SetUp(3 * kTileMsgPixelBytes, CachePath());
    h.Store(1, 1);
    h.Store(2, 2);
    h.Store(3, 3);
    h.Store(2, 20);
    EXPECT_EQ(h.server.TilesStored(), 3u);
    EXPECT_EQ(h.server.LRUKeys(), (std::vector<uint64_t>{1, 3, 2}));
    EXPECT_EQ(h.server.DirtyKeys(), (std::vector<uint64_t>{1, 3, 2}));
    EXPECT_EQ(h.server.Async().FileSize(), 0u) << "nothing was evicted";
    EXPECT_EQ(TileOf(h.Fetch(2)), TilePattern(20));
    EXPECT_EQ(h.server.LRUKeys(), (std::vector<uint64_t>{1, 3, 2}));
    EXPECT_EQ(TileOf(h.Fetch(1)), TilePattern(1));
    EXPECT_EQ(h.server.LRUKeys(), (std::vector<uint64_t>{3, 2, 1}));
}

TEST_F(TileServerTest, FreeDropsHeldTilesAndTheirSlots)
{
    h.SetUp(kTileMsgPixelBytes, CachePath());
    h.Store(1, 1);
    EXPECT_TRUE(h.Send(ShortMessage(kTileMsgFree, 1)).empty()) << "free has no reply";
    EXPECT_EQ(h.server.TilesStored(), 0u);
    EXPECT_EQ(TileMsgKey(h.Fetch(1).data()), kTileMsgNoOffset) << "a dirty tile is dropped unwritten";
    EXPECT_EQ(h.server.Async().FileSize(), 0u);

    // A held tile that has a slot gives it back for reuse.
    h.Store(2, 2);
    h.Store(3, 3);  // 2 goes to slot 0
    h.Store(2, 22); // 3 goes to slot 1, 2 is held again and keeps slot 0
    EXPECT_EQ(h.server.Async().TavrinOffsetToDiskOffset(2), 0u);
    h.Send(ShortMessage(kTileMsgFree, 2));
    EXPECT_EQ(h.server.Async().TavrinOffsetToDiskOffset(2), kTileMsgNoOffset);
    EXPECT_EQ(h.server.Async().FreeSpaceList().back(), 0u);
    EXPECT_EQ(TileMsgKey(h.Fetch(2).data()), kTileMsgNoOffset);

    // A key the server does not hold is left alone, slot and all.
    h.Send(ShortMessage(kTileMsgFree, 3));
    EXPECT_EQ(TileMsgKey(h.Fetch(3).data()), kTileMsgPixelBytes);
    h.Send(ShortMessage(kTileMsgFree, 999));
    EXPECT_EQ(h.server.TilesStored(), 0u);
}

TEST_F(TileServerTest, DirtyTilesAreWrittenAheadOneAtATime)
{
    h.SetUp(kBudget32, CachePath());
    for (uint64_t key = 1; key <= 24; ++key)
        h.Store(key, key);
    h.server.handle_aio_update();
    EXPECT_EQ(h.server.Async().GetFreeWriteSlots(), 1) << "24 dirty of 32 is not more than three quarters";

    h.Store(25, 25);
    h.server.handle_aio_update();
    ASSERT_EQ(h.server.Async().GetFreeWriteSlots(), 0);
    EXPECT_EQ(h.server.FindTile(1)->Status(), TSAS_WritingToDisk) << "the least recent dirty tile first";
    h.server.handle_aio_update();
    int writing = 0;
    for (uint64_t key = 2; key <= 25; ++key)
        writing += h.server.FindTile(key)->Status() != TSAS_Dirty;
    EXPECT_EQ(writing, 0) << "one write at a time";

    h.server.Async().WaitIdle();
    EXPECT_EQ(h.server.FindTile(1)->Status(), TSAS_Clean);
    EXPECT_EQ(h.server.DirtyTileCount(), 24u);
    h.server.handle_aio_update();
    EXPECT_EQ(h.server.Async().GetFreeWriteSlots(), 1);
    EXPECT_EQ(ReadFileTile(CachePath(), 0), TilePattern(1));

    // A clean tile touched stays off the dirty list; storing it anew puts it
    // back on.
    h.Fetch(1);
    EXPECT_EQ(h.server.DirtyTileCount(), 24u);
    h.Store(1, 100);
    EXPECT_EQ(h.server.DirtyTileCount(), 25u);
    EXPECT_EQ(h.server.DirtyKeys().back(), 1u);
}

TEST_F(TileServerTest, MessagesOfTheWrongSizeOrUnknownIdAreIgnored)
{
    h.SetUp(kBudget32, CachePath());
    h.Store(5, 5);

    // A store cut short would file stale pixels under another key.
    std::vector<uint8_t> shortStore = ShortMessage(kTileMsgStore, 6);
    EXPECT_TRUE(h.Send(shortStore).empty());
    EXPECT_EQ(h.server.FindTile(6), nullptr);
    EXPECT_EQ(TileMsgKey(h.Fetch(6).data()), kTileMsgNoOffset);

    struct Case
    {
        uint32_t id, size;
    };
    for (Case c : {Case{kTileMsgStore, 2088}, Case{kTileMsgFetch, 230432}, Case{kTileMsgSetup, 32},
                   Case{kTileMsgResize, 40}, Case{kTileMsgFree, 2088}, Case{kTileMsgQuit, 24},
                   Case{29004, 32}, Case{0, 32}})
    {
        std::vector<uint8_t> message(std::max<uint32_t>(c.size, 32), 0);
        TileMsgMakeShort(message.data(), c.id, 5);
        TileMsgSet32(message.data(), kTileMsgSizeOffset, c.size);
        message.resize(c.size);
        EXPECT_TRUE(h.Send(message).empty()) << c.id << " of " << c.size;
    }
    EXPECT_TRUE(h.server.KeepServerGoing());
    EXPECT_EQ(h.server.TilesStored(), 1u);
    EXPECT_EQ(TileOf(h.Fetch(5)), TilePattern(5));
}

TEST_F(TileServerTest, ResizeAnswersZeroAndQuitStopsTheLoop)
{
    h.SetUp(kTileMsgPixelBytes, CachePath());
    h.Store(1, 1);
    h.Store(2, 2);
    uint64_t length = h.server.Async().FileSize();
    auto replies = h.Send(ShortMessage(kTileMsgResize, 123456789));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(TileMsgId(replies[0].data()), uint32_t(kTileMsgResize));
    EXPECT_EQ(TileMsgKey(replies[0].data()), 0u);
    EXPECT_EQ(h.server.Async().FileSize(), length);

    EXPECT_TRUE(h.Send(ShortMessage(kTileMsgQuit, 0)).empty());
    EXPECT_FALSE(h.server.KeepServerGoing());
    h.server.Shutdown();
    EXPECT_EQ(h.server.TilesStored(), 0u);
    EXPECT_EQ(h.server.Async().FileDescriptor(), -1);
    struct stat info
    {
    };
    EXPECT_EQ(stat(CachePath().c_str(), &info), 0) << "the cache file stays";
}
