// Picture databases: set-up, the loader, rows and single cells.
#include "RIPTestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

using PictureDatabaseTest = RasterCoreTest;

TEST_F(PictureDatabaseTest, TheGridRoundsUpToWholeTiles)
{
    struct Case
    {
        short width, height;
        int16_t across, down;
    };
    const Case cases[] = {
        {240, 240, 1, 1}, {241, 1, 2, 1}, {0, 0, 0, 0}, {4000, 4000, 17, 17}, {1, 481, 1, 3}};
    for (const Case& c : cases)
    {
        IPictureDatabase* db = NewDatabase(c.width, c.height);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->valid, 1) << c.width << "x" << c.height << " is valid, even empty";
        EXPECT_EQ(db->tilesAcross, c.across);
        EXPECT_EQ(db->tilesDown, c.down);
    }
    IPictureDatabase bad;
    EXPECT_FALSE(bad.new_database(-500, 10, 0, tile_data_pixels, 0, 0));
    EXPECT_EQ(bad.valid, 0);
}

TEST_F(PictureDatabaseTest, ValueRangesFollowTheDataType)
{
    struct Case
    {
        tile_data_type type;
        double min, max;
        double expectMin, expectMax;
    };
    const Case cases[] = {
        {tile_data_integers, 0, 0, -2147483647.0, 2147483647.0},
        {tile_data_integers, 0, 1, 0, 1},
        {tile_data_floats, 1e-40, -1e-40, -3.4028234663852886e38, 3.4028234663852886e38},
        {tile_data_pixels, 0, 0, 0, 0},
        {tile_data_dye, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(10, 10, 7, c.type, c.min, c.max);
        databases.push_back(db);
        EXPECT_EQ(db->dataType, c.type);
        EXPECT_EQ(db->minValue, c.expectMin) << int(c.type);
        EXPECT_EQ(db->maxValue, c.expectMax) << int(c.type);
        EXPECT_EQ(db->fillValue, 7u);
        IPictureDatabase* copy = RIP_instance()->CreatePictureDatabase(20, 20, db);
        databases.push_back(copy);
        EXPECT_EQ(copy->dataType, c.type);
        EXPECT_EQ(copy->minValue, db->minValue);
        EXPECT_EQ(copy->fillValue, 7u);
    }
}

TEST_F(PictureDatabaseTest, ANeverWrittenDatabaseReadsItsFillWithoutTiles)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(1000, 700, 0xFF102030u);
    std::vector<uint32_t> row(1000, 0);
    for (int y = 0; y < 700; y += 37)
    {
        ASSERT_TRUE(db->pb_get(short(y), 0, 1000, row.data()));
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint32_t v) { return v == 0xFF102030u; }));
    }
    EXPECT_EQ(db->GetPixel(699, 999), 0xFF102030u);
    EXPECT_EQ(Manager()->tileCount.load(), 0u) << "constant tiles cost no memory";
}

TEST_F(PictureDatabaseTest, LoadingAConstantSlotForWritingFillsItsTile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480, 0x01020304u);
    ITile* t = db->load_tile(1, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(std::all_of(t->pixels, t->pixels + kTileCells, [](uint32_t v) { return v == 0x01020304u; }));
    ITileControl* slot = db->GetSlot(1, 0);
    EXPECT_FALSE(slot->HasFlags(kSlotConstant));
    EXPECT_TRUE(t->flags.load() & kTileDirty);
    EXPECT_EQ(t->owner, slot);
    EXPECT_EQ(t->database, db);
    EXPECT_EQ(t->rect.top, 0);
    EXPECT_EQ(t->rect.left, 240);
    EXPECT_EQ(t->rect.bottom, 240);
    EXPECT_EQ(t->rect.right, 480);
    EXPECT_EQ(db->GetLoadTile(0, 1, false, nullptr), t) << "row first, the same slot";
    EXPECT_EQ(db->load_tile(2, 0, false, false, false), nullptr) << "outside the grid";
    EXPECT_EQ(db->load_tile(0, -1, false, false, false), nullptr);
}

TEST_F(PictureDatabaseTest, ReadingAConstantSlotSharesAConstantTileOfThatValue)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240, 0x00FFFFFFu);
    ITile* first = db->load_tile_read_only(0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags.load() & kTileConstant);
    EXPECT_TRUE(db->GetSlot(0, 0)->HasFlags(kSlotConstant)) << "reading keeps the slot constant";
    ITile* second = db->load_tile_read_only(1, 0);
    EXPECT_EQ(second, first) << "the constant tile moves over instead of being filled again";
    EXPECT_EQ(db->GetSlot(0, 0)->tile.load(), nullptr);
    EXPECT_EQ(Manager()->tileCount.load(), 1u);
    EXPECT_TRUE(std::all_of(second->pixels, second->pixels + kTileCells,
                            [](uint32_t v) { return v == 0x00FFFFFFu; }));
}

TEST_F(PictureDatabaseTest, RunsAreRefusedWholeWhenTheyLeaveTheGrid)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480, 0);
    std::vector<uint32_t> row(481, 0xABCDEF01u);
    EXPECT_FALSE(db->pb_put(0, 0, 481, row.data())) << "one beyond the grid";
    EXPECT_FALSE(db->pb_put(-1, 0, 10, row.data()));
    EXPECT_FALSE(db->pb_put(480, 0, 10, row.data()));
    EXPECT_FALSE(db->pb_put(0, -1, 10, row.data()));
    EXPECT_FALSE(db->pb_put(0, 0, -1, row.data()));
    EXPECT_FALSE(db->pb_put(0, 0, 10, nullptr));
    EXPECT_EQ(Manager()->tileCount.load(), 0u) << "nothing written";
    EXPECT_TRUE(db->pb_put(0, 0, 480, row.data())) << "exactly to the edge";
    EXPECT_EQ(db->GetPixel(0, 479), 0xABCDEF01u);
    EXPECT_FALSE(db->pb_get(0, 1, 480, row.data()));
    EXPECT_FALSE(Manager()->GetTileAccessError())
        << "a refused run is the caller's error, not a tile failure";
}

TEST_F(PictureDatabaseTest, ARunIsCutIntoOneSegmentPerTile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240 * 5, 240);
    std::vector<uint32_t> row(482);
    for (int i = 0; i < 482; ++i)
        row[size_t(i)] = 1000 + uint32_t(i);
    ASSERT_TRUE(db->pb_put(5, 239, 482, row.data()));
    EXPECT_EQ(Manager()->tileCount.load(), 4u) << "1, 240, 240 and 1 cells";
    EXPECT_EQ(db->GetPixel(5, 239), 1000u);
    EXPECT_EQ(db->GetPixel(5, 240), 1001u);
    EXPECT_EQ(db->GetPixel(5, 720), 1481u);
    EXPECT_EQ(db->GetPixel(5, 238), 0u);
    EXPECT_EQ(db->GetPixel(5, 721), 0u);
    EXPECT_TRUE(db->GetSlot(4, 0)->HasFlags(kSlotConstant));

    IPictureDatabase* other = NewDatabase(240 * 5, 240);
    ASSERT_TRUE(other->pb_put(0, 240, 240, row.data()));
    EXPECT_EQ(Manager()->tileCount.load(), 5u) << "exactly one more tile";
    EXPECT_TRUE(other->GetSlot(0, 0)->HasFlags(kSlotConstant));
    EXPECT_TRUE(other->GetSlot(2, 0)->HasFlags(kSlotConstant));

    std::vector<uint32_t> back(482, 7);
    ASSERT_TRUE(db->pb_get(5, 239, 482, back.data()));
    EXPECT_EQ(back, row);
}

TEST_F(PictureDatabaseTest, EveryDataTypeRoundTripsAcrossTileBoundaries)
{
    StartRasterCore();
    const tile_data_type types[] = {tile_data_pixels, tile_data_integers, tile_data_floats, tile_data_dye};
    uint32_t seed = 1;
    for (tile_data_type type : types)
    {
        IPictureDatabase* db = NewDatabase(1000, 700, 0x3F800000u, type);
        WritePattern(db, seed, 1000, 700);
        EXPECT_EQ(CountPatternMismatches(db, seed, 1000, 700), 0) << "type " << int(type);
        ++seed;
    }
}

TEST_F(PictureDatabaseTest, MaskPixelsOfConstantSlotsComeFromTheirBytes)
{
    StartRasterCore();
    // A packed mask 1,920 values wide lives in a database 480 cells wide.
    IPictureDatabase* db = NewDatabase(480, 240, 0x44332211u);
    EXPECT_EQ(db->GetMaskPixel(0, 962), 0x33000000u) << "byte 2 of the value";
    EXPECT_EQ(db->GetMaskPixel(0, 960), 0x11000000u) << "byte 0";
    uint32_t cell = 0xDDCCBBAAu;
    ASSERT_TRUE(db->pb_put(3, 1, 1, &cell));
    EXPECT_EQ(db->GetMaskPixel(3, 4), 0xAA000000u);
    EXPECT_EQ(db->GetMaskPixel(3, 7), 0xDD000000u);
}

TEST_F(PictureDatabaseTest, DisposingHandsEveryTileBack)
{
    StartRasterCore();
    IPictureDatabase* db = RIP_instance()->CreatePictureDatabase(720, 480, 0, tile_data_pixels, 0, 0);
    WritePattern(db, 77, 720, 480);
    EXPECT_EQ(Manager()->tileCount.load(), 6u);
    EXPECT_EQ(Manager()->free_tiles(), 0);
    EXPECT_TRUE(db->dispose_database());
    EXPECT_EQ(Manager()->free_tiles(), 6);
    EXPECT_EQ(RIP_instance()->GetRIPInfo().freeUnlockedTiles, 6);
    IPictureDatabase never;
    EXPECT_FALSE(never.dispose_database()) << "not valid: nothing happens";
}

TEST_F(PictureDatabaseTest, TilesGoToTheSwapFileAndComeBackBitForBit)
{
    StartRasterCore();
    LimitTiles(16);
    IPictureDatabase* db = NewDatabase(2400, 2400); // 100 tiles
    WritePattern(db, 2024, 2400, 2400);
    EXPECT_LE(Manager()->tileCount.load(), 16u);
    EXPECT_TRUE(Manager()->GetTempFileOpen());
    EXPECT_EQ(SwapFiles().size(), 1u);
    EXPECT_EQ(CountPatternMismatches(db, 2024, 2400, 2400), 0);
    // Columns read the tiles back in another order.
    std::vector<uint32_t> column(2400);
    for (int x = 0; x < 2400; x += 239)
    {
        ASSERT_TRUE(db->pb_get_column(0, short(x), 2400, column.data()));
        for (int y = 0; y < 2400; ++y)
            ASSERT_EQ(column[size_t(y)], PatternCell(2024, y, x)) << y << "," << x;
    }
    EXPECT_FALSE(Manager()->GetDiskError());
    EXPECT_FALSE(Manager()->GetTempFileOverflow());
    EXPECT_FALSE(Manager()->GetTileAccessError());
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PictureDatabaseTest, EvictedConstantTilesBecomeConstantSlots)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(2400, 240); // 10 tiles in a row
    std::vector<uint32_t> row(2400);
    for (int x = 0; x < 2400; ++x)
        row[size_t(x)] = 0x00FF0000u + uint32_t(x / 240);
    for (int y = 0; y < 240; ++y)
        ASSERT_TRUE(db->pb_put(short(y), 0, 2400, row.data()));
    int evicted = 0;
    for (int c = 0; c < 10; ++c)
    {
        ITileControl* slot = db->GetSlot(c, 0);
        if (slot->tile.load())
            continue;
        ++evicted;
        EXPECT_TRUE(slot->HasFlags(kSlotConstant)) << "tile " << c << " was written as its value";
        EXPECT_FALSE(slot->HasFlags(kSlotInSwap)) << "and its swap slot given back";
        EXPECT_EQ(slot->value.load(), 0x00FF0000u + uint32_t(c));
    }
    EXPECT_GE(evicted, 2);
    std::vector<uint32_t> back(2400);
    ASSERT_TRUE(db->pb_get(100, 0, 2400, back.data()));
    EXPECT_EQ(back, row);
}

TEST_F(PictureDatabaseTest, ARunWhoseTileCannotBeHadIsReported)
{
    StartRasterCore();
    LimitTiles(8);
    std::vector<ITile*> grabbed;
    for (int i = 0; i < 8; ++i)
    {
        grabbed.push_back(Manager()->grab_tile());
        ASSERT_NE(grabbed.back(), nullptr);
    }
    IPictureDatabase* db = NewDatabase(480, 240, 5);
    std::vector<uint32_t> row(480, 9), back(480, 1);
    EXPECT_FALSE(db->pb_put(0, 0, 480, row.data()));
    EXPECT_FALSE(db->pb_put(1, 0, 480, row.data()));
    EXPECT_TRUE(Manager()->GetTileAccessError());
    EXPECT_EQ(alerts, std::vector<short>{75}) << "one alert while the latch is set";
    EXPECT_TRUE(db->pb_get(0, 0, 480, back.data())) << "constant slots need no tile";
    EXPECT_EQ(back[0], 5u);

    // One tile serves both segments: the first goes to the swap file.
    Manager()->SetTileAccessError(false);
    Manager()->ungrab_tile(grabbed[0]);
    EXPECT_TRUE(db->pb_put(0, 0, 480, row.data()));
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(db->GetPixel(0, 0), 9u);
    EXPECT_EQ(db->GetPixel(0, 240), 9u);
    EXPECT_EQ(db->GetPixel(1, 0), 5u);
    for (ITile* t : grabbed)
        Manager()->ungrab_tile(t);
}

TEST_F(PictureDatabaseTest, AReadWhoseTileCannotComeBackIsReported)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(480, 240, 5);
    std::vector<uint32_t> row(480), back(480, 1);
    for (int x = 0; x < 480; ++x)
        row[size_t(x)] = uint32_t(x) * 7u;
    ASSERT_TRUE(db->pb_put(0, 0, 480, row.data()));

    // Taking every tile of the budget sends the painted ones to the swap file.
    std::vector<ITile*> grabbed;
    for (int i = 0; i < 8; ++i)
    {
        grabbed.push_back(Manager()->grab_tile());
        ASSERT_NE(grabbed.back(), nullptr);
    }
    ASSERT_EQ(db->controls[0].tile.load(), nullptr);
    EXPECT_FALSE(db->pb_get(0, 0, 480, back.data())) << "no tile to read the cells into";
    EXPECT_TRUE(Manager()->GetTileAccessError());
    EXPECT_EQ(alerts, std::vector<short>{75});

    // Once a tile is free again the same cells come back.
    Manager()->SetTileAccessError(false);
    for (ITile* t : grabbed)
        Manager()->ungrab_tile(t);
    ASSERT_TRUE(db->pb_get(0, 0, 480, back.data()));
    EXPECT_EQ(back, row);
    EXPECT_FALSE(Manager()->GetTileAccessError());
}

TEST_F(PictureDatabaseTest, FreeingADatabaseReleasesItsSwapSlots)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(2400, 480); // 20 tiles
    WritePattern(db, 3, 2400, 480);
    int inSwap = 0;
    for (int i = 0; i < 20; ++i)
        inSwap += db->controls[i].HasFlags(kSlotInSwap);
    EXPECT_GT(inSwap, 0);
    db->free_database();
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(db->controls[i].flags.load(), uint32_t(kSlotConstant));
        EXPECT_EQ(db->controls[i].tile.load(), nullptr);
    }
    uint64_t used = 0;
    for (uint64_t i = 0; i < Manager()->slotCount.load(); ++i)
        used += Manager()->slotMap[i];
    EXPECT_EQ(used, 0u) << "every slot is free again";
}

TEST_F(PictureDatabaseTest, LongRunsAtAnyColumnLandExactly)
{
    // A large database and long runs: the rows stream past the cache.
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(2400, 240 * 7, 0xEEEEEEEEu); // 70 slots
    for (int column : {0, 1, 7, 239, 240, 333})
    {
        const int count = 2400 - column - 5;
        std::vector<uint32_t> row(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            row[size_t(i)] = PatternCell(uint32_t(column), column, i);
        ASSERT_TRUE(db->pb_put(short(column), short(column), short(count), row.data()));
        std::vector<uint32_t> back(2400);
        ASSERT_TRUE(db->pb_get(short(column), 0, 2400, back.data()));
        for (int x = 0; x < 2400; ++x)
        {
            uint32_t expected = x < column || x >= column + count ? 0xEEEEEEEEu : row[size_t(x - column)];
            ASSERT_EQ(back[size_t(x)], expected) << "column " << column << ", cell " << x;
        }
    }
}

// The brush engine pins a tile for the whole of a dab; the core's own short
// pins of the same tile (a scanline read, a load that keeps a tile, the undo
// touch) must not end that hold, nor may the pool take the tile meanwhile.
TEST_F(PictureDatabaseTest, ATileAnotherHolderPinnedOutlivesTheCoresOwnPins)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(2400, 240); // 10 tiles in a row
    IPictureDatabase* undo = NewDatabase(2400, 240);
    std::vector<uint32_t> row(2400);
    for (int x = 0; x < 2400; ++x)
        row[size_t(x)] = uint32_t(x) * 2654435761u;
    ASSERT_TRUE(db->pb_put(7, 0, 2400, row.data()));
    ITile* held = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(held, nullptr);
    held->Pin();

    std::vector<uint32_t> pad(16, 0);
    {
        ScanLineIter iter;
        ASSERT_TRUE(db->pb_get_scanline(7, 0, 480, pad.data(), iter));
        EXPECT_EQ(held->PinCount(), 2);
    }
    EXPECT_NE(db->GetLoadTile(0, 6, false, held), nullptr);
    EXPECT_TRUE(db->TouchTile(undo, 0, 0));
    EXPECT_EQ(held->PinCount(), 1);
    EXPECT_TRUE(held->flags.load() & kTilePinned) << "the core's unpins left the other hold in force";

    // Pressure: every other tile of both databases written, twice over.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < 240; y += 60)
        {
            ASSERT_TRUE(db->pb_put(short(y), 240, 2160, row.data() + 240));
            ASSERT_TRUE(undo->pb_put(short(y), 0, 2400, row.data()));
        }
    EXPECT_EQ(db->GetSlot(0, 0)->tile.load(), held) << "a pinned tile is never taken";
    EXPECT_EQ(held->Row(7)[5], row[5]);
    held->Unpin();
    EXPECT_EQ(held->PinCount(), 0);
    EXPECT_FALSE(held->flags.load() & kTilePinned);
    std::vector<uint32_t> back(2400);
    ASSERT_TRUE(db->pb_get(7, 0, 240, back.data()));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 240, row.begin()));
}
