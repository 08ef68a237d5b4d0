#include "BrushBuffers.h"

#include "BrushState.h"
#include "CloneStores.h"

#include "Platform/Memory/Memory.h"
#include "Source/Variants/BrushDefinition.h"
#include "Utility/Allocators.h"

#include <algorithm>
#include <cstring>
#include <new>

uint32_t** clone_buffers = nullptr;
uint8_t** clone_composite_buffers = nullptr;
uint8_t** grain_buffers = nullptr;
int32_t grain_buffer_length = 0;
uint32_t* clone_buf2 = nullptr;
uint8_t* grain_buf_1 = nullptr;
uint8_t* grain_buf_2 = nullptr;
uint32_t* wellbuf[24] = {};
uint32_t* wellbuf2[24] = {};
uint32_t* wellbuf_depth[24] = {};
uint32_t* wellbuf2_depth[24] = {};

namespace
{
BEStoreProc gDirgrainStore = nullptr;
BEStoreProc gCloneStore = nullptr;
BEStoreProc gCloneDepthStore = nullptr;
// The per-thread tables' length: the engine's thread count when they were
// made (never changes after start-up, but freeing must not trust that).
int gThreadEntries = 0;

struct BufferSizes
{
    int64_t w, h, wellPixels;
};

BufferSizes CurrentSizes()
{
    int64_t w = *glbTavrin.clone_buf_width, h = *glbTavrin.clone_buf_height;
    const Rect& r = *glbTavrin.wellbuf_rect;
    int64_t wellPixels = int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    if (wellPixels < 0)
        wellPixels = 0;
    return {w, h, wellPixels};
}

template <class T> void Release(T*& block)
{
    if (block)
        DisposePtr(reinterpret_cast<Ptr>(block));
    block = nullptr;
}

template <class T> bool Take(T*& block, int64_t bytes)
{
    if (bytes > INT32_MAX)
        return false;
    block = reinterpret_cast<T*>(FullNewPtr(int32_t(bytes)));
    return block != nullptr;
}

template <class T> void ReleaseTable(T**& table)
{
    if (!table)
        return;
    for (int t = 0; t < gThreadEntries; ++t)
        delete[] table[t];
    delete[] table;
    table = nullptr;
}

template <class T> bool TakeTable(T**& table, int threads, int64_t count)
{
    table = new (std::nothrow) T*[size_t(threads)]();
    if (!table)
        return false;
    for (int t = 0; t < threads; ++t)
    {
        table[t] = new (std::nothrow) T[size_t(count)];
        if (!table[t])
            return false;
    }
    return true;
}

bool IsStore(BEStoreProc proc, BEStoreProc registered)
{
    return proc && proc == registered;
}
} // namespace

void RegisterBufferedStores(BEStoreProc dirgrainStore, BEStoreProc cloneStore, BEStoreProc cloneDepthStore)
{
    // A null argument keeps what its owner registered.
    if (dirgrainStore)
        gDirgrainStore = dirgrainStore;
    if (cloneStore)
        gCloneStore = cloneStore;
    if (cloneDepthStore)
        gCloneDepthStore = cloneDepthStore;
}

void deallocate_brush_buffers()
{
    // The clone hand-over points into these buffers.
    clone_buf_org = nullptr;
    clone_buf_depth_org = nullptr;
    clone_buf_org_valid = false;
    Release(clone_buf2);
    for (int k = 0; k < 24; ++k)
    {
        Release(wellbuf[k]);
        Release(wellbuf2[k]);
        Release(wellbuf_depth[k]);
        Release(wellbuf2_depth[k]);
    }
    Release(grain_buf_1);
    Release(grain_buf_2);
    ReleaseTable(clone_buffers);
    ReleaseTable(clone_composite_buffers);
    ReleaseTable(grain_buffers);
    grain_buffer_length = 0;
    gThreadEntries = 0;
}

bool allocate_brush_buffers()
{
    deallocate_brush_buffers();
    BufferSizes s = CurrentSizes();
    bool ok = Take(clone_buf2, 4 * s.w * s.h);
    for (int k = 0; ok && k < 24; ++k)
        ok = Take(wellbuf[k], 4 * s.wellPixels) && Take(wellbuf2[k], 4 * s.wellPixels) &&
             Take(wellbuf_depth[k], 4 * s.wellPixels) && Take(wellbuf2_depth[k], 4 * s.wellPixels);
    ok = ok && Take(grain_buf_1, (s.w + 2) * (s.h + 2)) && Take(grain_buf_2, s.w * s.h);
    if (ok)
    {
        // One entry per engine thread; no team of the engine is larger.
        int threads = BrushEngineThreadCount();
        gThreadEntries = threads;
        const int64_t grainRun = std::max<int64_t>(s.w, kWidestGrainRun);
        ok = TakeTable(clone_buffers, threads, s.w * s.h) &&
             TakeTable(clone_composite_buffers, threads, 16 * s.w + 8) &&
             TakeTable(grain_buffers, threads, grainRun);
        if (ok)
            grain_buffer_length = int32_t(grainRun);
    }
    if (!ok)
        deallocate_brush_buffers();
    return ok;
}

bool test_brush_buffers_allocated()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    BEStoreProc store = *glbTavrin.storeproc;
    bool penDab = v.dab_type < kDabCamelHair && v.stroke_type != kStrokeImageHose;
    bool cloneLike = penDab && (IsStore(store, gDirgrainStore) || IsStore(store, gCloneStore) ||
                                IsStore(store, gCloneDepthStore));
    if (!clone_buffers && cloneLike)
        return false;
    if (clone_buf2)
        return true;
    return !(penDab && IsStore(store, gDirgrainStore) && pBSR->masked_target);
}

uint64_t compute_brush_buffers_size()
{
    BufferSizes s = CurrentSizes();
    uint64_t w = uint64_t(s.w), h = uint64_t(s.h);
    return w * h + (w + 2) * (h + 2) + 384 * uint64_t(s.wellPixels) + 4 * w * h + 384;
}
