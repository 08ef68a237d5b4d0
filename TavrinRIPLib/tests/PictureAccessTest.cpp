// Runs of part cells, runs beyond the grid, columns, packed masks,
// rectangles, zero-copy rows and unaligned tiles.
#include "RIPTestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

using PictureAccessTest = RasterCoreTest;

TEST_F(PictureAccessTest, AlphaAndColourWritesTouchOnlyTheirPart)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240, 0x00112233u);
    uint32_t source[3] = {0x80AABBCCu, 0x80AABBCCu, 0x80AABBCCu};
    ASSERT_TRUE(db->pb_put_alpha(0, 239, 2, source));
    EXPECT_EQ(db->GetPixel(0, 239), 0x80112233u) << "the old colour under the new mask";
    EXPECT_EQ(db->GetPixel(0, 240), 0x80112233u);
    ASSERT_TRUE(db->pb_put_nomask(1, 0, 1, source));
    EXPECT_EQ(db->GetPixel(1, 0), 0x00AABBCCu) << "the new colour under the old mask";
    EXPECT_FALSE(db->pb_put_alpha(0, 479, 2, source));
}

TEST_F(PictureAccessTest, ExtendedReadsFillWhatLiesOutsideTheGrid)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240, 0x0000FFFFu);
    uint32_t cell = 42;
    ASSERT_TRUE(db->pb_put(10, 0, 1, &cell));
    std::vector<uint32_t> out(300, 1);
    ASSERT_TRUE(db->pb_get_extended(10, -5, 3, out.data()));
    EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + 4),
              (std::vector<uint32_t>{0xFFFF, 0xFFFF, 0xFFFF, 1}))
        << "three fills, nothing read";
    ASSERT_TRUE(db->pb_get_extended(10, -2, 250, out.data()));
    EXPECT_EQ(out[1], 0xFFFFu);
    EXPECT_EQ(out[2], 42u);
    EXPECT_EQ(out[3], 0xFFFFu);
    EXPECT_EQ(out[249], 0xFFFFu) << "beyond the right edge";
    std::fill(out.begin(), out.end(), 1);
    ASSERT_TRUE(db->pb_get_extended(-1, 0, 5, out.data()));
    EXPECT_EQ(out[4], 0xFFFFu);
    ASSERT_TRUE(db->pb_get_column_extended(8, 0, 5, out.data()));
    EXPECT_EQ(out[2], 42u);
    ASSERT_TRUE(db->pb_get_column_extended(-3, 0, 300, out.data()));
    EXPECT_EQ(out[0], 0xFFFFu);
    EXPECT_EQ(out[13], 42u);
    EXPECT_EQ(out[299], 0xFFFFu) << "below the grid";
}

TEST_F(PictureAccessTest, CombinedReadsTakeEachTileFromWhereItWasSaved)
{
    StartRasterCore();
    IPictureDatabase* layer = NewDatabase(480, 240, 1);
    IPictureDatabase* undo = NewDatabase(480, 240, 2);
    std::vector<uint32_t> row(480, 3);
    ASSERT_TRUE(layer->pb_put(0, 0, 480, row.data()));
    undo->GetSlot(1, 0)->SetFlags(kSlotUndoTouched);
    std::vector<uint32_t> out(480);
    ASSERT_TRUE(undo->pb_get_combined(layer, 0, 0, 480, out.data()));
    EXPECT_EQ(out[0], 3u) << "from the layer";
    EXPECT_EQ(out[240], 2u) << "a saved tile of the undo database wins";
    IPictureDatabase* other = NewDatabase(720, 240);
    EXPECT_FALSE(undo->pb_get_combined(other, 0, 0, 10, out.data())) << "grids must match";
}

TEST_F(PictureAccessTest, ColumnsCrossTileRows)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 720, 5);
    std::vector<uint32_t> column(600), back(600);
    for (int i = 0; i < 600; ++i)
        column[size_t(i)] = uint32_t(i) + 100;
    ASSERT_TRUE(db->pb_put_column(100, 300, 600, column.data()));
    ASSERT_TRUE(db->pb_get_column(100, 300, 600, back.data()));
    EXPECT_EQ(back, column);
    EXPECT_EQ(db->GetPixel(99, 300), 5u);
    EXPECT_EQ(db->GetPixel(100, 300), 100u);
    EXPECT_EQ(db->GetPixel(699, 300), 699u);
    EXPECT_FALSE(db->pb_put_column(200, 300, 600, column.data())) << "runs past the bottom are refused";
}

TEST_F(PictureAccessTest, MaskRunsMoveOneByteOfEachWord)
{
    StartRasterCore();
    // 1,200 mask values across two tile columns.
    IPictureDatabase* db = NewDatabase(300, 240, 0x00000010u);
    std::vector<uint32_t> words(1200, 0x11223344u);
    ASSERT_TRUE(db->pb_get_mask(0, 0, 1200, words.data(), 3, true));
    EXPECT_EQ(words[0], 0xEF223344u) << "a constant slot gives its lowest byte, inverted";
    std::vector<uint32_t> source(1200);
    for (int i = 0; i < 1200; ++i)
        source[size_t(i)] = uint32_t(i & 0xFF) << 8;
    ASSERT_TRUE(db->pb_put_mask(5, 0, 1200, source.data(), 1, false));
    EXPECT_EQ(db->GetMaskPixel(5, 961), 0xC1000000u) << "961 & 0xFF";
    std::vector<uint8_t> packed(1200);
    ASSERT_TRUE(db->pb_get_mask_packed(5, 0, 1200, packed.data(), false));
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ(packed[size_t(i)], uint8_t(i)) << i;

    uint32_t word = 0x00000000u;
    uint8_t value = 0x20;
    ASSERT_TRUE(db->pb_put_mask_packed(6, 7, 1, &value));
    ASSERT_TRUE(db->pb_get_mask(6, 7, 1, &word, 3, true));
    EXPECT_EQ(word, 0xDF000000u) << "0x20 inverted in the top byte, other bytes untouched";
    ASSERT_TRUE(db->pb_get_mask_packed(6, 7, 1, &value, true));
    EXPECT_EQ(value, 0xDF);
    EXPECT_FALSE(db->pb_get_mask_packed(6, 1919, 2, &value, false)) << "two tile columns hold 1,920 values";
    EXPECT_FALSE(db->pb_get_mask(6, 0, 1, &word, 4, false)) << "no fifth byte";
}

TEST_F(PictureAccessTest, MaskColumnsAndInversion)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480, 0);
    std::vector<uint32_t> column(300), back(300, 0xFFFFFFFFu);
    for (int i = 0; i < 300; ++i)
        column[size_t(i)] = uint32_t(i & 0xFF);
    ASSERT_TRUE(db->pb_put_mask_column(100, 1000, 300, column.data(), 0));
    ASSERT_TRUE(db->pb_get_mask_column(100, 1000, 300, back.data(), 2));
    EXPECT_EQ(back[0], 0xFF00FFFFu);
    EXPECT_EQ(back[299], 0xFF2BFFFFu) << "299 & 0xFF in byte 2";
    EXPECT_EQ(db->GetMaskPixel(399, 1000), uint32_t(299 & 0xFF) << 24);
    ASSERT_TRUE(db->invert_mask_database(480, 1920));
    EXPECT_EQ(db->GetMaskPixel(399, 1000), uint32_t(255 - (299 & 0xFF)) << 24);
    EXPECT_EQ(db->GetMaskPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(db->GetPixel(479, 479), 0xFFFFFFFFu);
}

TEST_F(PictureAccessTest, RectanglesCopyOnlyWhatLiesInTheGrid)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 480, 7);
    const Rect rect{200, 230, 260, 250}; // 60 rows of 20 cells over four tiles
    std::vector<uint32_t> cells(60 * 20);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = uint32_t(i);
    ASSERT_TRUE(db->pb_put_rect(&rect, cells.data()));
    EXPECT_EQ(db->GetPixel(200, 230), 0u);
    EXPECT_EQ(db->GetPixel(259, 249), 1199u);
    EXPECT_EQ(db->GetPixel(240, 240), uint32_t(40 * 20 + 10));
    std::vector<uint32_t> back(cells.size(), 9);
    ASSERT_TRUE(db->pb_get_rect(&rect, back.data()));
    EXPECT_EQ(back, cells);

    const Rect left{0, -5, 2, 5}; // partly left of column 0
    std::vector<uint32_t> part(20, 9);
    ASSERT_TRUE(db->pb_get_rect(&left, part.data()));
    EXPECT_EQ(part[0], 9u) << "cells outside the grid are not written";
    EXPECT_EQ(part[4], 9u);
    EXPECT_EQ(part[5], 7u);
    EXPECT_EQ(part[19], 7u);
}

TEST_F(PictureAccessTest, ScanlinesPointIntoTheTilesAndPadTheMargins)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(480, 240, 0xAu);
    std::vector<uint32_t> row(480);
    for (int i = 0; i < 480; ++i)
        row[size_t(i)] = uint32_t(i);
    ASSERT_TRUE(db->pb_put(3, 0, 480, row.data()));
    std::vector<uint32_t> pad(64, 0);
    {
        ScanLineIter iter;
        ASSERT_TRUE(db->pb_get_scanline(3, -2, 486, pad.data(), iter));
        EXPECT_EQ(iter.SegmentCount(), 4u) << "left margin, two tiles, right margin";
        EXPECT_EQ(*static_cast<uint32_t*>(iter), 0xAu);
        EXPECT_EQ(*iter[2], 0u);
        iter += 2;
        EXPECT_EQ(*static_cast<uint32_t*>(iter), 0u);
        EXPECT_EQ(static_cast<uint32_t*>(iter), db->GetSlot(0, 0)->tile.load()->Row(3)) << "no copy";
        EXPECT_TRUE(db->GetSlot(0, 0)->tile.load()->flags.load() & kTilePinned);
        iter += 240;
        EXPECT_EQ(*static_cast<uint32_t*>(iter), 240u);
        iter += 240;
        EXPECT_EQ(*static_cast<uint32_t*>(iter), 0xAu) << "right margin";
        iter += 10;
        uint32_t* dummy = iter;
        EXPECT_NE(dummy, nullptr) << "past the end: a dummy cell, never invalid memory";
        EXPECT_EQ(iter[0], iter[5]);
    }
    EXPECT_FALSE(db->GetSlot(0, 0)->tile.load()->flags.load() & kTilePinned) << "released with the iterator";

    ScanLineIter below;
    ASSERT_TRUE(db->pb_get_scanline(300, 0, 20, pad.data(), below));
    EXPECT_EQ(below.SegmentCount(), 1u);
    EXPECT_EQ(below.SegmentEnd(0) - below.SegmentStart(0), 20);
    EXPECT_EQ(*static_cast<uint32_t*>(below), 0xAu);
}

TEST_F(PictureAccessTest, AConstantSlotInAScanlineGetsARealBlock)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(240, 240, 0x55u);
    ScanLineIter iter;
    uint32_t pad[4];
    ASSERT_TRUE(db->pb_get_scanline(0, 0, 240, pad, iter));
    EXPECT_FALSE(db->GetSlot(0, 0)->HasFlags(kSlotConstant));
    EXPECT_EQ(*iter(239), 0x55u);
}

TEST_F(PictureAccessTest, UnalignedTilesAreAssembledFromFourNeighbours)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(960, 720, 0x99u);
    WritePattern(db, 6, 960, 480);
    const Rect aligned{240, 480, 480, 720};
    ITile* own = db->load_unaligned_tile(&aligned, false);
    EXPECT_EQ(own, db->GetSlot(2, 1)->tile.load()) << "the slot's own tile";
    ITile* copy = db->load_unaligned_tile(&aligned, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, own);
    EXPECT_TRUE(copy->flags.load() & kTileTemporary);
    EXPECT_EQ(std::memcmp(copy->pixels, own->pixels, kTileBytes), 0);
    Manager()->ungrab_tile(copy);

    const Rect shifted{100, 300, 340, 540};
    ITile* block = db->load_unaligned_tile(&shifted, false);
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < 240; y += 17)
        for (int x = 0; x < 240; x += 13)
            ASSERT_EQ(block->pixels[y * 240 + x], PatternCell(6, 100 + y, 300 + x)) << y << "," << x;
    Manager()->ungrab_tile(block);

    const Rect edge{600, -100, 840, 140}; // constant slots and outside cells, all 0x99
    ITile* constant = db->load_unaligned_tile(&edge, false);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->flags.load() & kTileConstant);
    EXPECT_EQ(constant->value, 0x99u);
    Manager()->ungrab_tile(constant);
}
