// The raster store against the plain memory and file operations it is made
// of: rows of a resident picture against memcpy, rows of a picture that
// must swap against raw pread/pwrite of the same tiles, and the undo copy of
// one tile against one memcpy of a tile.
#include "IPictureDatabase.h"
#include "IRIP.h"
#include "ITile.h"
#include "ITileManager.h"
#include "TileServerController.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Memory/Memory.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 4000;

// Other programs share the machine: the best of five runs shows what the
// code can do, the median what it usually did.
double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
#define TAVRIN_BENCH(name, unit)                                                                             \
    BENCHMARK(name)->Unit(unit)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest)

constexpr size_t kRowBytes = size_t(kSide) * 4;

std::vector<uint32_t>& Image()
{
    static std::vector<uint32_t> image = []
    {
        std::vector<uint32_t> pixels(size_t(kSide) * kSide);
        uint32_t x = 12345;
        for (uint32_t& p : pixels)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            p = x;
        }
        return pixels;
    }();
    return image;
}

// Starts the raster core afresh with the budget of that much physical memory.
void StartRasterCore(uint64_t mebibytes)
{
    RIP_terminate();
    RIP_instance()->init();
    Platform::SetPhysicalMemoryOverride(mebibytes << 20);
    RIP_instance()->SetPhysicalMemoryUsage(80);
}

IPictureDatabase* NewPicture()
{
    return RIP_instance()->CreatePictureDatabase(kSide, kSide, 0x00FFFFFFu, tile_data_pixels, 0, 0);
}

void PutAllRows(IPictureDatabase* db)
{
    const uint32_t* image = Image().data();
    for (int y = 0; y < kSide; ++y)
        db->pb_put(short(y), 0, short(kSide), image + size_t(y) * kSide);
}

void GetAllRows(IPictureDatabase* db, uint32_t* out)
{
    for (int y = 0; y < kSide; ++y)
        db->pb_get(short(y), 0, short(kSide), out + size_t(y) * kSide);
}

// ---------------------------------------------------------------------------
// Resident rows

void BM_PbPutRowsResident(benchmark::State& state)
{
    StartRasterCore(4096);
    IPictureDatabase* db = NewPicture();
    PutAllRows(db); // every tile in memory
    for (auto _ : state)
    {
        PutAllRows(db);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kSide);
    db->dispose_database();
}
TAVRIN_BENCH(BM_PbPutRowsResident, benchmark::kMillisecond);

void BM_MemcpyRowsIn(benchmark::State& state)
{
    std::vector<uint32_t> target(size_t(kSide) * kSide, 1);
    const uint32_t* image = Image().data();
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
            std::memcpy(target.data() + size_t(y) * kSide, image + size_t(y) * kSide, kRowBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kSide);
}
TAVRIN_BENCH(BM_MemcpyRowsIn, benchmark::kMillisecond);

// Reading callers take each row into one row buffer and work on it there.
void BM_PbGetRowsResident(benchmark::State& state)
{
    StartRasterCore(4096);
    IPictureDatabase* db = NewPicture();
    PutAllRows(db);
    std::vector<uint32_t> row(kSide);
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
        {
            db->pb_get(short(y), 0, short(kSide), row.data());
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kSide);
    db->dispose_database();
}
TAVRIN_BENCH(BM_PbGetRowsResident, benchmark::kMillisecond);

void BM_MemcpyRowsOut(benchmark::State& state)
{
    std::vector<uint32_t> source(Image());
    std::vector<uint32_t> row(kSide);
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
        {
            std::memcpy(row.data(), source.data() + size_t(y) * kSide, kRowBytes);
            benchmark::DoNotOptimize(row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kRowBytes) * kSide);
}
TAVRIN_BENCH(BM_MemcpyRowsOut, benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Rows of a picture larger than the budget

// Counts the tiles the raster core stores and fetches.
struct CountingClient : TileClient
{
    explicit CountingClient(TileClient* inner) : inner(inner) {}
    ~CountingClient() override { delete inner; }
    bool startServer() override { return inner->startServer(); }
    bool connectToServer(uint64_t budget) override { return inner->connectToServer(budget); }
    bool sendTile(uint32_t* pixels, uint64_t offset) override
    {
        ++sends;
        return inner->sendTile(pixels, offset);
    }
    bool getTile(uint32_t* pixels, uint64_t offset) override
    {
        ++gets;
        return inner->getTile(pixels, offset);
    }
    void killTile(uint64_t offset) override { inner->killTile(offset); }
    bool resizeFile(uint64_t size) override { return inner->resizeFile(size); }
    void terminate() override { inner->terminate(); }
    TileClient* inner;
    int64_t sends = 0, gets = 0;
};

int64_t gSwapSends = 0, gSwapGets = 0, gSwapSweeps = 0;

void BM_PbPutGetRowsSwapping(benchmark::State& state)
{
    StartRasterCore(512); // 72 tiles for a picture of 289
    auto* counter = new CountingClient(TileServerController::pClient);
    TileServerController::pClient = counter;
    IPictureDatabase* db = NewPicture();
    std::vector<uint32_t> out(size_t(kSide) * kSide, 1);
    PutAllRows(db); // every tile has been out once
    GetAllRows(db, out.data());
    counter->sends = counter->gets = 0;
    for (auto _ : state)
    {
        PutAllRows(db);
        GetAllRows(db, out.data());
        benchmark::ClobberMemory();
    }
    gSwapSends = counter->sends;
    gSwapGets = counter->gets;
    gSwapSweeps = state.iterations();
    state.counters["tiles_written"] = double(counter->sends) / double(state.iterations());
    state.counters["tiles_read"] = double(counter->gets) / double(state.iterations());
    state.SetBytesProcessed((counter->sends + counter->gets) * int64_t(kTileBytes));
    if (std::memcmp(out.data(), Image().data(), out.size() * 4) != 0)
        state.SkipWithError("rows did not come back bit for bit");
    db->dispose_database();
    RIP_terminate();
}
TAVRIN_BENCH(BM_PbPutGetRowsSwapping, benchmark::kMillisecond);

// The same number of tile writes and reads, straight to a file.
void BM_RawPreadPwriteSameTiles(benchmark::State& state)
{
    if (gSwapSweeps == 0)
    {
        state.SkipWithError("run with BM_PbPutGetRowsSwapping first");
        return;
    }
    const int64_t writes = gSwapSends / gSwapSweeps, reads = gSwapGets / gSwapSweeps;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder = cache && cache[0] == '/' ? cache : std::string(std::getenv("HOME")) + "/.cache";
    std::string path = folder + "/Tavrin/bench-raw-" + std::to_string(getpid()) + ".swap";
    Platform::PosixFile file;
    if (file.CreateExclusive(path) != noErr)
    {
        state.SkipWithError("cannot create the raw file");
        return;
    }
    const int64_t slots = 289 + 1;
    file.Allocate(0, uint64_t(slots) * kTileBytes);
    const uint32_t* image = Image().data();
    std::vector<uint32_t> tile(kTileCells);
    for (auto _ : state)
    {
        // Writes and reads interleaved as the sweeps do them.
        for (int64_t i = 0, w = 0, r = 0; w < writes || r < reads; ++i)
        {
            if (w < writes)
            {
                file.WriteAt(image + (w % 200) * kTileCells, kTileBytes,
                             uint64_t(1 + w % (slots - 1)) * kTileBytes);
                ++w;
            }
            if (r < reads)
            {
                file.ReadAt(tile.data(), kTileBytes, uint64_t(1 + (r * 7) % (slots - 1)) * kTileBytes);
                ++r;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["tiles_written"] = double(writes);
    state.counters["tiles_read"] = double(reads);
    state.SetBytesProcessed(state.iterations() * (writes + reads) * int64_t(kTileBytes));
    file.Close();
    Platform::DeleteFile(path);
}
TAVRIN_BENCH(BM_RawPreadPwriteSameTiles, benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Undo copy of a tile

constexpr int kUndoTiles = 64; // an 8 x 8 tile area

void BM_TouchTileForUndo(benchmark::State& state)
{
    StartRasterCore(4096);
    IPictureDatabase* layer =
        RIP_instance()->CreatePictureDatabase(240 * 8, 240 * 8, 0, tile_data_pixels, 0, 0);
    IPictureDatabase* undo =
        RIP_instance()->CreatePictureDatabase(240 * 8, 240 * 8, 0, tile_data_pixels, 0, 0);
    const uint32_t* image = Image().data();
    for (int y = 0; y < 240 * 8; ++y)
        layer->pb_put(short(y), 0, 240 * 8, image + size_t(y) * kSide);
    for (auto _ : state)
    {
        for (int t = 0; t < kUndoTiles; ++t)
            layer->TouchTile(undo, short(t % 8), short(t / 8));
        state.PauseTiming();
        undo->ClearTiles(); // the next round starts with an empty undo
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUndoTiles);
    state.SetBytesProcessed(state.iterations() * kUndoTiles * int64_t(kTileBytes));
    layer->dispose_database();
    undo->dispose_database();
}
TAVRIN_BENCH(BM_TouchTileForUndo, benchmark::kMicrosecond);

void BM_MemcpyTile(benchmark::State& state)
{
    std::vector<std::vector<uint32_t>> from(kUndoTiles), to(kUndoTiles);
    for (int t = 0; t < kUndoTiles; ++t)
    {
        from[size_t(t)].assign(Image().begin() + t * kTileCells, Image().begin() + (t + 1) * kTileCells);
        to[size_t(t)].assign(kTileCells, 1);
    }
    for (auto _ : state)
    {
        for (int t = 0; t < kUndoTiles; ++t)
            std::memcpy(to[size_t(t)].data(), from[size_t(t)].data(), kTileBytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUndoTiles);
    state.SetBytesProcessed(state.iterations() * kUndoTiles * int64_t(kTileBytes));
}
TAVRIN_BENCH(BM_MemcpyTile, benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RIP_terminate();
    return 0;
}
