// One bristle-brush step: 200 anti-aliased segments of length 10 into the
// preloaded tiles of a resident 1024 x 1024 document, through the bristle
// brush's step (preload, every segment on the thread that takes it, unlock),
// on one thread and on all the engine's threads. Beside it, the reference:
// a plain scalar loop writing a colour into exactly the pixels the step
// paints. Counters: segments_per_s and px_per_s (pixels the step paints) of
// the subject, and vs_ref (the subject's share of the reference's speed).
#include "BenchSupport.h"

#include "BrushEngine/BrushClasses.h"
#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/StoreContexts.h"
#include "Platform/Memory/Memory.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"

#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kSide = 1024;
constexpr int kSegments = 200;

struct BenchHost
{
    BrushStateRec state;
    BrushDefinition variant, built;
    picture* target = nullptr;
    canvas* drawing = nullptr;
    mask_entry* mask = nullptr;
    IPictureDatabase* undo = nullptr;
    uint8_t multicore = 1;
    uint32_t fore = 0;
    CBrushGlobals* globals = nullptr;
    CBrush*** brushes = nullptr;
    void* ramp = nullptr;
    IPictureDatabase* pixels = nullptr;
} gHost;

void Nothing() {}
void PictureSize(picture*, int16_t* height, int16_t* width)
{
    *height = *width = kSide;
}
void TouchTile(IPictureDatabase* database, int16_t column, int16_t row, bool, IPictureDatabase*)
{
    if (database)
        database->load_tile(column, row, true, false, false);
}
undo_stack_entry* NoUndo(canvas*)
{
    return nullptr;
}

CBrushGlobals gGlobals;
CBristleBrush* gBrush = nullptr;
std::vector<TBristlePoint> gBristles;

TSpeckleDef Step()
{
    TSpeckleDef step;
    step.bristles = gBristles.data();
    step.bristleCount = int32_t(gBristles.size());
    return step;
}
std::vector<uint32_t> gPainted; // (y << 16) | x of every pixel the step paints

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
    context.BSR = &gHost.state;
    context.bdef = &gHost.variant;
    context.built_bdef = &gHost.built;
    context.main_drawing_picture = &gHost.target;
    context.main_drawing_buffer = &gHost.drawing;
    context.main_buffer = &gHost.drawing;
    context.main_drawing_mask = &gHost.mask;
    context.main_drawing_undo = &gHost.undo;
    context.gMulticoreEnabled = &gHost.multicore;
    context.fore_rgb = &gHost.fore;
    context.fBrushGlobals = &gHost.globals;
    context.fBrushes = &gHost.brushes;
    context.sample_ramp = &gHost.ramp;
    TavrinGlobalFunctions functions = {};
    functions.fdkTouchCanvas = Nothing;
    functions.fdkGetPictureSize = PictureSize;
    functions.touch_tile = TouchTile;
    functions.get_latest_undo = NoUndo;
    BEInit(context, functions);
    if (!allocate_store_contexts() || !gGlobals.Init())
    {
        std::fprintf(stderr, "no memory for the engine\n");
        std::exit(1);
    }
    gHost.state.mask_mode = 1;

    // The document, every tile resident and written once.
    gHost.pixels = core->CreatePictureDatabase(kSide, kSide, 0x00FFFFFFu, tile_data_type(0), 0, 0);
    if (!gHost.pixels)
    {
        std::fprintf(stderr, "no document\n");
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
    gHost.drawing = new canvas(false);
    gHost.drawing->width = gHost.drawing->height = kSide;
    gHost.drawing->pd.adopt(gHost.pixels, gHost.drawing);
    gHost.target = gHost.drawing;

    // 200 bristles of a round brush 120 pixels across, each moving 10
    // pixels down and to the right, centred where four tiles meet.
    uint32_t seed = 12345;
    for (int i = 0; i < kSegments; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const float angle = float(i) * 2.399963f, radius = 60.0f * float((seed >> 16) % 1000) / 1000.0f;
        const float x = 480.0f + radius * std::cos(angle), y = 480.0f + radius * std::sin(angle);
        TBristlePoint b{};
        b.prevX = x;
        b.prevY = y;
        b.x = x + 6.0f;
        b.y = y + 8.0f;
        gBristles.push_back(b);
    }
    gBrush = static_cast<CBristleBrush*>(CBristleBrush::Create(kBrushCamelHair, &gGlobals));
    gBrush->SetUpStroke(gHost.target, gHost.drawing, nullptr);

    // The pixels one step paints, found by painting it once on white.
    CRect changed;
    TSpeckleDef step = Step();
    gBrush->PaintNextPoint_Parallel(step, 0x00204060, 0.5f, false, changed);
    std::vector<uint32_t> row(kSide);
    for (int y = changed.top; y < changed.bottom; ++y)
    {
        gHost.pixels->pb_get(int16_t(y), 0, kSide, row.data());
        for (int x = changed.left; x < changed.right; ++x)
            if (row[size_t(x)] != 0x00FFFFFFu)
                gPainted.push_back(uint32_t(y) << 16 | uint32_t(x));
    }
}

// The reference: the same pixels, each written with one plain store.
void ScalarPass()
{
    ITile* tiles[5][5] = {};
    for (int r = 0; r < 5 && r < gHost.pixels->tilesDown; ++r)
        for (int c = 0; c < 5 && c < gHost.pixels->tilesAcross; ++c)
            tiles[r][c] = gHost.pixels->GetSlot(c, r)->RGetTile(false);
    uint32_t value = 0x00204060;
    for (uint32_t p : gPainted)
    {
        const int x = int(p & 0xFFFF), y = int(p >> 16);
        ITile* t = tiles[y / 240][x / 240];
        uint32_t& cell = t->Row(y % 240)[x % 240];
        cell = (cell & 0xFF000000u) | (value & 0x00FFFFFFu);
        value += 0x010101;
    }
}

void RunRow(benchmark::State& state, int threads)
{
    gHost.multicore = threads > 1 ? 1 : 0;
    omp_set_num_threads(threads);
    TSpeckleDef step = Step();
    auto subject = [&]
    {
        CRect changed;
        gBrush->PaintNextPoint_Parallel(step, 0x00204060, 0.5f, false, changed);
    };
    TavrinBench::PairedTimes t = TavrinBench::RunBesideReference(state, subject, ScalarPass);
    if (t.subjectSeconds > 0)
    {
        const double n = double(t.passes);
        state.counters["segments_per_s"] = kSegments * n / t.subjectSeconds;
        state.counters["px_per_s"] = double(gPainted.size()) * n / t.subjectSeconds;
        state.counters["ref_px_per_s"] = double(gPainted.size()) * n / t.referenceSeconds;
    }
    state.counters["threads"] = BrushEngineTeamSize();
    state.counters["px_per_step"] = double(gPainted.size());
}

void RegisterRows()
{
    StartEngine();
    const int all = BrushEngineThreadCount();
    for (int threads : {1, all})
    {
        std::string name =
            std::string("bristle_lines/step200x10") + (threads == 1 ? "/one_thread" : "/all_threads");
        TavrinBench::BesideReference(name, benchmark::kMicrosecond,
                                     [threads](benchmark::State& state) { RunRow(state, threads); });
    }
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, RegisterRows);
}
