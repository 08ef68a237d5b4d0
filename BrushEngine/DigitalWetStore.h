// The store of the digital-wet and marker methods: the dab's spans go into
// the picture's wet database (methods 41-43) or marker database (44, 45)
// through tile 4 of the walk, with the picture's pixels (tile 1) beside
// them for the transparency test.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
struct contextinfo;
struct tileinfo;

void digital_wet_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void digital_wet_store_tile_proc(contextinfo* request, tileinfo* visit);
void grain_digital_wet_tile(pen_header* pen, Point corner, tileinfo* visit, void* target,
                            BrushStateRec* state);
