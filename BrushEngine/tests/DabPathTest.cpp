// The dab path: tile walks, pen spans, the standard store and the method
// table, on a real picture database.
#include "TestBrushHost.h"

#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <omp.h>

#include <mutex>
#include <vector>

namespace
{
class DabPathTest : public BrushEngineTest
{
protected:
    void SetUp() override
    {
        BrushEngineTest::SetUp();
        target = new picture;
        Host().pixels->valid = 1;
        // The picture shares the host's database (its handle is not ours to end).
        holder = {Host().pixels, 2};
        target->pd.holder = &holder;
        target->pd.attached = 1;
        Host().main_drawing_picture = target;
    }
    void TearDown() override
    {
        target->pd.holder = nullptr;
        delete target;
        Host().main_drawing_picture = nullptr;
        BrushEngineTest::TearDown();
    }
    picture* target = nullptr;
    picture_database_holder holder{};
};

struct Visit
{
    int row, col, pins;
};
std::vector<Visit> visits;
void Record(contextinfo*, tileinfo* t)
{
    visits.push_back({t->row, t->col, t->tile[0] ? t->tile[0]->PinCount() : -1});
    if (t->tile[0])
    {
        // A nested pin and unpin leave the walker's pin in force.
        t->tile[0]->Pin();
        t->tile[0]->Unpin();
        EXPECT_EQ(t->tile[0]->PinCount(), 1);
    }
}

TEST_F(DabPathTest, WalkVisitsTilesInRowOrderAndPinsNest)
{
    struct Case
    {
        Rect rect;
        std::vector<std::pair<int, int>> expected; // (row, column)
    };
    const Case cases[] = {
        {{230, 230, 250, 250}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {{10, -20, 20, 0}, {{0, 0}}}, // right = 0 still names column 0
        {{10, -300, 20, -239}, {}},   // right at -239: nothing
        {{500, 10, 510, 20}, {}},     // below the grid
    };
    for (const Case& c : cases)
    {
        visits.clear();
        Rect r = c.rect;
        contextinfo request{};
        request.picture = target;
        request.type = 0;
        request.rect = &r;
        request.state = pBSR;
        for_all_tiles_touching_rect(&request, Record);
        ASSERT_EQ(visits.size(), c.expected.size());
        for (size_t i = 0; i < visits.size(); ++i)
        {
            EXPECT_EQ(visits[i].row, c.expected[i].first);
            EXPECT_EQ(visits[i].col, c.expected[i].second);
            EXPECT_EQ(visits[i].pins, 1);
        }
    }
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            if (ITile* t = Host().pixels->GetSlot(col, row)->RGetTile(true))
                EXPECT_EQ(t->PinCount(), 0);
}

TEST_F(DabPathTest, PreloadWritesTheLayoutOnceAndUnlockReleases)
{
    Rect r = {0, 0, 300, 300};
    contextinfo request{};
    request.picture = target;
    request.type = 2; // no mask entry: the picture's own top bytes
    request.rect = &r;
    request.state = pBSR;
    pBSR->mask_step = 0;
    preload_tiles_touching_rect(&request, nullptr);
    EXPECT_EQ(pBSR->mask_step, 4);
    EXPECT_EQ(pBSR->mask_offset, 3);
    ITile* t = Host().pixels->GetSlot(1, 1)->RGetTile(true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->PinCount(), 1);
    unlock_tiles_touching_rect(&request);
    EXPECT_EQ(t->PinCount(), 0);
}

struct SpanLog
{
    std::mutex lock;
    std::vector<std::pair<int, int>> rows; // (thread, row)
    int getData = 0;
};
SpanLog spanLog;
void* LogGetData(void* data)
{
    std::lock_guard<std::mutex> g(spanLog.lock);
    ++spanLog.getData;
    return data;
}
void LogRow(int16_t row, void*)
{
    std::lock_guard<std::mutex> g(spanLog.lock);
    spanLog.rows.push_back({omp_get_thread_num(), row});
}

pen_header* MakePen(int height, int width, uint8_t value)
{
    pen_header* p = reinterpret_cast<pen_header*>(new uint8_t[sizeof(pen_header) + height * width]);
    p->height = int16_t(height), p->width = int16_t(width), p->hot_v = int16_t(height / 2),
    p->hot_h = int16_t(width / 2);
    std::fill(PenMask(p), PenMask(p) + height * width, value);
    return p;
}

TEST_F(DabPathTest, NineRowsOverFourThreadsInContiguousBlocks)
{
    if (BrushEngineThreadCount() < 4)
        GTEST_SKIP() << "the engine runs fewer than four threads here";
    pen_header* p = MakePen(9, 5, 255);
    Rect clip = {-100, -100, 100, 100};
    int32_t saved = gParallelSpanPixels;
    gParallelSpanPixels = 0;
    int savedThreads = omp_get_max_threads();
    omp_set_num_threads(4);
    spanLog.rows.clear(), spanLog.getData = 0;
    for_all_pen_spans(p, Point{0, 0}, &clip, nullptr, nullptr, LogRow, nullptr, LogGetData);
    EXPECT_EQ(spanLog.getData, 4);
    ASSERT_EQ(spanLog.rows.size(), 9u);
    // Each thread's rows form one block, and the blocks follow thread order.
    std::vector<int> owner(9, -1);
    for (auto [thread, row] : spanLog.rows)
        owner[row] = thread;
    for (int row = 1; row < 9; ++row)
        EXPECT_LE(owner[row - 1], owner[row]);
    // With multicore painting off: serial, one get-data.
    Host().gMulticoreEnabled = 0;
    spanLog.rows.clear(), spanLog.getData = 0;
    for_all_pen_spans(p, Point{0, 0}, &clip, nullptr, nullptr, LogRow, nullptr, LogGetData);
    EXPECT_EQ(spanLog.getData, 1);
    Host().gMulticoreEnabled = 1;
    omp_set_num_threads(savedThreads);
    gParallelSpanPixels = saved;
    delete[] reinterpret_cast<uint8_t*>(p);
}

TEST_F(DabPathTest, StoreBeforeAnyVariantPaintsNothingInsteadOfCrashing)
{
    ASSERT_NE(Host().storeproc, nullptr);
    ASSERT_NE(tileproc, nullptr);
    ASSERT_NE(vectorproc, nullptr);
    pen_header* p = MakePen(4, 4, 255);
    uint32_t before = Host().pixels->GetPixel(10, 10);
    Host().storeproc(p, Point{10, 10}, nullptr, target, pBSR);
    EXPECT_EQ(Host().pixels->GetPixel(10, 10), before);
    delete[] reinterpret_cast<uint8_t*>(p);
}

TEST_F(DabPathTest, MethodTableRows)
{
    Variant().pen_type = 2;
    SelectBrushEngineProcessorOptions(false, true);
    set_pen_type();
    EXPECT_EQ(vectorproc, &pen_opacity_SSE);
    EXPECT_EQ(Host().storeproc, &pen_store);
    EXPECT_EQ(tileproc, &regular_tile);
    SelectBrushEngineProcessorOptions(false, false);
    set_pen_type();
    EXPECT_EQ(vectorproc, &pen_opacity);
    Variant().pen_type = 7;
    set_pen_type();
    EXPECT_EQ(vectorproc, &grain_threshold_overwrite);
    EXPECT_EQ(tileproc, &grain_tile);
    // A code without a row keeps what was there.
    Variant().pen_type = 46;
    set_pen_type();
    EXPECT_EQ(vectorproc, &grain_threshold_overwrite);
    EXPECT_EQ(warpproc, nullptr);
}

// A flat overwrite dab across the tile corner, serial and on four threads:
// every covered pixel takes exactly the colour, and both runs agree.
TEST_F(DabPathTest, GoldenDabAcrossATileCornerOnOneAndFourThreads)
{
    Variant().pen_type = 1;
    set_pen_type();
    set_brush_state_opacity(0x10000);
    pBSR->cur_color = 0x00336699;
    pBSR->mask_mode = 1;
    pen_header* p = MakePen(21, 21, 0);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            if ((r - 10) * (r - 10) + (c - 10) * (c - 10) <= 100)
                PenMask(p)[r * 21 + c] = uint8_t(1 + (r * 21 + c) % 255);
    std::vector<uint32_t> results[2];
    int32_t saved = gParallelSpanPixels;
    for (int run = 0; run < 2; ++run)
    {
        for (int row = 220; row < 260; ++row)
        {
            std::vector<uint32_t> white(40, 0x00FFFFFF);
            Host().pixels->pb_put(int16_t(row), 220, 40, white.data());
        }
        gParallelSpanPixels = run == 0 ? 1 << 30 : 0;
        Host().storeproc(p, Point{240, 240}, nullptr, target, pBSR);
        for (int row = 220; row < 260; ++row)
        {
            std::vector<uint32_t> line(40);
            Host().pixels->pb_get(int16_t(row), 220, 40, line.data());
            results[run].insert(results[run].end(), line.begin(), line.end());
        }
    }
    gParallelSpanPixels = saved;
    EXPECT_EQ(results[0], results[1]);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
        {
            uint32_t got = results[0][(230 + r - 220) * 40 + (230 + c - 220)];
            EXPECT_EQ(got, PenMask(p)[r * 21 + c] ? 0x00336699u : 0x00FFFFFFu) << r << "," << c;
        }
    delete[] reinterpret_cast<uint8_t*>(p);
}
} // namespace
