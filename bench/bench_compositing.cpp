// The compositing kernels beside their references: (a) a layer composited
// over a 4000 x 4000 picture tile by tile, as the raster core does, beside a
// memcpy of the same bytes, on one thread and on all; (b) one 240-pixel tile
// row in cache beside the plain scalar form of the same kernel. The
// colour-space rows marked avx2 hold those kernels to their AVX2 form on a
// processor with AVX-512; those marked scalar run the reference tile by tile.
// The per-channel kernels with two forms (the premultiplied members among
// them) are also timed in their AVX2 form there (one_thread_avx2, fast_avx2).
#include "BenchSupport.h"

#include "IRIP.h"
#include "ITile.h"
#include "RIPCombineColorSpace_p.h"
#include "RIPCombineKernels.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <ctime>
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
            TavrinBench::FillNoise(tile, kTilePixels, x);
            tiles.push_back(tile);
        }
    }
    ~TiledPicture()
    {
        for (uint32_t* t : tiles)
            std::free(t);
    }
    TiledPicture(const TiledPicture&) = delete;
    TiledPicture& operator=(const TiledPicture&) = delete;
};

// A layer and the picture it is composited over: 133 MB, which this host's
// L3 holds, so passes rotate over enough pairs to leave every cache.
struct LayerOverPicture
{
    TiledPicture composite, layer, copy;
    explicit LayerOverPicture(int i)
        : composite(12345u + 3u * uint32_t(i)), layer(67890u + 3u * uint32_t(i)), copy(99u + 3u * uint32_t(i))
    {
    }
};

TavrinBench::Rotation<LayerOverPicture>& Pictures()
{
    static TavrinBench::Rotation<LayerOverPicture> pictures(
        TavrinBench::CopiesOutOfCache(2 * kTiles * kTilePixels * 4),
        [](int i) { return std::make_unique<LayerOverPicture>(i); });
    return pictures;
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
    {"hue_mask_flat_alpha_avx2", kRIPCombine_hue, kRIPCombine_mask_flat_alpha, 40000, 8},
    {"colorize_mask_flat_alpha", kRIPCombine_colorize, kRIPCombine_mask_flat_alpha, 40000},
};

// The kernels with hand-written AVX2 and AVX-512 forms that RIP_fc_use_avx512
// chooses between: normal, multiply, screen and overlay (unmask_flat,
// mask_flat) and the premultiplied members of the per-channel families.
bool HasTwoForms(const Kernel& k)
{
    if (k.variant == kRIPCombine_mask_flat_alpha)
        return k.family < kRIPCombine_hue;
    bool family = k.family == kRIPCombine_opacity || k.family == kRIPCombine_max ||
                  k.family == kRIPCombine_mul || k.family == kRIPCombine_screen ||
                  k.family == kRIPCombine_overlay;
    return family && (k.variant == kRIPCombine_unmask_flat || k.variant == kRIPCombine_mask_flat);
}

// Every row of every tile of one pair through row(d, s), threads taking
// whole tiles.
template <class Row> void OverTiles(TiledPicture& to, TiledPicture& from, int threads, Row row)
{
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int t = 0; t < kTiles; ++t)
    {
        uint32_t* d = to.tiles[size_t(t)];
        uint32_t* s = from.tiles[size_t(t)];
        for (int r = 0; r < kTileSide; ++r)
            row(d + r * kTileSide, s + r * kTileSide);
    }
}

// Adds the calling thread's processor time over its life to total.
struct ThreadCpuTimer
{
    double& total;
    timespec start{};
    explicit ThreadCpuTimer(double& t) : total(t) { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start); }
    ~ThreadCpuTimer()
    {
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        total += double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9;
    }
    ThreadCpuTimer(const ThreadCpuTimer&) = delete;
    ThreadCpuTimer& operator=(const ThreadCpuTimer&) = delete;
};

// (a) the kernel over a picture beside a memcpy of the same tiles (the layer
// into a third plane, so that the pictures the kernel sees keep their
// values), on the same threads, each pass on the next pair.
void TiledComposite(benchmark::State& state, const Kernel& k, bool allThreads, bool avx512 = true)
{
    RIP_fc_use_avx512(avx512);
    RIPCombineProc kernel =
        k.scalar ? RIP_fc_reference_kernel(k.family, k.variant) : RIP_fc_kernel(k.family, k.variant);
    int threads = allThreads ? omp_get_max_threads() : 1;
    LanesChoice lanes(k.lanes);
    IRIP::InitializeFloatCombine();
    IRIP::SetFloatCombineOpacity(k.opacity);
    // On one thread, the thread's own processor time of each side as well:
    // on a machine with more runnable threads than processors the wall-clock
    // ratio also holds the time each pass waited for a processor.
    double kernelCpu = 0, copyCpu = 0;
    TavrinBench::RunOverRotation(
        state, Pictures(),
        [&](LayerOverPicture& p)
        {
            ThreadCpuTimer timer(kernelCpu);
            OverTiles(p.composite, p.layer, threads,
                      [kernel](uint32_t* d, const uint32_t* s)
                      { kernel(d, const_cast<uint32_t*>(s), kTileSide); });
        },
        [&](LayerOverPicture& p)
        {
            ThreadCpuTimer timer(copyCpu);
            OverTiles(p.copy, p.layer, threads,
                      [](uint32_t* d, const uint32_t* s) { std::memcpy(d, s, kTileSide * 4); });
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * kTiles * int64_t(kTilePixels) * 4);
    state.counters["threads"] = threads;
    if (threads == 1 && copyCpu > 0)
        state.counters["x_ref_cpu"] = kernelCpu / copyCpu;
    RIP_fc_use_avx512(true);
}

// (b) one tile row in cache, composited over and over beside the scalar
// reference of the same kernel, each on a row of its own: the work of a
// call does not depend on the pixel values for the integer forms.
constexpr int kCallsPerPass = 256;

struct AlignedRow
{
    alignas(64) uint32_t pixels[kTileSide];
    uint32_t* data() { return pixels; }
};

void RowInCache(benchmark::State& state, const Kernel& k, bool avx512 = true)
{
    LanesChoice lanes(k.lanes);
    RIP_fc_use_avx512(avx512);
    RIPCombineProc fast = RIP_fc_kernel(k.family, k.variant);
    RIPCombineProc scalar = RIP_fc_reference_kernel(k.family, k.variant);
    // Rows start on a cache line, as every tile row does (960 bytes apart in
    // page-aligned blocks); a vector's 16-byte start would split every other
    // load and store across two lines, which the tile store never does.
    AlignedRow d, s;
    uint32_t x = 99;
    for (int i = 0; i < kTileSide; ++i)
    {
        x = x * 1664525u + 1013904223u;
        d.data()[i] = x;
        x = x * 1664525u + 1013904223u;
        s.data()[i] = x;
    }
    AlignedRow dScalar;
    std::memcpy(dScalar.data(), d.data(), sizeof(uint32_t) * kTileSide);
    IRIP::InitializeFloatCombine();
    IRIP::SetFloatCombineOpacity(k.opacity);
    auto times = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            for (int i = 0; i < kCallsPerPass; ++i)
            {
                fast(d.data(), s.data(), kTileSide);
                benchmark::DoNotOptimize(d.data());
                benchmark::ClobberMemory();
            }
        },
        [&]
        {
            for (int i = 0; i < kCallsPerPass; ++i)
            {
                scalar(dScalar.data(), s.data(), kTileSide);
                benchmark::DoNotOptimize(dScalar.data());
                benchmark::ClobberMemory();
            }
        });
    times.SetPerCallCounters(state, kCallsPerPass);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCallsPerPass * kTileSide);
    RIP_fc_use_avx512(true);
}

void Register()
{
    using TavrinBench::BesideReference;
    for (bool all : {false, true})
    {
        std::string suffix = all ? "/all_threads" : "/one_thread";
        for (const Kernel& k : kKernels)
            BesideReference(std::string("tiled/") + k.name + suffix + "/vs_memcpy", benchmark::kMillisecond,
                            [&k, all](benchmark::State& s) { TiledComposite(s, k, all); });
    }
    // On a CPU with AVX-512, the AVX2 forms over the picture too (one thread).
    for (const Kernel& k : kKernels)
        if (RIP_fc_cpu_has_avx512() && HasTwoForms(k))
            BesideReference(std::string("tiled/") + k.name + "/one_thread_avx2/vs_memcpy",
                            benchmark::kMillisecond,
                            [&k](benchmark::State& s) { TiledComposite(s, k, false, false); });
    for (const Kernel& k : kKernels)
    {
        if (k.scalar) // the fast entry's row is timed beside its scalar form
            continue;
        BesideReference(std::string("row/") + k.name + "/fast/vs_scalar", benchmark::kMicrosecond,
                        [&k](benchmark::State& s) { RowInCache(s, k); });
        if (RIP_fc_cpu_has_avx512() && HasTwoForms(k))
            BesideReference(std::string("row/") + k.name + "/fast_avx2/vs_scalar", benchmark::kMicrosecond,
                            [&k](benchmark::State& s) { RowInCache(s, k, false); });
    }
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, Register);
}
