// Per-thread scratch memory of parallel pixel work: four scan buffers, four
// 240 x 240 display pixmaps, a buffer-guard record for the layer rasteriser
// and display-compositing tiles for every OpenMP thread.
//
// Every pool is indexed by omp_get_thread_num() and sized by
// omp_get_max_threads(). Pools are made and grown on the main thread
// outside parallel regions (a raised thread count grows them at the next
// make); inside a region each thread touches only its own entries. A thread
// numbered beyond a pool gets null, never another thread's entry.
#pragma once

#include "Platform/QuickDraw/QuickDraw.h"

#include <cstdint>

class ITile;

// One record per thread for the layer rasteriser: five pixel addresses and
// the tiles (taken from the tile manager) they lie in.
struct buffer_guard
{
    uint32_t* pixels[5];
    ITile* tiles[5];
};

extern int32_t max_buffers;
extern uint32_t** ppof_buf;
extern uint32_t** ppof_buf2;
extern uint32_t** ppof_buf3;
extern uint32_t** ppof_buf4;
extern int32_t ppof_pixel_cnt;
extern int32_t max_tr_pixmaps;
extern PixMapHandle* tr_pixmap;
extern PixMapHandle redraw_pixmap;
extern buffer_guard* bufferGuards;
extern int32_t bufferGuardCount;
extern int32_t max_tiles;
extern ITile** wet_tiles;
extern ITile** marker_tiles;
extern ITile** combine_tiles;

// At start-up: four 240 x 240 pixmaps per thread and the empty redraw
// pixmap. False at the first that cannot be made. Run again after the
// thread count rose, it makes the new threads' pixmaps.
bool picture_init();
// The calling thread's pixmap of slot 0 to 3.
PixMapHandle get_tr_pixmap(int slot);

// The calling thread's first to fourth scan buffer; null when none.
uint32_t* get_ppof_buf();
uint32_t* get_ppof_buf2();
uint32_t* get_ppof_buf3();
uint32_t* get_ppof_buf4();
int32_t get_ppof_pixel_cnt();
// Gives every thread one block of count x 4 pixels split into its four scan
// buffers. False at the first block that cannot be had (earlier threads keep
// theirs, later ones have none), or when called inside a parallel region.
bool reallocate_ppof_buffer(int32_t count);

// Made by the first document: the buffer guards (five grabbed tiles each),
// the scan-buffer arrays (no buffers yet) and the display-compositing tile
// arrays (four per thread, empty). Made once and grown when the thread count
// rose. False when something could not be had (what was had is kept).
bool make_per_thread_buffers();
// The calling thread's buffer guard; null when none.
buffer_guard* get_buffer_guard();
// Gives back every pool (at shut-down).
void dispose_per_thread_buffers();
