// Least form of the per-thread compositing state, until the compositing
// method table replaces this file.
#include "IRIP.h"

#include <omp.h>

RIPCombineProc* IRIP::float_combine_proc = nullptr;
uint16_t* IRIP::float_combine_opacity = nullptr;
RIPCombineCoordsProc* IRIP::set_combine_coords = nullptr;

namespace
{
int gEntries = 0;

void LeaveDestinationUnchanged(uint32_t*, uint32_t*, int16_t) {}

// Inside a parallel region the calling thread's entry, outside every entry.
template <class Store> void ForSelected(Store store)
{
    if (!IRIP::float_combine_proc)
        return;
    if (omp_in_parallel())
    {
        int t = omp_get_thread_num();
        if (t < gEntries)
            store(t);
    }
    else
        for (int i = 0; i < gEntries; ++i)
            store(i);
}

int OwnEntry()
{
    int t = omp_get_thread_num();
    return t < gEntries ? t : 0;
}
} // namespace

void IRIP::InitializeFloatCombine()
{
    int n = omp_get_max_threads();
    if (n < 1)
        n = 1;
    FinalizeFloatCombine();
    float_combine_proc = new RIPCombineProc[size_t(n)]();
    float_combine_opacity = new uint16_t[size_t(n)]();
    set_combine_coords = new RIPCombineCoordsProc[size_t(n)]();
    gEntries = n;
}

void IRIP::FinalizeFloatCombine()
{
    delete[] float_combine_proc;
    float_combine_proc = nullptr;
    delete[] float_combine_opacity;
    float_combine_opacity = nullptr;
    delete[] set_combine_coords;
    set_combine_coords = nullptr;
    gEntries = 0;
}

void IRIP::SetFloatCombineOpacity(uint16_t opacity)
{
    ForSelected([&](int i) { float_combine_opacity[i] = opacity; });
}

uint16_t IRIP::GetFloatCombineOpacity() { return float_combine_opacity ? float_combine_opacity[OwnEntry()] : 0; }

void IRIP::SetFloatCombineProc(RIPCombineProc proc)
{
    ForSelected([&](int i) { float_combine_proc[i] = proc; });
}

RIPCombineProc IRIP::GetFloatCombineProc() { return float_combine_proc ? float_combine_proc[OwnEntry()] : nullptr; }

void IRIP::SetCombineCoordinates(int x, int y)
{
    ForSelected([&](int i) {
        if (set_combine_coords[i])
            set_combine_coords[i](x, y);
    });
}

void IRIP::ResetDissolveSeed() {}

void IRIP::float_combine_setup(uint16_t opacity, bool, int16_t, bool, bool, bool, bool, bool, bool)
{
    ForSelected([&](int i) {
        float_combine_opacity[i] = opacity;
        set_combine_coords[i] = nullptr;
        float_combine_proc[i] = LeaveDestinationUnchanged;
    });
}

void IRIP::float_combine_setup_shapes(uint16_t opacity, int16_t)
{
    ForSelected([&](int i) {
        float_combine_opacity[i] = opacity;
        set_combine_coords[i] = nullptr;
        float_combine_proc[i] = LeaveDestinationUnchanged;
    });
}
