// Small dabs on the short road: a dab inside one resident tile is painted
// with one pin and its pen rows straight into the tile; every other dab goes
// through the tile walk. Both must paint the same pixels, touch for undo the
// same tiles and leave no pin behind, whoever else holds the tiles.
#include "DrawingPictureTest.h"

#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/DigitalWetStore.h"
#include "BrushEngine/EraserStore.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"
#include "BrushEngine/WetStore.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
constexpr int kSide = 480; // the host's picture: 2 x 2 tiles

pen_header* NumberedPen(int height, int width)
{
    auto* p = reinterpret_cast<pen_header*>(new uint8_t[sizeof(pen_header) + height * width]);
    p->height = int16_t(height), p->width = int16_t(width);
    p->hot_v = int16_t(height / 2), p->hot_h = int16_t(width / 2);
    for (int i = 0; i < height * width; ++i)
        PenMask(p)[i] = uint8_t(1 + i % 250);
    return p;
}
pen_header* FullPen(int height, int width)
{
    pen_header* p = NumberedPen(height, width);
    std::fill(PenMask(p), PenMask(p) + height * width, uint8_t(255));
    return p;
}
void FreePen(pen_header* p)
{
    delete[] reinterpret_cast<uint8_t*>(p);
}

// The spans a procedure received: picture row and column, count, and the
// offset of its coverage in the pen.
struct SpanRecord
{
    std::mutex lock;
    pen_header* pen = nullptr;
    std::vector<std::tuple<int, int, int, long>> spans;
} record;

void Note(const VectorBrushMessage* m)
{
    // A grain span carries the paper's run under it.
    if (m->mode & 0x8000)
        EXPECT_EQ(m->grain, brush_get_grain(m->h, m->v, m->count)) << "span at " << m->v << "," << m->h;
    else
        EXPECT_EQ(m->grain, nullptr);
    std::lock_guard<std::mutex> g(record.lock);
    record.spans.emplace_back(m->v, m->h, m->count, long(m->coverage - PenMask(record.pen)));
}

// Counts each visit of a pixel in its low byte and keeps the coverage above:
// a pixel painted once reads 1 + coverage << 8.
void CountPixels(VectorBrushMessage* m, BrushStateRec*)
{
    Note(m);
    uint32_t* dest = static_cast<uint32_t*>(m->dest);
    for (int i = 0; i < m->count; ++i)
        dest[i] = ((dest[i] & 0xFF) + 1) | uint32_t(m->coverage[i]) << 8;
}
// The same for the top byte of the layer's pixels (the mask layout).
void CountMaskBytes(VectorBrushMessage* m, BrushStateRec* s)
{
    Note(m);
    uint8_t* dest = static_cast<uint8_t*>(m->dest);
    for (int i = 0; i < m->count; ++i)
        dest[i * s->mask_step] = uint8_t(dest[i * s->mask_step] + 1);
}

class OneTileDabTest : public DrawingPictureTest
{
protected:
    void SetUp() override
    {
        DrawingPictureTest::SetUp();
        savedTile = tileproc;
        savedVector = vectorproc;
        savedParallel = gParallelSpanPixels;
    }
    void TearDown() override
    {
        tileproc = savedTile;
        vectorproc = savedVector;
        gParallelSpanPixels = savedParallel;
        DrawingPictureTest::TearDown();
    }
    void Clear(uint32_t value)
    {
        std::vector<uint32_t> row(kSide, value);
        for (int y = 0; y < kSide; ++y)
            ASSERT_TRUE(Host().pixels->pb_put(int16_t(y), 0, kSide, row.data()));
    }
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> all(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            Host().pixels->pb_get(int16_t(y), 0, kSide, all.data() + size_t(y) * kSide);
        return all;
    }
    ITile* Resident(int column, int row) { return Host().pixels->GetSlot(column, row)->RGetTile(true); }

    BETileProc savedTile = nullptr;
    BEVectorProc savedVector = nullptr;
    int32_t savedParallel = 0;
};

struct Placement
{
    const char* where;
    int v, h; // the anchor; the 9 x 11 pen's top-left is 4 above and 5 left
};
const Placement kPlacements[] = {
    {"inside one tile", 100, 100},
    {"flush with a tile's bottom right", 235, 234},
    {"flush with a tile's top left", 244, 245},
    {"across a vertical tile edge", 100, 240},
    {"across a horizontal tile edge", 240, 100},
    {"across a tile corner", 240, 240},
    {"over the layer's top left", 2, 3},
    {"over the layer's bottom right", 477, 478},
    {"flush with the layer's bottom right", 475, 474},
    {"wholly outside", -20, 100},
};

// Each pen pixel inside the layer is visited exactly once, with its own
// coverage, and no other pixel is; the spans name their picture rows and
// columns and read the pen's own rows (and the paper's under them). Pixels
// and the mask layout, without and with grain, rows kept and rows shared
// among threads.
TEST_F(OneTileDabTest, DabsPaintEachPenPixelOnceWhereverTheyLie)
{
    // A paper of 8 x 64 grain bytes, each row continued for 249 more.
    constexpr int kRows = 8, kCols = 64, kTiled = kCols + 249;
    std::vector<char> body(size_t(kRows * kTiled));
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i * 7);
    char* master = body.data();
    Host().sGrainBody = &master;
    Host().sGrainRows = kRows;
    Host().sGrainCols = kCols;
    Host().sGrainTiledCols = kTiled;
    pen_header* p = NumberedPen(9, 11);
    record.pen = p;
    for (bool mask : {false, true})
        for (bool grain : {false, true})
            for (int32_t parallel : {1 << 30, 0})
                for (const Placement& c : kPlacements)
                {
                    SCOPED_TRACE(std::string(c.where) + (mask ? ", mask" : ", pixels") +
                                 (grain ? ", grain" : "") + (parallel ? "" : ", rows shared"));
                    Clear(0);
                    tileproc = mask ? (grain ? grain_mask_tile : regular_mask_tile)
                                    : (grain ? grain_tile : regular_tile);
                    vectorproc = mask ? CountMaskBytes : CountPixels;
                    pBSR->masked_target = 0;
                    pBSR->mask_mode = 1;
                    gParallelSpanPixels = parallel;
                    record.spans.clear();
                    (mask ? pen_mask_store : pen_store)(p, Point{int16_t(c.v), int16_t(c.h)}, nullptr, target,
                                                        pBSR);
                    if (mask)
                    {
                        EXPECT_EQ(pBSR->mask_step, 4);
                        EXPECT_EQ(pBSR->mask_offset, 3);
                    }
                    const int top = c.v - 4, left = c.h - 5;
                    const std::vector<uint32_t> got = Pixels();
                    for (int y = 0; y < kSide; ++y)
                        for (int x = 0; x < kSide; ++x)
                        {
                            const bool in = y >= top && y < top + 9 && x >= left && x < left + 11;
                            uint32_t want = 0;
                            if (in)
                                want = mask ? 0x01000000u
                                            : 1u | uint32_t(PenMask(p)[(y - top) * 11 + x - left]) << 8;
                            ASSERT_EQ(got[size_t(y) * kSide + x], want) << "pixel " << y << "," << x;
                        }
                    for (auto [v, h, n, offset] : record.spans)
                    {
                        EXPECT_GT(n, 0);
                        EXPECT_EQ(offset, long(v - top) * 11 + (h - left)) << "span at " << v << "," << h;
                    }
                }
    Host().sGrainBody = nullptr;
    FreePen(p);
}

// Undo on: the first dab into a tile hands it to the host's touch, which
// saves it; the repeats are a flag test (no host call) and still mark the
// layer's tile changed, so that a tile written back to the swap file
// between dabs is written again.
struct TouchLog
{
    int calls = 0;
    int saves = 0;
} touches;
void SavingTouch(IPictureDatabase* live, int16_t column, int16_t row, bool save, IPictureDatabase* saved)
{
    ++touches.calls;
    if (!save)
    {
        live->load_tile(column, row, true, false, false);
        return;
    }
    if (saved && !saved->GetSlot(column, row)->HasFlags(kSlotUndoTouched))
    {
        ++touches.saves;
        live->TouchTile(saved, column, row);
    }
}
undo_stack_entry* gEntry = nullptr;
undo_stack_entry* LatestEntry(canvas*)
{
    return gEntry;
}

TEST_F(OneTileDabTest, UndoSavesEachTileOnceAndRepeatsMarkTheTileChanged)
{
    Clear(0x00FFFFFF);
    IPictureDatabase* saved = RIP_instance()->CreatePictureDatabase(kSide, kSide, 0, tile_data_type(0), 0, 0);
    ASSERT_NE(saved, nullptr);
    saved->valid = 1;
    picture_database_holder savedHolder{saved, 2};
    undo_stack_entry entry;
    entry.pd.holder = &savedHolder;
    entry.pd.attached = 1;
    gEntry = &entry;
    canvas document(false);
    Host().main_drawing_buffer = &document;
    Host().main_drawing_undo = saved;
    const auto functions = glbFunc;
    glbFunc.touch_tile = SavingTouch;
    glbFunc.get_latest_undo = LatestEntry;
    touches = {};

    Variant().pen_type = 1;
    set_pen_type();
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0x00336699;
    pBSR->mask_mode = 1;
    pen_header* p = FullPen(8, 8);
    Host().storeproc(p, Point{100, 100}, nullptr, target, pBSR);
    EXPECT_EQ(touches.calls, 1);
    EXPECT_EQ(touches.saves, 1);
    // The saved copy is the tile before the dab.
    uint32_t before = 0;
    ASSERT_TRUE(saved->pb_get(100, 100, 1, &before));
    EXPECT_EQ(before, 0x00FFFFFFu);

    // The tile written back and clean again: the next dab's touch marks it.
    ITile* tile = Resident(0, 0);
    ASSERT_NE(tile, nullptr);
    tile->flags.fetch_and(~uint32_t(kTileDirty));
    Host().storeproc(p, Point{120, 120}, nullptr, target, pBSR);
    EXPECT_EQ(touches.calls, 1) << "a repeat needs no host call";
    EXPECT_NE(tile->flags.load() & kTileDirty, 0u);
    uint32_t painted = 0;
    ASSERT_TRUE(Host().pixels->pb_get(120, 120, 1, &painted));
    EXPECT_EQ(painted, 0x00336699u);
    ASSERT_TRUE(saved->pb_get(120, 120, 1, &before));
    EXPECT_EQ(before, 0x00FFFFFFu);

    // Another tile: saved on its first dab; a dab across the edge saves
    // only the one it adds.
    Host().storeproc(p, Point{100, 300}, nullptr, target, pBSR);
    EXPECT_EQ(touches.saves, 2);
    Host().storeproc(p, Point{240, 100}, nullptr, target, pBSR);
    EXPECT_EQ(touches.saves, 3);
    EXPECT_TRUE(saved->GetSlot(0, 1)->HasFlags(kSlotUndoTouched));
    EXPECT_FALSE(saved->GetSlot(1, 1)->HasFlags(kSlotUndoTouched));

    glbFunc = functions;
    gEntry = nullptr;
    Host().main_drawing_buffer = nullptr;
    Host().main_drawing_undo = nullptr;
    entry.pd.holder = nullptr;
    saved->dispose_database();
    FreePen(p);
}

// Undo off: a resident tile is loaded for writing without the host (used,
// marked changed); a tile not yet in memory goes through the walk, which
// loads it.
TEST_F(OneTileDabTest, UndoOffMarksAResidentTileChangedWithoutTheHost)
{
    Clear(0x00FFFFFF);
    const auto functions = glbFunc;
    glbFunc.touch_tile = SavingTouch;
    touches = {};
    Variant().pen_type = 1;
    set_pen_type();
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0x00112233;
    pBSR->mask_mode = 1;
    pen_header* p = FullPen(8, 8);
    ITile* tile = Resident(1, 1);
    ASSERT_NE(tile, nullptr);
    tile->flags.fetch_and(~uint32_t(kTileDirty));
    Host().storeproc(p, Point{300, 300}, nullptr, target, pBSR);
    EXPECT_EQ(touches.calls, 0);
    EXPECT_NE(tile->flags.load() & kTileDirty, 0u);
    EXPECT_EQ(tile->PinCount(), 0);
    uint32_t painted = 0;
    ASSERT_TRUE(Host().pixels->pb_get(300, 300, 1, &painted));
    EXPECT_EQ(painted, 0x00112233u);

    // A layer of constant tiles: nothing resident, the walk loads.
    IPictureDatabase* fresh =
        RIP_instance()->CreatePictureDatabase(kSide, kSide, 0x00FFFFFF, tile_data_type(0), 0, 0);
    ASSERT_NE(fresh, nullptr);
    fresh->valid = 1;
    picture_database_holder freshHolder{fresh, 2};
    target->pd.holder = &freshHolder;
    Host().storeproc(p, Point{50, 50}, nullptr, target, pBSR);
    ASSERT_TRUE(fresh->pb_get(50, 50, 1, &painted));
    EXPECT_EQ(painted, 0x00112233u);
    EXPECT_FALSE(fresh->GetSlot(0, 0)->HasFlags(kSlotConstant));
    target->pd.holder = &holder;
    fresh->dispose_database();
    glbFunc = functions;
    FreePen(p);
}

// The procedure installed when a dab is stored paints it, whatever the dabs
// before it used: one with a rows form after one without and the other way
// round, on the pixels and on the mask layout, on the same thread.
TEST_F(OneTileDabTest, EachDabPaintsWithTheProcedureInstalledForIt)
{
    pen_header* p = FullPen(8, 8);
    record.pen = p;
    pBSR->masked_target = 0;
    pBSR->mask_mode = 1;
    pBSR->layer_alpha = 0;
    pBSR->cur_color = 0x00112233;
    set_brush_state_opacity(0x10000);
    gParallelSpanPixels = 1 << 30;
    struct Step
    {
        const char* name;
        bool mask;
        BEVectorProc proc;
        uint32_t want; // the pixel under the pen afterwards, from 0
    };
    const Step steps[] = {
        {"flat overwrite", false, flat_overwrite, 0x00112233u},
        {"counting", false, CountPixels, 1u | 255u << 8},
        {"flat overwrite again", false, flat_overwrite, 0x00112233u},
        {"mask of the layer's top byte", true, pen_mask, 0x33000000u},
        {"counting the mask bytes", true, CountMaskBytes, 0x01000000u},
        {"mask again", true, pen_mask, 0x33000000u},
    };
    for (int round = 0; round < 2; ++round)
        for (const Step& step : steps)
        {
            SCOPED_TRACE(::testing::Message() << step.name << ", round " << round);
            Clear(0);
            tileproc = step.mask ? regular_mask_tile : regular_tile;
            vectorproc = step.proc;
            record.spans.clear();
            (step.mask ? pen_mask_store : pen_store)(p, Point{100, 100}, nullptr, target, pBSR);
            uint32_t got = 0;
            ASSERT_TRUE(Host().pixels->pb_get(100, 100, 1, &got));
            EXPECT_EQ(got, step.want);
            const bool counting = step.proc == CountPixels || step.proc == CountMaskBytes;
            EXPECT_EQ(record.spans.size(), counting ? 8u : 0u);
        }
    FreePen(p);
}

// One thread paints small dabs over all four tiles while three others pin,
// read and unpin the same tiles: no pin is lost or left, and the pixels are
// those of the same dabs painted alone.
TEST_F(OneTileDabTest, DabsBesideThreadsPinningTheSameTilesLeaveNoPin)
{
    Variant().pen_type = 1;
    set_pen_type();
    set_brush_state_opacity(0x8000);
    pBSR->mask_mode = 1;
    pen_header* p = NumberedPen(8, 8);
    std::vector<Point> anchors;
    for (int i = 0; i < 400; ++i)
        anchors.push_back(Point{int16_t(20 + (i * 37) % 440), int16_t(20 + (i * 53) % 440)});
    auto paint = [&]
    {
        for (size_t i = 0; i < anchors.size(); ++i)
        {
            pBSR->cur_color = 0x00010203u * uint32_t(1 + i % 50);
            Host().storeproc(p, anchors[i], nullptr, target, pBSR);
        }
    };
    Clear(0x00FFFFFF);
    paint();
    const std::vector<uint32_t> alone = Pixels();

    Clear(0x00FFFFFF);
    std::atomic<bool> done{false};
    std::atomic<int> othersPinned{0}, othersStarted{0};
#pragma omp parallel num_threads(4)
    {
        if (omp_get_thread_num() == 0)
        {
            // The others are pinning before the first dab.
            while (othersStarted.load() < omp_get_num_threads() - 1)
                std::this_thread::yield();
            paint();
            done = true;
        }
        else
        {
            uint32_t row[8];
            for (int k = 0; k < 1 || !done.load(); ++k)
            {
                if (k == 1)
                    ++othersStarted;
                ITileControl* slot = Host().pixels->GetSlot(k % 2, (k / 2) % 2);
                if (ITile* t = slot->PinTile(true))
                {
                    ++othersPinned;
                    t->Pin(); // nested, as tile procedures do
                    t->Unpin();
                    t->Unpin();
                }
                Host().pixels->pb_get(int16_t(k % kSide), int16_t((k * 7) % (kSide - 8)), 8, row);
            }
        }
    }
    if (omp_get_max_threads() > 1)
    {
        EXPECT_GT(othersPinned.load(), 0);
    }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (ITile* t = Resident(c, r))
            {
                EXPECT_EQ(t->PinCount(), 0) << "tile " << r << "," << c;
            }
    EXPECT_EQ(Pixels(), alone);
    FreePen(p);
}
// A store's visit of a tile the walk could not give loads it itself, holds
// it through the visit and gives it back: the walk unpins only what it
// pinned, so another holder's pin on the same tile stays. The eraser, wet
// and digital-wet stores, each with the databases of its walk.
int erasedVisits = 0;
void CountVisit(pen_header*, Point, tileinfo* t, void*, BrushStateRec*)
{
    ++erasedVisits;
    ASSERT_NE(t->tile[0], nullptr);
    EXPECT_GE(t->tile[0]->PinCount(), 2) << "held by the visit beside the other holder";
}

TEST_F(OneTileDabTest, StoreVisitsGiveBackTheTilesTheyLoad)
{
    struct Case
    {
        const char* store;
        void (*proc)(contextinfo*, tileinfo*);
        int16_t type;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {"eraser", eraser_store_tile_proc, 6, {0}},
        {"wet", wet_store_tile_proc, 1, {0, 1, 2}},
        {"digital wet", digital_wet_store_tile_proc, 0, {0, 3}},
    };
    Clear(0x00FFFFFF);
    pen_header* p = FullPen(8, 8);
    tileproc = CountVisit;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.store);
        ITile* other = Host().pixels->GetSlot(1, 0)->PinTile(true);
        ASSERT_NE(other, nullptr);
        Rect r{100, 300, 108, 308};
        contextinfo request{};
        request.picture = target;
        request.type = c.type;
        request.rect = &r;
        request.state = pBSR;
        request.pen = p;
        tileinfo t{};
        for (int slot : c.slots)
            t.database[slot] = Host().pixels;
        t.type = c.type;
        t.col = 1;
        t.row = 0;
        t.org_h = 240;
        t.width = t.height = 240;
        erasedVisits = 0;
        c.proc(&request, &t);
        EXPECT_EQ(erasedVisits, 1);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(t.tile[slot], nullptr) << "slot " << slot << ": left for the walk to unpin";
        EXPECT_EQ(other->PinCount(), 1);
        other->Unpin();
    }
    FreePen(p);
}
} // namespace
