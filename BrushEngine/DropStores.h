// The buffered stores: the new pixels of a whole dab are computed into
// per-thread buffers from the picture as it was (pass 1), then written back
// row by row (pass 2), so that no pixel reads another's new value.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;

// The drop methods (17, 31 to 33): each pixel takes the paint at a point
// displaced back along the stroke by its coverage (and paper grain), so the
// dab drags the paint; the first dab of a stroke has no direction and is
// skipped.
void drop_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);
// The same drag on the picture's impasto depth plane (a dab changes nothing
// without a valid one); no colour is mixed, whole cells move.
void drop_depth_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

// Adds grain-shaped random noise to the colour under the dab.
void random_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

// The random store's noise is repeatable: each dab's seed comes from this
// seed and the dab's number since it was set, and each row of a dab draws
// from a generator of its own, whichever thread paints it.
void set_random_store_seed(uint32_t seed);
