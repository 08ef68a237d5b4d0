// The scratch buffers of the store procedures: the clone and grain buffers
// (one set for each engine thread, and one shared set) and the four well
// buffers of every stroke copy. Their sizes come from the pens of the last
// build (clone_buf_width, clone_buf_height and wellbuf_rect of the host).
#pragma once

#include "BrushEngineHost.h"

#include <cstdint>

extern uint32_t** clone_buffers;          // per engine thread: w x h pixels
extern uint8_t** clone_composite_buffers; // per engine thread: 16 x w + 8 bytes
extern uint8_t** grain_buffers;           // per engine thread: grain_buffer_length bytes
extern uint32_t* clone_buf2;              // w x h pixels
extern uint8_t* grain_buf_1;              // (w + 2) x (h + 2) bytes
extern uint8_t* grain_buf_2;              // w x h bytes
extern uint32_t* wellbuf[24];             // per stroke copy: the well rectangle's pixels
extern uint32_t* wellbuf2[24];
extern uint32_t* wellbuf_depth[24];
extern uint32_t* wellbuf2_depth[24];

// A span never leaves its tile, and the widest tile row is a channel's 960
// values: the grain buffers hold that much even when every pen is narrower
// (a pen need not come from the build that sized the buffers).
inline constexpr int32_t kWidestGrainRun = 960;
// Bytes in each of grain_buffers (0 when there are none).
extern int32_t grain_buffer_length;

// Frees the old buffers, then allocates all of them for the current sizes.
// False when any allocation fails; then none is left.
bool allocate_brush_buffers();
void deallocate_brush_buffers();
// Whether the buffers a dab of the current variant needs are there.
bool test_brush_buffers_allocated();
// Bytes of the shared and per-copy buffers (the per-thread ones are not
// counted), for the build's memory estimate.
uint64_t compute_brush_buffers_size();

// The store procedures that need the clone buffers register themselves
// here, so that the buffer test can recognise them in storeproc (a null
// argument keeps the store registered before).
void RegisterBufferedStores(BEStoreProc dirgrainStore, BEStoreProc cloneStore, BEStoreProc cloneDepthStore);
