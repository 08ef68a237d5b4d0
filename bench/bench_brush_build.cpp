// The brush build of a large variant, as it runs on every size change:
// radius 200 from 5 % in size steps of 1.05 (62 sizes) by 8 angle steps, a
// "Circular" cubic dab. One row builds it on one thread (the reference);
// the other on all the engine's threads, beside the one-thread build in the
// same iteration (vs_ref: the speed-up).
#include "BenchSupport.h"

#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/Pens.h"
#include "Platform/Memory/Memory.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IRIP.h"

#include <omp.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// The host variables the build reads and writes.
struct BenchHost
{
    int16_t n_rad = 0, n_ang = 0, n_sq = 0, bufHeight = 0, bufWidth = 0, nvector = 0;
    Rect well = {0, 0, 0, 0};
    aa_pen** pens = nullptr;
    BEStoreProc store = nullptr;
    BrushStateRec state;
    BrushDefinition variant, built;
    int alerts = 0;
} gHost;

void Alert(int16_t)
{
    ++gHost.alerts;
}
void Quiet() {}
bool NoReuse()
{
    return false;
}

void StartEngine()
{
    RIP_instance()->init();
    Platform::SetPhysicalMemoryOverride(uint64_t(16) << 30);
    RIP_instance()->SetPhysicalMemoryUsage(80);
    TavrinGlobalContext context = {};
    context.n_rad_steps = &gHost.n_rad;
    context.n_ang_steps = &gHost.n_ang;
    context.n_squeeze_steps = &gHost.n_sq;
    context.clone_buf_height = &gHost.bufHeight;
    context.clone_buf_width = &gHost.bufWidth;
    context.wellbuf_rect = &gHost.well;
    context.nvector = &gHost.nvector;
    context.pen_vector = &gHost.pens;
    context.storeproc = &gHost.store;
    context.BSR = &gHost.state;
    context.bdef = &gHost.variant;
    context.built_bdef = &gHost.built;
    TavrinGlobalFunctions functions = {};
    functions.stop_alert = Alert;
    functions.try_reuse_dab_from_current_variant = NoReuse;
    functions.set_wait_cursor = Quiet;
    functions.set_arrow_cursor = Quiet;
    BEInit(context, functions);

    BrushDefinition& v = gHost.variant;
    v.dab_type = kDabCircular;
    v.profile = kProfileCubic;
    v.radius = 200;
    v.min_radius_fraction = 0.05f;
    v.radius_log = 1.05f;
    v.delta_angle = 0.7f; // 7 steps of 0.1 radian: 8 angle steps
    v.min_angle = 0.1f;
}

void Build(int threads)
{
    omp_set_num_threads(threads);
    if (build_brush(nullptr, nullptr) != kBuildDone)
    {
        std::fprintf(stderr, "the build failed (alerts %d)\n", gHost.alerts);
        std::exit(1);
    }
}

void RegisterRows()
{
    StartEngine();
    int all = BrushEngineThreadCount();
    TavrinBench::Configure(benchmark::RegisterBenchmark("brush_build/radius200_62x8/one_thread",
                                                        [](benchmark::State& state)
                                                        {
                                                            TavrinBench::RunAlone(state, [] { Build(1); });
                                                            state.counters["steps"] = gHost.nvector;
                                                        }),
                           benchmark::kMillisecond);
    TavrinBench::BesideReference("brush_build/radius200_62x8/all_threads", benchmark::kMillisecond,
                                 [all](benchmark::State& state)
                                 {
                                     TavrinBench::RunBesideReference(
                                         state, [all] { Build(all); }, [] { Build(1); });
                                     state.counters["threads"] = all;
                                 });
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}
