// The dab path: tile walks, pen spans, the standard store and the method
// table, on a real picture database.
#include "DrawingPictureTest.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/ColorConverter.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/DigitalWet.h"
#include "BrushEngine/EraserProcs.h"
#include "BrushEngine/MaskProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/StandardStores.h"
#include "BrushEngine/StoreContexts.h"

#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "TavrinRIPLib/tests/SwapChurn.h"

#include <omp.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
class DabPathTest : public DrawingPictureTest
{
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
            {
                EXPECT_EQ(t->PinCount(), 0);
            }
}

// Each visited tile must be the tile of its position while other threads'
// loads take tiles to the swap file: a tile taken from its cell and pinned
// a moment later may have left for another cell in between.
std::atomic<int> wrongVisits{0};
uint32_t CellValue(int row, int column)
{
    return 0x01000000u | uint32_t(row) << 12 | uint32_t(column);
}
void CheckVisit(contextinfo*, tileinfo* t)
{
    ITile* tile = t->tile[0];
    if (!tile)
    {
        wrongVisits.fetch_add(1);
        return;
    }
    for (int r = 0; r < 240; r += 17)
        for (int c = 0; c < 240; c += 13)
            if (tile->pixels[r * 240 + c] != CellValue(t->org_v + r, t->org_h + c))
            {
                wrongVisits.fetch_add(1);
                return;
            }
}

TEST_F(DabPathTest, WalkVisitsItsOwnTilesWhileOthersGoToTheSwapFile)
{
    IPictureDatabase* pixels = Host().pixels;
    std::vector<uint32_t> row(480);
    for (int y = 0; y < 480; ++y)
    {
        for (int x = 0; x < 480; ++x)
            row[size_t(x)] = CellValue(y, x);
        ASSERT_TRUE(pixels->pb_put(short(y), 0, 480, row.data()));
    }
    ITileManager::instance()->maxTiles.store(12);
    IPictureDatabase* churn =
        RIP_instance()->CreatePictureDatabase(480, 240 * 10, 0, tile_data_type(0), 0, 0);
    ASSERT_TRUE(churn && churn->valid);
    wrongVisits.store(0);
    std::atomic<int> churning{5}, walks{0};
#pragma omp parallel num_threads(6)
    {
        const int thread = omp_get_thread_num();
        if (thread == 0)
            // At least one walk, however soon the others finish on a busy machine.
            do
            {
                Rect r = {0, 0, 480, 480};
                contextinfo request{};
                request.picture = target;
                request.type = 0;
                request.rect = &r;
                request.state = pBSR;
                for_all_tiles_touching_rect(&request, CheckVisit);
                walks.fetch_add(1);
            } while (churning.load() > 0);
        else
        {
            RipTesting::ChurnBand(churn, (thread - 1) * 480, 480, 3, 4, false);
            churning.fetch_sub(1);
        }
    }
    EXPECT_GT(walks.load(), 0);
    EXPECT_EQ(wrongVisits.load(), 0);
    if (!churn->dispose_database())
        delete churn;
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

// What a serial walk of a 5 x 4 pen (hot spot row 2, column 1, mask byte
// 16 r + c) hands its procedures for clips that cut it: the rectangles, the
// rows, and each span's first coverage byte and count; the caller's data is
// the context when no get-data procedure is given.
struct SerialSpans
{
    std::vector<Rect> clipped, relative;
    std::vector<Point> topLeft;
    std::vector<int> rows;
    std::vector<std::array<int, 4>> spans; // first byte, count, column, row
    std::vector<void*> contexts;
};
SerialSpans serial;
void SerialRect(const Rect* clipped, const Rect* relative, Point topLeft, int16_t, int16_t, void* context)
{
    serial.clipped.push_back(*clipped);
    serial.relative.push_back(*relative);
    serial.topLeft.push_back(topLeft);
    serial.contexts.push_back(context);
}
void SerialRow(int16_t row, void* context)
{
    serial.rows.push_back(row);
    serial.contexts.push_back(context);
}
void SerialSpan(const uint8_t* coverage, int16_t count, int16_t column, int16_t row, void* context)
{
    serial.spans.push_back({coverage[0], count, column, row});
    serial.contexts.push_back(context);
}

TEST_F(DabPathTest, SpansStartWhereTheClipCutsThePen)
{
    pen_header* p = MakePen(5, 4, 0);
    p->hot_v = 2, p->hot_h = 1;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            PenMask(p)[r * 4 + c] = uint8_t(16 * r + c);
    // At anchor (v 10, h 20) the pen covers rows 8..12, columns 19..22.
    struct Case
    {
        const char* what;
        Rect clip;
        Rect relative;
        std::vector<int> rows;
        int firstByte, count;
    } cases[] = {
        {"inside", {0, 0, 100, 100}, {0, 0, 5, 4}, {0, 1, 2, 3, 4}, 0, 4},
        {"starts above the clip", {10, 0, 100, 100}, {2, 0, 5, 4}, {2, 3, 4}, 32, 4},
        {"starts left of the clip", {0, 21, 100, 100}, {0, 2, 5, 4}, {0, 1, 2, 3, 4}, 2, 2},
        {"cut on every side", {9, 20, 12, 22}, {1, 1, 4, 3}, {1, 2, 3}, 17, 2},
        {"wholly below the clip", {20, 0, 100, 100}, {12, 0, 5, 4}, {}, 0, 0},
    };
    int data = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        serial = SerialSpans();
        for_all_pen_spans(p, Point{10, 20}, &c.clip, &data, SerialRect, SerialRow, SerialSpan, nullptr);
        ASSERT_EQ(serial.relative.size(), 1u) << "one rect call, even for no rows";
        EXPECT_EQ(serial.relative[0].top, c.relative.top);
        EXPECT_EQ(serial.relative[0].left, c.relative.left);
        EXPECT_EQ(serial.relative[0].bottom, c.relative.bottom);
        EXPECT_EQ(serial.relative[0].right, c.relative.right);
        EXPECT_EQ(serial.topLeft[0].v, 8);
        EXPECT_EQ(serial.topLeft[0].h, 19);
        EXPECT_EQ(serial.rows, c.rows);
        ASSERT_EQ(serial.spans.size(), c.rows.size());
        for (size_t i = 0; i < serial.spans.size(); ++i)
        {
            const int row = c.rows[i];
            EXPECT_EQ(serial.spans[i][0], c.firstByte + 16 * (row - c.rows[0]));
            EXPECT_EQ(serial.spans[i][1], c.count);
            EXPECT_EQ(serial.spans[i][2], c.relative.left);
            EXPECT_EQ(serial.spans[i][3], row);
        }
        for (void* context : serial.contexts)
            EXPECT_EQ(context, &data);
    }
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

// Painting into a channel: the walk takes the entry's 8-bit channel, whose
// tiles are 960 values wide, and each span's destination steps one byte a
// pixel. A dab across x = 240 stays in tile column 0 (a pixel layer would
// need two).
struct MaskSpanLog
{
    std::mutex lock;
    std::vector<std::pair<int, int>> spans; // (v, h) of each span
} maskSpans;
void CopyCoverage(VectorBrushMessage* m, BrushStateRec*)
{
    {
        std::lock_guard<std::mutex> g(maskSpans.lock);
        maskSpans.spans.push_back({m->v, m->h});
    }
    uint8_t* dest = static_cast<uint8_t*>(m->dest);
    for (int i = 0; i < m->count; ++i)
        if (m->coverage[i])
            dest[i] = m->coverage[i];
}
std::vector<std::pair<int, int>> tileVisits;
void RecordThenMaskTile(pen_header* p, Point corner, tileinfo* t, void* target, BrushStateRec* state)
{
    tileVisits.push_back({t->row, t->col});
    EXPECT_EQ(t->width, 960);
    EXPECT_EQ(t->org_h, t->col * 960);
    regular_mask_tile(p, corner, t, target, state);
}

TEST_F(DabPathTest, ChannelEntryWalksTilesOf960ValuesWithStepOne)
{
    user_mask channel;
    IPictureDatabase* bytes = RIP_instance()->CreatePictureDatabase(120, 480, 0, tile_data_pixels, 0.0, 0.0);
    ASSERT_NE(bytes, nullptr);
    ASSERT_TRUE(channel.pd.adopt(bytes, nullptr));
    mask_entry entry;
    entry.mask_type = 2;
    entry.mask = &channel;
    Host().main_drawing_mask = &entry;
    BETileProc savedTile = tileproc;
    BEVectorProc savedVector = vectorproc;
    tileproc = RecordThenMaskTile;
    vectorproc = CopyCoverage;
    pBSR->mask_step = 4;
    pBSR->mask_offset = 3;

    pen_header* p = MakePen(21, 21, 0);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            PenMask(p)[r * 21 + c] = uint8_t(1 + (r * 21 + c) % 255);
    tileVisits.clear();
    maskSpans.spans.clear();
    pen_mask_store(p, Point{240, 240}, nullptr, target, pBSR);

    EXPECT_EQ(pBSR->mask_step, 1);
    EXPECT_EQ(pBSR->mask_offset, 0);
    EXPECT_EQ(tileVisits, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(maskSpans.spans.size(), 21u);
    for (auto [v, h] : maskSpans.spans)
        EXPECT_EQ(h, 230) << "row " << v;
    // Byte x of a channel row is byte x % 4 of cell x / 4.
    for (int r = 0; r < 21; ++r)
    {
        uint32_t cells[6] = {};
        ASSERT_TRUE(bytes->pb_get(int16_t(230 + r), 57, 6, cells));
        const uint8_t* row = reinterpret_cast<const uint8_t*>(cells) - 57 * 4;
        for (int c = 0; c < 21; ++c)
            EXPECT_EQ(row[230 + c], PenMask(p)[r * 21 + c]) << r << "," << c;
        EXPECT_EQ(row[229], 0);
        EXPECT_EQ(row[251], 0);
    }
    tileproc = savedTile;
    vectorproc = savedVector;
    Host().main_drawing_mask = nullptr;
    delete[] reinterpret_cast<uint8_t*>(p);
}

uint64_t Fnv(const std::vector<uint32_t>& cells)
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t v : cells)
        for (int b = 0; b < 4; ++b)
            h = (h ^ ((v >> (8 * b)) & 0xFF)) * 1099511628211ull;
    return h;
}

// The random-rounding methods across the tile corner, seeds fixed: on one
// thread and on four, each run gives its recorded result, a second run the
// same, and the rows the first thread takes on four threads match the serial
// run (its cursor starts where the serial one does).
TEST_F(DabPathTest, GoldenRandomRoundingDabsOnOneAndFourThreads)
{
    if (BrushEngineThreadCount() < 4)
        GTEST_SKIP() << "the engine runs fewer than four threads here";
    struct Case
    {
        const char* name;
        bool sse, transparent;
        uint64_t serial, parallel;
    };
    const Case cases[] = {
        {"pen_opacity", false, false, 0x1acc02848ea63650ull, 0x6a5d5a3a268595d5ull},
        {"pen_opacity, transparent layer", false, true, 0xe96a4700f247ab6bull, 0x19c943ba8354e574ull},
        {"pen_opacity_SSE, transparent layer", true, true, 0x940ed29576d914a9ull, 0x1c4f0379e44ec212ull},
    };
    pen_header* p = MakePen(21, 21, 0);
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            if ((r - 10) * (r - 10) + (c - 10) * (c - 10) <= 100)
                PenMask(p)[r * 21 + c] = uint8_t(37 * (r * 21 + c) % 256);
    const int32_t savedThreshold = gParallelSpanPixels;
    const int savedThreads = omp_get_max_threads();
    for (const Case& c : cases)
    {
        Variant().pen_type = 2;
        SelectBrushEngineProcessorOptions(false, c.sse);
        set_pen_type();
        set_brush_state_opacity(0x9000);
        pBSR->cur_color = 0x00336699;
        pBSR->mask_mode = 1;
        pBSR->layer_alpha = c.transparent;
        auto run = [&](bool parallel)
        {
            for (int row = 220; row < 260; ++row)
            {
                std::vector<uint32_t> ramp(40);
                for (int i = 0; i < 40; ++i)
                    ramp[size_t(i)] = (0x00FFFFFFu - uint32_t(row * 0x010203 + i * 0x030201)) |
                                      (c.transparent ? uint32_t((row * 40 + i) * 53 % 256) << 24 : 0);
                Host().pixels->pb_put(int16_t(row), 220, 40, ramp.data());
            }
            // Cursors placed as for four threads, whatever the machine's count.
            beRandomHelper.Reset(0x2468);
            for (int t = 0; t < beRandomHelper.CursorCount(); ++t)
                beRandomHelper.cursors[t] =
                    beRandomHelper.values + (t % 4) * (RIP::RandomCursorTable::kTableSize / 4);
            gParallelSpanPixels = parallel ? 0 : 1 << 30;
            omp_set_num_threads(parallel ? 4 : 1);
            Host().storeproc(p, Point{240, 240}, nullptr, target, pBSR);
            std::vector<uint32_t> result;
            for (int row = 220; row < 260; ++row)
            {
                std::vector<uint32_t> line(40);
                Host().pixels->pb_get(int16_t(row), 220, 40, line.data());
                result.insert(result.end(), line.begin(), line.end());
            }
            return result;
        };
        std::vector<uint32_t> serial = run(false), parallel = run(true);
        EXPECT_EQ(run(false), serial) << c.name;
        EXPECT_EQ(run(true), parallel) << c.name;
        EXPECT_EQ(Fnv(serial), c.serial) << c.name;
        EXPECT_EQ(Fnv(parallel), c.parallel) << c.name;
        // Row 230 in tile (0, 0) is the first thread's first row.
        for (int x = 230; x < 240; ++x)
            EXPECT_EQ(parallel[size_t((230 - 220) * 40 + x - 220)],
                      serial[size_t((230 - 220) * 40 + x - 220)])
                << c.name << " x " << x;
        EXPECT_NE(serial, parallel) << c.name << ": the other threads draw from their own cursors";
    }
    pBSR->layer_alpha = 0;
    omp_set_num_threads(savedThreads);
    gParallelSpanPixels = savedThreshold;
    SelectBrushEngineProcessorOptions(false, false);
    delete[] reinterpret_cast<uint8_t*>(p);
}

// Short grain runs point into the paper's body, which continues each row
// 249 bytes past any column; from 250 bytes the host fills the thread's
// buffer.
struct GrainCall
{
    int32_t row, column, count;
};
std::vector<GrainCall> grainCalls;
void FakeGetGrain(int32_t row, int32_t column, int32_t count, uint8_t* bytes)
{
    grainCalls.push_back({row, column, count});
    for (int i = 0; i < count; ++i)
        bytes[i] = uint8_t(i ^ 0x5A);
}

TEST_F(DabPathTest, GrainRunsOf249ReadTheBodyAndOf250TheThreadsBuffer)
{
    constexpr int kRows = 4, kCols = 300, kTiled = kCols + 249;
    std::vector<char> body(size_t(kRows * kTiled));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kTiled; ++c)
            body[size_t(r * kTiled + c)] = char((r * 7 + c % kCols) & 0xFF);
    char* master = body.data();
    Host().sGrainBody = &master;
    Host().sGrainRows = kRows;
    Host().sGrainCols = kCols;
    Host().sGrainTiledCols = kTiled;
    Host().grain_x_offset = 5;
    Host().grain_y_offset = 1;
    Host().clone_buf_width = 300;
    Host().clone_buf_height = 4;
    ASSERT_TRUE(allocate_brush_buffers());
    auto savedGrain = glbFunc.GetGrain;
    glbFunc.GetGrain = FakeGetGrain;
    grainCalls.clear();

    // Column (294 + 5) mod 300 = 299, the last: its 249 bytes end in the body.
    const uint8_t* shortRun = brush_get_grain(294, 6, 249);
    const int row = (6 + 1) % kRows;
    EXPECT_EQ(shortRun, reinterpret_cast<const uint8_t*>(master) + row * kTiled + 299);
    EXPECT_TRUE(grainCalls.empty());
    EXPECT_EQ(shortRun[0], uint8_t((row * 7 + 299) & 0xFF));
    EXPECT_EQ(shortRun[248], uint8_t((row * 7 + 247) & 0xFF)) << "the row continues past its end";

    const uint8_t* longRun = brush_get_grain(294, 6, 250);
    EXPECT_EQ(longRun, grain_buffers[0]);
    ASSERT_EQ(grainCalls.size(), 1u);
    EXPECT_EQ(grainCalls[0].row, row);
    EXPECT_EQ(grainCalls[0].column, 299);
    EXPECT_EQ(grainCalls[0].count, 250);
    EXPECT_EQ(longRun[249], uint8_t(249 ^ 0x5A));

    glbFunc.GetGrain = savedGrain;
    deallocate_brush_buffers();
    Host().sGrainBody = nullptr;
}

// The grain buffers hold the widest span a tile procedure can make, however
// narrow the pens of the last build were: a 300-wide dab in a channel (one
// 300-byte span a row, past the paper's right edge) and a dab across a whole
// pixel tile without a paper body (every run through the buffer), with the
// buffers sized for a pen 10 wide.
struct GrainSpanLog
{
    std::vector<int> counts;
    bool bytesRight = true;
} grainSpans;
void CheckGrainBytes(VectorBrushMessage* m, BrushStateRec*)
{
    grainSpans.counts.push_back(m->count);
    for (int i = 0; i < m->count; ++i)
        if (m->grain[i] != uint8_t(i ^ 0x5A))
            grainSpans.bytesRight = false;
}

TEST_F(DabPathTest, GrainRunsWiderThanTheBuiltPensStayInTheirBuffer)
{
    struct Case
    {
        const char* name;
        bool channel;
        int penWidth, expectedRun;
        Point corner;
    };
    const Case cases[] = {
        {"channel, 300 bytes past the paper's edge", true, 300, 300, Point{100, 330}},
        {"pixel tile, no paper body", false, 240, 240, Point{100, 0}},
    };
    constexpr int kRows = 4, kCols = 400, kTiled = kCols + 249;
    std::vector<char> body(size_t(kRows * kTiled), 7);
    char* master = body.data();
    Host().sGrainRows = kRows;
    Host().sGrainCols = kCols;
    Host().sGrainTiledCols = kTiled;
    Host().clone_buf_width = 10;
    Host().clone_buf_height = 4;
    ASSERT_TRUE(allocate_brush_buffers());
    EXPECT_GE(grain_buffer_length, 960);
    auto savedGrain = glbFunc.GetGrain;
    glbFunc.GetGrain = FakeGetGrain;
    BETileProc savedTile = tileproc;
    BEVectorProc savedVector = vectorproc;
    vectorproc = CheckGrainBytes;
    int32_t savedParallel = gParallelSpanPixels;
    gParallelSpanPixels = 1 << 30; // the fake host's log is not shared safely

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        user_mask channel;
        mask_entry entry;
        if (c.channel)
        {
            IPictureDatabase* bytes =
                RIP_instance()->CreatePictureDatabase(120, 480, 0, tile_data_pixels, 0.0, 0.0);
            ASSERT_NE(bytes, nullptr);
            ASSERT_TRUE(channel.pd.adopt(bytes, nullptr));
            entry.mask_type = 2;
            entry.mask = &channel;
            Host().main_drawing_mask = &entry;
        }
        Host().sGrainBody = c.channel ? &master : nullptr;
        tileproc = c.channel ? grain_mask_tile : grain_tile;
        pBSR->mask_mode = 1;
        pen_header* p = MakePen(3, c.penWidth, 255);
        grainCalls.clear();
        grainSpans = {};
        Point anchor{int16_t(c.corner.v + p->hot_v), int16_t(c.corner.h + p->hot_h)};
        if (c.channel)
            pen_mask_store(p, anchor, nullptr, target, pBSR);
        else
            pen_store(p, anchor, nullptr, target, pBSR);

        EXPECT_EQ(grainSpans.counts, std::vector<int>(3, c.expectedRun));
        EXPECT_TRUE(grainSpans.bytesRight);
        ASSERT_EQ(grainCalls.size(), 3u);
        for (const GrainCall& call : grainCalls)
            EXPECT_EQ(call.count, c.expectedRun);
        Host().main_drawing_mask = nullptr;
        delete[] reinterpret_cast<uint8_t*>(p);
    }

    gParallelSpanPixels = savedParallel;
    tileproc = savedTile;
    vectorproc = savedVector;
    glbFunc.GetGrain = savedGrain;
    deallocate_brush_buffers();
    Host().sGrainBody = nullptr;
}

// A run longer than the buffer gets no grain rather than a write past it.
TEST_F(DabPathTest, GrainRunLongerThanTheBufferIsRefused)
{
    Host().sGrainBody = nullptr;
    Host().sGrainRows = 4;
    Host().sGrainCols = 400;
    Host().sGrainTiledCols = 649;
    Host().clone_buf_width = 10;
    Host().clone_buf_height = 4;
    ASSERT_TRUE(allocate_brush_buffers());
    auto savedGrain = glbFunc.GetGrain;
    glbFunc.GetGrain = FakeGetGrain;
    grainCalls.clear();
    const uint8_t* fits = brush_get_grain(0, 0, int16_t(grain_buffer_length));
    EXPECT_EQ(fits, grain_buffers[0]);
    EXPECT_EQ(brush_get_grain(0, 0, int16_t(grain_buffer_length + 1)), nullptr);
    ASSERT_EQ(grainCalls.size(), 1u) << "the refused run never reaches the host";
    deallocate_brush_buffers();
    EXPECT_EQ(grain_buffer_length, 0);
    EXPECT_EQ(brush_get_grain(0, 0, 300), nullptr);
    glbFunc.GetGrain = savedGrain;
}

// Dabs through the store with each procedure that has a rows form, against
// the same dabs with its plain form installed: the walk hands a serial
// visit's rows to the rows form in one call, and the pixels must be the
// plain form's, inside one tile, across a tile's edge and across a corner,
// in every mode and both transparency paths, with both vector forms. No
// tile stays pinned after a dab (the visit pins once, not again around the
// undo touch).
TEST_F(DabPathTest, RowsFormsPaintThePlainFormsPixelsThroughTheWalk)
{
    Variant().pen_type = 1;
    set_pen_type();
    const BEVectorProc savedProc = vectorproc;
    std::vector<uint32_t> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[size_t(i)] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
    pBSR->mask_table = ramp.data();
    // Whatever way the test ends, the state gives up the test's own ramp
    // and procedure.
    struct Restore
    {
        BEVectorProc proc;
        BrushDefinition* variant;
        const int16_t* absorbance = pBSR->absorbance_table;
        const uint8_t* density = pBSR->density_table;
        pen_header* pen = nullptr;
        ~Restore()
        {
            pBSR->absorbance_table = absorbance;
            pBSR->density_table = density;
            variant->pen_type = 1;
            set_pen_type();
            vectorproc = proc;
            pBSR->mask_table = nullptr;
            pBSR->mask_mode = 1;
            pBSR->layer_alpha = 0;
            delete[] reinterpret_cast<uint8_t*>(pen);
        }
    } restore{savedProc, &Variant()};
    // The tables of the subtractive mask procedures.
    ColorConverter::Initialize();
    pBSR->absorbance_table = ColorConverter::m_atab;
    pBSR->density_table = ColorConverter::m_dtab;
    pBSR->cur_color = 0x00336699;
    pBSR->paper_color = 0x00F0E0D0;
    struct Pair
    {
        const char* name;
        BEVectorProc fast, plain;
        int16_t method; // whose store and tiles: 1 the pixels, 34 the layer's top byte
    };
    const Pair pairs[] = {
        {"flat_overwrite", flat_overwrite, CoverReference::flat_overwrite, 1},
        {"pen_eraser", pen_eraser, EraserReference::pen_eraser, 1},
        {"mask_colorize", mask_colorize, EraserReference::mask_colorize, 1},
        {"pen_opacity", pen_opacity, CoverReference::pen_opacity, 2},
        {"pen_mask", pen_mask, MaskReference::pen_mask, 34},
        {"flat_mask_overwrite", flat_mask_overwrite, MaskReference::flat_mask_overwrite, 34},
        {"mask_eraser", mask_eraser, MaskReference::mask_eraser, 34},
        {"pen_subtractive_mask", pen_subtractive_mask, MaskReference::pen_subtractive_mask, 34},
        {"bandpass_subtractive_mask", bandpass_subtractive_mask, MaskReference::bandpass_subtractive_mask,
         34},
        {"pen_zbuf_mask", pen_zbuf_mask, MaskReference::pen_zbuf_mask, 34}};
    // A soft round pen of 19 x 23 with holes.
    pen_header* p = MakePen(19, 23, 0);
    restore.pen = p;
    for (int r = 0; r < 19; ++r)
        for (int c = 0; c < 23; ++c)
        {
            int d = (r - 9) * (r - 9) + (c - 11) * (c - 11);
            PenMask(p)[r * 23 + c] = d > 100 ? 0 : d > 80 ? uint8_t(40 + d) : (r * 7 + c) % 13 == 0 ? 0 : 255;
        }
    const Point anchors[] = {{100, 100}, {100, 236}, {238, 100}, {241, 243}};
    // Top bytes (the colorize ramp's indices) mixed, or in runs of one value
    // over several steps.
    auto fill = [&](bool runs)
    {
        const uint32_t tops[] = {255, 0, 128, 127};
        for (int row = 60; row < 290; ++row)
        {
            std::vector<uint32_t> line(260);
            for (int i = 0; i < 260; ++i)
                line[size_t(i)] = runs ? (uint32_t(row * 2654435761u ^ i * 40503u) & 0xFFFFFFu) |
                                             tops[(i / 45 + row / 6) % 4] << 24
                                       : uint32_t(row * 2654435761u) ^ uint32_t(i * 40503u) ^
                                             (i % 5 == 0 ? 0xFF000000u : 0u);
            Host().pixels->pb_put(int16_t(row), 60, 260, line.data());
        }
    };
    auto read = [&]
    {
        std::vector<uint32_t> all;
        for (int row = 60; row < 290; ++row)
        {
            std::vector<uint32_t> line(260);
            Host().pixels->pb_get(int16_t(row), 60, 260, line.data());
            all.insert(all.end(), line.begin(), line.end());
        }
        return all;
    };
    for (bool avx512 : VectorFormChoice::Available())
        for (const Pair& pair : pairs)
            for (int mode = 1; mode <= 3; ++mode)
                for (int alpha = 0; alpha < 2; ++alpha)
                    for (int runs = 0; runs < (pair.fast == mask_colorize ? 2 : 1); ++runs)
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << (avx512 ? "AVX-512 " : "AVX2 ") << pair.name << " mode " << mode
                                     << " alpha " << alpha << " runs " << runs);
                        VectorFormChoice choice(avx512);
                        Variant().pen_type = pair.method;
                        set_pen_type();
                        pBSR->mask_table = ramp.data();
                        set_brush_state_opacity(0xC123);
                        pBSR->mask_mode = int16_t(mode);
                        pBSR->layer_alpha = uint8_t(alpha);
                        std::vector<uint32_t> results[2];
                        // Both forms draw from the same place of the random table
                        // and leave its cursor at the same place.
                        int32_t* const cursorAtStart = beRandomHelper.cursors[0];
                        int32_t* cursorAfter[2] = {};
                        for (int form = 0; form < 2; ++form)
                        {
                            fill(runs != 0);
                            beRandomHelper.cursors[0] = cursorAtStart;
                            vectorproc = form == 0 ? pair.fast : pair.plain;
                            for (Point a : anchors)
                                Host().storeproc(p, a, nullptr, target, pBSR);
                            results[form] = read();
                            cursorAfter[form] = beRandomHelper.cursors[0];
                        }
                        ASSERT_EQ(results[0], results[1]);
                        ASSERT_EQ(cursorAfter[0], cursorAfter[1]);
                        for (int row = 0; row < 2; ++row)
                            for (int col = 0; col < 2; ++col)
                                if (ITile* t = Host().pixels->GetSlot(col, row)->RGetTile(true))
                                {
                                    EXPECT_EQ(t->PinCount(), 0);
                                }
                    }
}
} // namespace

// Which databases each walk type visits, by method, dab type, channel and
// the picture's records; a walk that refuses visits nothing.
struct PlanVisit
{
    IPictureDatabase* database[4];
    bool tile[4];
    int16_t width;
};
std::vector<PlanVisit> planVisits;
void RecordPlan(contextinfo*, tileinfo* t)
{
    PlanVisit v{};
    for (int i = 0; i < 4; ++i)
        v.database[i] = t->database[i], v.tile[i] = t->tile[i] != nullptr;
    v.width = t->width;
    planVisits.push_back(v);
}

TEST_F(DabPathTest, EachWalkTypeVisitsTheDatabasesOfItsRoles)
{
    enum Db
    {
        None = -1,
        PD,
        WD,
        DD,
        FD,
        TD
    };
    picture_database* handles[5] = {&target->pd, &target->wd, &target->dd, &target->fd, &target->td};
    for (int i = 1; i < 5; ++i)
    {
        IPictureDatabase* d = RIP_instance()->CreatePictureDatabase(480, 480, 0, tile_data_type(0), 0, 0);
        ASSERT_TRUE(handles[i]->adopt(d, target));
        d->valid = 1;
    }
    target->digital_wet = make_digital_wet();
    user_mask channel;
    mask_entry entry;
    entry.mask_type = 2;
    entry.mask = &channel;

    struct Case
    {
        const char* what;
        int16_t type, penType;
        int32_t dabType;
        bool channelActive, preload;
        std::array<int, 4> expected; // no visit when all are None and visits is false
        bool visits;
        int effectsPending; // -1: not looked at; 0, 1: written so; 2: left as it was
    } cases[] = {
        {"type 0: the pixels", 0, 2, kDabCircular, false, false, {PD, None, None, None}, true, -1},
        {"type 0, pen type 44: the marker database, no effects pending",
         0,
         44,
         kDabCircular,
         false,
         false,
         {PD, None, None, TD},
         true,
         0},
        {"type 0, pen type 42: the wet database, effects pending",
         0,
         42,
         kDabCircular,
         false,
         false,
         {PD, None, None, FD},
         true,
         1},
        {"type 0, pen type 44 preloaded: the marker database, no effects pending",
         0,
         44,
         kDabCircular,
         false,
         true,
         {PD, None, None, TD},
         true,
         0},
        {"type 0 into a channel: nothing",
         0,
         2,
         kDabCircular,
         true,
         false,
         {None, None, None, None},
         false,
         -1},
        {"type 0 into a channel with a digital-watercolour method",
         0,
         42,
         kDabCircular,
         true,
         false,
         {PD, None, None, FD},
         true,
         1},
        {"type 1, pen type 28: the depth database in the walk",
         1,
         28,
         kDabCircular,
         false,
         false,
         {PD, DD, FD, None},
         true,
         -1},
        {"type 1, pen type 28 preloaded: the water",
         1,
         28,
         kDabCircular,
         false,
         true,
         {PD, WD, FD, None},
         true,
         -1},
        {"type 1, liquid-ink dab: the water third", 1, 2, 15, false, false, {PD, WD, WD, None}, true, -1},
        {"type 1 into a channel: nothing",
         1,
         2,
         kDabCircular,
         true,
         false,
         {None, None, None, None},
         false,
         -1},
        {"type 3: the wet database alone",
         3,
         2,
         kDabCircular,
         false,
         false,
         {FD, None, None, None},
         true,
         -1},
        {"type 4: pixels and depth", 4, 2, kDabCircular, false, false, {PD, None, DD, None}, true, -1},
        {"type 6: all four", 6, 2, kDabCircular, false, false, {PD, WD, DD, FD}, true, -1},
        {"type 5: nothing", 5, 2, kDabCircular, false, false, {None, None, None, None}, false, -1},
        {"type 7: nothing", 7, 2, kDabCircular, false, false, {None, None, None, None}, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Variant().pen_type = c.penType;
        Variant().dab_type = c.dabType;
        Host().main_drawing_mask = c.channelActive ? &entry : nullptr;
        target->digital_wet->effectsPending = c.effectsPending != 1;
        Rect r = {10, 10, 20, 20};
        contextinfo request{};
        request.picture = target;
        request.type = c.type;
        request.rect = &r;
        request.state = pBSR;
        planVisits.clear();
        if (c.preload)
        {
            preload_tiles_touching_rect(&request, nullptr);
            for_all_preloaded_tiles_touching_rect(&request, RecordPlan);
            unlock_tiles_touching_rect(&request);
        }
        else
            for_all_tiles_touching_rect(&request, RecordPlan);
        ASSERT_EQ(planVisits.size(), c.visits ? 1u : 0u);
        if (!c.visits)
            continue;
        for (int i = 0; i < 4; ++i)
        {
            IPictureDatabase* want =
                c.expected[size_t(i)] == None ? nullptr : handles[c.expected[size_t(i)]]->database();
            EXPECT_EQ(planVisits[0].database[i], want) << "slot " << i;
            EXPECT_EQ(planVisits[0].tile[i], want != nullptr) << "slot " << i;
        }
        EXPECT_EQ(planVisits[0].width, 240);
        if (c.effectsPending >= 0)
        {
            EXPECT_EQ(target->digital_wet->effectsPending, c.effectsPending != 0);
        }
    }

    // The preload marks the wet state on the caller's thread; the visits
    // after it, run on several threads, and the unlock leave it alone.
    {
        Variant().pen_type = 44;
        Variant().dab_type = kDabCircular;
        Host().main_drawing_mask = nullptr;
        Rect r = {10, 10, 20, 20};
        contextinfo request{};
        request.picture = target;
        request.type = 0;
        request.rect = &r;
        target->digital_wet->effectsPending = true;
        preload_tiles_touching_rect(&request, nullptr);
        EXPECT_FALSE(target->digital_wet->effectsPending);
        target->digital_wet->effectsPending = true;
        planVisits.clear();
        for_all_preloaded_tiles_touching_rect(&request, RecordPlan);
        unlock_tiles_touching_rect(&request);
        EXPECT_EQ(planVisits.size(), 1u);
        EXPECT_TRUE(target->digital_wet->effectsPending);
    }

    // Type 3 on a picture without the wet database visits nothing.
    target->fd.release();
    planVisits.clear();
    Variant().pen_type = 2;
    Variant().dab_type = kDabCircular;
    Host().main_drawing_mask = nullptr;
    Rect r = {10, 10, 20, 20};
    contextinfo request{};
    request.picture = target;
    request.type = 3;
    request.rect = &r;
    for_all_tiles_touching_rect(&request, RecordPlan);
    EXPECT_TRUE(planVisits.empty());
}
