#include "ThreadBuffers.h"

#include "Source/DialogUtilities/PixMaps.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"

#include <omp.h>

#include <algorithm>
#include <new>

int32_t max_buffers = 0;
uint32_t** ppof_buf = nullptr;
uint32_t** ppof_buf2 = nullptr;
uint32_t** ppof_buf3 = nullptr;
uint32_t** ppof_buf4 = nullptr;
int32_t ppof_pixel_cnt = 0;
int32_t max_tr_pixmaps = 0;
PixMapHandle* tr_pixmap = nullptr;
PixMapHandle redraw_pixmap = nullptr;
buffer_guard* bufferGuards = nullptr;
int32_t bufferGuardCount = 0;
int32_t max_tiles = 0;
ITile** wet_tiles = nullptr;
ITile** marker_tiles = nullptr;
ITile** combine_tiles = nullptr;

namespace
{
constexpr int kPerThread = 4;

int Threads()
{
    return std::max(omp_get_max_threads(), 1);
}

// Grows a zero-filled array from count to wanted entries, keeping the first
// count. False when memory runs out (the array stays as it was).
template <class T> bool Grow(T*& array, int count, int wanted)
{
    if (array && wanted <= count)
        return true;
    T* grown = new (std::nothrow) T[size_t(wanted)]();
    if (!grown)
        return false;
    if (array)
        std::copy(array, array + count, grown);
    delete[] array;
    array = grown;
    return true;
}

uint32_t* ThreadEntry(uint32_t** array)
{
    const int t = omp_get_thread_num();
    return array && t < max_buffers ? array[t] : nullptr;
}

void FreeScanBlocks()
{
    for (int i = 0; i < max_buffers; ++i)
    {
        if (ppof_buf)
            delete[] ppof_buf[i]; // the block; the other three point into it
        for (uint32_t** array : {ppof_buf, ppof_buf2, ppof_buf3, ppof_buf4})
            if (array)
                array[i] = nullptr;
    }
}

void GiveBackGuard(buffer_guard& guard)
{
    for (ITile*& tile : guard.tiles)
    {
        if (tile)
            ITileManager::instance()->ungrab_tile(tile);
        tile = nullptr;
    }
    std::fill(std::begin(guard.pixels), std::end(guard.pixels), nullptr);
}
} // namespace

bool picture_init()
{
    if (omp_in_parallel())
        return false;
    const int wanted = kPerThread * Threads();
    if (!Grow(tr_pixmap, max_tr_pixmaps, std::max(wanted, max_tr_pixmaps)))
        return false;
    max_tr_pixmaps = std::max(wanted, max_tr_pixmaps);
    for (int i = 0; i < max_tr_pixmaps; ++i)
        if (!tr_pixmap[i] && !(tr_pixmap[i] = make_pixmap(240, 240)))
            return false;
    if (!redraw_pixmap)
        redraw_pixmap = make_empty_pixmap();
    return redraw_pixmap != nullptr;
}

PixMapHandle get_tr_pixmap(int slot)
{
    if (slot < 0 || slot >= kPerThread || !tr_pixmap)
        return nullptr;
    const int i = omp_get_thread_num() * kPerThread + slot;
    return i < max_tr_pixmaps ? tr_pixmap[i] : nullptr;
}

uint32_t* get_ppof_buf()
{
    return ThreadEntry(ppof_buf);
}
uint32_t* get_ppof_buf2()
{
    return ThreadEntry(ppof_buf2);
}
uint32_t* get_ppof_buf3()
{
    return ThreadEntry(ppof_buf3);
}
uint32_t* get_ppof_buf4()
{
    return ThreadEntry(ppof_buf4);
}
int32_t get_ppof_pixel_cnt()
{
    return ppof_pixel_cnt;
}

bool reallocate_ppof_buffer(int32_t count)
{
    if (omp_in_parallel())
        return false;
    FreeScanBlocks();
    ppof_pixel_cnt = 0;
    const int wanted = std::max(Threads(), max_buffers);
    for (uint32_t*** array : {&ppof_buf, &ppof_buf2, &ppof_buf3, &ppof_buf4})
        if (!Grow(*array, max_buffers, wanted))
            return false;
    max_buffers = wanted;
    if (count <= 0)
        return true;
    ppof_pixel_cnt = count;
    for (int i = 0; i < max_buffers; ++i)
    {
        uint32_t* block = new (std::nothrow) uint32_t[size_t(count) * 4];
        if (!block)
            return false;
        ppof_buf[i] = block;
        ppof_buf2[i] = block + count;
        ppof_buf3[i] = block + 2 * size_t(count);
        ppof_buf4[i] = block + 3 * size_t(count);
    }
    return true;
}

bool make_per_thread_buffers()
{
    if (omp_in_parallel())
        return false;
    const int threads = Threads();
    bool ok = true;

    // Buffer guards: five grabbed tiles each.
    const int guards = std::max(threads, bufferGuardCount);
    if (Grow(bufferGuards, bufferGuardCount, guards))
    {
        for (int i = bufferGuardCount; i < guards; ++i)
            for (int k = 0; k < 5; ++k)
            {
                ITile* tile = ITileManager::instance()->grab_tile();
                if (!tile)
                {
                    ok = false;
                    break;
                }
                bufferGuards[i].tiles[k] = tile;
                bufferGuards[i].pixels[k] = tile->pixels;
            }
        bufferGuardCount = guards;
    }
    else
        ok = false;

    // Scan-buffer arrays: entries for every thread, buffers come later.
    const int buffers = std::max(threads, max_buffers);
    bool grown = true;
    for (uint32_t*** array : {&ppof_buf, &ppof_buf2, &ppof_buf3, &ppof_buf4})
        grown = Grow(*array, max_buffers, buffers) && grown;
    if (grown)
        max_buffers = buffers;
    ok = ok && grown;

    // Display-compositing tiles, four per thread, filled by the display.
    const int tiles = std::max(kPerThread * threads, max_tiles);
    grown = true;
    for (ITile*** array : {&wet_tiles, &marker_tiles, &combine_tiles})
        grown = Grow(*array, max_tiles, tiles) && grown;
    if (grown)
        max_tiles = tiles;
    return ok && grown;
}

buffer_guard* get_buffer_guard()
{
    const int t = omp_get_thread_num();
    if (!bufferGuards || t >= bufferGuardCount || !bufferGuards[t].tiles[4])
        return nullptr;
    return &bufferGuards[t];
}

void dispose_per_thread_buffers()
{
    FreeScanBlocks();
    for (uint32_t** array : {ppof_buf, ppof_buf2, ppof_buf3, ppof_buf4})
        delete[] array;
    ppof_buf = ppof_buf2 = ppof_buf3 = ppof_buf4 = nullptr;
    max_buffers = 0;
    ppof_pixel_cnt = 0;
    for (int i = 0; i < bufferGuardCount; ++i)
        GiveBackGuard(bufferGuards[i]);
    delete[] bufferGuards;
    bufferGuards = nullptr;
    bufferGuardCount = 0;
    for (int i = 0; i < max_tr_pixmaps; ++i)
        free_pixmap(tr_pixmap[i]);
    delete[] tr_pixmap;
    tr_pixmap = nullptr;
    max_tr_pixmaps = 0;
    free_pixmap(redraw_pixmap);
    redraw_pixmap = nullptr;
    for (ITile** array : {wet_tiles, marker_tiles, combine_tiles})
        delete[] array;
    wet_tiles = marker_tiles = combine_tiles = nullptr;
    max_tiles = 0;
}
