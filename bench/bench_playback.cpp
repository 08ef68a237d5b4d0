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
#include "BenchSupport.h"

#include "BrushEngine/DabCount.h"
#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/Feature.h"
#include "Platform/Bundles/Bundles.h"
#include "Source/Startup/Core/Application.h"
#include "Source/Workspace/ContentsManager.h"

#include <omp.h>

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

// The stroke script beside the empty job, on the thread count of the row's
// argument (0: all the processors).
void BM_PaintingRoad(benchmark::State& state)
{
    Prepare();
    const int threads = state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs();
    double empty = 0, full = 0;
    int n = 0;
    uint64_t dabs = 0;
    for (auto _ : state)
    {
        const double e = Life(sFolder + "/empty.txt", threads);
        const uint64_t dabsBefore = DabCount::Total();
        const double f = Life(sFolder + "/strokes.txt", threads);
        dabs += DabCount::Total() - dabsBefore;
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
    const double painting = full > empty ? full - empty : 0;
    state.counters["threads"] = threads;
    state.counters["strokes_per_s"] = painting > 0 ? double(kStrokes) * n / painting : 0;
    state.counters["samples_per_s"] = painting > 0 ? double(sSamples) * n / painting : 0;
    state.counters["dabs_per_s"] = painting > 0 ? double(dabs) / painting : 0;
    state.counters["dabs_per_job"] = double(dabs) / n;
    state.counters["job_s"] = full / n;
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
