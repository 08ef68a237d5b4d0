// Many OpenMP threads reading and writing rows of the same databases.
#include "RIPTestSupport.h"
#include "SwapChurn.h"

#include <omp.h>

#include <atomic>
#include <vector>

using ThreadedAccessTest = RasterCoreTest;

namespace
{
// Every thread writes and then reads its own rows; returns the mismatches.
int64_t WriteAndReadRowsInParallel(IPictureDatabase* db, uint32_t seed, int width, int height, int chunk)
{
    std::atomic<int64_t> mismatches{0};
    std::atomic<int> failures{0};
#pragma omp parallel num_threads(8)
    {
        std::vector<uint32_t> row(static_cast<size_t>(width)), back(static_cast<size_t>(width));
#pragma omp for schedule(static, chunk)
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = PatternCell(seed, y, x);
            if (!db->pb_put(short(y), 0, short(width), row.data()))
                failures.fetch_add(1);
        }
#pragma omp for schedule(static, chunk)
        for (int y = 0; y < height; ++y)
        {
            if (!db->pb_get(short(y), 0, short(width), back.data()))
                failures.fetch_add(1);
            for (int x = 0; x < width; ++x)
                mismatches.fetch_add(back[size_t(x)] != PatternCell(seed, y, x), std::memory_order_relaxed);
        }
    }
    return failures.load() ? -1 : mismatches.load();
}
} // namespace

TEST_F(ThreadedAccessTest, DisjointRowsOfSharedTilesInMemory)
{
    StartRasterCore();
    // Neighbouring rows share tiles: threads load, dirty and touch them together.
    IPictureDatabase* db = NewDatabase(1000, 960, 0x00FFFFFFu);
    EXPECT_EQ(WriteAndReadRowsInParallel(db, 31, 1000, 960, 1), 0);
    EXPECT_EQ(CountPatternMismatches(db, 31, 1000, 960), 0);
    EXPECT_LE(Manager()->tileCount.load(), 20u) << "each tile loaded once";
    EXPECT_FALSE(Manager()->GetTileAccessError());
}

TEST_F(ThreadedAccessTest, DisjointRowsWhileTilesGoToTheSwapFile)
{
    StartRasterCore(); // 72 tiles
    // 80 tiles in all, 8 threads on 4 tiles each at a time.
    IPictureDatabase* db = NewDatabase(960, 240 * 20, 0);
    EXPECT_EQ(WriteAndReadRowsInParallel(db, 32, 960, 240 * 20, 240), 0);
    EXPECT_TRUE(Manager()->GetTempFileOpen()) << "tiles went to the swap file";
    EXPECT_EQ(CountPatternMismatches(db, 32, 960, 240 * 20), 0);
    EXPECT_FALSE(Manager()->GetDiskError());
    EXPECT_FALSE(Manager()->GetTileAccessError());
    EXPECT_LE(Manager()->tileCount.load(), 72u);
}

// More threads than cores, each on its own tile row, with the budget just
// above what they hold at once: a thread held off its CPU in the middle of a
// row leaves its tile the least recently touched, and the others' loads
// pick it to leave memory while that thread is still writing or reading it.
// Run with and without the swap thread, several rounds each.
TEST_F(ThreadedAccessTest, RowsStayWhileOtherThreadsTakeTheirTilesAway)
{
    for (bool queued : {false, true})
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(::testing::Message()
                         << (queued ? "swap thread" : "in place") << ", round " << round);
            StartRasterCore();
            Manager()->swapQueueEnabled.store(queued);
            LimitTiles(20);
            IPictureDatabase* db = NewDatabase(480, 240 * 32, 0);
            std::atomic<int64_t> mismatches{0};
            std::atomic<int> failures{0};
            const uint32_t seed = 40u + uint32_t(round);
#pragma omp parallel num_threads(16)
            {
                std::vector<uint32_t> row(480), back(480);
#pragma omp for schedule(static, 240)
                for (int y = 0; y < 240 * 32; ++y)
                {
                    for (int x = 0; x < 480; ++x)
                        row[size_t(x)] = PatternCell(seed, y, x);
                    if (!db->pb_put(short(y), 0, 480, row.data()))
                        failures.fetch_add(1);
                }
#pragma omp for schedule(static, 240)
                for (int y = 0; y < 240 * 32; ++y)
                {
                    if (!db->pb_get(short(y), 0, 480, back.data()))
                        failures.fetch_add(1);
                    for (int x = 0; x < 480; ++x)
                        mismatches.fetch_add(back[size_t(x)] != PatternCell(seed, y, x),
                                             std::memory_order_relaxed);
                }
            }
            EXPECT_EQ(failures.load(), 0);
            EXPECT_EQ(mismatches.load(), 0);
            EXPECT_EQ(CountPatternMismatches(db, seed, 480, 240 * 32), 0);
            EXPECT_FALSE(Manager()->GetDiskError());
        }
}

TEST_F(ThreadedAccessTest, ConstantTilesReadByManyThreads)
{
    StartRasterCore();
    IPictureDatabase* db = NewDatabase(2400, 2400, 0x12345678u);
    std::atomic<int> wrong{0};
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < 100; ++i)
    {
        ITile* t = db->load_tile_read_only(short(i % 10), short(i / 10));
        if (!t || t->pixels[kTileCells - 1] != 0x12345678u)
            wrong.fetch_add(1);
        if (db->GetPixel(short(i * 24), short(i * 24)) != 0x12345678u)
            wrong.fetch_add(1);
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ThreadedAccessTest, PaintingThreadsLatchFailuresWithoutAlerting)
{
    StartRasterCore();
    LimitTiles(8);
    std::vector<ITile*> grabbed;
    for (int i = 0; i < 8; ++i)
        grabbed.push_back(Manager()->grab_tile());
    IPictureDatabase* db = NewDatabase(480, 480, 0);
    std::atomic<int> refused{0};
#pragma omp parallel for num_threads(4)
    for (int y = 0; y < 16; ++y)
    {
        uint32_t row[480] = {};
        if (!db->pb_put(short(y), 0, 480, row))
            refused.fetch_add(1);
    }
    EXPECT_EQ(refused.load(), 16);
    EXPECT_TRUE(Manager()->GetTileAccessError());
    EXPECT_TRUE(alerts.empty()) << "no alert from a painting thread";
    uint32_t cell = 0;
    EXPECT_FALSE(db->pb_put(0, 0, 1, &cell));
    EXPECT_EQ(alerts, std::vector<short>{75}) << "the next failure on the main thread alerts";
    for (ITile* t : grabbed)
        Manager()->ungrab_tile(t);
}

// Undo exchanges cells between databases while other threads' loads take
// tiles to the swap file: a tile that moved while it was written would go
// out under the other cell's slot, and the cell it left would lose the
// tile it took in.
TEST_F(ThreadedAccessTest, CellsExchangedWhileTilesGoToTheSwapFile)
{
    for (bool queued : {false, true})
    {
        SCOPED_TRACE(queued ? "swap thread" : "in place");
        StartRasterCore();
        Manager()->swapQueueEnabled.store(queued);
        LimitTiles(24);
        constexpr short kSide = 240 * 4;
        IPictureDatabase* a = NewDatabase(kSide, kSide, 0);
        IPictureDatabase* b = NewDatabase(kSide, kSide, 0);
        IPictureDatabase* churn = NewDatabase(480, 240 * 20, 0);
        WritePattern(a, 1, kSide, kSide);
        WritePattern(b, 2, kSide, kSide);
        std::atomic<int> churning{5};
        std::atomic<int> failures{0};
#pragma omp parallel num_threads(7)
        {
            const int thread = omp_get_thread_num();
            if (thread == 0)
            {
                // Each cell twice a round, so every one ends where it began.
                while (churning.load() > 0)
                    for (int i = 0; i < 32; ++i)
                        a->swap_tile_identities(short(i % 4), short(i / 4 % 4), b, short(i % 4),
                                                short(i / 4 % 4));
            }
            else if (thread == 1)
            {
                // Brings the exchanged tiles back into memory, to be taken away again.
                for (uint32_t i = 0; churning.load() > 0; ++i)
                {
                    IPictureDatabase* d = i % 2 ? a : b;
                    d->GetPixel(short(i / 2 % 4 * 240 + 7), short(i / 8 % 4 * 240 + 7));
                }
            }
            else
            {
                failures.fetch_add(RipTesting::ChurnBand(churn, (thread - 2) * 960, 960, 5, 3));
                churning.fetch_sub(1);
            }
        }
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(CountPatternMismatches(a, 1, kSide, kSide), 0);
        EXPECT_EQ(CountPatternMismatches(b, 2, kSide, kSide), 0);
        EXPECT_FALSE(Manager()->GetDiskError());
    }
}

// Undo hands a layer's stored cells to its saved copy (aliasing) and takes
// them back while another thread reads the layer and others' loads take
// tiles to the swap file: a load in the middle of either could read a slot
// that was changing hands, or find the saved copy already gone.
TEST_F(ThreadedAccessTest, CellsAliasedWhileTilesGoToTheSwapFile)
{
    for (bool queued : {false, true})
    {
        SCOPED_TRACE(queued ? "swap thread" : "in place");
        StartRasterCore();
        Manager()->swapQueueEnabled.store(queued);
        LimitTiles(24);
        constexpr short kSide = 240 * 4;
        IPictureDatabase* layer = NewDatabase(kSide, kSide, 0);
        IPictureDatabase* saved = NewDatabase(kSide, kSide, 0);
        IPictureDatabase* churn = NewDatabase(480, 240 * 20, 0);
        WritePattern(layer, 1, kSide, kSide);
        std::atomic<int> churning{5};
        std::atomic<int> failures{0}, wrongReads{0};
#pragma omp parallel num_threads(7)
        {
            const int thread = omp_get_thread_num();
            if (thread == 0)
            {
                while (churning.load() > 0)
                {
                    // Refused while the reader holds a tile being written
                    // out: what was aliased is taken back all the same.
                    layer->alias_db(true, saved, 0, 0, 3, 3);
                    if (saved->cleanup_aliased_pdb() != 0)
                        failures.fetch_add(1);
                }
            }
            else if (thread == 1)
            {
                // Brings the layer's tiles back into memory, each read checked.
                for (uint32_t i = 0; churning.load() > 0; ++i)
                {
                    const int y = int(i * 37 % kSide), x = int(i * 101 % kSide);
                    if (layer->GetPixel(short(y), short(x)) != PatternCell(1, y, x))
                        wrongReads.fetch_add(1);
                }
            }
            else
            {
                failures.fetch_add(RipTesting::ChurnBand(churn, (thread - 2) * 960, 960, 5, 3));
                churning.fetch_sub(1);
            }
        }
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(wrongReads.load(), 0);
        EXPECT_EQ(CountPatternMismatches(layer, 1, kSide, kSide), 0);
        EXPECT_FALSE(Manager()->GetDiskError());
    }
}
