// The dab path alone, as bench_dabs drives it: a list of dabs (pen and
// anchor, with the engine's position pair when one was recorded) handed
// straight to a store procedure, nothing of the stroke driver around it.
// bench_playback fills a list from the dabs a played stroke laid.
#pragma once

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/Pens.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace TavrinBench
{
struct Dab
{
    pen_header* pen;
    Point anchor;
    bool positioned = false;
    int32_t position[2] = {0, 0};
};

struct DabSet
{
    // Pens the set owns: bench_dabs' sub-pixel pens, or copies of the pens
    // a stroke laid (the engine rebuilds computed pens in place).
    std::array<pen_header*, 16> pens{};
    std::vector<std::unique_ptr<uint8_t[]>> copies;
    std::vector<Dab> dabs;
    int64_t areaPerPass = 0;
    DabSet() = default;
    DabSet(const DabSet&) = delete;
    DabSet& operator=(const DabSet&) = delete;
    ~DabSet()
    {
        for (pen_header* p : pens)
            delete[] reinterpret_cast<uint8_t*>(p);
    }
    // Keeps a copy of pen (header and mask) with its anchor and position.
    void AddCopy(const pen_header* pen, Point anchor, const int32_t* position)
    {
        const size_t bytes = sizeof(pen_header) + size_t(pen->height) * size_t(pen->width);
        copies.push_back(std::make_unique<uint8_t[]>(bytes));
        std::memcpy(copies.back().get(), pen, bytes);
        Dab d{reinterpret_cast<pen_header*>(copies.back().get()), anchor};
        if (position)
        {
            d.positioned = true;
            d.position[0] = position[0], d.position[1] = position[1];
        }
        dabs.push_back(d);
        areaPerPass += int64_t(pen->height) * pen->width;
    }
    void Clear()
    {
        copies.clear();
        dabs.clear();
        areaPerPass = 0;
    }
};

// Every dab of the set through store into target, in order. A recorded
// position is handed on (the store may change it, so a copy) and set as the
// state's dab position, as the engine's placement does.
inline void StoreDabs(const DabSet& set, BEStoreProc store, void* target, BrushStateRec* state)
{
    for (const Dab& d : set.dabs)
    {
        if (!d.positioned)
        {
            store(d.pen, d.anchor, nullptr, target, state);
            continue;
        }
        int32_t position[2] = {d.position[0], d.position[1]};
        state->dab_x = position[0];
        state->dab_y = position[1];
        store(d.pen, d.anchor, position, target, state);
    }
}
} // namespace TavrinBench
