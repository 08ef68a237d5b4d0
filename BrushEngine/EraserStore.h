// The eraser dab: whatever the method, its dabs erase. On the canvas, or on
// a layer whose transparency is preserved, the colour goes back to the
// paper's; on other layers the transparency byte rises toward clear.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
struct contextinfo;
struct tileinfo;

void eraser_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
void eraser_store_tile_proc(contextinfo* request, tileinfo* visit);
void eraser_tile(pen_header* pen, Point corner, tileinfo* visit, void* target, BrushStateRec* state);
