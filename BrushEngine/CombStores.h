// The comb store: the paint under a dab is blended with the paint one
// displacement before and after each pixel along the stroke, with a
// contrast boost, through the two buffered passes of the random store.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;

void comb_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
// The same with the clone source as the material; nothing without a source.
void clone_comb_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
