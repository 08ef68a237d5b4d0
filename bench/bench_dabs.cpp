// Dabs through the store procedure into a resident 1024 x 1024 layer: a
// circular one-step pen (radius 2: 8 x 8; radius 64: 132 x 132) in 4 x 4
// sub-pixel positions (and radius 160, 324 x 324, where forking may pay),
// its centres on a fixed path, methods "FlatOverwrite"
// (1) and "Opacity" (2), on one thread and on all the engine's threads.
// Each row times three passes of the same dabs per iteration, in rotating
// order: the store with the installed vector procedure (the subject),
// (a) memset-style stores over the same rows of the same tiles, and (b) the
// store with the plain form of the procedure. Counters: dabs_per_s and
// area_px_per_s (pen height x width per dab) of the subject; vs_fill (the
// subject's share of (a)'s speed) and vs_plain (its speed-up over (b)).
#include "BenchSupport.h"

#include "BrushEngine/BERandomData.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CoverProcs.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PenSpans.h"
#include "BrushEngine/Pens.h"
#include "BrushEngine/StoreContexts.h"
#include "Platform/Memory/Memory.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <omp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kSide = 1024;

struct BenchHost
{
    BEStoreProc store = nullptr;
    BrushStateRec state;
    BrushDefinition variant, built;
    picture* target = nullptr;
    canvas* drawing = nullptr;
    mask_entry* mask = nullptr;
    IPictureDatabase* undo = nullptr;
    uint8_t multicore = 1;
    int16_t grainX = 0, grainY = 0, zero = 0;
    IPictureDatabase* pixels = nullptr;
    picture_database_holder holder{};
} gHost;

void Nothing() {}
void PictureSize(picture*, int16_t* height, int16_t* width)
{
    *height = *width = kSide;
}
int16_t Origin(layer*)
{
    return 0;
}
bool NoDirectionalGrain()
{
    return false;
}
// The host's touch with undo off: the tile loaded for writing.
void TouchTile(IPictureDatabase* database, int16_t column, int16_t row, bool, IPictureDatabase*)
{
    if (database)
        database->load_tile(column, row, true, false, false);
}
undo_stack_entry* NoUndo(canvas*)
{
    return nullptr;
}

void StartEngine()
{
    IRIP* core = RIP_instance();
    core->SetTileServerToMemorySwap(true);
    if (!core->init())
    {
        std::fprintf(stderr, "the raster core did not start\n");
        std::exit(1);
    }
    Platform::SetPhysicalMemoryOverride(uint64_t(4) << 30);
    core->SetPhysicalMemoryUsage(80);

    TavrinGlobalContext context = {};
    context.storeproc = &gHost.store;
    context.BSR = &gHost.state;
    context.bdef = &gHost.variant;
    context.built_bdef = &gHost.built;
    context.main_drawing_picture = &gHost.target;
    context.main_drawing_buffer = &gHost.drawing;
    context.main_buffer = &gHost.drawing;
    context.main_drawing_mask = &gHost.mask;
    context.main_drawing_undo = &gHost.undo;
    context.gMulticoreEnabled = &gHost.multicore;
    context.grain_x_offset = &gHost.grainX;
    context.grain_y_offset = &gHost.grainY;
    context.sGrainColOrg = &gHost.zero;
    context.sGrainRowOrg = &gHost.zero;
    context.clone_awaiting = &gHost.zero;
    TavrinGlobalFunctions functions = {};
    functions.fdkTouchCanvas = Nothing;
    functions.fdkGetPictureSize = PictureSize;
    functions.GetOrgX = Origin;
    functions.GetOrgY = Origin;
    functions.GetDirectionalGrain = NoDirectionalGrain;
    functions.touch_tile = TouchTile;
    functions.get_latest_undo = NoUndo;
    BEInit(context, functions);
    if (!allocate_store_contexts())
    {
        std::fprintf(stderr, "no memory for the store contexts\n");
        std::exit(1);
    }
    BuildEngineRandomTables();

    // The layer, every tile resident and written once.
    gHost.pixels = core->CreatePictureDatabase(kSide, kSide, 0xFF336699u, tile_data_type(0), 0, 0);
    if (!gHost.pixels)
    {
        std::fprintf(stderr, "no layer\n");
        std::exit(1);
    }
    gHost.pixels->valid = 1;
    for (int row = 0; row < gHost.pixels->tilesDown; ++row)
        for (int column = 0; column < gHost.pixels->tilesAcross; ++column)
            if (!gHost.pixels->load_tile(int16_t(column), int16_t(row), true, false, false))
            {
                std::fprintf(stderr, "a tile did not load\n");
                std::exit(1);
            }
    gHost.target = new picture;
    gHost.holder = {gHost.pixels, 2};
    gHost.target->pd.holder = &gHost.holder;
    gHost.target->pd.attached = 1;

    gHost.variant.dab_type = kDabCircular;
    gHost.variant.use_multicore = 1;
    set_brush_state_cur_color(0xFFC04020u);
    set_brush_state_opacity(0x8000);
}

// A circular pen of radius r, (2r + 4) square, centred at a sub-pixel
// offset (fx, fy) in quarters; coverage falls off over one pixel.
pen_header* CircularPen(int r, int fx, int fy)
{
    int side = 2 * r + 4;
    auto* p = reinterpret_cast<pen_header*>(new uint8_t[sizeof(pen_header) + side * side]);
    p->height = p->width = int16_t(side);
    p->hot_v = p->hot_h = int16_t(side / 2);
    double cx = side / 2.0 + fx / 4.0, cy = side / 2.0 + fy / 4.0;
    uint8_t* mask = PenMask(p);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            double c = std::clamp(r + 0.5 - d, 0.0, 1.0);
            mask[y * side + x] = uint8_t(std::lround(c * 255));
        }
    return p;
}

struct Dab
{
    pen_header* pen;
    Point anchor;
};

struct DabSet
{
    std::array<pen_header*, 16> pens{};
    std::vector<Dab> dabs;
    int64_t areaPerPass = 0;
    ~DabSet()
    {
        for (pen_header* p : pens)
            delete[] reinterpret_cast<uint8_t*>(p);
    }
};

// The path: a Lissajous figure over the layer, count dabs, sub-pixel
// positions from the fractional parts.
std::unique_ptr<DabSet> MakeDabs(int radius, int count)
{
    auto set = std::make_unique<DabSet>();
    for (int i = 0; i < 16; ++i)
        set->pens[i] = CircularPen(radius, i % 4, i / 4);
    for (int i = 0; i < count; ++i)
    {
        double t = double(i) / count * 2 * M_PI;
        double x = 512 + 440 * std::sin(3 * t + 0.3), y = 512 + 440 * std::sin(2 * t);
        int fx = int(std::floor(x * 4)) & 3, fy = int(std::floor(y * 4)) & 3;
        Dab d;
        d.pen = set->pens[fy * 4 + fx];
        d.anchor.h = int16_t(std::floor(x));
        d.anchor.v = int16_t(std::floor(y));
        set->dabs.push_back(d);
        set->areaPerPass += int64_t(d.pen->height) * d.pen->width;
    }
    return set;
}

void StorePass(const DabSet& set)
{
    for (const Dab& d : set.dabs)
        gHost.store(d.pen, d.anchor, nullptr, gHost.target, &gHost.state);
}

// (a): the colour stored over the rows of the same tiles the dab touches,
// its rows shared among threads as the store shares them.
void FillPass(const DabSet& set)
{
    const uint32_t colour = gHost.state.cur_color;
    IPictureDatabase* d = gHost.pixels;
    const int team = BrushEngineTeamSize();
    for (const Dab& dab : set.dabs)
    {
        Rect r;
        get_pen_rect(dab.pen, dab.anchor, &r);
        int top = std::max<int>(r.top, 0), left = std::max<int>(r.left, 0);
        int bottom = std::min<int>(r.bottom, kSide), right = std::min<int>(r.right, kSide);
        for (int tr = top / 240; tr <= (bottom - 1) / 240; ++tr)
            for (int tc = left / 240; tc <= (right - 1) / 240; ++tc)
            {
                ITile* tile = d->GetSlot(tc, tr)->RGetTile(false);
                if (!tile)
                    continue;
                int y0 = std::max(top, tr * 240) - tr * 240, y1 = std::min(bottom, tr * 240 + 240) - tr * 240;
                int x0 = std::max(left, tc * 240) - tc * 240, x1 = std::min(right, tc * 240 + 240) - tc * 240;
                int area = (y1 - y0) * (x1 - x0);
                if (team > 1 && area >= gParallelSpanPixels)
                {
#pragma omp parallel for schedule(static) num_threads(team)
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(tile->Row(y) + x0, x1 - x0, colour);
                }
                else
                    for (int y = y0; y < y1; ++y)
                        std::fill_n(tile->Row(y) + x0, x1 - x0, colour);
            }
    }
}

void Install(int method, int threads)
{
    omp_set_num_threads(threads);
    gHost.variant.pen_type = int16_t(method);
    SelectBrushEngineProcessorOptions(false, false);
    set_pen_type();
}

BEVectorProc PlainOf(int method)
{
    return method == 1 ? CoverReference::flat_overwrite : CoverReference::pen_opacity;
}

void RunRow(benchmark::State& state, int method, int threads, const DabSet& set)
{
    using Clock = std::chrono::steady_clock;
    Install(method, threads);
    const BEVectorProc fast = vectorproc, plain = PlainOf(method);
    double seconds[3] = {0, 0, 0};
    auto pass = [&](int which)
    {
        auto start = Clock::now();
        if (which == 1)
            FillPass(set);
        else
        {
            vectorproc = which == 0 ? fast : plain;
            StorePass(set);
        }
        benchmark::ClobberMemory();
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        seconds[which] += s;
        return s;
    };
    for (int which = 0; which < 3; ++which)
        pass(which), seconds[which] = 0; // warm
    int rotation = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < 3; ++k)
        {
            int which = (k + rotation) % 3;
            double s = pass(which);
            if (which == 0)
                state.SetIterationTime(s);
        }
        rotation = (rotation + 1) % 3;
    }
    vectorproc = fast;
    double n = double(state.iterations());
    if (seconds[0] > 0)
    {
        state.counters["dabs_per_s"] = double(set.dabs.size()) * n / seconds[0];
        state.counters["area_px_per_s"] = double(set.areaPerPass) * n / seconds[0];
        state.counters["vs_fill"] = seconds[1] / seconds[0];
        state.counters["vs_plain"] = seconds[2] / seconds[0];
    }
    state.counters["threads"] = BrushEngineTeamSize();
    state.counters["load"] = TavrinBench::LoadAverage();
}

std::unique_ptr<DabSet> gSmall, gLarge, gHuge;

void RegisterRows()
{
    StartEngine();
    // The forking threshold may be set for a run, to find where forking pays.
    if (const char* pixels = std::getenv("TAVRIN_PARALLEL_SPAN_PIXELS"))
        gParallelSpanPixels = std::atoi(pixels);
    benchmark::AddCustomContext("parallel_span_pixels", std::to_string(gParallelSpanPixels));
    gSmall = MakeDabs(2, 8192);
    gLarge = MakeDabs(64, 256);
    gHuge = MakeDabs(160, 64);
    const int all = BrushEngineThreadCount();
    struct Method
    {
        const char* name;
        int code;
    };
    const Method methods[] = {{"FlatOverwrite", 1}, {"Opacity", 2}};
    for (const Method& m : methods)
        for (int radius : {2, 64, 160})
            for (int threads : {1, all})
            {
                std::string name = std::string("dabs/") + m.name + "/radius" + std::to_string(radius) +
                                   (threads == 1 ? "/one_thread" : "/all_threads");
                const DabSet* set = radius == 2 ? gSmall.get() : radius == 64 ? gLarge.get() : gHuge.get();
                int code = m.code;
                TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                             [code, threads, set](benchmark::State& state)
                                             { RunRow(state, code, threads, *set); });
            }
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}
