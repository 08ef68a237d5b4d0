#include "FloatingPicture.h"
#include "LayerBounds.h"
#include "Picture.h"
#include "PictureRasterFixture.h"
#include "PictureUtilities.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/tests/SwapChurn.h"

#include "Platform/MacTypes/tests/ExpectRect.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Thumbnails/Cursor.h"

#include "TavrinRIPLib/ITileManager.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <vector>

namespace
{
constexpr uint32_t kEmpty = 0xFF000000u; // a new layer's fill

picture_database MadeDatabase(int width, int height, uint32_t fill)
{
    picture_database handle;
    IPictureDatabase* db =
        RIP_instance()->CreatePictureDatabase(short(width), short(height), fill, tile_data_pixels, 0, 0);
    EXPECT_TRUE(db && db->valid);
    EXPECT_TRUE(handle.adopt(db, nullptr));
    return handle;
}

void Put(const picture_database& handle, int row, int column, uint32_t v)
{
    EXPECT_TRUE(handle.database()->pb_put(short(row), short(column), 1, &v));
}

uint32_t Get(const picture_database& handle, int row, int column)
{
    uint32_t v = 0xDEADBEEF;
    handle.database()->pb_get(short(row), short(column), 1, &v);
    return v;
}

uint32_t PackedEdges(int top, int left, int bottom, int right)
{
    return uint32_t(top) << 24 | uint32_t(left) << 16 | uint32_t(bottom) << 8 | uint32_t(right);
}

// The layer's bounds in tiles, as a rectangle of tile indices (the far edges
// inclusive); false when nothing is painted.
bool LayerTileBounds(layer* l, Rect& tiles)
{
    int top, left, bottom, right;
    if (!find_layer_tile_bounds(l, top, left, bottom, right))
        return false;
    tiles = Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    return true;
}

// A floating pixel layer of tilesDown x tilesAcross tiles placed at (h, v).
layer* PlacedLayer(int tilesDown, int tilesAcross, int h, int v)
{
    const Rect area{0, 0, int16_t(tilesDown * 240), int16_t(tilesAcross * 240)};
    picture page;
    page.bounds = area;
    auto* l = static_cast<layer*>(make_floating_picture(&page, &area, kEmpty, true, 0, 0, false));
    EXPECT_NE(l, nullptr);
    l->origin_h = int16_t(h);
    l->origin_v = int16_t(v);
    l->bounds = Rect{int16_t(v), int16_t(h), int16_t(v + l->height), int16_t(h + l->width)};
    return l;
}
} // namespace

using LayerBounds = PictureRasterTest;

TEST(LayerBoundsConstTiles, ConstantTilesDecideByValueUnderTheMask)
{
    ITileControl constant, changing;
    constant.flags.store(kSlotConstant);
    constant.value.store(0xFF00FF00u); // the colour differs from the background, the mask byte not
    const struct
    {
        ITileControl* tile;
        uint32_t mask;
        int side;
        bool handled, found;
        uint8_t best;
    } cases[] = {
        {nullptr, 0xFFFFFFFFu, 0, false, false, 100},  {&changing, 0xFFFFFFFFu, 0, false, false, 100},
        {&constant, 0xFF000000u, 0, true, false, 100}, {&constant, 0xFFFFFFFFu, 0, true, true, 0},
        {&constant, 0xFFFFFFFFu, 1, true, true, 0},    {&constant, 0xFFFFFFFFu, 2, true, true, 239},
        {&constant, 0x0000FF00u, 3, true, true, 239},
    };
    for (const auto& c : cases)
    {
        uint8_t best = 100;
        bool found = false;
        EXPECT_EQ(process_const_tile_bounds(kEmpty, c.mask, c.tile, c.side, best, found), c.handled);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(best, c.best);
    }
}

TEST_F(LayerBounds, OnePixelGivesItsOwnBounds)
{
    picture_database pixels = MadeDatabase(480, 480, kEmpty);
    Put(pixels, 250, 10, 0x00123456u);
    for (uint32_t mask : {0xFF000000u, 0xFFFFFFFFu})
    {
        Rect area{0, 0, 480, 480};
        ASSERT_TRUE(find_database_bounds(pixels, area, mask));
        ExpectRect(area, 250, 10, 251, 11);
    }
    // The search is by whole tiles: an area holding any part of the tile
    // finds the pixel.
    Rect tile{240, 0, 241, 1};
    ASSERT_TRUE(find_database_bounds(pixels, tile, 0xFF000000u));
    ExpectRect(tile, 250, 10, 251, 11);
    // Tiles without it find nothing.
    Rect elsewhere{0, 240, 480, 480};
    EXPECT_FALSE(find_database_bounds(pixels, elsewhere, 0xFF000000u));
}

TEST_F(LayerBounds, AreasOutsideTheGridFindNothing)
{
    picture_database pixels = MadeDatabase(240, 240, kEmpty);
    Put(pixels, 0, 0, 0u);
    // Before: (bottom - 1) / 240 truncated -1 to 0, so an area wholly above
    // or left of the grid still searched its first row or column.
    const Rect areas[] = {
        {-240, 0, 0, 240}, {0, -240, 240, 0}, {-5, 0, -1, 240}, {10, 10, 10, 20}, {0, 0, 240, -3}};
    for (Rect area : areas)
        EXPECT_FALSE(find_database_bounds(pixels, area, 0xFF000000u))
            << area.top << "," << area.left << "," << area.bottom << "," << area.right;
    Rect around{-100, -100, 500, 500};
    ASSERT_TRUE(find_database_bounds(pixels, around, 0xFF000000u));
    ExpectRect(around, 0, 0, 1, 1);
    picture_database none;
    EXPECT_FALSE(find_database_bounds(none, around, 0xFF000000u));
}

TEST_F(LayerBounds, ColourOnlyConstantTileIsContentForTheWholePixelSearchOnly)
{
    picture_database pixels = MadeDatabase(480, 240, kEmpty);
    pixels.database()->GetSlot(1, 0)->value.store(0xFF00FF00u);
    Rect area{0, 0, 240, 480};
    EXPECT_FALSE(find_database_bounds(pixels, area, 0xFF000000u));
    ASSERT_TRUE(find_database_bounds(pixels, area, 0xFFFFFFFFu));
    ExpectRect(area, 0, 240, 240, 480);
    int top, left, bottom, right;
    EXPECT_TRUE(pixels.database()->FindDatabaseTileBounds(top, left, bottom, right, int(0xFFFFFFFFu)));
}

TEST_F(LayerBounds, TilesNotInMemoryAnswerFromTheirStoredEdges)
{
    picture_database pixels = MadeDatabase(480, 240, kEmpty);
    ITileControl* slot = pixels.database()->GetSlot(1, 0);
    // A tile kept elsewhere: mask edges rows 10..30, columns 20..40; whole
    // pixel edges 5..50, 6..60. Reading it would fail the test's budget-free
    // database, so only the stored edges can answer.
    slot->ClearFlags(kSlotConstant);
    slot->bounds[0] = PackedEdges(10, 20, 30, 40);
    slot->bounds[1] = PackedEdges(5, 6, 50, 60);
    Rect area{0, 0, 240, 480};
    ASSERT_TRUE(find_database_bounds(pixels, area, 0xFF000000u));
    ExpectRect(area, 10, 260, 31, 281);
    area = Rect{0, 0, 240, 480};
    ASSERT_TRUE(find_database_bounds(pixels, area, 0xFFFFFFFFu));
    ExpectRect(area, 5, 246, 51, 301);
    EXPECT_EQ(slot->tile.load(), nullptr); // never loaded
    slot->bounds[0] = slot->bounds[1] = 0xFFFFFFFFu;
    area = Rect{0, 0, 240, 480};
    EXPECT_FALSE(find_database_bounds(pixels, area, 0xFF000000u));
    slot->flags.store(kSlotConstant);
    slot->value.store(kEmpty);
}

TEST_F(LayerBounds, LayerTileBoundsJoinDepthAndWetPaint)
{
    layer l;
    l.pd = MadeDatabase(960, 960, kEmpty);
    Rect tiles;
    EXPECT_FALSE(LayerTileBounds(&l, tiles));
    l.dd = MadeDatabase(960, 960, 0);
    Put(l.dd, 500, 900, 7);
    ASSERT_TRUE(LayerTileBounds(&l, tiles));
    ExpectRect(tiles, 2, 3, 2, 3);
    Put(l.pd, 10, 300, 0u);
    l.fd = MadeDatabase(960, 960, 0);
    Put(l.fd, 800, 0, 1);
    ASSERT_TRUE(LayerTileBounds(&l, tiles));
    ExpectRect(tiles, 0, 0, 3, 3);
}

TEST_F(LayerBounds, NormalisedGridReachesFiftyTo289PastTheDocument)
{
    const struct
    {
        const char* what;
        int tilesDown, tilesAcross, h, v;
        int contentRow, contentColumn; // -1: an empty layer
        int expectDown, expectAcross, expectH, expectV;
        bool reaches = true; // every side within 50..289 afterwards
    } cases[] = {
        {"40 past the top: a row added there", 1, 1, -60, -40, -1, -1, 2, 1, -60, -280},
        {"300 past top and bottom, content in tile row 1", 3, 1, -60, -300, 250, 10, 1, 1, -60, -60},
        // Content in the first tile row keeps it: still 300 past the top.
        {"300 past top and bottom, content in tile row 0", 3, 1, -60, -300, 10, 10, 2, 1, -60, -300, false},
        {"empty, 300 past every side", 3, 3, -300, -300, -1, -1, 1, 1, -60, -60},
        {"already within reach", 2, 2, -100, -100, -1, -1, 2, 2, -100, -100},
        {"short on the right and bottom", 1, 1, -100, -100, -1, -1, 2, 2, -100, -100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        layer* l = PlacedLayer(c.tilesDown, c.tilesAcross, c.h, c.v);
        ASSERT_NE(l, nullptr);
        if (c.contentRow >= 0)
            Put(l->pd, c.contentRow, c.contentColumn, 0x00FF0000u);
        normalize_orphan_layer_border(l, 100, 100);
        EXPECT_EQ(l->pd.database()->tilesDown, c.expectDown);
        EXPECT_EQ(l->pd.database()->tilesAcross, c.expectAcross);
        EXPECT_EQ(l->height, c.expectDown * 240);
        EXPECT_EQ(l->width, c.expectAcross * 240);
        EXPECT_EQ(l->origin_h, c.expectH);
        EXPECT_EQ(l->origin_v, c.expectV);
        // Every side now reaches 50 to 289 past the 100 x 100 document.
        for (int overhang :
             {-l->origin_v, -l->origin_h, l->origin_v + l->height - 100, l->origin_h + l->width - 100})
        {
            if (!c.reaches)
                break;
            EXPECT_GE(overhang, 50);
            EXPECT_LE(overhang, 289);
        }
        if (c.contentRow >= 0)
        {
            // The pixel stays at its document place.
            EXPECT_EQ(Get(l->pd, c.v + c.contentRow - l->origin_v, c.h + c.contentColumn - l->origin_h),
                      0x00FF0000u);
        }
        // Bounds stay inside the grid; the margins say where they start in it.
        EXPECT_GE(l->bounds.top, l->origin_v);
        EXPECT_LE(l->bounds.bottom, l->origin_v + l->height);
        EXPECT_EQ(l->v_margin, l->bounds.top - l->origin_v);
        EXPECT_EQ(l->h_margin, l->bounds.left - l->origin_h);
        dispose_picture(l);
    }
}

TEST_F(LayerBounds, NormalisingMovesWhatLivesInLayerCoordinates)
{
    layer* l = PlacedLayer(1, 1, -10, -10); // short on every side
    l->selection_rect = Rect{1, 2, 3, 4};
    auto* note = new annotation{};
    note->source[0] = 5, note->source[1] = 6, note->destination[0] = 7, note->destination[1] = 8;
    insqueue(l->annotations.prev, &note->link);
    normalize_orphan_layer_border(l, 100, 100);
    EXPECT_EQ(l->origin_h, -250);
    EXPECT_EQ(l->origin_v, -250);
    ExpectRect(l->selection_rect, 241, 242, 243, 244);
    EXPECT_EQ(note->source[0], 245);
    EXPECT_EQ(note->source[1], 246);
    EXPECT_EQ(note->destination[0], 247);
    EXPECT_EQ(note->destination[1], 248);
    dispose_picture(l);

    // Not floating, a reference layer, a group: left alone.
    layer* fixed = PlacedLayer(1, 1, -10, -10);
    fixed->floating = 0;
    normalize_orphan_layer_border(fixed, 100, 100);
    EXPECT_EQ(fixed->origin_h, -10);
    fixed->floating = 1;
    fixed->ref_kind = 1;
    normalize_orphan_layer_border(fixed, 100, 100);
    EXPECT_EQ(fixed->origin_h, -10);
    fixed->ref_kind = 0;
    fixed->kind = kCruiserShape;
    normalize_orphan_layer_border(fixed, 100, 100);
    EXPECT_EQ(fixed->origin_h, -10);
    fixed->kind = kCruiserPixels;
    dispose_picture(fixed);
}

TEST_F(LayerBounds, AGridThatWouldPassSixteenBitsIsLeftAsItIs)
{
    // 120 tiles tall, 8000 below the top of a 100-high document, content in
    // its last row: the top would need 34 more tiles, 154 in all (36,960
    // pixels, beyond a 16-bit height; before, the height wrapped negative).
    layer* l = PlacedLayer(120, 1, -60, 8000);
    Put(l->pd, 120 * 240 - 1, 0, 0u);
    normalize_orphan_layer_border(l, 100, 100);
    EXPECT_EQ(l->pd.database()->tilesDown, 120);
    EXPECT_EQ(l->height, 28800);
    EXPECT_EQ(l->origin_v, 8000);
    dispose_picture(l);
}

TEST_F(LayerBounds, FillKeepsTheMaskUnlessWholePixels)
{
    // The progress title comes from the string table.
    TestServices::Install();
    picture* p = make_picture_scrap(10, 10, 0x80112233u, false);
    ASSERT_NE(p, nullptr);
    const Rect area{2, 2, 5, 5};
    fill_picture_rect(p, &area, 0x00ABCDEFu, false, false);
    EXPECT_EQ(Get(p->pd, 3, 3), 0x80ABCDEFu);
    EXPECT_EQ(Get(p->pd, 1, 1), 0x80112233u);
    EXPECT_EQ(Get(p->pd, 5, 5), 0x80112233u);
    fill_picture_rect(p, &area, 0x00ABCDEFu, true, true);
    EXPECT_EQ(Get(p->pd, 4, 4), 0x00ABCDEFu);
    // Held to the grid.
    const Rect beyond{-10, 230, 300, 400};
    fill_picture_rect(p, &beyond, 0x11111111u, true, false);
    EXPECT_EQ(Get(p->pd, 239, 239), 0x11111111u);
    EXPECT_EQ(Get(p->pd, 0, 229), 0x80112233u);
    dispose_picture(p);
}

TEST_F(LayerBounds, FillShowsTheBusyCursorAndAdvancesTheMeterRowByRow)
{
    TestServices::Install();
    picture* p = make_picture_scrap(10, 10, 0, false);
    ASSERT_NE(p, nullptr);
    CCursor::set_cursor(CCursor::kArrow);
    const ProgressMeter::State before = ProgressMeter::Current();
    const Rect area{0, 0, 4, 10};
    fill_picture_rect(p, &area, 0x00FFFFFFu, true, false);
    EXPECT_EQ(CCursor::current(), CCursor::kBusy);
    EXPECT_EQ(ProgressMeter::Current().started, before.started) << "no meter without the progress flag";
    fill_picture_rect(p, &area, 0x00FFFFFFu, true, true);
    const ProgressMeter::State& after = ProgressMeter::Current();
    EXPECT_EQ(after.started, before.started + 1);
    EXPECT_EQ(after.ended, before.ended + 1);
    EXPECT_FALSE(after.shown);
    EXPECT_EQ(after.advances, 4);
    EXPECT_EQ(after.fraction, 0x10000);
    CCursor::set_cursor(CCursor::kRestore);
    EXPECT_EQ(CCursor::current(), CCursor::kArrow);
    dispose_picture(p);
}

TEST_F(LayerBounds, FillResetsTheOtherPlanesByKind)
{
    const struct
    {
        int16_t kind;
        uint32_t dd, fd, wd;
    } cases[] = {
        {kCruiserWaterColor, 0u, 0u, 0u},
        {kCruiserLiquidInk, 0xBF000000u, 0x77u, 0xFF000000u}, // fd left as it was
        {kCruiserPixels, 0x3F800000u, 0u, 0x77u},             // dd to its background, wd left
    };
    for (const auto& c : cases)
    {
        picture* p = make_picture_scrap(20, 20, kEmpty, false);
        ASSERT_NE(p, nullptr);
        p->kind = c.kind;
        p->dd = MadeDatabase(20, 20, 0x3F800000u);
        p->fd = MadeDatabase(20, 20, 0x77u);
        p->wd = MadeDatabase(20, 20, 0x77u);
        Put(p->dd, 3, 3, 0x12345678u);
        const Rect area{0, 0, 20, 20};
        fill_picture_rect(p, &area, 0x00FFFFFFu, true, false);
        EXPECT_EQ(Get(p->dd, 3, 3), c.dd) << c.kind;
        EXPECT_EQ(Get(p->fd, 3, 3), c.fd) << c.kind;
        EXPECT_EQ(Get(p->wd, 3, 3), c.wd) << c.kind;
        p->kind = kCruiserPixels;
        dispose_picture(p);
    }
}

TEST(LayerMaskCoverTest, ALayerWithoutAMaskIsCovered)
{
    layer l;
    const Rect area{0, 0, 10, 10};
    EXPECT_TRUE(layer_mask_cover_oversize(&l, &area, false));
    EXPECT_TRUE(layer_mask_cover_oversize(nullptr, &area, false));
}

// Other threads' loads take tiles to the swap file while the search reads
// them: an unheld tile could leave and its block be filled with another
// cell's pixels halfway through the search.
TEST_F(LayerBounds, SearchWhileOtherThreadsTakeTilesAway)
{
    ITileManager::instance()->maxTiles.store(14);
    // Two cells far inside their tiles, (235, 300) and (700, 650): each
    // side's search scans most of a tile from its pixels.
    picture_database painted = MadeDatabase(960, 960, 0);
    Put(painted, 235, 300, 0x80402010u);
    Put(painted, 700, 650, 0x80402010u);
    picture_database churn = MadeDatabase(480, 240 * 12, 0);
    std::atomic<int> churning{4}, wrong{0}, searches{0}, failures{0};
#pragma omp parallel num_threads(5)
    {
        const int thread = omp_get_thread_num();
        if (thread == 0)
        {
            // At least one search, should the others end before this
            // thread starts.
            do
            {
                // Its tiles into memory again, to be taken away during the search.
                for (int i = 0; i < 16; ++i)
                    painted.database()->GetPixel(short(i / 4 * 240 + 5), short(i % 4 * 240 + 5));
                Rect area{0, 0, 960, 960};
                if (!find_database_bounds(painted, area, 0xFFFFFFFFu) || area.top != 235 ||
                    area.left != 300 || area.bottom != 701 || area.right != 651)
                    wrong.fetch_add(1);
                searches.fetch_add(1);
            } while (churning.load() > 0);
        }
        else
        {
            failures.fetch_add(RipTesting::ChurnBand(churn.database(), (thread - 1) * 720, 720, 3, 8));
            churning.fetch_sub(1);
        }
    }
    EXPECT_GT(searches.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}
