// The standard stores: a dab is walked over the tiles it touches, each tile
// is saved for undo before its first change, and the tile procedure cuts
// the tile's share of the dab into spans for the current vector procedure.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
struct contextinfo;
struct tileinfo;
class picture;

void pen_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void pen_depth_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void pen_mask_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

void pen_store_tile_proc(contextinfo* request, tileinfo* visit);
void pen_depth_store_tile_proc(contextinfo* request, tileinfo* visit);
void pen_mask_store_tile_proc(contextinfo* request, tileinfo* visit);

void regular_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
void grain_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
void regular_mask_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
void grain_mask_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);

// The paper-grain offsets of the next dab.
void update_grain_offsets();
// The clone offsets of the next dab; withJitter also applies clone
// following and clone jitter.
void update_clone_offsets(Point anchor, bool withJitter);
// count grain bytes for picture row y from column x: straight from the
// paper's body for short runs, else through the calling thread's buffer;
// null when a run is longer than that buffer (grain_buffer_length).
const uint8_t* brush_get_grain(int16_t x, int16_t y, int16_t count);

// The average depth under the last depth dab.
extern int32_t z_average;
extern int32_t last_clone_jitter_time;
