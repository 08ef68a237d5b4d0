// Whole-database operations: resize, flush, undo, bounds, extra data.
#include "RIPTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using DatabaseOpsTest = RasterCoreTest;

namespace
{
uint32_t Pack(int top, int left, int bottom, int right)
{
    return (uint32_t(top) << 24) | (uint32_t(left) << 16) | (uint32_t(bottom) << 8) | uint32_t(right);
}
} // namespace

TEST_F(DatabaseOpsTest, ResizingMovesSlotsAndFailsWithoutChange)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480, 1);
    WritePattern(db, 11, 480, 480);
    ITile* corner = db->GetSlot(1, 1)->tile.load();
    ASSERT_NE(corner, nullptr);

    EXPECT_TRUE(db->resize_database(0, 0, 0, 0));
    EXPECT_EQ(CountPatternMismatches(db, 11, 480, 480), 0) << "every slot kept";
    EXPECT_FALSE(db->resize_database(0, -2, 0, 0)) << "no columns left";
    EXPECT_EQ(db->tilesAcross, 2);
    EXPECT_EQ(CountPatternMismatches(db, 11, 480, 480), 0);

    ASSERT_TRUE(db->resize_database(1, 1, 0, 0));
    EXPECT_EQ(db->tilesAcross, 3);
    EXPECT_EQ(db->tilesDown, 3);
    EXPECT_EQ(db->GetSlot(2, 2)->tile.load(), corner);
    EXPECT_EQ(corner->owner, db->GetSlot(2, 2));
    EXPECT_EQ(corner->rect.top, 480);
    EXPECT_EQ(corner->rect.left, 480);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(db->GetSlot(i, 0)->HasFlags(kSlotConstant)) << "new top row";
        EXPECT_TRUE(db->GetSlot(0, i)->HasFlags(kSlotConstant)) << "new left column";
    }
    EXPECT_EQ(db->GetPixel(0, 0), 1u);
    EXPECT_EQ(db->GetPixel(240 + 17, 240 + 33), PatternCell(11, 17, 33));

    // Cutting the first row and column gives their tiles back.
    ASSERT_TRUE(db->resize_database(-2, -2, 0, 0));
    EXPECT_EQ(db->tilesAcross, 1);
    EXPECT_EQ(db->GetSlot(0, 0)->tile.load(), corner);
    EXPECT_EQ(Manager()->free_tiles(), 3);
}

TEST_F(DatabaseOpsTest, FlushingWritesDirtyTilesHighestOffsetFirst)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(960, 480); // 8 slots, 6 written
    WritePattern(db, 1, 720, 480);
    db->flush_database();
    EXPECT_TRUE(db->GetSlot(0, 0)->tile.load()->flags.load() & kTileDirty) << "no swap file yet";
    ASSERT_TRUE(Manager()->open_temp_file());
    IPictureDatabase* small = NewDatabase(240, 240);
    uint32_t cell = 5;
    ASSERT_TRUE(small->pb_put(0, 0, 1, &cell));
    small->flush_database();
    EXPECT_TRUE(small->GetSlot(0, 0)->tile.load()->flags.load() & kTileDirty)
        << "fewer slots than the pool has tiles: nothing written";
    db->flush_database();
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FALSE(db->GetSlot(c, 0)->tile.load()->flags.load() & kTileDirty);
        EXPECT_TRUE(db->GetSlot(c, 0)->HasFlags(kSlotInSwap));
    }
    ITileControl a, b;
    a.swapOffset = b.swapOffset = 230400;
    EXPECT_FALSE(comp_tile_da(&a, &b));
    EXPECT_FALSE(comp_tile_da(&b, &a));
    b.swapOffset = 460800;
    EXPECT_TRUE(comp_tile_da(&b, &a));
}

TEST_F(DatabaseOpsTest, TouchingForUndoCopiesATileOnce)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(480, 240, 0);
    IPictureDatabase* undo = NewDatabase(480, 240, 0);
    WritePattern(layer, 4, 480, 240);
    ASSERT_TRUE(layer->TouchTile(undo, 1, 0));
    EXPECT_TRUE(undo->GetSlot(1, 0)->HasFlags(kSlotUndoTouched));
    EXPECT_EQ(undo->GetPixel(100, 300), PatternCell(4, 100, 300));
    uint32_t changed = 0xDEAD;
    ASSERT_TRUE(layer->pb_put(100, 300, 1, &changed));
    ASSERT_TRUE(layer->TouchTile(undo, 1, 0));
    EXPECT_EQ(undo->GetPixel(100, 300), PatternCell(4, 100, 300)) << "only the first touch copies";
    EXPECT_TRUE(undo->GetSlot(0, 0)->HasFlags(kSlotConstant)) << "untouched tiles are not saved";

    Rect undone = undo->GetUndoneRect();
    EXPECT_EQ(undone.top, 0);
    EXPECT_EQ(undone.left, 240);
    EXPECT_EQ(undone.bottom, 240);
    EXPECT_EQ(undone.right, 480);

    // Undo: the saved tiles change places with the layer's.
    Rect area{32767, 32767, -32767, -32767};
    layer->SwapTileArrays(undo, false, area);
    EXPECT_EQ(layer->GetPixel(100, 300), PatternCell(4, 100, 300));
    EXPECT_EQ(undo->GetPixel(100, 300), 0xDEADu);
    EXPECT_EQ(area.left, 240);
    EXPECT_EQ(area.right, 480);
    EXPECT_EQ(layer->GetSlot(1, 0)->tile.load()->owner, layer->GetSlot(1, 0));
    EXPECT_EQ(layer->GetSlot(1, 0)->tile.load()->database, layer);
}

TEST_F(DatabaseOpsTest, AnEmptyUndoHasAnEmptyRectangle)
{
    StartRasterCore();
    IPictureDatabase* undo = NewDatabase(480, 480);
    Rect r = undo->GetUndoneRect();
    EXPECT_EQ(r.top, 32767);
    EXPECT_EQ(r.left, 32767);
    EXPECT_EQ(r.bottom, -32767);
    EXPECT_EQ(r.right, -32767);
}

TEST_F(DatabaseOpsTest, AliasingHandsSwapCopiesToUndoAndBack)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(480, 480, 0);
    IPictureDatabase* undo = NewDatabase(480, 480, 0);
    WritePattern(layer, 12, 480, 480);
    ASSERT_TRUE(Manager()->open_temp_file());
    ASSERT_TRUE(layer->alias_db(true, undo, 0, 0, 1, 1));
    EXPECT_EQ(layer->aliasSource, undo);
    EXPECT_EQ(undo->aliasedBy, layer);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(layer->controls[i].HasFlags(kSlotAliased));
        EXPECT_TRUE(undo->controls[i].HasFlags(kSlotUndoTouched | kSlotInSwap));
    }
    // The undo database reads the content as it was, from the swap file.
    EXPECT_EQ(undo->GetPixel(300, 300), PatternCell(12, 300, 300));
    // A layer tile that left memory comes back from the undo database's slot.
    ITile* t = layer->GetSlot(1, 1)->tile.load();
    ASSERT_TRUE(Manager()->flush_tile(t, true));
    EXPECT_EQ(layer->GetPixel(300, 300), PatternCell(12, 300, 300));
    // A write ends the aliasing of that slot.
    uint32_t changed = 77;
    ASSERT_TRUE(layer->pb_put(10, 10, 1, &changed));
    EXPECT_FALSE(layer->GetSlot(0, 0)->HasFlags(kSlotAliased));

    EXPECT_EQ(undo->cleanup_aliased_pdb(), 0);
    EXPECT_EQ(layer->aliasSource, nullptr);
    EXPECT_FALSE(layer->GetSlot(1, 1)->HasFlags(kSlotAliased));
    EXPECT_EQ(CountPatternMismatches(layer, 12, 480, 480), 1) << "only the changed cell differs";
}

TEST_F(DatabaseOpsTest, AliasingATilePinnedElsewhereWaitsInsteadOfFailing)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(240, 240, 0);
    IPictureDatabase* undo = NewDatabase(240, 240, 0);
    WritePattern(layer, 21, 240, 240);
    ASSERT_TRUE(Manager()->open_temp_file());
    ITile* t = layer->GetSlot(0, 0)->tile.load();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->flags.load() & kTileDirty) << "it must be written before it is handed over";

    // A reader elsewhere holds the tile for a moment.
    t->Pin();
    std::atomic<bool> started{false}, finished{false};
    bool aliased = false;
    std::thread saver(
        [&]
        {
            started = true;
            aliased = layer->alias_db(true, undo, 0, 0, 0, 0);
            finished = true;
        });
    while (!started)
        std::this_thread::yield();
    // Long enough for a saver that gives up on a pin to have given up.
    for (int i = 0; i < 20000 && !finished; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(finished.load()) << "it waits for the holder";
    t->Unpin();
    saver.join();
    EXPECT_TRUE(aliased) << "a brief pin is no swap-file failure";
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(layer->GetSlot(0, 0)->HasFlags(kSlotAliased));
    EXPECT_TRUE(undo->GetSlot(0, 0)->HasFlags(kSlotUndoTouched | kSlotInSwap));
    EXPECT_EQ(CountPatternMismatches(undo, 21, 240, 240), 0) << "the undo step holds the content as it was";
    EXPECT_EQ(undo->cleanup_aliased_pdb(), 0);
}

TEST_F(DatabaseOpsTest, ATryOnAHeldTileChangesNothing)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(240, 240, 0);
    IPictureDatabase* undo = NewDatabase(240, 240, 0);
    WritePattern(layer, 22, 240, 240);
    WritePattern(undo, 23, 240, 240);
    ASSERT_TRUE(Manager()->open_temp_file());
    ITileControl* cell = layer->GetSlot(0, 0);
    ITileControl* saved = undo->GetSlot(0, 0);
    struct Case
    {
        const char* holder;
        ITile* pinned;
    };
    const Case cases[] = {{"the cell's own dirty tile", cell->tile.load()},
                          {"the undo cell's tile", saved->tile.load()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.holder);
        ASSERT_NE(c.pinned, nullptr);
        c.pinned->Pin();
        const uint32_t cellFlags = cell->flags.load(), savedFlags = saved->flags.load();
        ITile* const cellTile = cell->tile.load();
        ITile* const savedTile = saved->tile.load();
        EXPECT_EQ(ITileControl::try_alias_tile_for_undo(cell, saved), ITileControl::kAliasHeld);
        EXPECT_EQ(cell->flags.load(), cellFlags);
        EXPECT_EQ(saved->flags.load(), savedFlags);
        EXPECT_EQ(cell->tile.load(), cellTile);
        EXPECT_EQ(saved->tile.load(), savedTile);
        EXPECT_FALSE(cellTile->flags.load() & kTileLeaving) << "no claim is kept";
        EXPECT_FALSE(savedTile->flags.load() & kTileLeaving) << "no claim is kept";
        EXPECT_TRUE(cellTile->flags.load() & kTileDirty);
        c.pinned->Unpin();
    }
    EXPECT_EQ(ITileControl::try_alias_tile_for_undo(cell, saved), ITileControl::kAliasDone);
    EXPECT_TRUE(cell->HasFlags(kSlotAliased));
    // Giving back waits for a holder of the undo tile the same way.
    ITile* back = undo->load_tile(0, 0, false, false, true);
    ASSERT_NE(back, nullptr);
    back->Pin();
    EXPECT_EQ(ITileControl::try_unalias_tile_for_undo(cell, saved), ITileControl::kAliasHeld);
    EXPECT_TRUE(cell->HasFlags(kSlotAliased));
    back->Unpin();
    EXPECT_EQ(ITileControl::try_unalias_tile_for_undo(cell, saved), ITileControl::kAliasDone);
    EXPECT_FALSE(cell->HasFlags(kSlotAliased));
    EXPECT_EQ(CountPatternMismatches(layer, 22, 240, 240), 0);
}

TEST_F(DatabaseOpsTest, CopyingIntoUndoWithoutAliasing)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(480, 240, 0);
    IPictureDatabase* undo = NewDatabase(480, 240, 0);
    WritePattern(layer, 13, 480, 240);
    layer->FindTileDataBounds(layer->GetSlot(0, 0)->tile.load(), kBoundsBoth);
    ASSERT_TRUE(layer->alias_db(false, undo, 0, 0, 0, 1));
    EXPECT_EQ(layer->aliasSource, nullptr);
    EXPECT_EQ(undo->aliasedBy, layer);
    EXPECT_EQ(CountPatternMismatches(undo, 13, 480, 240), 0);
    EXPECT_EQ(undo->GetSlot(0, 0)->bounds[1], layer->GetSlot(0, 0)->bounds[1]);
    EXPECT_FALSE(layer->alias_db(false, undo, 0, 0, 0, 2)) << "outside the grid";
}

TEST_F(DatabaseOpsTest, DataBoundsOfATile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240, 0x00FFFFFFu);
    ITile* t = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    ITileControl* slot = db->GetSlot(0, 0);
    db->FindTileDataBounds(t, kBoundsBoth);
    EXPECT_EQ(slot->bounds[0], 0xFFFFFFFFu);
    EXPECT_EQ(slot->bounds[1], 0xFFFFFFFFu) << "all fill: nothing";

    t->pixels[5 * 240 + 7] = 0x00FFFFFEu; // colour only
    db->FindTileDataBounds(t, kBoundsBoth);
    EXPECT_EQ(slot->bounds[1], Pack(5, 7, 5, 7));
    EXPECT_EQ(slot->bounds[0], 0xFFFFFFFFu) << "the mask did not change";

    t->pixels[200 * 240 + 3] = 0x80FFFFFFu;
    t->pixels[9 * 240 + 230] = 0x10000000u;
    db->FindTileDataBounds(t, kBoundsBoth);
    EXPECT_EQ(slot->bounds[1], Pack(5, 3, 200, 230));
    EXPECT_EQ(slot->bounds[0], Pack(9, 3, 200, 230));
    db->FindTileDataBounds(t, kBoundsDataOnly);
    EXPECT_EQ(slot->bounds[0], Pack(5, 3, 200, 230)) << "mode 0 gives coverage the data rectangle";
    db->FindTileDataBounds(t, kBoundsCoverageOnly);
    EXPECT_EQ(slot->bounds[1], 0xEFEFu);
    EXPECT_EQ(slot->bounds[0], Pack(9, 3, 200, 230));

    t->flags.fetch_and(~uint32_t(kTileDirty));
    slot->bounds[0] = slot->bounds[1] = 1;
    db->FindTileDataBounds(t, kBoundsDataOnly);
    EXPECT_EQ(slot->bounds[1], 1u) << "a clean tile is not searched again";
}

TEST_F(DatabaseOpsTest, BoundsOfConstantTiles)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240, 0x00FFFFFFu);
    ITile* t = db->load_tile_read_only(0, 0);
    ASSERT_NE(t, nullptr);
    struct Case
    {
        uint32_t value, coverage, data;
    };
    const Case cases[] = {
        {0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {0x00123456u, 0xFFFFFFFFu, 0xEFEFu}, // same mask byte as the fill
        {0xFF123456u, 0xEFEFu, 0xEFEFu},
    };
    for (const Case& c : cases)
    {
        t->value = c.value;
        db->FindTileDataBounds(t, kBoundsBoth);
        EXPECT_EQ(db->GetSlot(0, 0)->bounds[0], c.coverage) << std::hex << c.value;
        EXPECT_EQ(db->GetSlot(0, 0)->bounds[1], c.data) << std::hex << c.value;
    }
}

TEST_F(DatabaseOpsTest, EdgesFromTheStoredWordOrThePixels)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240, 0);
    ITile* t = db->load_tile(0, 0, true, false, false);
    ASSERT_NE(t, nullptr);
    t->pixels[100 * 240 + 50] = 0x01000000u;
    t->pixels[150 * 240 + 60] = 0x00000001u;
    uint8_t limit = 239;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeTop, limit, false));
    EXPECT_EQ(limit, 100);
    limit = 239;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeLeft, limit, false));
    EXPECT_EQ(limit, 50);
    limit = 0;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeBottom, limit, false));
    EXPECT_EQ(limit, 150);
    limit = 0;
    EXPECT_TRUE(db->FindTileAlphaEdge(t, kEdgeBottom, limit, false));
    EXPECT_EQ(limit, 100) << "only the mask counts";
    limit = 0;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeRight, limit, false));
    EXPECT_EQ(limit, 60);
    limit = 50;
    EXPECT_FALSE(db->FindTileFullEdge(t, kEdgeTop, limit, false)) << "nothing above row 50";
    EXPECT_EQ(limit, 50);

    // A clean tile answers from its stored data word, unless the word says nothing.
    t->flags.fetch_and(~uint32_t(kTileDirty));
    db->GetSlot(0, 0)->bounds[1] = Pack(20, 21, 22, 23);
    limit = 239;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeTop, limit, false));
    EXPECT_EQ(limit, 20);
    limit = 0;
    EXPECT_TRUE(db->FindTileFullEdge(t, kEdgeRight, limit, false));
    EXPECT_EQ(limit, 23);
    db->GetSlot(0, 0)->bounds[1] = 0xFFFFFFFFu;
    limit = 0;
    EXPECT_TRUE(db->FindTileAlphaEdge(t, kEdgeBottom, limit, false));
    EXPECT_EQ(limit, 100) << "a bottom byte of 255 makes it scan the pixels";
    EXPECT_FALSE(db->FindTileAlphaEdge(nullptr, kEdgeTop, limit, false));
}

TEST_F(DatabaseOpsTest, TileBoundsOfTheWholeDatabase)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240 * 5, 240 * 4, 0x00FFFFFFu);
    int top = -1, left = -1, bottom = -1, right = -1;
    EXPECT_FALSE(db->FindDatabaseTileBounds(top, left, bottom, right, -1));
    EXPECT_EQ(top, 4) << "never written: top is the row count";
    uint32_t cell = 1;
    ASSERT_TRUE(db->pb_put(300, 500, 1, &cell));
    ASSERT_TRUE(db->pb_put(800, 1000, 1, &cell));
    ASSERT_TRUE(db->FindDatabaseTileBounds(top, left, bottom, right, -1));
    EXPECT_EQ(top, 1);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(bottom, 3);
    EXPECT_EQ(right, 4);
    db->GetSlot(0, 0)->value = 0x00FFFFFEu; // differs only outside the mask
    ASSERT_TRUE(db->FindDatabaseTileBounds(top, left, bottom, right, 0xFF000000));
    EXPECT_EQ(top, 1);
    ASSERT_TRUE(db->FindDatabaseTileBounds(top, left, bottom, right, -1));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
}

TEST_F(DatabaseOpsTest, ExtraDataFillsBeyondThePicture)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(300, 250, 0);
    db->FillExtraData(480, 480, 9);
    EXPECT_EQ(Manager()->tileCount.load(), 0u) << "the grid's own size: nothing";
    db->FillExtraData(300, 250, 9);
    EXPECT_EQ(db->GetPixel(249, 299), 0u);
    EXPECT_EQ(db->GetPixel(249, 300), 9u);
    EXPECT_EQ(db->GetPixel(250, 0), 9u);
    EXPECT_EQ(db->GetPixel(479, 479), 9u);
    EXPECT_EQ(db->GetPixel(0, 479), 9u);
}

TEST_F(DatabaseOpsTest, ClearingReturnsEverySlotToTheFill)
{
    StartRasterCore();
    LimitTiles(8);
    IPictureDatabase* db = NewDatabase(240 * 4, 240 * 3, 3);
    WritePattern(db, 14, 960, 720);
    db->ClearTiles();
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(db->controls[i].flags.load(), uint32_t(kSlotConstant));
        EXPECT_EQ(db->controls[i].value.load(), 3u);
        EXPECT_EQ(db->controls[i].tile.load(), nullptr);
    }
    EXPECT_EQ(Manager()->free_tiles(), int16_t(Manager()->tileCount.load()));
}

TEST_F(DatabaseOpsTest, SwappingTwoSlotsExchangesTheirContent)
{
    StartRasterCore();
    IPictureDatabase* a = NewDatabase(480, 240, 1);
    IPictureDatabase* b = NewDatabase(240, 240, 2);
    WritePattern(a, 15, 240, 240);
    a->swap_tile_identities(0, 0, b, 0, 0);
    EXPECT_EQ(b->GetPixel(7, 7), PatternCell(15, 7, 7));
    EXPECT_EQ(a->GetPixel(7, 7), 2u);
    EXPECT_EQ(b->GetSlot(0, 0)->tile.load()->database, b);
    a->swap_tile_identities(1, 0, b, 0, 0);
    EXPECT_EQ(a->GetPixel(7, 247), PatternCell(15, 7, 7));
    EXPECT_EQ(a->GetSlot(1, 0)->tile.load()->rect.left, 240);
}

TEST_F(DatabaseOpsTest, DebugTextListsEachTile)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240, 0xAB);
    uint32_t cell = 0x10;
    ASSERT_TRUE(db->pb_put(0, 0, 1, &cell));
    std::string text = db->GetDataAsText(242, 1, false);
    EXPECT_EQ(text.rfind("Tile: 0,0\n10 ab ab ", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find(" ab \nab ab "), std::string::npos) << "a line end after every 30 cells";
    // The right-hand tile holds the 2 cells left of the edge, its constant
    // slot made real by the load.
    EXPECT_TRUE(text.ends_with("Tile: 1,0\nab ab \n")) << text;
    EXPECT_FALSE(db->GetSlot(1, 0)->HasFlags(kSlotConstant));
    EXPECT_EQ(db->GetPixel(0, 241), 0xABu);
}
