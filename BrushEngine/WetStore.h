// The watercolour store: a dab is walked over the tiles of a watercolour
// layer, each tile's pixel, water (or dried pigment) and wet pigment cells
// are saved for undo before their first change, and the grain wet tile
// procedure hands the current watercolour procedure spans of the wet
// pigment cells with the water or dried cells beside them.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
struct contextinfo;
struct tileinfo;

void wet_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void wet_store_tile_proc(contextinfo* request, tileinfo* visit);
void grain_wet_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);

// The span procedures of grain_wet_tile.
void* grainwettile_getdataproc(void* data);
void grainwettile_rowproc(int16_t row, void* context);
void grainwettile_spanproc(const uint8_t* coverage, int16_t count, int16_t column, int16_t row,
                           void* context);

// The brush state's wet_mode for the current variant: 2 when it diffuses
// nothing after a stroke ("post-diffuse" 0 or less), else 0.
uint8_t WetModeOfVariant();
