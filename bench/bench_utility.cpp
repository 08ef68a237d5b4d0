// The raster utility library beside plain memory operations: the row fill
// beside memset (one row, in cache), and compositing and defocus over
// 1024 x 1024 pictures (4 MiB) beside a memcpy of a picture. The pictures
// rotate over more than 1 GiB, each pass on the next.
#include "BenchSupport.h"

#include "Utility/Bounds.h"
#include "Utility/CompositeScans.h"
#include "Utility/Picture.h"
#include "Utility/queue.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kSide = 1024;
constexpr size_t kPictureBytes = size_t(kSide) * kSide * 4;
constexpr int kFillsPerPass = 1024;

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

void CopyPicture(CPicture& to, const CPicture& from)
{
    for (int y = 0; y < kSide; ++y)
        std::memcpy(to.Row(y), from.Row(y), size_t(kSide) * 4);
}

// A source, a destination and a plane for the reference's copy.
struct PictureSet
{
    CRect area{0, 0, kSide, kSide};
    CPicture source{&area}, destination{&area}, copy{&area};
    explicit PictureSet(int i)
    {
        FillPattern(source, 1u + 3u * uint32_t(i));
        FillPattern(destination, 2u + 3u * uint32_t(i));
        FillPattern(copy, 3u + 3u * uint32_t(i));
    }
};

TavrinBench::Rotation<PictureSet>& Pictures()
{
    static TavrinBench::Rotation<PictureSet> pictures(TavrinBench::CopiesOutOfCache(2 * kPictureBytes),
                                                      [](int i) { return std::make_unique<PictureSet>(i); });
    return pictures;
}

// eng_filllong fills every pixel row; it should run at memset speed.
void EngFillLong(benchmark::State& state)
{
    std::vector<uint32_t> row(240), reference(240);
    auto times = TavrinBench::RunBesideReference(
        state,
        [&]
        {
            for (int i = 0; i < kFillsPerPass; ++i)
            {
                eng_filllong(row.data(), uint16_t(row.size()), 0x00FF8040);
                benchmark::DoNotOptimize(row.data());
                benchmark::ClobberMemory();
            }
        },
        [&]
        {
            for (int i = 0; i < kFillsPerPass; ++i)
            {
                std::memset(reference.data(), 0x40, reference.size() * 4);
                benchmark::DoNotOptimize(reference.data());
                benchmark::ClobberMemory();
            }
        });
    times.SetPerCallCounters(state, kFillsPerPass);
    state.SetBytesProcessed(int64_t(state.iterations()) * kFillsPerPass * int64_t(row.size() * 4));
}

// Composite32 normal, the source's mask byte as coverage.
void Composite32Normal(benchmark::State& state)
{
    const int32_t opacity = int32_t(state.range(0));
    TavrinBench::RunOverRotation(
        state, Pictures(),
        [&](PictureSet& p)
        {
            p.source.Composite32(&p.destination, kCompositeNormal, opacity);
            benchmark::DoNotOptimize(p.destination.baseAddress);
        },
        [&](PictureSet& p)
        {
            CopyPicture(p.copy, p.source);
            benchmark::DoNotOptimize(p.copy.baseAddress);
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

// Defocus by a radius in pixels (16.16), in place.
void Defocus(benchmark::State& state)
{
    const int32_t radius = int32_t(state.range(0)) << 16;
    TavrinBench::RunOverRotation(
        state, Pictures(),
        [&](PictureSet& p)
        {
            p.destination.Defocus(radius);
            benchmark::DoNotOptimize(p.destination.baseAddress);
        },
        [&](PictureSet& p)
        {
            CopyPicture(p.copy, p.destination);
            benchmark::DoNotOptimize(p.copy.baseAddress);
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

void Register()
{
    using TavrinBench::BesideReference;
    BesideReference("eng_filllong/vs_memset", benchmark::kMicrosecond, EngFillLong);
    BesideReference("Composite32_normal/vs_memcpy", benchmark::kMillisecond, Composite32Normal)
        ->Arg(0x10000)
        ->Arg(0xC000);
    BesideReference("Defocus/vs_memcpy", benchmark::kMillisecond, Defocus)->Arg(2)->Arg(5)->Arg(8);
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, Register);
}
