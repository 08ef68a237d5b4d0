// The clone source read as rows: for a document row v, columns h .. h +
// count - 1, the matching source pixels into a caller's count words. The
// one way the program reads its clone source for a document position. A
// pattern source repeats endlessly in its tiling (1 plain, 2 rows shifted,
// 3 columns shifted). Nothing is read without a clone source.
#pragma once

#include <cstdint>

// The source pixels as stored; outside a non-pattern source the source's
// paper colour (a document) or all ones.
void clone_get(int16_t v, int16_t h, int16_t count, uint32_t* span);
// As clone_get with 0 outside.
void clone_get_lum(int16_t v, int16_t h, int16_t count, uint32_t* span);
// Composited through all the source's layers when it is a document; the
// words outside a non-pattern source are left as they were. In the offset
// modes the caller passes source coordinates, in the warped modes document
// coordinates.
void clone_get_composited(int16_t v, int16_t h, int16_t count, uint32_t* span);

// Tests watch the reads the readers make (source row, column, count).
extern void (*clone_read_probe)(int16_t v, int16_t h, int16_t count);
