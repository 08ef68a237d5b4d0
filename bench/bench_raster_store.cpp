// The raster store against the plain memory and file operations it is made
// of, each beside its reference in the same iteration: rows of resident
// pictures against memcpy of flat images, rows of pictures that must swap
// against raw pwrite/pread of the tiles they move, and the undo copy of one
// tile against one memcpy of a tile. Picture rows rotate over more than
// 1 GiB of pictures, each pass on the next.
#include "BenchSupport.h"

#include "IPictureDatabase.h"
#include "IRIP.h"
#include "ITile.h"
#include "ITileManager.h"
#include "TileServerController.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Memory/Memory.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using TavrinBench::Rotation;

constexpr int kSide = 4000;
constexpr size_t kRowBytes = size_t(kSide) * 4;
constexpr size_t kPictureBytes = kRowBytes * kSide;
constexpr int kPictureTiles = 17 * 17;

using Image = std::vector<uint32_t>;

// Flat source pictures of varied cells, as many as rotate out of cache.
Rotation<Image>& Sources()
{
    static Rotation<Image> sources(TavrinBench::CopiesOutOfCache(kPictureBytes),
                                   [](int i)
                                   {
                                       auto image = std::make_unique<Image>(size_t(kSide) * kSide);
                                       uint32_t seed = 12345u + uint32_t(i) * 7919u;
                                       TavrinBench::FillNoise(image->data(), image->size(), seed);
                                       return image;
                                   });
    return sources;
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

void PutAllRows(IPictureDatabase* db, const uint32_t* image)
{
    for (int y = 0; y < kSide; ++y)
        db->pb_put(short(y), 0, short(kSide), image + size_t(y) * kSide);
}

// Reading callers take each row into one row buffer and work on it there.
void GetAllRows(IPictureDatabase* db, uint32_t* row)
{
    for (int y = 0; y < kSide; ++y)
    {
        db->pb_get(short(y), 0, short(kSide), row);
        benchmark::DoNotOptimize(row);
    }
}

// One picture of the resident rotation: the database and a flat image of
// the same cells.
struct ResidentPicture
{
    IPictureDatabase* db = NewPicture();
    Image flat;
    explicit ResidentPicture(const Image& source) : flat(source) { PutAllRows(db, source.data()); }
    ~ResidentPicture() { db->dispose_database(); }
};

// The resident pictures live in one raster core with room for all of them.
Rotation<ResidentPicture>* gResident = nullptr;

Rotation<ResidentPicture>& Resident(benchmark::State& state)
{
    if (!gResident)
    {
        StartRasterCore(4096);
        int count = TavrinBench::CopiesOutOfCache(kPictureTiles * kTileBytes);
        if (uint64_t(count) * kPictureTiles > ITileManager::instance()->maxTiles.load())
            state.SkipWithError("the tile budget cannot hold the rotation");
        gResident = new Rotation<ResidentPicture>(
            count,
            [](int i) { return std::make_unique<ResidentPicture>(Sources()[size_t(i) % Sources().Size()]); });
    }
    return *gResident;
}

void DropResident()
{
    delete gResident;
    gResident = nullptr;
}

// ---------------------------------------------------------------------------
// Resident rows

void PbPutRowsResident(benchmark::State& state)
{
    Rotation<ResidentPicture>& pictures = Resident(state);
    static Rotation<Image> targets(int(pictures.Size()),
                                   [](int) { return std::make_unique<Image>(size_t(kSide) * kSide, 1u); });
    size_t subjectPass = 0, referencePass = 0;
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            const Image& source = Sources()[subjectPass++ % Sources().Size()];
            PutAllRows(pictures.Next().db, source.data());
        },
        [&]
        {
            const uint32_t* image = Sources()[referencePass++ % Sources().Size()].data();
            uint32_t* target = targets.Next().data();
            for (int y = 0; y < kSide; ++y)
                std::memcpy(target + size_t(y) * kSide, image + size_t(y) * kSide, kRowBytes);
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

void PbGetRowsResident(benchmark::State& state)
{
    Rotation<ResidentPicture>& pictures = Resident(state);
    std::vector<uint32_t> row(kSide);
    TavrinBench::RunOverRotation(
        state, pictures, [&](ResidentPicture& p) { GetAllRows(p.db, row.data()); },
        [&](ResidentPicture& p)
        {
            const uint32_t* image = p.flat.data();
            for (int y = 0; y < kSide; ++y)
            {
                std::memcpy(row.data(), image + size_t(y) * kSide, kRowBytes);
                benchmark::DoNotOptimize(row.data());
            }
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

// ---------------------------------------------------------------------------
// Rows of pictures larger than the budget

// Counts the tiles the raster core stores and fetches.
struct CountingClient : TileClient
{
    explicit CountingClient(TileClient* inner) : inner(inner) {}
    ~CountingClient() override { delete inner; }
    bool startServer() override { return inner->startServer(); }
    bool connectToServer(uint64_t budget) override { return inner->connectToServer(budget); }
    // Called from the raster core's swap thread too.
    bool sendTile(uint32_t* pixels, uint64_t offset) override
    {
        auto start = Clock::now();
        bool ok = inner->sendTile(pixels, offset);
        std::lock_guard<std::mutex> hold(lock);
        ++sends;
        ++writeCalls;
        inlineSends += std::this_thread::get_id() == caller;
        sendSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        return ok;
    }
    bool sendTiles(uint32_t* const* blocks, int count, uint64_t offset) override
    {
        auto start = Clock::now();
        bool ok = inner->sendTiles(blocks, count, offset);
        std::lock_guard<std::mutex> hold(lock);
        sends += count;
        inlineSends += std::this_thread::get_id() == caller ? count : 0;
        ++writeCalls;
        sendSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        return ok;
    }
    bool getTile(uint32_t* pixels, uint64_t offset) override
    {
        auto start = Clock::now();
        bool ok = inner->getTile(pixels, offset);
        std::lock_guard<std::mutex> hold(lock);
        ++gets;
        inlineGets += std::this_thread::get_id() == caller;
        getSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        return ok;
    }
    void killTile(uint64_t offset) override { inner->killTile(offset); }
    bool resizeFile(uint64_t size) override { return inner->resizeFile(size); }
    void terminate() override { inner->terminate(); }
    using Clock = std::chrono::steady_clock;
    TileClient* inner;
    std::mutex lock;
    int64_t sends = 0, gets = 0, writeCalls = 0;
    // Calls made by the sweeping thread itself, not by the swap thread.
    int64_t inlineSends = 0, inlineGets = 0;
    std::thread::id caller = std::this_thread::get_id();
    double sendSeconds = 0, getSeconds = 0;
};

struct SwappedPicture
{
    IPictureDatabase* db = NewPicture();
    ~SwappedPicture() { db->dispose_database(); }
};

// Where the reference reads its tiles to.
enum class RawReads
{
    // As many tile blocks as the raster core holds (its budget and its swap
    // queue), in turn: a reader that keeps the tiles it reads must put them
    // in memory that is out of cache, as the raster core does.
    IntoBlocksInTurn,
    // One tile buffer, which stays in the second-level cache: reads of
    // 289 tiles take about two thirds of the time they take into blocks
    // in turn. The earlier form of the reference, kept for comparison.
    IntoOneBuffer
};

// A sweep writes every row of a picture and reads every row back, with a
// budget of 72 tiles for the 289 of a picture: every tile must go out to
// the swap file once and come back once. The reference writes those 289
// tiles to a file of the same size and reads them back with pwrite and
// pread. Both are warmed by a whole rotation first (the files exist, their
// pages are in the page cache); neither file is opened for direct I/O or
// synchronised.
void PbPutGetRowsSwapping(benchmark::State& state, RawReads into)
{
    DropResident();
    StartRasterCore(512); // 72 tiles for a picture of 289
    auto* counter = new CountingClient(TileServerController::pClient);
    TileServerController::pClient = counter;
    const int count = TavrinBench::CopiesOutOfCache(kPictureTiles * kTileBytes);
    Rotation<SwappedPicture> pictures(count, [](int) { return std::make_unique<SwappedPicture>(); });
    std::vector<uint32_t> row(kSide);

    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder = cache && cache[0] == '/' ? cache : std::string(std::getenv("HOME")) + "/.cache";
    std::string path = folder + "/Tavrin/bench-raw-" + std::to_string(getpid()) + ".swap";
    Platform::PosixFile file;
    if (file.CreateExclusive(path) != noErr)
    {
        state.SkipWithError("cannot create the raw file");
        return;
    }
    const uint64_t slots = uint64_t(count) * kPictureTiles + 1;
    file.Allocate(0, slots * kTileBytes);
    ITileManager* manager = ITileManager::instance();
    const size_t blocks =
        into == RawReads::IntoOneBuffer
            ? 1
            : size_t(manager->maxTiles.load()) +
                  std::min<size_t>(ITileManager::kSwapQueueBlocks, manager->maxTiles.load() / 4);
    std::vector<uint32_t> tiles(blocks * kTileCells);

    size_t subjectPass = 0, referencePass = 0;
    double putSeconds = 0, getSeconds = 0;
    auto sweep = [&]
    {
        size_t i = subjectPass++;
        IPictureDatabase* db = pictures[i % pictures.Size()].db;
        auto start = std::chrono::steady_clock::now();
        PutAllRows(db, Sources()[i % Sources().Size()].data());
        auto middle = std::chrono::steady_clock::now();
        GetAllRows(db, row.data());
        putSeconds += std::chrono::duration<double>(middle - start).count();
        getSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - middle).count();
    };
    size_t nextBlock = 0;
    auto raw = [&]
    {
        size_t i = referencePass++;
        const uint32_t* image = Sources()[i % Sources().Size()].data();
        uint64_t first = 1 + (i % size_t(count)) * kPictureTiles;
        for (int t = 0; t < kPictureTiles; ++t)
            file.WriteAt(image + size_t(t % 277) * kTileCells, kTileBytes,
                         (first + uint64_t(t)) * kTileBytes);
        for (int t = 0; t < kPictureTiles; ++t)
        {
            uint32_t* block = tiles.data() + nextBlock++ % blocks * kTileCells;
            file.ReadAt(block, kTileBytes, (first + uint64_t(t)) * kTileBytes);
            benchmark::DoNotOptimize(block);
        }
    };
    for (int i = 0; i < count; ++i) // every picture and every region has been out once
    {
        sweep();
        raw();
    }
    counter->sends = counter->gets = counter->writeCalls = 0;
    counter->inlineSends = counter->inlineGets = 0;
    counter->sendSeconds = counter->getSeconds = 0;
    putSeconds = getSeconds = 0;
    const size_t passesBefore = subjectPass;
    TavrinBench::RunBesideReference(state, sweep, raw);
    const double sweeps = double(subjectPass - passesBefore);
    state.counters["tiles_written"] = double(counter->sends) / sweeps;
    state.counters["tiles_read"] = double(counter->gets) / sweeps;
    state.counters["write_calls"] = double(counter->writeCalls) / sweeps;
    state.counters["inline_writes"] = double(counter->inlineSends) / sweeps;
    state.counters["inline_reads"] = double(counter->inlineGets) / sweeps;
    // Where a sweep's time goes: its two halves and the file calls within.
    state.counters["put_ms"] = putSeconds * 1e3 / sweeps;
    state.counters["get_ms"] = getSeconds * 1e3 / sweeps;
    state.counters["write_io_ms"] = counter->sendSeconds * 1e3 / sweeps;
    state.counters["read_io_ms"] = counter->getSeconds * 1e3 / sweeps;
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPictureTiles * int64_t(kTileBytes));

    // The last picture swept comes back bit for bit.
    size_t last = (subjectPass - 1) % pictures.Size();
    const uint32_t* expected = Sources()[(subjectPass - 1) % Sources().Size()].data();
    for (int y = 0; y < kSide; ++y)
    {
        pictures[last].db->pb_get(short(y), 0, short(kSide), row.data());
        if (std::memcmp(row.data(), expected + size_t(y) * kSide, kRowBytes) != 0)
        {
            state.SkipWithError("rows did not come back bit for bit");
            break;
        }
    }
    file.Close();
    Platform::DeleteFile(path);
}

// ---------------------------------------------------------------------------
// Undo copy of a tile (in cache: a brush's area)

constexpr int kUndoTiles = 64; // an 8 x 8 tile area

void TouchTileForUndo(benchmark::State& state)
{
    DropResident();
    StartRasterCore(4096);
    IPictureDatabase* layer =
        RIP_instance()->CreatePictureDatabase(240 * 8, 240 * 8, 0, tile_data_pixels, 0, 0);
    IPictureDatabase* undo =
        RIP_instance()->CreatePictureDatabase(240 * 8, 240 * 8, 0, tile_data_pixels, 0, 0);
    const uint32_t* image = Sources()[0].data();
    for (int y = 0; y < 240 * 8; ++y)
        layer->pb_put(short(y), 0, 240 * 8, image + size_t(y) * kSide);
    std::vector<std::vector<uint32_t>> from(kUndoTiles), to(kUndoTiles);
    for (int t = 0; t < kUndoTiles; ++t)
    {
        from[size_t(t)].assign(image + size_t(t) * kTileCells, image + size_t(t + 1) * kTileCells);
        to[size_t(t)].assign(kTileCells, 1);
    }
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            for (int t = 0; t < kUndoTiles; ++t)
                layer->TouchTile(undo, short(t % 8), short(t / 8));
        },
        [&]
        {
            for (int t = 0; t < kUndoTiles; ++t)
                std::memcpy(to[size_t(t)].data(), from[size_t(t)].data(), kTileBytes);
        },
        [&] { undo->ClearTiles(); }); // each round starts with an empty undo
    state.SetItemsProcessed(int64_t(state.iterations()) * kUndoTiles);
    state.SetBytesProcessed(int64_t(state.iterations()) * kUndoTiles * int64_t(kTileBytes));
    layer->dispose_database();
    undo->dispose_database();
}

void Register()
{
    using TavrinBench::BesideReference;
    BesideReference("pb_put_rows_resident/vs_memcpy_rows", benchmark::kMillisecond, PbPutRowsResident);
    BesideReference("pb_get_rows_resident/vs_memcpy_rows", benchmark::kMillisecond, PbGetRowsResident);
    BesideReference("pb_put_get_rows_swapping/vs_pwrite_pread", benchmark::kMillisecond,
                    [](benchmark::State& state) { PbPutGetRowsSwapping(state, RawReads::IntoBlocksInTurn); });
    BesideReference("pb_put_get_rows_swapping/vs_pwrite_pread_one_buffer", benchmark::kMillisecond,
                    [](benchmark::State& state) { PbPutGetRowsSwapping(state, RawReads::IntoOneBuffer); });
    BesideReference("touch_tile_for_undo/vs_memcpy_tile", benchmark::kMicrosecond, TouchTileForUndo);
}
} // namespace

int main(int argc, char** argv)
{
    int result = TavrinBench::Main(argc, argv, Register);
    DropResident();
    RIP_terminate();
    return result;
}
