// The tile-to-view transfers over one whole tile against a memcpy of the
// same cells: the overlays and tracing at full size (zoom 1, the vectorised
// path), the table transfer, and zoom 2 (every other row and column).
#include "IRIP.h"
#include "ITile.h"
#include "RIPViewTransfer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}
#define TAVRIN_BENCH(name)                                                                                   \
    BENCHMARK(name)                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->Repetitions(5)                                                                                     \
        ->ReportAggregatesOnly(true)                                                                         \
        ->ComputeStatistics("min", Fastest)

// A tile over cells of its own, outside any tile manager.
struct LooseTile
{
    std::vector<uint32_t> cells;
    ITile tile;
    explicit LooseTile(uint32_t seed) : cells(kTileCells), tile(reinterpret_cast<char*>(cells.data()))
    {
        uint32_t x = seed;
        for (uint32_t& c : cells)
        {
            x = x * 1664525u + 1013904223u;
            c = x;
        }
    }
    ~LooseTile() { tile.pixels = nullptr; }
};

LooseTile& Picture()
{
    static LooseTile tile(1);
    return tile;
}
LooseTile& Tracing()
{
    static LooseTile tile(2);
    return tile;
}

void Run(benchmark::State& state, RIPTileToViewProc proc, int16_t zoom)
{
    RIP_setup_transfer_tables();
    std::vector<uint32_t> view(static_cast<size_t>(kTileCells));
    Rect area{0, 0, kTileSide, kTileSide};
    for (auto _ : state)
    {
        proc(&Picture().tile, &Tracing().tile, &Tracing().tile, &Tracing().tile, &Tracing().tile, view.data(),
             int16_t(kTileSide * zoom), int16_t(kTileSide / zoom), zoom, &area);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTileBytes) / (zoom * zoom));
}

void BM_MemcpyTile(benchmark::State& state)
{
    std::vector<uint32_t> view(static_cast<size_t>(kTileCells));
    for (auto _ : state)
    {
        std::memcpy(view.data(), Picture().cells.data(), kTileBytes);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTileBytes));
}
void BM_Frisket(benchmark::State& state)
{
    Run(state, tile_to_view_frisket, 1);
}
void BM_TFrisketInverted(benchmark::State& state)
{
    Run(state, tile_to_view_tfrisket_inverted, 1);
}
void BM_TracingFrisket(benchmark::State& state)
{
    Run(state, tile_to_view_tracing_frisket, 1);
}
void BM_Tracing5(benchmark::State& state)
{
    Run(state, tile_to_view_tracing5, 1);
}
void BM_Mask(benchmark::State& state)
{
    Run(state, tile_to_view_mask, 1);
}
void BM_Transfer(benchmark::State& state)
{
    Run(state, tile_to_view_transfer, 1);
}
void BM_FrisketZoom2(benchmark::State& state)
{
    Run(state, tile_to_view_frisket, 2);
}
} // namespace

TAVRIN_BENCH(BM_MemcpyTile);
TAVRIN_BENCH(BM_Frisket);
TAVRIN_BENCH(BM_TFrisketInverted);
TAVRIN_BENCH(BM_TracingFrisket);
TAVRIN_BENCH(BM_Tracing5);
TAVRIN_BENCH(BM_Mask);
TAVRIN_BENCH(BM_Transfer);
TAVRIN_BENCH(BM_FrisketZoom2);

BENCHMARK_MAIN();
