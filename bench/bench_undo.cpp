// The undo engine's costs beside a plain copy of the same tiles: a stroke's
// touches (first and repeat), undo then redo of its entry, and opening an
// entry over the whole document.
#include "BenchSupport.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Undo/UndoOperations.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kSide = 4000;
constexpr int kTilesAcross = 8; // the stroke's 8 x 8 tiles
constexpr int kRepeats = 100;
constexpr size_t kTileCells = 240 * 240;

struct Document
{
    canvas* doc = nullptr;
    Document()
    {
        doc = make_picture(kSide, kSide, "/tmp/BenchUndo.riff", 0x00FFFFFF, false, false);
        uint32_t seed = 7;
        std::vector<uint32_t> row(kSide);
        for (int y = 0; y < kSide; ++y)
        {
            TavrinBench::FillNoise(row.data(), row.size(), seed);
            doc->pd.database()->pb_put(int16_t(y), 0, kSide, row.data());
        }
        canvas_main_buffer = doc;
    }
    ~Document()
    {
        canvas_main_buffer = nullptr;
        dispose_picture(doc);
    }
};

void StartRasterCore()
{
    RIP_terminate();
    RIP_instance()->init();
    Platform::SetPhysicalMemoryOverride(uint64_t(8192) << 20);
    RIP_instance()->SetPhysicalMemoryUsage(80);
}

// The reference: a memcpy of every tile the subject saves.
struct TileCopies
{
    std::vector<uint32_t> from, to;
    explicit TileCopies(int tiles) : from(kTileCells * tiles, 0x12345678u), to(kTileCells * tiles) {}
    void Copy() { std::memcpy(to.data(), from.data(), from.size() * 4); }
};

void Touch(IPictureDatabase* d, bool repeats)
{
    for (int pass = 0; pass < (repeats ? kRepeats : 1); ++pass)
        for (int ty = 0; ty < kTilesAcross; ++ty)
            for (int tx = 0; tx < kTilesAcross; ++tx)
                touch_tile(d, int16_t(tx), int16_t(ty), true, nullptr);
}

// The reference copies between buffers faulted in before the timing; the
// subject's copies go to the tile pool, which on a fresh raster core grows
// (first-touch page faults, up to tens of milliseconds a large page on this
// host) until the level limit's entries hold their tiles and each new entry
// reuses the blocks of the one it drops. Both start from that steady state.
void FillUndoLevels(canvas* doc, IPictureDatabase* live)
{
    for (int level = 0; level <= max_undo_vector; ++level)
    {
        init_undo(doc, false, 1, nullptr);
        Touch(live, false);
    }
}

void Stroke(benchmark::State& state, bool repeatsOnly)
{
    StartRasterCore();
    install_undo_hooks();
    Document d;
    TileCopies copies(kTilesAcross * kTilesAcross);
    IPictureDatabase* live = d.doc->pd.database();
    FillUndoLevels(d.doc, live);
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            if (repeatsOnly)
                Touch(live, true);
            else
                Touch(live, false);
        },
        [&] { copies.Copy(); },
        [&]
        {
            init_undo(d.doc, false, 1, nullptr);
            if (repeatsOnly)
                Touch(live, false); // the first touches come before the pass
        });
    state.counters["goal_x_ref"] = repeatsOnly ? 0.05 : 1.5;
}

void UndoRedo(benchmark::State& state)
{
    StartRasterCore();
    install_undo_hooks();
    Document d;
    TileCopies copies(kTilesAcross * kTilesAcross);
    init_undo(d.doc, false, 1, nullptr);
    Touch(d.doc->pd.database(), false);
    done_with_undo(d.doc);
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            undo(false);
            redo();
        },
        [&] { copies.Copy(); });
    state.counters["goal_x_ref"] = 0.05;
}

void SaveWholeDocument(benchmark::State& state, bool aliased)
{
    StartRasterCore();
    install_undo_hooks();
    // While the swap file is open saved tiles are aliased, not copied.
    ITileManager* manager = RIP_instance()->GetTileManager();
    if (aliased && (!manager || !manager->open_temp_file()))
    {
        state.SkipWithError("the swap file could not be opened");
        return;
    }
    Document d;
    const int tiles = ((kSide + 239) / 240) * ((kSide + 239) / 240);
    TileCopies copies(tiles);
    Rect whole{0, 0, kSide, kSide};
    TavrinBench::RunBesideReference(
        state, [&] { save_for_undo(d.doc, &whole, 1); }, [&] { copies.Copy(); },
        [&]
        {
            done_with_undo(d.doc);
            d.doc->dispose_undo_redo();
        });
    state.counters["goal_x_ref"] = aliased ? 0.1 : 1.5;
    if (aliased)
        manager->close_temp_file();
}

void Register()
{
    TavrinBench::BesideReference("touch_tile/first_touch_64_tiles_vs_memcpy", benchmark::kMillisecond,
                                 [](benchmark::State& s) { Stroke(s, false); });
    TavrinBench::BesideReference("touch_tile/repeat_touches_64x100_vs_memcpy", benchmark::kMillisecond,
                                 [](benchmark::State& s) { Stroke(s, true); });
    TavrinBench::BesideReference("undo_redo/stroke_entry_vs_memcpy", benchmark::kMillisecond, UndoRedo);
    TavrinBench::BesideReference("save_for_undo/whole_document_copied_vs_memcpy", benchmark::kMillisecond,
                                 [](benchmark::State& s) { SaveWholeDocument(s, false); });
    // An aliased save is so much cheaper than its reference that a minimum
    // time would run the reference for minutes: a fixed count instead.
    benchmark::RegisterBenchmark("save_for_undo/whole_document_aliased_vs_memcpy",
                                 [](benchmark::State& s) { SaveWholeDocument(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40)
        ->Repetitions(TavrinBench::kRepetitions)
        ->ReportAggregatesOnly(true)
        ->UseManualTime();
}
} // namespace

int main(int argc, char** argv)
{
    int result = TavrinBench::Main(argc, argv, Register);
    RIP_terminate();
    return result;
}
