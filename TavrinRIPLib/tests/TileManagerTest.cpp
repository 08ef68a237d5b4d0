// The tile manager: the budget, recycling, giving tiles up, writing them out.
#include "RIPTestSupport.h"
#include "TileIOQueue_p.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct RecordingServer : TileClient
{
    static uint64_t budget;
    static int made;
    static bool starts;
    static int terminated;
    bool startServer() override { return starts; }
    bool connectToServer(uint64_t b) override
    {
        budget = b;
        return true;
    }
    bool sendTile(uint32_t*, uint64_t) override { return false; }
    bool getTile(uint32_t*, uint64_t) override { return false; }
    void killTile(uint64_t) override {}
    bool resizeFile(uint64_t) override { return true; }
    void terminate() override { ++terminated; }
};
uint64_t RecordingServer::budget = 0;
int RecordingServer::made = 0;
bool RecordingServer::starts = true;
int RecordingServer::terminated = 0;

TileClient* MakeRecordingServer()
{
    ++RecordingServer::made;
    return new RecordingServer();
}

// Tiles from the front of the pool to the back.
std::vector<ITile*> PoolOrder(ITileManager* manager)
{
    std::vector<ITile*> order;
    for (queue* e = manager->pool.next; e != &manager->pool; e = e->next)
        order.push_back(reinterpret_cast<ITile*>(e));
    return order;
}

// Grows the pool to count free tiles that look used, so none is reused.
void GrowPool(ITileManager* manager, uint32_t count)
{
    while (manager->tileCount.load() < count)
    {
        ITile* t = manager->get_free_tile(gft_use, 0);
        ASSERT_NE(t, nullptr);
        t->lruStamp = 1;
    }
}

// Makes count tiles on the pool and marks them used by a cell each.
std::vector<ITile*> MakeUsedTiles(ITileManager* manager, int count, std::unique_ptr<ITileControl[]>& cells)
{
    cells.reset(new ITileControl[size_t(count)]);
    std::vector<ITile*> tiles;
    for (int i = 0; i < count; ++i)
    {
        ITile* t = manager->get_free_tile(gft_use, 0);
        EXPECT_NE(t, nullptr);
        if (!t)
            break;
        t->owner = &cells[size_t(i)];
        cells[size_t(i)].tile = t;
        t->flags = 0;
        t->lruStamp = 1;
        tiles.push_back(t);
    }
    return tiles;
}

// Counts since the tile's last touch: smaller is more recent.
uint32_t Age(const ITile* t)
{
    return ITile::LRU.load() - t->lruStamp.load();
}
} // namespace

using TileManagerTest = RasterCoreTest;

TEST_F(TileManagerTest, BudgetFollowsTheWorkedValues)
{
    struct Case
    {
        uint64_t mebibytes;
        uint32_t tiles;
        bool serverPossible;
        bool serverUsed;
        uint64_t serverBudget;
    };
    const Case cases[] = {
        {2048, 5179, false, false, 0},
        {4096, 7043, true, false, 0},
        {8192, 7043, true, true, 4724463952ull},
        {512, 72, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mebibytes);
        RecordingServer::budget = 0;
        RecordingServer::starts = true;
        TileServerController::SetServerClientFactory(MakeRecordingServer);
        RIP_instance()->SetTileServerToMemorySwap(true);
        StartRasterCore(c.mebibytes, 80);
        EXPECT_EQ(Manager()->maxTiles.load(), c.tiles);
        EXPECT_EQ(RIP_instance()->IsTileServerMemorySwapPossible(), c.serverPossible);
        EXPECT_EQ(TileServerController::IsUsingTileServer(), c.serverUsed);
        EXPECT_EQ(RecordingServer::budget, c.serverBudget);
        EXPECT_EQ(RIP_instance()->GetSystemReservedMemory(), 524288000u);
        EXPECT_EQ(RIP_instance()->GetTotalMemForApp(), uint64_t(c.tiles) * 230456);
        RIP_terminate();
    }
}

TEST_F(TileManagerTest, AShareBelowTheServerThresholdSwitchesTheServerOff)
{
    TileServerController::SetServerClientFactory(MakeRecordingServer);
    RecordingServer::made = 0;
    StartRasterCore(4096, 80);
    EXPECT_FALSE(RIP_instance()->IsTileServerMemorySwapOn());
    EXPECT_EQ(RecordingServer::made, 0);
    RIP_instance()->SetTileServerToMemorySwap(true);
    RIP_instance()->SetPhysicalMemoryUsage(80);
    EXPECT_FALSE(TileServerController::IsUsingTileServer()) << "the client is chosen once";
    EXPECT_EQ(RecordingServer::made, 0);
}

TEST_F(TileManagerTest, AServerThatCannotStartFallsBackToTheDiskClient)
{
    TileServerController::SetServerClientFactory(MakeRecordingServer);
    RecordingServer::starts = false;
    RecordingServer::terminated = 0;
    StartRasterCore(8192, 80);
    EXPECT_FALSE(TileServerController::IsUsingTileServer());
    EXPECT_NE(TileServerController::pClient, nullptr);
    EXPECT_EQ(RecordingServer::terminated, 1) << "the failed client is ended";
    EXPECT_EQ(Manager()->maxTiles.load(), 7043u);
    // And the disk client works.
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    LimitTiles(8);
    WritePattern(db, 5, 720, 720);
    EXPECT_EQ(CountPatternMismatches(db, 5, 720, 720), 0);
}

TEST_F(TileManagerTest, BeforeAnyBudgetTheManagerHoldsEightTiles)
{
    EXPECT_EQ(Manager()->maxTiles.load(), 8u);
    EXPECT_EQ(Manager()->memoryPercent, 75);
    EXPECT_EQ(RIP_instance()->GetTotalMemForApp(), 1843648u);
}

TEST_F(TileManagerTest, MemoryPrepGivesUpWhatIsNeededAndNoMore)
{
    struct Case
    {
        uint32_t maxTiles, tiles;
        uint64_t bytes;
        bool result;
        uint32_t tilesAfter;
    };
    const Case cases[] = {
        {10, 10, 1, true, 9},
        {1, 1, 1, false, 1},
        {10, 9, 1, true, 9},
        {10, 9, 230456 * 3, true, 7},
        // A pool over its budget owes the difference first, without wrapping.
        {5, 10, 1, true, 4},
    };
    StartRasterCore();
    EXPECT_TRUE(Manager()->memory_prep(1ull << 40)) << "no tiles, nothing to give";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxTiles << "/" << c.tiles << " asked " << c.bytes);
        LimitTiles(std::max(c.maxTiles, c.tiles));
        GrowPool(Manager(), c.tiles);
        LimitTiles(c.maxTiles);
        if (c.tiles > c.maxTiles)
        {
            EXPECT_EQ(Manager()->GetFreeMem(), 0u) << "no room, not a wrapped count";
        }
        EXPECT_EQ(Manager()->memory_prep(c.bytes), c.result);
        EXPECT_EQ(Manager()->tileCount.load(), c.tilesAfter);
        EXPECT_EQ(Manager()->maxTiles.load(), c.maxTiles) << "the budget stays";
        while (Manager()->tileCount.load() > 1)
            Manager()->free_mem(1);
    }
}

TEST_F(TileManagerTest, FreeMemGivesUpWholeTiles)
{
    StartRasterCore();
    GrowPool(Manager(), 5);
    EXPECT_EQ(Manager()->free_mem(-3), -3);
    EXPECT_EQ(Manager()->free_mem(0), 0);
    EXPECT_EQ(Manager()->free_mem(230457), 2 * 230456);
    EXPECT_EQ(Manager()->tileCount.load(), 3u);
    EXPECT_EQ(Manager()->free_mem(1ll << 40), 2 * 230456) << "the last tile stays";
    EXPECT_EQ(Manager()->tileCount.load(), 1u);
}

TEST_F(TileManagerTest, AFreeUntouchedTileIsReusedBeforeANewOneIsMade)
{
    StartRasterCore();
    ITile* first = Manager()->get_free_tile(gft_use, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Manager()->tileCount.load(), 1u);
    EXPECT_EQ(Manager()->get_free_tile(gft_use, 0), first);
    EXPECT_EQ(Manager()->tileCount.load(), 1u) << "no tile created";
    first->lruStamp = 3; // now used
    ITile* second = Manager()->get_free_tile(gft_use, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(Manager()->tileCount.load(), 2u);
}

TEST_F(TileManagerTest, TouchedTilesEndBehindUntouchedOnesInTheOrderOfUse)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells;
    std::vector<ITile*> tiles = MakeUsedTiles(Manager(), 6, cells);
    ASSERT_EQ(tiles.size(), 6u);
    // Touch 1, then 4, then 1 again, then 2: 1 was used twice but moves once.
    tiles[1]->Touch();
    tiles[4]->Touch();
    tiles[1]->Touch();
    tiles[2]->Touch();
    LimitTiles(6);
    ITile* victim = Manager()->get_free_tile(gft_release, 0);
    // The front of the reordered pool was the least recently used untouched tile.
    EXPECT_EQ(victim, tiles[0]);
    std::vector<ITile*> order = PoolOrder(Manager());
    ASSERT_EQ(order.size(), 6u);
    // Untouched first (3 and 5), then the touched ones from least to most
    // recent (4, then 1, then 2), then the victim just handed out.
    std::vector<ITile*> expected = {tiles[3], tiles[5], tiles[4], tiles[1], tiles[2], tiles[0]};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(emptyqueue(&Manager()->touched));
}

TEST_F(TileManagerTest, TouchingTheNewestTileAgainStoresNothing)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells;
    std::vector<ITile*> tiles = MakeUsedTiles(Manager(), 2, cells);
    ASSERT_EQ(tiles.size(), 2u);
    tiles[0]->Touch();
    uint32_t stamp = tiles[0]->lruStamp.load();
    uint32_t counter = ITile::LRU.load();
    for (int i = 0; i < 100; ++i)
        tiles[0]->Touch();
    EXPECT_EQ(ITile::LRU.load(), counter) << "rows of one tile do not move the shared counter";
    EXPECT_EQ(tiles[0]->lruStamp.load(), stamp);
    tiles[1]->Touch();
    tiles[0]->Touch();
    EXPECT_LT(Age(tiles[0]), Age(tiles[1])) << "touched again after another tile: newest again";
}

// A team's threads touch rows of their own tiles over and over, as a team
// reading a document's rows does.
TEST_F(TileManagerTest, ATeamTakesTheCounterInBatchesAndKeepsEachThreadsOrder)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells;
    std::vector<ITile*> tiles = MakeUsedTiles(Manager(), 4, cells);
    ASSERT_EQ(tiles.size(), 4u);
    uint32_t before = ITile::LRU.load();
    int team = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        team = omp_get_num_threads();
        int first = 2 * omp_get_thread_num();
        if (first < 4)
        {
            for (int row = 0; row < 2000; ++row)
                tiles[size_t(first)]->Touch();
            tiles[size_t(first) + 1]->Touch();
        }
    }
    if (team < 2)
        GTEST_SKIP() << "the OpenMP runtime gave no team of two threads";
    uint32_t moved = ITile::LRU.load() - before;
    EXPECT_LE(moved, 2u * 2 * 256) << "at most two batches a thread, not a count per touch";
    for (int i = 0; i < 4; ++i)
    {
        uint32_t stamp = tiles[size_t(i)]->lruStamp.load();
        EXPECT_EQ(stamp % 2, 1u) << "tile " << i;
        EXPECT_LE(Age(tiles[size_t(i)]), moved) << "tile " << i << ": stamped from this run's counts";
    }
    EXPECT_LT(Age(tiles[1]), Age(tiles[0])) << "each thread's later tile is newer";
    EXPECT_LT(Age(tiles[3]), Age(tiles[2]));
}

TEST_F(TileManagerTest, AThreadBackFromIdleStampsNewerThanTheBusyOnesBefore)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells;
    std::vector<ITile*> tiles = MakeUsedTiles(Manager(), 4, cells);
    ASSERT_EQ(tiles.size(), 4u);
    int team = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        team = omp_get_num_threads();
        int me = omp_get_thread_num();
        if (me == 0)
            tiles[0]->Touch(); // takes a batch, then sits idle
#pragma omp barrier
        if (me == 1)
            for (int row = 0; row < 20000; ++row)
                tiles[size_t(1 + row % 2)]->Touch();
#pragma omp barrier
        if (me == 0)
            tiles[3]->Touch();
    }
    if (team < 2)
        GTEST_SKIP() << "the OpenMP runtime gave no team of two threads";
    EXPECT_LT(Age(tiles[3]), Age(tiles[1])) << "not stamped from the batch taken before the busy rows";
    EXPECT_LT(Age(tiles[3]), Age(tiles[2]));
    EXPECT_GT(Age(tiles[0]), Age(tiles[1]));
    LimitTiles(4);
    EXPECT_EQ(Manager()->get_free_tile(gft_release, 0), tiles[0]) << "the least recently touched goes first";
}

TEST_F(TileManagerTest, AConstantTileIsNeverStored)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240);
    std::vector<uint32_t> row(480, 0x00123456u);
    for (int y = 0; y < 240; ++y)
        ASSERT_TRUE(db->pb_put(short(y), 0, 480, row.data()));
    ITileControl* left = db->GetSlot(0, 0);
    ITileControl* right = db->GetSlot(1, 0);
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(right)) << "a slot from an earlier write";
    EXPECT_TRUE(Manager()->write_tile(left->tile.load(), left));
    EXPECT_TRUE(Manager()->write_tile(right->tile.load(), right));
    for (ITileControl* cell : {left, right})
    {
        EXPECT_TRUE(cell->HasFlags(kSlotConstant));
        EXPECT_EQ(cell->value.load(), 0x00123456u);
        EXPECT_FALSE(cell->HasFlags(kSlotInSwap)) << "no slot, and the old one released";
        EXPECT_EQ(cell->swapOffset, 0u);
        EXPECT_FALSE(cell->tile.load()->flags.load() & kTileDirty);
        EXPECT_TRUE(cell->tile.load()->flags.load() & kTileConstant);
    }
    EXPECT_EQ(Manager()->slotMap[1], 0) << "slot 1 is free again";
    EXPECT_EQ(Manager()->FindConstTile(0x00123456u) != nullptr, true);
}

TEST_F(TileManagerTest, IdleWriteBackWaitsForTheSwapFile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240);
    WritePattern(db, 1, 240, 240);
    ASSERT_TRUE(db->GetSlot(0, 0)->tile.load()->flags.load() & kTileDirty);
    EXPECT_FALSE(Manager()->GetTempFileOpen());
    EXPECT_FALSE(Manager()->write_dirty_buffer());
    ASSERT_TRUE(Manager()->open_temp_file());
    EXPECT_TRUE(Manager()->write_dirty_buffer());
    EXPECT_FALSE(db->GetSlot(0, 0)->tile.load()->flags.load() & kTileDirty);
    EXPECT_FALSE(Manager()->write_dirty_buffer()) << "nothing dirty left";
}

TEST_F(TileManagerTest, IdleWriteBackTakesTheOldestTileAcrossTheCounterWrap)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240);
    WritePattern(db, 2, 480, 240);
    ASSERT_TRUE(Manager()->open_temp_file());
    ITile* left = db->GetSlot(0, 0)->tile.load();
    ITile* right = db->GetSlot(1, 0)->tile.load();
    ASSERT_TRUE(left && right);
    struct Case
    {
        const char* what;
        uint32_t counter, leftStamp, rightStamp;
    };
    // The left tile is the older one each time.
    const Case cases[] = {
        {"far from the wrap", 1001, 101, 901},
        {"the counter wrapped since the left touch", 9, 0xFFFFFFF1u, 5},
        {"both before the wrap, the counter after it", 3, 0xFFFFFF01u, 0xFFFFFFF1u},
    };
    const uint32_t saved = ITile::LRU.load();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        left->flags.fetch_or(kTileDirty);
        right->flags.fetch_or(kTileDirty);
        left->lruStamp = c.leftStamp;
        right->lruStamp = c.rightStamp;
        ITile::LRU.store(c.counter);
        EXPECT_TRUE(Manager()->write_dirty_buffer());
        EXPECT_FALSE(left->flags.load() & kTileDirty) << "the least recently used goes first";
        EXPECT_TRUE(right->flags.load() & kTileDirty);
        EXPECT_TRUE(Manager()->write_dirty_buffer());
        EXPECT_FALSE(right->flags.load() & kTileDirty);
    }
    ITile::LRU.store(saved);
    EXPECT_EQ(CountPatternMismatches(db, 2, 480, 240), 0);
}

TEST_F(TileManagerTest, ReservingPagesFreesABatchOfTilesAtTheFront)
{
    StartRasterCore(4096);
    std::unique_ptr<ITileControl[]> cells;
    MakeUsedTiles(Manager(), 1000, cells);
    ASSERT_EQ(Manager()->tileCount.load(), 1000u);
    LimitTiles(1000);
    Manager()->virtual_reserve_pages(200);
    EXPECT_EQ(Manager()->memory_free_tiles(), 136);
    std::vector<ITile*> order = PoolOrder(Manager());
    for (int i = 0; i < 136; ++i)
        EXPECT_TRUE(order[size_t(i)]->flags.load() & kTileFree) << "free tiles lead the pool";
    EXPECT_EQ(Manager()->locked_tiles(), 0) << "their pins are gone again";
}

TEST_F(TileManagerTest, ReservingMoreThanThePoolHoldsReservesNothing)
{
    StartRasterCore();
    std::unique_ptr<ITileControl[]> cells;
    MakeUsedTiles(Manager(), 9, cells);
    Manager()->virtual_reserve_pages(200);
    EXPECT_EQ(Manager()->memory_free_tiles(), 0);
    EXPECT_EQ(Manager()->tileCount.load(), 9u);
}

TEST_F(TileManagerTest, GrabbedTilesAreNeverRecycled)
{
    StartRasterCore();
    LimitTiles(8);
    std::vector<ITile*> grabbed;
    for (int i = 0; i < 8; ++i)
    {
        ITile* t = Manager()->grab_tile();
        ASSERT_NE(t, nullptr);
        t->lruStamp = 1;
        grabbed.push_back(t);
    }
    EXPECT_EQ(Manager()->locked_tiles(), 8);
    EXPECT_EQ(RIP_instance()->GetRIPInfo().lockedTiles, 8);
    EXPECT_EQ(Manager()->get_free_tile(gft_use, 0), nullptr) << "every tile is pinned";
    Manager()->ungrab_tile(grabbed[3]);
    EXPECT_EQ(Manager()->get_free_tile(gft_use, 0), grabbed[3]);
    for (ITile* t : grabbed)
        Manager()->ungrab_tile(t);
    EXPECT_EQ(Manager()->free_tiles(), 8);
}

TEST_F(TileManagerTest, AFailedStoreKeepsTheTileDirtyAndItsCells)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 4, 240 * 4); // 16 tiles over a budget of 8
    FlakyClient* flaky = InstallFlakyClient();
    flaky->failSends = true;
    std::vector<uint32_t> row(960);
    for (int y = 0; y < 960; ++y)
    {
        for (int x = 0; x < 960; ++x)
            row[size_t(x)] = PatternCell(9, y, x);
        ASSERT_TRUE(db->pb_put(short(y), 0, 960, row.data())) << "rows are kept in memory meanwhile";
    }
    EXPECT_TRUE(Manager()->GetDiskError());
    EXPECT_GT(flaky->sends, 0);
    EXPECT_GT(Manager()->tileCount.load(), 8u) << "over budget rather than losing cells";
    Manager()->io->WaitIdle();
    size_t outOfTiles = 0;
    for (int i = 0; i < 16; ++i)
    {
        outOfTiles += db->controls[i].tile.load() == nullptr;
        EXPECT_FALSE(db->controls[i].HasFlags(kSlotConstant | kSlotLost)) << "never made constant";
    }
    // A tile handed to the swap thread before the first failure keeps its
    // cells there; every later one stays in memory.
    EXPECT_EQ(outOfTiles, Manager()->io->PendingWrites()) << "every tile's cells stay in memory";
    EXPECT_EQ(CountPatternMismatches(db, 9, 960, 960), 0);

    // Once the store works, the tiles really go out and come back intact.
    flaky->failSends = false;
    Manager()->SetDiskError(false);
    IPictureDatabase* other = NewDatabase(240 * 4, 240 * 4);
    WritePattern(other, 10, 960, 960);
    EXPECT_EQ(CountPatternMismatches(db, 9, 960, 960), 0);
    EXPECT_EQ(CountPatternMismatches(other, 10, 960, 960), 0);
    EXPECT_FALSE(Manager()->GetDiskError());
}

TEST_F(TileManagerTest, NoRoomInTheSwapFileKeepsTheTileAndRaisesTheOverflow)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3); // 9 tiles over a budget of 8
    FlakyClient* flaky = InstallFlakyClient();
    flaky->failResize = true;
    WritePattern(db, 3, 720, 720);
    EXPECT_TRUE(Manager()->GetTempFileOverflow());
    EXPECT_EQ(freeMemoryCalls, 0) << "the host is not asked while a tile is being chosen";
    EXPECT_EQ(CountPatternMismatches(db, 3, 720, 720), 0);

    // Outside a recycle the host is asked to free memory.
    ITileControl cell;
    freeMemoryCalls = 0;
    EXPECT_FALSE(Manager()->allocate_tile_in_temp_file(&cell));
    EXPECT_EQ(freeMemoryCalls, 1);
    freeMemoryAnswer = true;
    freeMemoryCalls = 0;
    EXPECT_FALSE(Manager()->allocate_tile_in_temp_file(&cell))
        << "a host that frees nothing ends the retries";
    EXPECT_GT(freeMemoryCalls, 1);
}

TEST_F(TileManagerTest, ASwapFileThatCannotBeMadeIsReportedOnce)
{
    // The cache folder cannot be made: a file stands where it would go.
    std::system(("mkdir -p '" + cacheHome + "' && touch '" + SwapFolder() + "'").c_str());
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    WritePattern(db, 4, 720, 720);
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(), short(603)), 1);
    EXPECT_FALSE(showSwapFileError.load());
    EXPECT_TRUE(Manager()->GetTempFileOverflow());
    EXPECT_EQ(CountPatternMismatches(db, 4, 720, 720), 0);
}

TEST_F(TileManagerTest, ShrinkingTheBudgetGivesTilesBack)
{
    StartRasterCore();
    GrowPool(Manager(), 20);
    LimitTiles(12);
    RIP_instance()->SetPhysicalMemoryUsage(50);
    EXPECT_EQ(Manager()->memoryPercent, 50);
    EXPECT_EQ(Manager()->tileCount.load(), 12u);
    EXPECT_EQ(Manager()->maxTiles.load(), 12u) << "the budget is computed once";
}

// Holders pin a tile straight from its cell, without the pool's section:
// the manager must pass over a held tile, and a holder must not get a tile
// that is leaving or has left its cell.
TEST_F(TileManagerTest, ATileHeldFromItsCellStaysInItsCell)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    WritePattern(db, 7, 240, 240); // the first tile, then eight others after it
    ITileControl* first = db->GetSlot(0, 0);
    ITile* held = first->PinTile();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->PinCount(), 1);
    WritePattern(db, 8, 720, 720); // every cell: the held tile is the least recently used
    EXPECT_EQ(first->tile.load(), held) << "a held tile is never chosen to leave";
    EXPECT_EQ(held->owner, first);
    held->Unpin();
    EXPECT_EQ(held->PinCount(), 0);
    EXPECT_FALSE(held->flags.load() & kTilePinned);
    EXPECT_EQ(CountPatternMismatches(db, 8, 720, 720), 0);
}

TEST_F(TileManagerTest, PinsAndClaimsExcludeEachOther)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240);
    ITile* t = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    ITileControl* cell = db->GetSlot(0, 0);
    ASSERT_TRUE(t->TryPin());
    EXPECT_FALSE(t->ClaimToLeave()) << "held";
    t->Unpin();
    ASSERT_TRUE(t->ClaimToLeave());
    EXPECT_FALSE(t->TryPin()) << "leaving";
    EXPECT_EQ(cell->PinTile(), nullptr) << "the cell's tile is leaving: the caller goes to the loader";
    EXPECT_EQ(t->PinCount(), 0);
    t->flags.fetch_and(~uint32_t(kTileLeaving));
    EXPECT_EQ(cell->PinTile(), t);
    t->Unpin();
}

TEST_F(TileManagerTest, AHolderOfAStaleCellGetsNoTile)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    ITile* t = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    // The tile leaves cell (0, 0) and is given to (1, 0).
    ASSERT_TRUE(Manager()->flush_tile(t, true));
    EXPECT_FALSE(t->TryPin()) << "in no cell";
    ITile* again = db->load_tile(1, 0, true, false, false);
    ASSERT_EQ(again, t) << "the free tile is reused first";
    ASSERT_TRUE(t->TryPin()) << "published in its new cell";
    EXPECT_NE(db->GetSlot(0, 0)->tile.load(), t) << "the old cell's holder sees the change and lets go";
    t->Unpin();
    EXPECT_EQ(db->GetSlot(0, 0)->PinTile(), nullptr);
}

TEST_F(TileManagerTest, WithEveryTileHeldBrieflyALoadGoesOneBeyondTheBudget)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 3, 240 * 3);
    std::vector<ITile*> held;
    for (int i = 0; i < 8; ++i)
    {
        ITile* t = db->load_tile(short(i % 3), short(i / 3), true, false, false);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(db->GetSlot(i % 3, i / 3)->PinTile(), t);
        held.push_back(t);
    }
    EXPECT_NE(db->load_tile(2, 2, true, false, false), nullptr) << "no failed access";
    EXPECT_EQ(Manager()->tileCount.load(), 9u);
    for (ITile* t : held)
        t->Unpin();
}

TEST_F(TileManagerTest, AGivenUpTileKeepsItsRecordForTheNextTile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240);
    ITile* t = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(db->load_tile(1, 0, true, false, false), nullptr); // used later: (0, 0) goes first
    uint32_t count = Manager()->tileCount.load();
    ASSERT_EQ(Manager()->free_mem(kTileAccountingBytes), int64_t(kTileAccountingBytes));
    ASSERT_EQ(Manager()->tileCount.load(), count - 1);
    EXPECT_EQ(db->GetSlot(0, 0)->tile.load(), nullptr);
    // A holder that read the record from the cell before may still try it.
    EXPECT_FALSE(t->TryPin());
    EXPECT_EQ(t->pixels, nullptr);
    EXPECT_EQ(Manager()->AllocTile(), t) << "the record is used again";
    EXPECT_NE(t->pixels, nullptr);
    Manager()->FreeTile(t);
}
