// What every benchmark here follows, in one place:
// - "Out of cache" means it: a benchmark over pictures rotates a working set
//   larger than 1 GiB and than twice the last-level cache (several copies,
//   each pass on the next), because one 4000 x 4000 layer and its
//   destination fit in this host's L3 together.
// - A benchmark runs beside its reference in the same iteration: each
//   iteration times one pass of each, in alternating order, so that load from
//   other programs and the machine's state fall on both alike. The ratio of
//   the two is a counter of the row (`vs_ref`: the reference's time over the
//   subject's, the subject's share of the reference's throughput; `x_ref`:
//   the subject's time as a multiple of the reference's), with the
//   reference's own time per pass (`ref_s`) and the load average (`load`).
// - Wall-clock time, never one thread's CPU time (threaded rows would report
//   only the main thread's share).
// - Repetitions, reported as aggregates: read the medians, not the minimum;
//   the min and max rows show the worst repetition.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TavrinBench
{
constexpr int kRepetitions = 5;
constexpr double kMinimumSecondsPerRepetition = 0.4;

// The bytes a rotated working set must exceed to be out of every cache.
inline uint64_t OutOfCacheBytes()
{
    uint64_t lastLevel = 0;
#ifdef _SC_LEVEL3_CACHE_SIZE
    long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (l3 > 0)
        lastLevel = uint64_t(l3);
#endif
    return std::max<uint64_t>(uint64_t(1) << 30, 2 * lastLevel);
}

// How many copies of bytesPerCopy make more than that.
inline int CopiesOutOfCache(uint64_t bytesPerCopy)
{
    return int(std::max<uint64_t>(2, OutOfCacheBytes() / std::max<uint64_t>(bytesPerCopy, 1) + 1));
}

// Copies of one working set (a picture, a layer with its destination, a
// database), each pass on the next.
template <class Set> class Rotation
{
public:
    Rotation() = default;
    // makeSet(i) builds copy i; count copies in all.
    template <class Make> Rotation(int count, Make&& makeSet)
    {
        for (int i = 0; i < count; ++i)
            sets.push_back(makeSet(i));
    }
    Set& Next()
    {
        Set& s = *sets[next];
        next = (next + 1) % sets.size();
        return s;
    }
    Set& operator[](size_t i) { return *sets[i]; }
    size_t Size() const { return sets.size(); }
    bool Empty() const { return sets.empty(); }

private:
    std::vector<std::unique_ptr<Set>> sets;
    size_t next = 0;
};

// Fills cells with xorshift32 noise (x ^= x << 13, x >> 17, x << 5) from
// state, which carries on from call to call; state must not be zero.
inline void FillNoise(uint32_t* cells, size_t count, uint32_t& state)
{
    uint32_t x = state;
    for (size_t i = 0; i < count; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        cells[i] = x;
    }
    state = x;
}

// One-minute load average, to be read beside each figure.
inline double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

using Pass = std::function<void()>;

// What RunBesideReference measured, for rows that report more.
struct PairedTimes
{
    double subjectSeconds = 0, referenceSeconds = 0;
    int64_t passes = 0;
    // Per-call times of passes that make calls calls each: `call_ns` and
    // `ref_call_ns`.
    void SetPerCallCounters(benchmark::State& state, int calls) const
    {
        if (passes == 0)
            return;
        state.counters["call_ns"] = subjectSeconds * 1e9 / double(passes * calls);
        state.counters["ref_call_ns"] = referenceSeconds * 1e9 / double(passes * calls);
    }
};

// Times subject and reference one pass each per iteration, alternating
// which goes first; the row reports the subject's wall time per pass (with
// UseManualTime) and the counters named above. Both are warmed by one pass
// before timing. prepareSubject, when given, runs untimed before each
// subject pass (a state the pass needs afresh).
inline PairedTimes RunBesideReference(benchmark::State& state, const Pass& subject, const Pass& reference,
                                      const Pass& prepareSubject = {})
{
    using Clock = std::chrono::steady_clock;
    if (prepareSubject)
        prepareSubject();
    subject();
    reference();
    double subjectSeconds = 0, referenceSeconds = 0;
    bool subjectFirst = true;
    for (auto _ : state)
    {
        for (int k = 0; k < 2; ++k)
        {
            bool runSubject = (k == 0) == subjectFirst;
            if (runSubject && prepareSubject)
                prepareSubject();
            auto start = Clock::now();
            (runSubject ? subject : reference)();
            benchmark::ClobberMemory();
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (runSubject)
            {
                subjectSeconds += seconds;
                state.SetIterationTime(seconds);
            }
            else
                referenceSeconds += seconds;
        }
        subjectFirst = !subjectFirst;
    }
    if (subjectSeconds > 0 && referenceSeconds > 0)
    {
        state.counters["vs_ref"] = referenceSeconds / subjectSeconds;
        state.counters["x_ref"] = subjectSeconds / referenceSeconds;
        state.counters["ref_s"] = referenceSeconds / double(state.iterations());
    }
    state.counters["load"] = LoadAverage();
    return PairedTimes{subjectSeconds, referenceSeconds, int64_t(state.iterations())};
}

// RunBesideReference over a rotation: each subject pass on the rotation's next
// set, each reference pass on the next set of a cursor of its own.
template <class Set, class Subject, class Reference>
PairedTimes RunOverRotation(benchmark::State& state, Rotation<Set>& sets, Subject&& subject,
                            Reference&& reference)
{
    size_t referencePass = 0;
    return RunBesideReference(
        state, [&] { subject(sets.Next()); }, [&] { reference(sets[referencePass++ % sets.Size()]); });
}

// A reference timed alone (the row other rows' ratios are taken against is
// also shown on its own): wall time per pass, the load average.
inline void RunAlone(benchmark::State& state, const Pass& pass)
{
    using Clock = std::chrono::steady_clock;
    pass();
    for (auto _ : state)
    {
        auto start = Clock::now();
        pass();
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["load"] = LoadAverage();
}

// The settings every row takes: repetitions reported as aggregates (read the
// median), wall-clock time measured per pass.
inline benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* b, benchmark::TimeUnit unit)
{
    // The worst repetition beside the median: a ratio's worst is its min.
    return b->Unit(unit)
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", [](const std::vector<double>& v)
                            { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v)
                            { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true)
        ->MinTime(kMinimumSecondsPerRepetition)
        ->UseManualTime();
}

// Registers a row timed beside its reference.
inline benchmark::internal::Benchmark* BesideReference(const std::string& name, benchmark::TimeUnit unit,
                                                       std::function<void(benchmark::State&)> body)
{
    return Configure(benchmark::RegisterBenchmark(name.c_str(), std::move(body)), unit);
}

// The run's circumstances, printed in the context block of every program.
inline void AddRunContext()
{
    benchmark::AddCustomContext("load_average_at_start", std::to_string(LoadAverage()));
    benchmark::AddCustomContext("out_of_cache_working_set_MiB", std::to_string(OutOfCacheBytes() >> 20));
}

// main() of every benchmark program: registrations happen before (static or
// in register), the context is added, every row runs.
inline int Main(int argc, char** argv, void (*registerRows)() = nullptr)
{
    if (registerRows)
        registerRows();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AddRunContext();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
} // namespace TavrinBench
