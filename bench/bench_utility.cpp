#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/Picture.h"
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

// A picture of 1024 x 1024 pixels (4 MiB) with varied colours and mask bytes.
namespace
{
constexpr int kSide = 1024;

void FillPattern(CPicture& p, uint32_t seed)
{
    uint32_t s = seed;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            s = s * 1664525u + 1013904223u;
            p.Row(y)[x] = CPixel(s);
        }
}
} // namespace

// Composite32 normal, the source's mask byte as coverage.
static void BM_Composite32Normal(benchmark::State& state)
{
    CRect r(0, 0, kSide, kSide);
    CPicture source(&r), destination(&r);
    FillPattern(source, 1);
    FillPattern(destination, 2);
    const int32_t opacity = int32_t(state.range(0));
    for (auto _ : state)
    {
        source.Composite32(&destination, kCompositeNormal, opacity);
        benchmark::DoNotOptimize(destination.baseAddress);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_Composite32Normal)->Arg(0x10000)->Arg(0xC000);

// Defocus by a radius in pixels (16.16).
static void BM_Defocus(benchmark::State& state)
{
    CRect r(0, 0, kSide, kSide);
    CPicture picture(&r);
    FillPattern(picture, 3);
    const int32_t radius = int32_t(state.range(0)) << 16;
    for (auto _ : state)
    {
        picture.Defocus(radius);
        benchmark::DoNotOptimize(picture.baseAddress);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_Defocus)->Arg(2)->Arg(5)->Arg(8);

// The same bytes moved by memcpy, for scale.
static void BM_MemcpyPicture(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kSide) * kSide, 1), b(size_t(kSide) * kSide);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size()) * 4);
}
BENCHMARK(BM_MemcpyPicture);

BENCHMARK_MAIN();
