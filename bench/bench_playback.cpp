// The front door's road in-process: the program's whole life (start-up,
// the event loop, shut-down) running a job, with and without a recorded
// script of 100,000 tokens played one token per null event. The two rows run
// beside each other in every iteration; the script row's counters give the
// tokens a second of the road alone (its time less the empty job's).
//
// The token row's script is made of "start_random" tokens, the cheapest the
// player runs, so its rate is the road's own cost per token (import,
// dispatch of a null event, the step). The stroke rows play the acceptance
// painting's strokes repeated into a 2,000-stroke script (each copy moved
// by a seeded offset), on one thread and on all: the engine, the stroke's
// undo and the redraw on the same road, as strokes, samples and dabs a
// second (the engine's dab count over the job; dabs_per_job beside).
//
// Beside them, in the same iteration (the two lives in alternating order),
// a third life plays the same script and measures two references stroke by
// stroke, each right after the road has painted the stroke: (a) the dabs
// the stroke laid (copies of its pens, anchors and positions) handed
// straight to the variant's store procedure, the dab path alone as
// bench_dabs drives it, and (b) the stored-stroke replay of the stroke's
// samples (replay_stroke). Counters: raw_dabs_per_s, replay_samples_per_s
// and replay_dabs_per_s, and the road's share of each: vs_raw (the road's
// dabs a second over (a)'s) and vs_replay (its samples a second over (b)'s).
// The raw store keeps the brush state of the stroke's end (its colour and
// opacity) for all its dabs.
#include "BenchDabs.h"
#include "BenchSupport.h"

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/DabCount.h"
#include "BrushEngine/PaintWell.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/StrokeDriver.h"
#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/Feature.h"
#include "Platform/Bundles/Bundles.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Startup/Core/Application.h"
#include "Source/Workspace/ContentsManager.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kTokens = 100000;
constexpr int kStrokes = 2000;
constexpr int32_t kStrokeSeed = 20261217;
int sSamples = 0;

std::string sFolder;

// The user folders made for the run go with it.
struct FolderRemoval
{
    ~FolderRemoval()
    {
        if (!sFolder.empty())
            std::system(("rm -rf '" + sFolder + "'").c_str());
    }
} sFolderRemoval;

std::string ExecutableFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    std::string text(path);
    return text.substr(0, text.rfind('/') + 1);
}

// The acceptance painting's strokes, repeated: the first variant's strokes
// fill the first half, the new layer and the second variant's the second.
// Each copy is moved by an offset of the minimal-standard generator.
void WriteStrokeScript()
{
    std::ifstream in(ExecutableFolder() + "../bin/share/Acceptance/painting.txt");
    std::vector<std::string> head, between, tail;
    std::vector<std::vector<std::string>> first, second;
    std::vector<std::string>* stroke = nullptr;
    bool layered = false, ended = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line == "stroke_start")
        {
            auto& strokes = layered ? second : first;
            strokes.emplace_back();
            stroke = &strokes.back();
        }
        else if (line == "stroke_end")
            stroke = nullptr;
        else if (stroke)
            stroke->push_back(line);
        else if (line.rfind("create_floater", 0) == 0)
            layered = true, between.push_back(line);
        else if (layered && line.rfind("variant", 0) == 0)
            between.push_back(line);
        else if (line.rfind("end_time", 0) == 0)
            ended = true, tail.push_back(line);
        else if (!ended)
            head.push_back(line);
    }
    if (first.empty() || second.empty())
    {
        std::fprintf(stderr, "bench_playback: no acceptance strokes beside the program\n");
        std::exit(1);
    }
    std::ofstream out(sFolder + "/strokes.txt");
    for (const std::string& line : head)
        out << line << "\n";
    uint64_t random = kStrokeSeed;
    auto next = [&random] { return random = random * 16807 % 2147483647; };
    int32_t time = 0;
    sSamples = 0;
    for (int i = 0; i < kStrokes; ++i)
    {
        if (i == kStrokes / 2)
            for (const std::string& line : between)
                out << line << "\n";
        const auto& strokes = i < kStrokes / 2 ? first : second;
        const std::vector<std::string>& samples = strokes[size_t(i) % strokes.size()];
        const double dx = double(next() % 401) - 200, dy = double(next() % 301) - 150;
        out << "stroke_start\n";
        for (const std::string& sample : samples)
        {
            double x = 0, y = 0;
            int t = 0;
            char rest[200] = {};
            if (std::sscanf(sample.c_str(), "pnt x %lf y %lf time %d %199[^\n]", &x, &y, &t, rest) != 4)
                continue;
            char line[300];
            std::snprintf(line, sizeof line, "pnt x %7.2f y %7.2f time %d %s\n", x + dx, y + dy, ++time,
                          rest);
            out << line;
            ++sSamples;
        }
        out << "stroke_end\n";
        time += 100;
    }
    for (const std::string& line : tail)
        out << line << "\n";
}

void Prepare()
{
    if (!sFolder.empty())
        return;
    char pattern[] = "/tmp/bench-playback-XXXXXX";
    sFolder = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", (sFolder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sFolder + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (sFolder + "/cache").c_str(), 1);
    // What main does before the core runs.
    Halvane::Tavrin::Framework::InstallAppServices();
    std::set<std::string> features;
    staticFeaturesInitialize(features);
    Halvane::Tavrin::setFeaturesEnabled(features);
    // The application's resources beside the programs in bin/.
    Platform::SetBundleResourcesFolder(ExecutableFolder() + "../bin/share");
    // And the application's content (the acceptance brushes) there too.
    Halvane::Tavrin::ContentsManager::SetContentRoot(
        0, TZkStringUTF8((ExecutableFolder() + "../bin/share/").c_str()));
    std::ofstream(sFolder + "/empty.txt") << "script_version_number version 6\n";
    WriteStrokeScript();
    std::ofstream tokens(sFolder + "/tokens.txt");
    tokens << "script_version_number version 6\n";
    for (int i = 0; i < kTokens; ++i)
        tokens << "start_random " << (i * 7919 + 1) << "\n";
}

double Life(const std::string& script, int threads = 0)
{
    std::vector<std::string> words{"tavrin", "--script", script, "--seed", "1"};
    if (threads > 0)
        words.insert(words.end(), {"--threads", std::to_string(threads)});
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    const auto start = std::chrono::steady_clock::now();
    const int status = Halvane::Tavrin::callTavrinCoreEntryPoint(int(argv.size()), argv.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
    {
        std::fprintf(stderr, "bench_playback: the job ended with %d\n", status);
        return -1;
    }
    return seconds;
}

void BM_PlaybackRoad(benchmark::State& state)
{
    Prepare();
    double empty = 0, full = 0;
    int n = 0;
    for (auto _ : state)
    {
        const double e = Life(sFolder + "/empty.txt");
        const double f = Life(sFolder + "/tokens.txt");
        if (e < 0 || f < 0)
        {
            state.SkipWithError("the job failed");
            return;
        }
        state.SetIterationTime(f);
        empty += e;
        full += f;
        ++n;
    }
    state.counters["life_s"] = empty / n;
    state.counters["tokens_per_s"] = full > empty ? kTokens * n / (full - empty) : 0;
    state.counters["load"] = TavrinBench::LoadAverage();
}
BENCHMARK(BM_PlaybackRoad)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(TavrinBench::kRepetitions)
    ->ReportAggregatesOnly(true);

// The references' life: start-up's last step (absent on this platform)
// puts watchers on the stroke's end, the undo's close and the store
// procedure; each stroke's samples and dabs are kept and both references
// run on them once the stroke's undo has closed.
struct References
{
    bool inside = false; // a reference is painting
    void (*closeUndo)() = nullptr;
    BEStoreProc store = nullptr;
    void* target = nullptr;
    TavrinBench::DabSet laid;
    std::vector<BrushSavePnt> samples;
    bool rawFirst = true;
    double rawSeconds = 0, replaySeconds = 0;
    uint64_t rawDabs = 0, replayDabs = 0, replaySamples = 0, strokes = 0;
} gReferences;

void EndEngineStroke()
{
    BrushEngine_brush_draw_end(main_drawing_buffer ? main_drawing_buffer->symmetry.planeCount : 0);
}

void KeepingStore(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state)
{
    References& r = gReferences;
    if (!r.inside)
    {
        r.laid.AddCopy(pen, anchor, position);
        r.target = target;
    }
    r.store(pen, anchor, position, target, state);
}

// Watches the next stroke's dabs through the current store procedure (a
// variant change installs its own).
void WatchStore()
{
    References& r = gReferences;
    if (glbTavrin.storeproc && *glbTavrin.storeproc && *glbTavrin.storeproc != KeepingStore)
    {
        r.store = *glbTavrin.storeproc;
        *glbTavrin.storeproc = KeepingStore;
    }
}

void UnwatchStore()
{
    if (glbTavrin.storeproc && *glbTavrin.storeproc == KeepingStore)
        *glbTavrin.storeproc = gReferences.store;
}

// The engine's own wells at a stroke's start (set_drawing_buffer may have
// installed the store procedure afresh just before): the store is watched
// from here.
void StrokeStart(BrushSavePnt* sample, bool cloneSample)
{
    last_dab_color = well_init(sample, pBSR ? pBSR->cur_color : 0, cloneSample, false);
    const Point p{int16_t((sample->y + 0x8000) >> 16), int16_t((sample->x + 0x8000) >> 16)};
    if (use_pixel_well())
        pixel_well_init(p, 0, 0);
    if (use_pixel_well_depth())
        pixel_well_depth_init(p, 0, 0);
    if (!gReferences.inside)
        WatchStore();
}

// The engine's own stroke end; the played stroke's samples are kept before
// the stroke is centred.
void StrokeEnd()
{
    EndEngineStroke();
    References& r = gReferences;
    if (!r.inside)
        r.samples.assign(stroke_array, stroke_array + std::max<int16_t>(nstroke, 0));
}

void RawPass()
{
    References& r = gReferences;
    using Clock = std::chrono::steady_clock;
    if (r.laid.dabs.empty() || !r.store)
        return;
    const auto start = Clock::now();
    TavrinBench::StoreDabs(r.laid, r.store, r.target, pBSR);
    r.rawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    r.rawDabs += r.laid.dabs.size();
}

void ReplayPass()
{
    References& r = gReferences;
    using Clock = std::chrono::steady_clock;
    nstroke = int16_t(std::min<size_t>(r.samples.size(), kStoredStrokeSamples));
    std::copy_n(r.samples.begin(), nstroke, stroke_array);
    const uint64_t before = DabCount::Total();
    const auto start = Clock::now();
    replay_stroke(0, 0, 0, 0, pBSR->cur_color, false, 1, 0);
    if (!(stroke_playback && draw_in_output_point))
        EndEngineStroke();
    finish_batch_draw();
    r.replaySeconds += std::chrono::duration<double>(Clock::now() - start).count();
    r.replayDabs += DabCount::Total() - before;
    r.replaySamples += uint64_t(nstroke);
}

void RunReferences()
{
    References& r = gReferences;
    if (r.samples.size() < 2 || !main_drawing_buffer || !pBSR)
        return;
    r.inside = true;
    if (stroke_drawing_host.open_stroke_undo)
        stroke_drawing_host.open_stroke_undo(main_drawing_buffer, main_drawing_mask);
    if (r.rawFirst)
        RawPass(), ReplayPass();
    else
        ReplayPass(), RawPass();
    r.rawFirst = !r.rawFirst;
    ++r.strokes;
    if (r.closeUndo)
        r.closeUndo();
    r.inside = false;
}

void UndoClosed()
{
    References& r = gReferences;
    if (r.closeUndo)
        r.closeUndo();
    if (r.inside)
        return;
    UnwatchStore();
    RunReferences();
    r.samples.clear();
    r.laid.Clear();
    // Keep the next stroke too, with its dabs.
    stroke_record = true;
    WatchStore();
}

bool InstallWatchers()
{
    References& r = gReferences;
    r.closeUndo = stroke_drawing_host.done_with_undo;
    stroke_drawing_host.done_with_undo = UndoClosed;
    stroke_engine_entries.draw_end = StrokeEnd;
    stroke_engine_entries.start_wells = StrokeStart;
    stroke_record = true;
    WatchStore();
    return true;
}

// The life that measures the references; the watchers go with it.
double ReferenceLife(const std::string& script, int threads)
{
    References& r = gReferences;
    r.samples.clear();
    r.laid.Clear();
    set_startup_step_override(69, InstallWatchers);
    const double seconds = Life(script, threads);
    set_startup_step_override(69, nullptr);
    UnwatchStore();
    if (stroke_drawing_host.done_with_undo == UndoClosed)
        stroke_drawing_host.done_with_undo = r.closeUndo;
    stroke_engine_entries.draw_end = nullptr;
    stroke_engine_entries.start_wells = nullptr;
    stroke_record = false;
    r.samples.clear();
    r.laid.Clear();
    return seconds;
}

// The stroke script beside the empty job, on the thread count of the row's
// argument (0: all the processors).
void BM_PaintingRoad(benchmark::State& state)
{
    Prepare();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs();
    double empty = 0, full = 0;
    int n = 0;
    uint64_t dabs = 0;
    {
        References& r = gReferences;
        r.rawFirst = true;
        r.rawSeconds = r.replaySeconds = 0;
        r.rawDabs = r.replayDabs = r.replaySamples = r.strokes = 0;
    }
    static bool sRoadFirst = true;
    for (auto _ : state)
    {
        const double e = Life(sFolder + "/empty.txt", threads);
        double f = 0, g = 0;
        auto road = [&]
        {
            const uint64_t dabsBefore = DabCount::Total();
            f = Life(sFolder + "/strokes.txt", threads);
            dabs += DabCount::Total() - dabsBefore;
        };
        auto references = [&] { g = ReferenceLife(sFolder + "/strokes.txt", threads); };
        if (sRoadFirst)
            road(), references();
        else
            references(), road();
        sRoadFirst = !sRoadFirst;
        if (e < 0 || f < 0 || g < 0)
        {
            state.SkipWithError("the job failed");
            return;
        }
        state.SetIterationTime(f);
        empty += e;
        full += f;
        ++n;
    }
    const double painting = full > empty ? full - empty : 0;
    state.counters["threads"] = threads;
    state.counters["strokes_per_s"] = painting > 0 ? double(kStrokes) * n / painting : 0;
    state.counters["samples_per_s"] = painting > 0 ? double(sSamples) * n / painting : 0;
    state.counters["dabs_per_s"] = painting > 0 ? double(dabs) / painting : 0;
    state.counters["dabs_per_job"] = double(dabs) / n;
    state.counters["job_s"] = full / n;
    const References& r = gReferences;
    const double rawRate = r.rawSeconds > 0 ? double(r.rawDabs) / r.rawSeconds : 0;
    const double replaySampleRate = r.replaySeconds > 0 ? double(r.replaySamples) / r.replaySeconds : 0;
    state.counters["raw_dabs_per_s"] = rawRate;
    state.counters["replay_samples_per_s"] = replaySampleRate;
    state.counters["replay_dabs_per_s"] = r.replaySeconds > 0 ? double(r.replayDabs) / r.replaySeconds : 0;
    state.counters["reference_strokes"] = double(r.strokes) / n;
    // Beside dabs_per_job: whether the references laid the road's dabs.
    state.counters["raw_dabs_per_job"] = double(r.rawDabs) / n;
    state.counters["replay_dabs_per_job"] = double(r.replayDabs) / n;
    if (painting > 0 && rawRate > 0)
        state.counters["vs_raw"] = double(dabs) / painting / rawRate;
    if (painting > 0 && replaySampleRate > 0)
        state.counters["vs_replay"] = double(sSamples) * n / painting / replaySampleRate;
    state.counters["load"] = TavrinBench::LoadAverage();
}
BENCHMARK(BM_PaintingRoad)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(TavrinBench::kRepetitions)
    ->ReportAggregatesOnly(true);
} // namespace

BENCHMARK_MAIN();
