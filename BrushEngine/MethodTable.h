// The choice of store, tile and vector procedures by brush method: one row
// per method code, read by set_pen_type.
#pragma once

#include "BrushEngineHost.h"

struct VectorBrushMessage;

// Recomputes the current-procedure pointers and the variant's "wet" flag
// from the current variant and painting target. A code without a row keeps
// what the pointers hold; the store, tile and vector pointers are never
// left empty.
void set_pen_type();

// Procedures that paint nothing: the starting point of the pointers, and
// vector_nop where spans are walked but nothing may be mixed.
void vector_nop(VectorBrushMessage* message, BrushStateRec* state);
void tile_nop(pen_header* pen, Point corner, tileinfo* tile, void* target, BrushStateRec* state);
void store_nop(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

// The processor flags; only sse selects anything (pen_opacity_SSE).
extern bool g_BrushEngine_MMX;
extern bool g_BrushEngine_SSE;
void SelectBrushEngineProcessorOptions(bool mmx, bool sse);
BEVectorProc XLatVectorProc(BEVectorProc proc);

// Stores that render their dabs without tile and vector procedures; the
// warp and impasto pointers stay as they are.
void set_random_brush_type();
void set_comb_brush_type();
void set_clone_comb_brush_type();
