// The compositing kernels beside their references: (a) a layer composited
// over a 4000 x 4000 picture tile by tile, as the raster core does, beside a
// memcpy of the same bytes, on one thread and on all; (b) one 240-pixel tile
// row in cache beside the plain scalar form of the same kernel. The
// colour-space rows marked avx2 hold those kernels to their AVX2 form on a
// processor with AVX-512; those marked scalar run the reference tile by tile.
// The per-channel kernels with two forms are also timed in their AVX2 form
// there (one_thread_avx2, fast_avx2).
#include "IRIP.h"
#include "ITile.h"
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSide = 4000;
constexpr int kTileSide = 240;
constexpr int kTilesAcross = (kSide + kTileSide - 1) / kTileSide; // 17
constexpr int kTiles = kTilesAcross * kTilesAcross;               // 289
constexpr size_t kTilePixels = size_t(kTileSide) * kTileSide;

double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

// Pixels of a picture as the tile store keeps them: one 240 x 240 block per
// cell, each its own page-aligned allocation.
struct TiledPicture
{
    std::vector<uint32_t*> tiles;
    explicit TiledPicture(uint32_t seed)
    {
        uint32_t x = seed;
        for (int t = 0; t < kTiles; ++t)
        {
            auto* tile = static_cast<uint32_t*>(std::aligned_alloc(4096, kTilePixels * 4));
            for (size_t i = 0; i < kTilePixels; ++i)
            {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                tile[i] = x;
            }
            tiles.push_back(tile);
        }
    }
    ~TiledPicture()
    {
        for (uint32_t* t : tiles)
            std::free(t);
    }
};

TiledPicture& Composite()
{
    static TiledPicture picture(12345);
    return picture;
}
TiledPicture& Layer()
{
    static TiledPicture picture(67890);
    return picture;
}

struct Kernel
{
    const char* name;
    int family, variant;
    uint16_t opacity;
    int lanes = 0;       // colour-space families: 8 runs the AVX2 form; 0 the processor's choice
    bool scalar = false; // the scalar reference, for the figure before the fast form
};

// Holds the colour-space width a kernel row asks for while it runs.
struct LanesChoice
{
    int saved = RIP_colour_space_lanes();
    explicit LanesChoice(int lanes)
    {
        if (lanes)
            RIP_set_colour_space_lanes(lanes);
    }
    ~LanesChoice() { RIP_set_colour_space_lanes(saved); }
};

// normal at full opacity is the max family; at part opacity the opacity family
const Kernel kKernels[] = {
    {"normal_max_unmask_flat", kRIPCombine_max, kRIPCombine_unmask_flat, 65535},
    {"normal_max_mask_flat", kRIPCombine_max, kRIPCombine_mask_flat, 65535},
    {"normal_opacity_unmask_flat", kRIPCombine_opacity, kRIPCombine_unmask_flat, 40000},
    {"normal_opacity_mask_flat", kRIPCombine_opacity, kRIPCombine_mask_flat, 40000},
    {"multiply_unmask_flat", kRIPCombine_mul, kRIPCombine_unmask_flat, 40000},
    {"multiply_mask_flat", kRIPCombine_mul, kRIPCombine_mask_flat, 40000},
    {"screen_unmask_flat", kRIPCombine_screen, kRIPCombine_unmask_flat, 40000},
    {"screen_mask_flat", kRIPCombine_screen, kRIPCombine_mask_flat, 40000},
    {"overlay_unmask_flat", kRIPCombine_overlay, kRIPCombine_unmask_flat, 40000},
    {"overlay_mask_flat", kRIPCombine_overlay, kRIPCombine_mask_flat, 40000},
    {"hue_unmask_flat", kRIPCombine_hue, kRIPCombine_unmask_flat, 40000},
    {"hue_mask_flat", kRIPCombine_hue, kRIPCombine_mask_flat, 40000},
    {"hue_unmask_flat_avx2", kRIPCombine_hue, kRIPCombine_unmask_flat, 40000, 8},
    {"hue_mask_flat_avx2", kRIPCombine_hue, kRIPCombine_mask_flat, 40000, 8},
    {"hue_unmask_flat_scalar", kRIPCombine_hue, kRIPCombine_unmask_flat, 40000, 0, true},
    {"hue_mask_flat_scalar", kRIPCombine_hue, kRIPCombine_mask_flat, 40000, 0, true},
    {"saturation_unmask_flat", kRIPCombine_saturation, kRIPCombine_unmask_flat, 40000},
    {"color_unmask_flat", kRIPCombine_color, kRIPCombine_unmask_flat, 40000},
    {"luminosity_unmask_flat", kRIPCombine_luminosity, kRIPCombine_unmask_flat, 40000},
    {"colorize_unmask_flat", kRIPCombine_colorize, kRIPCombine_unmask_flat, 40000},
    {"psc_unmask_flat", kRIPCombine_psc, kRIPCombine_unmask_flat, 40000},
    {"dissolve_unmask_flat", kRIPCombine_dissolve, kRIPCombine_unmask_flat, 40000},
    {"dissolve_mask_flat", kRIPCombine_dissolve, kRIPCombine_mask_flat, 40000},
    {"opacity_mask_flat_alpha", kRIPCombine_opacity, kRIPCombine_mask_flat_alpha, 40000},
    {"overlay_mask_flat_alpha", kRIPCombine_overlay, kRIPCombine_mask_flat_alpha, 40000},
    {"soft_light_mask_flat_alpha", kRIPCombine_soft_light, kRIPCombine_mask_flat_alpha, 40000},
    {"hue_mask_flat_alpha", kRIPCombine_hue, kRIPCombine_mask_flat_alpha, 40000},
    {"multiply_mask_flat_alpha", kRIPCombine_mul, kRIPCombine_mask_flat_alpha, 40000},
};

// (a) every row of every tile through the kernel, threads taking whole tiles.
void TiledComposite(benchmark::State& state, const Kernel& k, bool allThreads, bool avx512 = true)
{
    RIP_fc_use_avx512(avx512);
    TiledPicture& composite = Composite();
    TiledPicture& layer = Layer();
    RIPCombineProc kernel =
        k.scalar ? RIP_fc_reference_kernel(k.family, k.variant) : RIP_fc_kernel(k.family, k.variant);
    int threads = allThreads ? omp_get_max_threads() : 1;
    LanesChoice lanes(k.lanes);
    IRIP::InitializeFloatCombine();
    IRIP::SetFloatCombineOpacity(k.opacity);
    for (auto _ : state)
    {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int t = 0; t < kTiles; ++t)
        {
            uint32_t* d = composite.tiles[size_t(t)];
            uint32_t* s = layer.tiles[size_t(t)];
            for (int row = 0; row < kTileSide; ++row)
                kernel(d + row * kTileSide, s + row * kTileSide, kTileSide);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTiles * int64_t(kTilePixels) * 4);
    state.counters["threads"] = threads;
    RIP_fc_use_avx512(true);
}

// The kernels with hand-written AVX2 and AVX-512 forms.
bool HasTwoForms(const Kernel& k)
{
    bool family = k.family == kRIPCombine_opacity || k.family == kRIPCombine_max ||
                  k.family == kRIPCombine_mul || k.family == kRIPCombine_screen ||
                  k.family == kRIPCombine_overlay;
    return family && k.variant != kRIPCombine_mask_flat_alpha;
}

void TiledMemcpy(benchmark::State& state, bool allThreads)
{
    TiledPicture& composite = Composite();
    TiledPicture& layer = Layer();
    int threads = allThreads ? omp_get_max_threads() : 1;
    for (auto _ : state)
    {
#pragma omp parallel for num_threads(threads) schedule(static)
        for (int t = 0; t < kTiles; ++t)
        {
            uint32_t* d = composite.tiles[size_t(t)];
            uint32_t* s = layer.tiles[size_t(t)];
            for (int row = 0; row < kTileSide; ++row)
                std::memcpy(d + row * kTileSide, s + row * kTileSide, kTileSide * 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTiles * int64_t(kTilePixels) * 4);
    state.counters["threads"] = threads;
}

// (b) one tile row in cache, composited over and over: the work of a call
// does not depend on the pixel values for the integer forms.
void RowInCache(benchmark::State& state, RIPCombineProc kernel, uint16_t opacity, int lanesAsked,
                bool avx512 = true)
{
    LanesChoice lanes(lanesAsked);
    RIP_fc_use_avx512(avx512);
    std::vector<uint32_t> d(kTileSide), s(kTileSide);
    uint32_t x = 99;
    for (int i = 0; i < kTileSide; ++i)
    {
        x = x * 1664525u + 1013904223u;
        d[size_t(i)] = x;
        x = x * 1664525u + 1013904223u;
        s[size_t(i)] = x;
    }
    IRIP::InitializeFloatCombine();
    IRIP::SetFloatCombineOpacity(opacity);
    for (auto _ : state)
    {
        kernel(d.data(), s.data(), kTileSide);
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTileSide);
    RIP_fc_use_avx512(true);
}

void Register()
{
    auto setup = [](benchmark::internal::Benchmark* b)
    { b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Fastest); };
    for (bool all : {false, true})
    {
        std::string suffix = all ? "/all_threads" : "/one_thread";
        setup(benchmark::RegisterBenchmark(("tiled/memcpy" + suffix).c_str(),
                                           [all](benchmark::State& s) { TiledMemcpy(s, all); })
                  ->Unit(benchmark::kMillisecond));
        for (const Kernel& k : kKernels)
            setup(benchmark::RegisterBenchmark((std::string("tiled/") + k.name + suffix).c_str(),
                                               [&k, all](benchmark::State& s) { TiledComposite(s, k, all); })
                      ->Unit(benchmark::kMillisecond));
    }
    // On a CPU with AVX-512, the AVX2 forms over the picture too (one thread).
    for (const Kernel& k : kKernels)
        if (RIP_fc_cpu_has_avx512() && HasTwoForms(k))
            setup(benchmark::RegisterBenchmark((std::string("tiled/") + k.name + "/one_thread_avx2").c_str(),
                                               [&k](benchmark::State& s)
                                               { TiledComposite(s, k, false, false); })
                      ->Unit(benchmark::kMillisecond));
    for (const Kernel& k : kKernels)
    {
        if (k.scalar) // its row is the fast entry's scalar row
            continue;
        setup(benchmark::RegisterBenchmark(
                  (std::string("row/") + k.name + "/fast").c_str(), [&k](benchmark::State& s)
                  { RowInCache(s, RIP_fc_kernel(k.family, k.variant), k.opacity, k.lanes); })
                  ->Unit(benchmark::kNanosecond));
        if (RIP_fc_cpu_has_avx512() && HasTwoForms(k))
            setup(benchmark::RegisterBenchmark(
                      (std::string("row/") + k.name + "/fast_avx2").c_str(), [&k](benchmark::State& s)
                      { RowInCache(s, RIP_fc_kernel(k.family, k.variant), k.opacity, k.lanes, false); })
                      ->Unit(benchmark::kNanosecond));
        setup(benchmark::RegisterBenchmark(
                  (std::string("row/") + k.name + "/scalar").c_str(), [&k](benchmark::State& s)
                  { RowInCache(s, RIP_fc_reference_kernel(k.family, k.variant), k.opacity, 0); })
                  ->Unit(benchmark::kNanosecond));
    }
}
} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
