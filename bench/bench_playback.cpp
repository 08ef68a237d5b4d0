// The front door's road in-process: the program's whole life (start-up,
// the event loop, shut-down) running a job, with and without a recorded
// script of 100,000 tokens played one token per null event. The two rows run
// beside each other in every iteration; the script row's counters give the
// tokens a second of the road alone (its time less the empty job's).
//
// The stroke tokens are not part of the program yet: the script is made of
// "start_random" tokens, the cheapest the player runs, so the rate is the
// road's own cost per token (import, dispatch of a null event, the step).
#include "BenchSupport.h"

#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/Feature.h"
#include "Platform/Bundles/Bundles.h"
#include "Source/Startup/Core/Application.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kTokens = 100000;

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
    std::ofstream(sFolder + "/empty.txt") << "script_version_number version 6\n";
    std::ofstream tokens(sFolder + "/tokens.txt");
    tokens << "script_version_number version 6\n";
    for (int i = 0; i < kTokens; ++i)
        tokens << "start_random " << (i * 7919 + 1) << "\n";
}

double Life(const std::string& script)
{
    std::vector<std::string> words{"tavrin", "--script", script, "--seed", "1"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    const auto start = std::chrono::steady_clock::now();
    const int status = Halvane::Tavrin::callTavrinCoreEntryPoint(int(argv.size()), argv.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
        std::fprintf(stderr, "bench_playback: the job ended with %d\n", status);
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
} // namespace

BENCHMARK_MAIN();
