// The watercolour store through its tile walk: a small watercolour layer
// with wet pigment, dried pigment and water cells built in code, one square
// dab, and the cells inside and outside it afterwards.
#include "CloneFixture.h"

#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/EraserStore.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/StoreContexts.h"
#include "BrushEngine/WatercolorProcs.h"
#include "BrushEngine/WetStore.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Undo/UndoOperations.h"
#include "TavrinRIPLib/ITileManager.h"

#include <cstring>
#include <vector>

using namespace Watercolor;

namespace
{
constexpr int kSide = 48;

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class WetStoreTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        // A flat paper: every grain byte 128 (the grain term is then 256).
        grainBody.assign(size_t(kGrainRows * kGrainTiled), char(128));
        grainMaster = grainBody.data();
        Host().sGrainBody = &grainMaster;
        Host().sGrainRows = kGrainRows;
        Host().sGrainCols = kGrainCols;
        Host().sGrainTiledCols = kGrainTiled;
        set_brush_state_opacity(0x10000);
        set_brush_state_grain_direct(0x10000);
        pBSR->mask_mode = 1;
        pBSR->cur_color = 0; // black: density 1023
        ColorConverter::Initialize();
        pBSR->absorbance_table = ColorConverter::m_atab;
        pBSR->density_table = ColorConverter::m_dtab;
        Variant().opacity = 1.0f;
        Variant().wetness = 0.5f;
        Variant().post_diffuse = 0;
        Variant().dab_type = 0;
        Host().main_drawing_buffer = nullptr;
    }
    void TearDown() override
    {
        Host().sGrainBody = nullptr;
        Variant().dab_type = 0;
        CloneTest::TearDown();
    }
    // A layer of kind whose cells hold wet, dried and water everywhere.
    picture* MakeLayer(int16_t kind, uint32_t wet, uint32_t dried, float water)
    {
        picture* p = MakePicture(kSide, kSide, [](int, int) { return 0xFF000000u; });
        p->kind = kind;
        Plane(p->fd, p, tile_data_dye, wet);
        Plane(p->dd, p, tile_data_dye, dried);
        Plane(p->wd, p, tile_data_floats, FloatBits(water));
        Host().main_drawing_picture = p;
        return p;
    }
    void Plane(picture_database& handle, picture* p, tile_data_type type, uint32_t fill)
    {
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(kSide, kSide, 0, type, 0, 0);
        ASSERT_TRUE(handle.adopt(d, p));
        d->valid = 1;
        std::vector<uint32_t> row(kSide, fill);
        for (int r = 0; r < kSide; ++r)
            d->pb_put(int16_t(r), 0, kSide, row.data());
    }
    // One dab of a square 9 x 9 pen at (20, 20) through the installed store.
    void Dab(picture* layer)
    {
        PenPtr pen = MakeTestPen(9, 9, false);
        Host().storeproc(pen.get(), Point{20, 20}, nullptr, layer, pBSR);
    }
    static uint32_t Cell(picture_database& handle, int r, int c)
    {
        return handle.database()->GetPixel(short(r), short(c));
    }
    static bool InDab(int r, int c) { return r >= 16 && r < 25 && c >= 16 && c < 25; }

    // Every cell of the three planes: inside the dab as given, outside as
    // the layer was made.
    void ExpectCells(picture* p, uint32_t wetIn, uint32_t driedIn, uint32_t waterIn, uint32_t wetOut,
                     uint32_t driedOut, uint32_t waterOut)
    {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c)
            {
                bool in = InDab(r, c);
                ASSERT_EQ(Cell(p->fd, r, c), in ? wetIn : wetOut) << "wet " << r << ", " << c;
                ASSERT_EQ(Cell(p->dd, r, c), in ? driedIn : driedOut) << "dried " << r << ", " << c;
                ASSERT_EQ(Cell(p->wd, r, c), in ? waterIn : waterOut) << "water " << r << ", " << c;
            }
    }

    static constexpr int kGrainRows = 4, kGrainCols = 64, kGrainTiled = kGrainCols + 249;
    std::vector<char> grainBody;
    char* grainMaster = nullptr;
};

TEST_F(WetStoreTest, MethodsPaintTheirCellsOfAWatercolourLayer)
{
    const uint32_t full = PigmentCell(1023, 1023, 1023), some = PigmentCell(400, 300, 200);
    struct Case
    {
        int code;
        uint32_t wet, dried;
        float water;
        uint32_t wetIn, driedIn;
        float waterIn;
    } cases[] = {
        // h = 255 on flat grain: 0 + ((1023 x 255) >> 8) = 1019; water + 0.5.
        {24, 0, some, 1.0f, PigmentCell(1019, 1019, 1019), some, 1.5f},
        // 400 + (((1023 - 400) 255) >> 8) = 1020, 300 + 720 = 1020, 200 + 819 = 1019.
        {22, some, some, 0.0f, PigmentCell(1020, 1020, 1019), some, 0.5f},
        // Full strength empties the wet and the dried cells; the water stays.
        {23, full, some, 2.0f, 0, 0, 2.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.code);
        picture* layer = MakeLayer(kCruiserWaterColor, k.wet, k.dried, k.water);
        Variant().pen_type = int16_t(k.code);
        set_pen_type();
        EXPECT_EQ(Host().storeproc, &wet_store);
        EXPECT_EQ(tileproc, &grain_wet_tile);
        pBSR->wet_mode = 77;
        Dab(layer);
        EXPECT_EQ(pBSR->wet_mode, 2) << "no diffusion after the stroke";
        ExpectCells(layer, k.wetIn, k.driedIn, FloatBits(k.waterIn), k.wet, k.dried, FloatBits(k.water));
    }
}

TEST_F(WetStoreTest, OnlyAWatercolourLayerIsPainted)
{
    Variant().post_diffuse = 3;
    for (int16_t kind : {int16_t(kCruiserPixels), int16_t(kCruiserLiquidInk)})
    {
        SCOPED_TRACE(kind);
        picture* layer = MakeLayer(kind, 0, 0, 1.0f);
        Variant().pen_type = 24;
        set_pen_type();
        Dab(layer);
        EXPECT_EQ(pBSR->wet_mode, 0) << "diffusion after the stroke";
        ExpectCells(layer, 0, 0, FloatBits(1.0f), 0, 0, FloatBits(1.0f));
    }
    // No picture at all.
    PenPtr pen = MakeTestPen(9, 9, false);
    wet_store(pen.get(), Point{20, 20}, nullptr, nullptr, pBSR);
}

// With a selection in force the spans read it from the canvas under the
// layer: here columns left of 20 are selected (top byte 255), the others
// not, and mode 2 paints only the selected ones.
TEST_F(WetStoreTest, ASelectionInForceLimitsTheDab)
{
    std::vector<uint32_t> row(480);
    for (int c = 0; c < 480; ++c)
        row[size_t(c)] = c < 20 ? 0xFF000000u : 0x00FFFFFFu;
    for (int r = 0; r < 480; ++r)
        Host().pixels->pb_put(int16_t(r), 0, 480, row.data());
    picture* layer = MakeLayer(kCruiserWaterColor, 0, 0, 0.0f);
    Variant().pen_type = 24;
    set_pen_type();
    pBSR->masked_target = 1;
    pBSR->mask_mode = 2;
    Dab(layer);
    pBSR->masked_target = 0;
    pBSR->mask_mode = 1;
    // Mode 2 at w = 255: h = (255 x 257 x ((257 x 255 x 256) >> 16)) >> 16 = 254,
    // (1023 x 254) >> 8 = 1015; water 1.5379e-5 x 0.5 x 1 x (255 x 255).
    const uint32_t water = FloatBits(1.5379e-5f * 0.5f * 1.0f * float(255 * 255));
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
        {
            bool painted = InDab(r, c) && c < 20;
            ASSERT_EQ(Cell(layer->fd, r, c), painted ? PigmentCell(1015, 1015, 1015) : 0u) << r << ", " << c;
            ASSERT_EQ(Cell(layer->wd, r, c), painted ? water : 0u) << r << ", " << c;
        }
}

std::vector<IPictureDatabase*> gTouched;
void RecordTouch(IPictureDatabase* database, int16_t column, int16_t row, bool, IPictureDatabase*)
{
    gTouched.push_back(database);
    if (database)
        database->load_tile(column, row, true, false, false);
}

// Each tile is touched for undo before it is painted: the pixels, the wet
// cells, then the water or (for the methods that read them) the dried cells.
TEST_F(WetStoreTest, TilesAreTouchedPixelsWetThenWaterOrDried)
{
    auto saved = glbFunc.touch_tile;
    glbFunc.touch_tile = RecordTouch;
    for (int code : {24, 23, 28, 25})
    {
        SCOPED_TRACE(code);
        picture* layer = MakeLayer(kCruiserWaterColor, 0, 0, 0.0f);
        Variant().pen_type = int16_t(code);
        set_pen_type();
        gTouched.clear();
        Dab(layer); // inside tile (0, 0)
        bool dried = code == 23 || code == 28;
        std::vector<IPictureDatabase*> expected = {layer->pd.database(), layer->fd.database(),
                                                   dried ? layer->dd.database() : layer->wd.database()};
        EXPECT_EQ(gTouched, expected);
    }
    glbFunc.touch_tile = saved;
}

// Undo on through the application's own touch: the second dab into a tile
// is a repeat touch, and the idle write-back has written the tile out and
// marked it clean before it; the dab must still reach the swap file when
// the tile leaves memory.
void HostTouch(IPictureDatabase* live, int16_t column, int16_t row, bool save, IPictureDatabase* saved)
{
    touch_tile(live, column, row, save, saved);
}
undo_stack_entry* gOpenEntry = nullptr;
undo_stack_entry* OpenEntry(canvas*)
{
    return gOpenEntry;
}

TEST_F(WetStoreTest, ADabAfterTheIdleWriteBackSurvivesTheTileLeavingMemory)
{
    ITileManager* manager = ITileManager::instance();
    if (!manager->GetTempFileOpen())
        ASSERT_TRUE(manager->open_temp_file());
    picture* layer = MakeLayer(kCruiserWaterColor, 0, 0, 1.0f);
    Variant().pen_type = 24;
    set_pen_type();

    // An open entry with a saved plane for each of the layer's.
    using Handle = picture_database undo_stack_entry::*;
    const std::pair<Handle, tile_data_type> planes[] = {{&undo_stack_entry::pd, tile_data_type(0)},
                                                        {&undo_stack_entry::fd, tile_data_dye},
                                                        {&undo_stack_entry::wd, tile_data_floats},
                                                        {&undo_stack_entry::dd, tile_data_dye}};
    undo_stack_entry entry;
    picture_database_holder holders[4];
    for (int i = 0; i < 4; ++i)
    {
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(kSide, kSide, 0, planes[i].second, 0, 0);
        ASSERT_NE(d, nullptr);
        d->valid = 1;
        holders[i] = {d, 2};
        (entry.*planes[i].first).holder = &holders[i];
        (entry.*planes[i].first).attached = 1;
    }
    gOpenEntry = &entry;
    canvas document(false);
    Host().main_drawing_buffer = &document;
    Host().main_drawing_undo = holders[0].database;
    const auto functions = glbFunc;
    glbFunc.touch_tile = HostTouch;
    glbFunc.get_latest_undo = OpenEntry;

    IPictureDatabase* painted[] = {layer->fd.database(), layer->wd.database()};
    auto anyDirty = [&]
    {
        for (IPictureDatabase* d : painted)
            if (ITile* t = d->GetSlot(0, 0)->tile.load(); t && (t->flags.load() & kTileDirty))
                return true;
        return false;
    };
    Dab(layer);
    EXPECT_TRUE(holders[1].database->GetSlot(0, 0)->HasFlags(kSlotUndoTouched)) << "saved on the first dab";
    for (int round = 0; round < 256 && anyDirty(); ++round)
        manager->write_dirty_buffer();
    ASSERT_FALSE(anyDirty()) << "the idle write-back wrote the tiles";
    const uint32_t wetFirst = Cell(layer->fd, 20, 20), waterFirst = Cell(layer->wd, 20, 20);

    Dab(layer);
    const uint32_t wet = Cell(layer->fd, 20, 20), water = Cell(layer->wd, 20, 20);
    EXPECT_NE(wet, wetFirst);
    EXPECT_NE(water, waterFirst);

    // Every tile not held taken out of memory, as a tight budget does.
    const uint32_t savedMax = manager->maxTiles.load();
    manager->maxTiles.store(manager->tileCount.load());
    std::vector<ITile*> grabbed;
    for (int k = 0; k < 4096; ++k)
    {
        ITile* t = manager->grab_tile();
        if (!t)
            break;
        grabbed.push_back(t);
    }
    bool left = true;
    for (IPictureDatabase* d : painted)
        left = left && d->GetSlot(0, 0)->tile.load() == nullptr;
    for (ITile* t : grabbed)
        manager->ungrab_tile(t);
    manager->maxTiles.store(savedMax);
    EXPECT_TRUE(left) << "the tiles left memory";

    EXPECT_EQ(Cell(layer->fd, 20, 20), wet);
    EXPECT_EQ(Cell(layer->wd, 20, 20), water);
    EXPECT_EQ(Cell(layer->fd, 16, 24), wet) << "a corner of the dab";
    EXPECT_EQ(Cell(layer->fd, 30, 30), 0u) << "outside the dab";

    glbFunc = functions;
    gOpenEntry = nullptr;
    Host().main_drawing_buffer = nullptr;
    Host().main_drawing_undo = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        (entry.*planes[i].first).holder = nullptr;
        holders[i].database->dispose_database();
    }
}

// The eraser dab on a watercolour layer removes density from the wet and the
// dried cells, whatever the variant's method, and leaves the water (whose
// float bits are no pigment cell) alone.
TEST_F(WetStoreTest, EraserDabEmptiesWetAndDriedCellsNotTheWater)
{
    const uint32_t full = PigmentCell(1023, 1023, 1023);
    for (int code : {24, 2, 23})
    {
        SCOPED_TRACE(code);
        picture* layer = MakeLayer(kCruiserWaterColor, full, full, 3.0f);
        Variant().pen_type = int16_t(code);
        Variant().dab_type = 4;
        set_pen_type();
        EXPECT_EQ(Host().storeproc, &eraser_store);
        Dab(layer);
        EXPECT_EQ(tileproc, &grain_wet_tile);
        EXPECT_EQ(vectorproc, &wet_remove_density);
        ExpectCells(layer, 0, 0, FloatBits(3.0f), full, full, FloatBits(3.0f));
    }
}
} // namespace
