#include "Utility/queue.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// eng_filllong fills every pixel row; it should run at memset speed.
static void BM_EngFillLong(benchmark::State& state)
{
    std::vector<uint32_t> row(240);
    for (auto _ : state)
    {
        eng_filllong(row.data(), uint16_t(row.size()), 0x00FF8040);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(row.size() * 4));
}
BENCHMARK(BM_EngFillLong);

static void BM_MemsetReference(benchmark::State& state)
{
    std::vector<uint32_t> row(240);
    for (auto _ : state)
    {
        std::memset(row.data(), 0x40, row.size() * 4);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(row.size() * 4));
}
BENCHMARK(BM_MemsetReference);

BENCHMARK_MAIN();
