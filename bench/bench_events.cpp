// The event loop's own cost. Full playback: one pass is what the loop does
// per script step when playback runs at full speed (a wait of 0 ticks on
// the empty queue, which answers a null event, then the main dispatcher's
// routing of it, which asks playback for its next step); the playback step
// itself is the host's and does nothing here, so the row is the loop's
// share alone. 10,000 passes per iteration beside a reference that only
// calls the host's step the same number of times (`call_ns`: one pass;
// goal: under 2 µs).
//
// Idle: one real wait of 60 ticks (one second) on an empty queue with the
// real tick clock; `cpu_ms_per_10s` is the process CPU time it cost, scaled
// to ten seconds (goal: under 50 ms).
#include "BenchSupport.h"

#include "Platform/Events/EventManager.h"
#include "Platform/Events/Ticks.h"
#include "Source/Events/MainDispatcher.h"

#include <sys/resource.h>

namespace
{
using Halvane::Tavrin::Events::DispatcherHost;
using Halvane::Tavrin::Events::IdleStateParams;
using Halvane::Tavrin::Events::MainDispatcher;
using Halvane::Tavrin::Events::WindowHit;
using TavrinBench::LoadAverage;
using TavrinBench::RunBesideReference;

// A playback that never ends and a program with nothing else to do.
class PlaybackHost : public DispatcherHost
{
public:
    uint64_t steps = 0;
    void eraseGhost() override {}
    void tabletProximity(EventRecord&) override {}
    void resume(bool) override {}
    void suspend() override {}
    void highLevelEvent(EventRecord&) override {}
    bool isFullPlayback() override { return true; }
    void playbackMouseEvent(EventRecord&) override {}
    void mouseDown(EventRecord&) override {}
    void mouseUp(EventRecord&) override {}
    void keyDown(EventRecord&) override {}
    bool update(EventRecord&) override { return false; }
    void activate(EventRecord&) override {}
    bool scriptStep() override
    {
        benchmark::DoNotOptimize(++steps);
        return true;
    }
    const void* frontWindow() override { return nullptr; }
    bool isApplicationWindow(const void*) override { return false; }
    WindowHit findWindow(Point) override { return {}; }
    bool hasEditArea() override { return false; }
    const void* editAreaWindow() override { return nullptr; }
    bool hasSelection() override { return false; }
    void drawMarquee(bool) override {}
    bool isCropTool() override { return false; }
    bool animateCrop() override { return false; }
    void removeCropRect() override {}
    void trackCursorIn(const void*, EventRecord&) override {}
    void idleUpkeep() override {}
    bool backgroundWork() override { return false; }
    bool documentOpen() override { return false; }
    void caretStep() override {}
    void keyboardScriptCheck() override {}
};

constexpr int kPasses = 10000;

void BM_FullPlaybackPass(benchmark::State& state)
{
    PlaybackHost host;
    MainDispatcher::SetHost(&host);
    Platform::UseVirtualTicks(1000);
    IdleStateParams params;
    EventRecord event{};
    auto subject = [&]
    {
        for (int i = 0; i < kPasses; ++i)
        {
            params.waitStartTick = TickCount();
            params.waitSleep = 0;
            WaitNextEvent(everyEvent, &event, 0, nullptr);
            MainDispatcher::instance()->Dispatch(event, &params, false);
        }
    };
    auto reference = [&]
    {
        for (int i = 0; i < kPasses; ++i)
            host.scriptStep();
    };
    RunBesideReference(state, subject, reference).SetPerCallCounters(state, kPasses);
    MainDispatcher::SetHost(nullptr);
    Platform::UseRealTicks();
}
BENCHMARK(BM_FullPlaybackPass)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_IdleWait(benchmark::State& state)
{
    Platform::UseRealTicks();
    double cpu = 0;
    for (auto _ : state)
    {
        EventRecord event{};
        double before = ProcessCpuSeconds();
        WaitNextEvent(everyEvent, &event, 60, nullptr);
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_10s"] = cpu * 1e3 * 10.0 / double(state.iterations());
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_IdleWait)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
