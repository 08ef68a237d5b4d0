// Tiles and tile controls.
#include "RIPTestSupport.h"

#include <algorithm>
#include <cstring>

using TileTest = RasterCoreTest;

TEST_F(TileTest, ANewControlIsEmptyAndItsCachesComeStale)
{
    ITileControl cell;
    EXPECT_EQ(cell.bounds[0], 0xEFEFu);
    EXPECT_EQ(cell.bounds[1], 0xEFEFu);
    EXPECT_EQ(cell.tile.load(), nullptr);
    EXPECT_EQ(cell.flags.load(), 0u);
    EXPECT_EQ(cell.swapOffset, 0u);
    for (int type = 0; type < 4; ++type)
    {
        void* buffer = nullptr;
        EXPECT_TRUE(cell.GetCacheTile(ITileControl::cache_type(type), buffer)) << "type " << type;
        ASSERT_NE(buffer, nullptr);
        cell.ValidateCache(ITileControl::cache_type(type));
        void* again = nullptr;
        EXPECT_FALSE(cell.GetCacheTile(ITileControl::cache_type(type), again)) << "valid after ValidateCache";
        EXPECT_EQ(again, buffer);
    }
    cell.RGetTile(false);
    void* buffer = nullptr;
    EXPECT_TRUE(cell.GetCacheTile(ITileControl::kCacheFull, buffer))
        << "a possible writer makes caches stale";
    EXPECT_EQ(cell.RGetTile(true), nullptr);
}

TEST_F(TileTest, CacheMemoryCountsTheBuffersThatExist)
{
    ITileControl cell;
    void* buffer;
    cell.GetCacheTile(ITileControl::kCacheFull, buffer);
    cell.GetCacheTile(ITileControl::kCacheEighth, buffer);
    EXPECT_EQ(cell.GetCacheMemoryAllocated(), 58500u);
    ITileControl other;
    other = cell;
    EXPECT_EQ(other.GetCacheMemoryAllocated(), 0u) << "caches are never shared";
    cell.DisposeCache();
    EXPECT_EQ(cell.GetCacheMemoryAllocated(), 0u);
}

TEST_F(TileTest, AssignmentCopiesContentAndClearKeepsBounds)
{
    ITileControl a, b;
    a.flags = kSlotInSwap | kSlotUndoTouched;
    a.value = 0x11223344;
    a.swapOffset = 230400 * 3;
    a.bounds[0] = 1;
    a.bounds[1] = 2;
    b = a;
    EXPECT_EQ(b.flags.load(), a.flags.load());
    EXPECT_EQ(b.value.load(), 0x11223344u);
    EXPECT_EQ(b.swapOffset, 230400u * 3);
    EXPECT_EQ(b.bounds[1], 2u);
    b.Clear();
    EXPECT_EQ(b.flags.load(), 0u);
    EXPECT_EQ(b.value.load(), 0u);
    EXPECT_EQ(b.swapOffset, 0u);
    EXPECT_EQ(b.bounds[0], 1u);
}

TEST_F(TileTest, DebugTextOfATile)
{
    ITile* t = Manager()->AllocTile();
    ASSERT_NE(t, nullptr);
    ITileControl owner;
    struct Case
    {
        int width, height;
        bool checksum;
        std::string expected;
    };
    std::string thirtyZeros;
    for (int i = 0; i < 30; ++i)
        thirtyZeros += "0 ";
    std::fill_n(t->pixels, kTileCells, 0u);
    EXPECT_EQ(t->GetDataAsText(4, 1, false), "No Tile Control!");
    t->owner = &owner;
    const Case cases[] = {
        {30, 1, false, thirtyZeros + "\n\n"},
        {0, 3, false, "\n\n\n"},
        {2, 1, true, "1\n"}, // (0 ^ 0) + (1 ^ 0)
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->GetDataAsText(c.width, c.height, c.checksum), c.expected)
            << c.width << "x" << c.height << (c.checksum ? " checksum" : "");
    t->pixels[1] = 0xAB;
    EXPECT_EQ(t->GetDataAsText(2, 1, false), "0 ab \n");
    owner.flags = kSlotConstant;
    t->value = 0xFF00;
    EXPECT_EQ(t->GetDataAsText(2, 1, false), "Const tile, const value = ff00\n");
    t->owner = nullptr;
    Manager()->FreeTile(t);
}

TEST_F(TileTest, TouchStampsOddValuesAndListsTheTileOnce)
{
    ITile* t = Manager()->AllocTile();
    ASSERT_NE(t, nullptr);
    uint32_t before = ITile::LRU.load();
    t->Touch();
    EXPECT_EQ(t->lruStamp.load(), before);
    EXPECT_EQ(t->lruStamp.load() % 2, 1u) << "stamps are odd, so 0 means never touched";
    EXPECT_EQ(ITile::LRU.load(), before + 2);
    t->Touch();
    EXPECT_EQ(countqueue(&Manager()->touched), 1) << "a tile touched twice is listed once";
    t->init_tile();
    EXPECT_EQ(countqueue(&Manager()->touched), 0);
    EXPECT_EQ(t->lruStamp.load(), 0u);
    EXPECT_EQ(t->flags.load(), uint32_t(kTileFree | kTileLeaving)) << "in no cell: nobody may pin it";
    Manager()->FreeTile(t);
}

TEST_F(TileTest, DirtyTileTakesAConstantTileOffTheConstantList)
{
    ITile* t = Manager()->AllocTile();
    ASSERT_NE(t, nullptr);
    ITileControl cell;
    cell.flags = kSlotConstant | kSlotAliased;
    t->flags = kTileConstant;
    t->value = 0x1234;
    Manager()->UpdateConstiness(t);
    ASSERT_EQ(Manager()->FindConstTile(0x1234), t);
    cell.DirtyTile(t);
    EXPECT_EQ(cell.flags.load(), 0u) << "no longer constant nor aliased";
    EXPECT_EQ(t->flags.load(), uint32_t(kTileDirty));
    EXPECT_EQ(t->value, 0x1234u) << "the value stays";
    EXPECT_EQ(Manager()->FindConstTile(0x1234), nullptr);
    EXPECT_TRUE(Manager()->constantTiles.empty());
    t->flags = 0;
    Manager()->FreeTile(t);
}

TEST_F(TileTest, AliasingWithoutASwapFileChangesNothing)
{
    ITileControl cell, undo;
    cell.flags = kSlotInSwap;
    cell.swapOffset = 230400;
    EXPECT_FALSE(Manager()->GetTempFileOpen());
    EXPECT_FALSE(ITileControl::alias_tile_for_undo(&cell, &undo));
    EXPECT_EQ(cell.flags.load(), uint32_t(kSlotInSwap));
    EXPECT_EQ(cell.swapOffset, 230400u);
    EXPECT_EQ(undo.flags.load(), 0u);
}

TEST_F(TileTest, AliasAndUnaliasGiveBackTheSlotsTheCellsHad)
{
    StartRasterCore();
    ITileControl cell, undo;
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&cell));
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(&undo));
    const uint64_t cellOffset = cell.swapOffset, undoOffset = undo.swapOffset;
    cell.value = 7;
    ASSERT_TRUE(ITileControl::alias_tile_for_undo(&cell, &undo));
    EXPECT_EQ(undo.swapOffset, cellOffset) << "the undo cell owns the copy as it was";
    EXPECT_EQ(cell.swapOffset, undoOffset);
    EXPECT_TRUE(cell.HasFlags(kSlotAliased));
    EXPECT_EQ(undo.value.load(), 7u);
    ASSERT_TRUE(ITileControl::unalias_tile_for_undo(&cell, &undo));
    EXPECT_EQ(cell.swapOffset, cellOffset);
    EXPECT_EQ(undo.swapOffset, undoOffset);
    EXPECT_TRUE(cell.HasFlags(kSlotInSwap));
    EXPECT_TRUE(undo.HasFlags(kSlotInSwap));
    EXPECT_FALSE(cell.HasFlags(kSlotAliased));
    EXPECT_FALSE(ITileControl::unalias_tile_for_undo(&cell, &undo)) << "no longer aliased";
    Manager()->free_tile_in_temp_file(&cell);
    Manager()->free_tile_in_temp_file(&undo);
}

TEST_F(TileTest, CellsWithLostContentAreNotAliased)
{
    StartRasterCore();
    ASSERT_TRUE(Manager()->open_temp_file());
    ITileControl cell, undo;
    cell.flags = kSlotLost;
    EXPECT_FALSE(ITileControl::alias_tile_for_undo(&cell, &undo));
}

TEST_F(TileTest, CleansingACellFreesItsTileAndItsSlot)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240);
    uint32_t row[240];
    std::fill_n(row, 240, 0x00ABCDEFu);
    row[3] = 1;
    ASSERT_TRUE(db->pb_put(0, 0, 240, row));
    ITileControl* cell = db->GetSlot(0, 0);
    ITile* t = cell->tile.load();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Manager()->allocate_tile_in_temp_file(cell));
    cell->cleanse_undo_tile();
    EXPECT_EQ(cell->tile.load(), nullptr);
    EXPECT_FALSE(cell->HasFlags(kSlotInSwap));
    EXPECT_EQ(cell->swapOffset, 0u);
    EXPECT_EQ(t->flags.load(), uint32_t(kTileFree | kTileLeaving)) << "in no cell: nobody may pin it";
    EXPECT_EQ(reinterpret_cast<ITile*>(Manager()->pool.next), t) << "next to be reused";
}
