// The tile-to-view transfers over one whole tile against a memcpy of the
// same cells: the overlays and tracing at full size (zoom 1, the vectorised
// path), the table transfer, and zoom 2 (every other row and column).
#include "BenchSupport.h"

#include "IRIP.h"
#include "ITile.h"
#include "RIPViewTransfer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A tile over cells of its own, outside any tile manager.
struct LooseTile
{
    std::vector<uint32_t> cells;
    ITile tile;
    explicit LooseTile(uint32_t seed) : cells(kTileCells), tile(reinterpret_cast<char*>(cells.data()))
    {
        uint32_t x = seed;
        for (uint32_t& c : cells)
        {
            x = x * 1664525u + 1013904223u;
            c = x;
        }
    }
    ~LooseTile() { tile.pixels = nullptr; }
};

LooseTile& Picture()
{
    static LooseTile tile(1);
    return tile;
}
LooseTile& Tracing()
{
    static LooseTile tile(2);
    return tile;
}

// The routine over the tile beside a memcpy of the tile (one tile in cache:
// a view is drawn a tile at a time).
void Run(benchmark::State& state, RIPTileToViewProc proc, int16_t zoom)
{
    RIP_setup_transfer_tables();
    std::vector<uint32_t> view(static_cast<size_t>(kTileCells)), copy(static_cast<size_t>(kTileCells));
    Rect area{0, 0, kTileSide, kTileSide};
    TavrinBench::RunBesideReference(
        state,
        [&]
        {
            proc(&Picture().tile, &Tracing().tile, &Tracing().tile, &Tracing().tile, &Tracing().tile,
                 view.data(), int16_t(kTileSide * zoom), int16_t(kTileSide / zoom), zoom, &area);
            benchmark::DoNotOptimize(view.data());
        },
        [&]
        {
            std::memcpy(copy.data(), Picture().cells.data(), kTileBytes);
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTileBytes) / (zoom * zoom));
}

void Register()
{
    struct Row
    {
        const char* name;
        RIPTileToViewProc proc;
        int16_t zoom;
    };
    static const Row rows[] = {
        {"frisket", tile_to_view_frisket, 1},
        {"tfrisket_inverted", tile_to_view_tfrisket_inverted, 1},
        {"tracing_frisket", tile_to_view_tracing_frisket, 1},
        {"tracing5", tile_to_view_tracing5, 1},
        {"mask", tile_to_view_mask, 1},
        {"transfer", tile_to_view_transfer, 1},
        {"frisket_zoom2", tile_to_view_frisket, 2},
    };
    for (const Row& r : rows)
        TavrinBench::BesideReference(std::string("tile_to_view_") + r.name + "/vs_memcpy_tile",
                                     benchmark::kMicrosecond,
                                     [&r](benchmark::State& s) { Run(s, r.proc, r.zoom); });
}
} // namespace

int main(int argc, char** argv)
{
    return TavrinBench::Main(argc, argv, Register);
}
