// The clone stores and their tile procedures: a clone dab paints, at each
// covered pixel, the clone-source pixel that corresponds to it. The store
// fills a clone buffer for the dab's pen rectangle once per dab (or, under
// a warped mapping, the warp procedure fills each span's row of it), and
// the clone spans hand the vector procedure the buffer's row beside the
// destination. The pixel wells point the same hand-over at the well.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
struct tileinfo;
class picture;

// The last clone dab's pen rectangle (picture pixels).
extern Rect clone_rect;
// The buffer the clone spans read, and its row length in pixels; the
// source of pen-mask pixel (i, j) is clone_buf_org[i x width + j].
extern uint32_t* clone_buf_org;
extern int16_t clone_buf_org_width;
extern uint32_t* clone_buf_depth_org;
extern int16_t clone_buf_depth_org_width;
// Whether clone_buf_org describes the current dab's well region: the well
// preprocessing sets it only when it prepared the hand-over, and a dab
// without it does not read its source through it.
extern bool clone_buf_org_valid;

void clone_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void clone_depth_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

void regular_clone_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
void grain_clone_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
void regular_clone_depth_tile(pen_header* pen, Point corner, tileinfo* visit, void* target,
                              BrushStateRec* state);
// The clone drop method's tile procedure: its store paints nothing per tile.
void drop_clone_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);

// Members of the plug-in brush suite the stores use. Results are plug-in
// codes: 0, or 'PARM' for a buffer index at or above the buffer count.
inline constexpr int32_t kPluginParamError = 0x5041524D; // 'PARM'
int32_t get_clone_info(picture** source, int16_t* deltaH, int16_t* deltaV, bool* pattern);
int32_t get_brush_buffers(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** composite,
                          int16_t* compositeWidth, int16_t index);
