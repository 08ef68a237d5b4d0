// Composited reads beside a plain read, and tile rasterisation beside a copy:
// (a) pb_get_composited of every row of a 4000 x 4000 document with 1, 4 and
// 10 normal layers of noise (colours and transparencies) beside pb_get of the
// canvas's own rows in the same run, and the 10 under an opaque layer of one
// colour; (b) RasterizeTile filling a 3840 x 2160
// window at 100 % from its tiles, nearest and bilinear, beside copying the
// same bytes tile row by tile row. Where the composited read's time goes
// (10 layers): (c) the same rows read plainly, pb_get of the canvas's and
// every layer's row into one scratch row (the bytes the composite must read,
// through the same tiles, without combining), beside pb_get of the canvas's
// rows; (d) the same bytes as eleven contiguous planes copied row by row
// with memcpy (the bytes without the tiles), beside a memcpy of one plane;
// (e) the layers' kernel alone on rows that stay in the first-level cache,
// as many calls as a pass makes, beside pb_get of the canvas's rows.
// (f) (a) with every thread of the OpenMP team reading rows, each its own
// rows with pb_get_composited, beside pb_get of the canvas's rows by the same
// team: the callers (display, saving) read many rows at once.
#include "BenchSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/RasterizeTile.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include "Platform/Memory/Memory.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 4000;

struct Document
{
    canvas* doc = nullptr;
    // opaqueTop: one more layer on top, of one opaque colour (constant
    // tiles), under which the others are left out.
    explicit Document(int layers, uint32_t seed, bool opaqueTop = false)
    {
        doc = make_picture(kSide, kSide, "/tmp/Bench.riff", 0x00FFFFFF, false, false);
        std::vector<uint32_t> row(kSide);
        for (int y = 0; y < kSide; ++y)
        {
            TavrinBench::FillNoise(row.data(), row.size(), seed);
            doc->pd.database()->pb_put(int16_t(y), 0, kSide, row.data());
        }
        for (int k = 0; k < layers; ++k)
        {
            auto* l = static_cast<layer*>(make_picture_scrap(kSide, kSide, 0xFF000000, false));
            l->bounds = Rect{0, 0, kSide, kSide};
            l->opacity = 0xFFFF;
            l->composite_method = 8;
            l->transparency_masked = 1;
            for (int y = 0; y < kSide; ++y)
            {
                TavrinBench::FillNoise(row.data(), row.size(), seed);
                l->pd.database()->pb_put(int16_t(y), 0, kSide, row.data());
            }
            insqueue(doc->members.prev, static_cast<queue*>(l));
        }
        if (opaqueTop)
        {
            auto* l = static_cast<layer*>(make_picture_scrap(kSide, kSide, 0x00E0D0C0, false));
            l->bounds = Rect{0, 0, kSide, kSide};
            l->opacity = 0xFFFF;
            l->composite_method = 8;
            l->transparency_masked = 1;
            insqueue(doc->members.prev, static_cast<queue*>(l));
        }
    }
    ~Document() { dispose_picture(doc); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
};

void StartRasterCore()
{
    RIP_terminate();
    RIP_instance()->init();
    Platform::SetPhysicalMemoryOverride(uint64_t(8192) << 20);
    RIP_instance()->SetPhysicalMemoryUsage(80);
    composite_init();
}

void CompositedRows(benchmark::State& state, int layers, bool opaqueTop = false)
{
    StartRasterCore();
    const uint64_t bytes = uint64_t(kSide) * kSide * 4 * uint64_t(layers + 1);
    TavrinBench::Rotation<Document> documents(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<Document>(layers, 977u + uint32_t(i), opaqueTop); });
    std::vector<uint32_t> out(kSide);
    const TavrinBench::PairedTimes times = TavrinBench::RunOverRotation(
        state, documents,
        [&](Document& d)
        {
            composite_start();
            for (int y = 0; y < kSide; ++y)
                pb_get_composited(d.doc, int16_t(y), 0, kSide, out.data(), false, false, false);
            benchmark::DoNotOptimize(out.data());
        },
        [&](Document& d)
        {
            for (int y = 0; y < kSide; ++y)
                d.doc->pd.database()->pb_get(int16_t(y), 0, kSide, out.data());
            benchmark::DoNotOptimize(out.data());
        });
    if (times.subjectSeconds > 0)
        state.counters["pixels_per_s"] = double(kSide) * kSide * double(times.passes) / times.subjectSeconds;
    state.counters["goal_x_ref"] = 12.0;
}

// The whole team reads: each thread composites its own rows (static blocks),
// the reference reads the same rows with pb_get on the same team.
void CompositedRowsAllThreads(benchmark::State& state, int layers)
{
    StartRasterCore();
    const uint64_t bytes = uint64_t(kSide) * kSide * 4 * uint64_t(layers + 1);
    TavrinBench::Rotation<Document> documents(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<Document>(layers, 977u + uint32_t(i)); });
    const int team = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> outs(static_cast<size_t>(team), std::vector<uint32_t>(kSide));
    const TavrinBench::PairedTimes times = TavrinBench::RunOverRotation(
        state, documents,
        [&](Document& d)
        {
            composite_start();
#pragma omp parallel for schedule(static) num_threads(team)
            for (int y = 0; y < kSide; ++y)
            {
                uint32_t* out = outs[size_t(omp_get_thread_num())].data();
                pb_get_composited(d.doc, int16_t(y), 0, kSide, out, false, false, false);
                benchmark::DoNotOptimize(out);
            }
        },
        [&](Document& d)
        {
            IPictureDatabase* canvasRows = d.doc->pd.database();
#pragma omp parallel for schedule(static) num_threads(team)
            for (int y = 0; y < kSide; ++y)
            {
                uint32_t* out = outs[size_t(omp_get_thread_num())].data();
                canvasRows->pb_get(int16_t(y), 0, kSide, out);
                benchmark::DoNotOptimize(out);
            }
        });
    if (times.subjectSeconds > 0)
        state.counters["pixels_per_s"] = double(kSide) * kSide * double(times.passes) / times.subjectSeconds;
    state.counters["threads"] = team;
    state.counters["goal_x_ref"] = 12.0;
}

// Every plane's rows read plainly, canvas first, into one scratch row: the
// bytes a composited read of the document reads, without the kernels.
void PlainReadsOfEveryPlane(benchmark::State& state, int layers)
{
    StartRasterCore();
    const uint64_t bytes = uint64_t(kSide) * kSide * 4 * uint64_t(layers + 1);
    TavrinBench::Rotation<Document> documents(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<Document>(layers, 977u + uint32_t(i)); });
    std::vector<uint32_t> out(kSide);
    std::vector<IPictureDatabase*> planes;
    auto planesOf = [&](Document& d)
    {
        planes.assign(1, d.doc->pd.database());
        for (queue* q = d.doc->members.next; q != &d.doc->members; q = q->next)
            planes.push_back(static_cast<layer*>(static_cast<cruiser*>(q))->pd.database());
    };
    TavrinBench::RunOverRotation(
        state, documents,
        [&](Document& d)
        {
            planesOf(d);
            for (int y = 0; y < kSide; ++y)
                for (IPictureDatabase* p : planes)
                    p->pb_get(int16_t(y), 0, kSide, out.data());
            benchmark::DoNotOptimize(out.data());
        },
        [&](Document& d)
        {
            for (int y = 0; y < kSide; ++y)
                d.doc->pd.database()->pb_get(int16_t(y), 0, kSide, out.data());
            benchmark::DoNotOptimize(out.data());
        });
}

// The same bytes untiled: planes contiguous rows of kSide pixels.
struct ContiguousPlanes
{
    std::vector<std::vector<uint32_t>> planes;
    explicit ContiguousPlanes(int count, uint32_t seed)
        : planes(size_t(count), std::vector<uint32_t>(size_t(kSide) * kSide))
    {
        for (auto& p : planes)
            TavrinBench::FillNoise(p.data(), p.size(), seed);
    }
};

void MemcpyOfEveryPlane(benchmark::State& state, int layers)
{
    const uint64_t bytes = uint64_t(kSide) * kSide * 4 * uint64_t(layers + 1);
    TavrinBench::Rotation<ContiguousPlanes> sets(
        TavrinBench::CopiesOutOfCache(bytes),
        [&](int i) { return std::make_unique<ContiguousPlanes>(layers + 1, 977u + uint32_t(i)); });
    std::vector<uint32_t> out(kSide);
    TavrinBench::RunOverRotation(
        state, sets,
        [&](ContiguousPlanes& c)
        {
            for (int y = 0; y < kSide; ++y)
                for (auto& p : c.planes)
                    std::memcpy(out.data(), p.data() + size_t(y) * kSide, kSide * 4);
            benchmark::DoNotOptimize(out.data());
        },
        [&](ContiguousPlanes& c)
        {
            for (int y = 0; y < kSide; ++y)
                std::memcpy(out.data(), c.planes[0].data() + size_t(y) * kSide, kSide * 4);
            benchmark::DoNotOptimize(out.data());
        });
}

void KernelInCache(benchmark::State& state, int layers)
{
    StartRasterCore();
    TavrinBench::Rotation<Document> documents(TavrinBench::CopiesOutOfCache(uint64_t(kSide) * kSide * 8),
                                              [&](int i)
                                              { return std::make_unique<Document>(1, 977u + uint32_t(i)); });
    auto* l = static_cast<layer*>(static_cast<cruiser*>(documents[0].doc->members.next));
    float_combine_setup(l, false, false);
    const RIPCombineProc proc = IRIP::GetFloatCombineProc();
    std::vector<uint32_t> out(kSide), src(kSide);
    uint32_t seed = 5;
    TavrinBench::FillNoise(out.data(), out.size(), seed);
    TavrinBench::FillNoise(src.data(), src.size(), seed);
    TavrinBench::RunOverRotation(
        state, documents,
        [&](Document&)
        {
            for (int y = 0; y < kSide; ++y)
                for (int k = 0; k < layers; ++k)
                    proc(out.data(), src.data(), int16_t(kSide));
            benchmark::DoNotOptimize(out.data());
        },
        [&](Document& d)
        {
            for (int y = 0; y < kSide; ++y)
                d.doc->pd.database()->pb_get(int16_t(y), 0, kSide, out.data());
            benchmark::DoNotOptimize(out.data());
        });
}

// A 3840 x 2160 window over 16 x 9 tiles of noise at 100 %.
struct TiledWindow
{
    static constexpr int kWidth = 3840, kHeight = 2160, kAcross = 16, kDown = 9;
    std::vector<std::vector<uint32_t>> tiles;
    std::vector<uint32_t> window;
    std::vector<uint32_t> scratch;
    explicit TiledWindow(uint32_t seed)
        : tiles(size_t(kAcross * kDown), std::vector<uint32_t>(240 * 240)), window(size_t(kWidth) * kHeight),
          scratch(size_t(kWidth) * 2)
    {
        for (auto& t : tiles)
            TavrinBench::FillNoise(t.data(), t.size(), seed);
    }
    uint32_t* Tile(int tx, int ty)
    {
        return tx < kAcross && ty < kDown ? tiles[size_t(ty * kAcross + tx)].data() : nullptr;
    }
};

void RasterizeWindow(benchmark::State& state, bool smooth)
{
    rasterize_settings.area_averaging = false;
    TavrinBench::Rotation<TiledWindow> windows(
        TavrinBench::CopiesOutOfCache(uint64_t(TiledWindow::kWidth) * TiledWindow::kHeight * 8),
        [](int i) { return std::make_unique<TiledWindow>(31u + uint32_t(i)); });
    COffsetAffine2D transform;
    transform.Init(0x10000, 0, 0, 0x10000, 0, 0, 0, 0);
    const Rect windowRect = {0, 0, TiledWindow::kHeight, TiledWindow::kWidth};
    const TavrinBench::PairedTimes times = TavrinBench::RunOverRotation(
        state, windows,
        [&](TiledWindow& w)
        {
            for (int ty = 0; ty < TiledWindow::kDown; ++ty)
                for (int tx = 0; tx < TiledWindow::kAcross; ++tx)
                {
                    const Rect area = {int16_t(ty * 240), int16_t(tx * 240), int16_t(ty * 240 + 240),
                                       int16_t(tx * 240 + 240)};
                    const int32_t start[2] = {int32_t(tx * 240) << 16, int32_t(ty * 240) << 16};
                    RasterizeTile(kRasterCopy, transform, area, start, w.Tile(tx, ty), w.Tile(tx + 1, ty),
                                  w.Tile(tx, ty + 1), w.Tile(tx + 1, ty + 1), area, 240, Rect{0, 0, 240, 240},
                                  w.window.data(), windowRect, w.scratch.data(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0x10000, smooth, nullptr, nullptr, nullptr, nullptr);
                }
            benchmark::DoNotOptimize(w.window.data());
        },
        [&](TiledWindow& w)
        {
            for (int ty = 0; ty < TiledWindow::kDown; ++ty)
                for (int tx = 0; tx < TiledWindow::kAcross; ++tx)
                {
                    const uint32_t* tile = w.Tile(tx, ty);
                    for (int r = 0; r < 240; ++r)
                        std::memcpy(w.window.data() + size_t(ty * 240 + r) * TiledWindow::kWidth +
                                        size_t(tx * 240),
                                    tile + size_t(r) * 240, 240 * 4);
                }
            benchmark::DoNotOptimize(w.window.data());
        });
    if (times.passes > 0)
        state.counters["ns_per_pixel"] =
            times.subjectSeconds * 1e9 / (double(times.passes) * TiledWindow::kWidth * TiledWindow::kHeight);
    state.counters["goal_x_ref"] = 1.5;
}

void Register()
{
    for (int layers : {1, 4, 10})
        TavrinBench::BesideReference("pb_get_composited/" + std::to_string(layers) + "_layers_vs_pb_get",
                                     benchmark::kMillisecond,
                                     [layers](benchmark::State& s) { CompositedRows(s, layers); });
    for (int layers : {1, 4, 10})
        TavrinBench::BesideReference(
            "pb_get_composited/" + std::to_string(layers) + "_layers_all_threads_vs_pb_get_all_threads",
            benchmark::kMillisecond, [layers](benchmark::State& s) { CompositedRowsAllThreads(s, layers); });
    TavrinBench::BesideReference("pb_get_composited/10_layers_under_an_opaque_one_vs_pb_get",
                                 benchmark::kMillisecond,
                                 [](benchmark::State& s) { CompositedRows(s, 10, true); });
    TavrinBench::BesideReference("plain_reads/10_layers_and_canvas_vs_pb_get", benchmark::kMillisecond,
                                 [](benchmark::State& s) { PlainReadsOfEveryPlane(s, 10); });
    TavrinBench::BesideReference("memcpy/11_contiguous_planes_vs_one", benchmark::kMillisecond,
                                 [](benchmark::State& s) { MemcpyOfEveryPlane(s, 10); });
    TavrinBench::BesideReference("kernel_in_cache/10_layers_vs_pb_get", benchmark::kMillisecond,
                                 [](benchmark::State& s) { KernelInCache(s, 10); });
    TavrinBench::BesideReference("RasterizeTile/nearest_100pct_vs_copy", benchmark::kMillisecond,
                                 [](benchmark::State& s) { RasterizeWindow(s, false); });
    TavrinBench::BesideReference("RasterizeTile/bilinear_100pct_vs_copy", benchmark::kMillisecond,
                                 [](benchmark::State& s) { RasterizeWindow(s, true); });
}
} // namespace

int main(int argc, char** argv)
{
    int result = TavrinBench::Main(argc, argv, Register);
    composite_finalize();
    RIP_terminate();
    return result;
}
