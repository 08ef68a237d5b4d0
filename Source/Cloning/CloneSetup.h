// The clone set-up: the reference points on the clone source and on the
// document, the offsets the brush engine derives from them, and the size of
// the captured dab picture. The brush engine reads and writes these through
// its host record.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

inline constexpr int kMaxClonePoints = 4;

// Up to four (h, v) reference points, on the source and on the document.
extern double clone_src[2 * kMaxClonePoints];
extern double clone_dest[2 * kMaxClonePoints];
// The same points as integers.
extern int16_t clone_org_h[kMaxClonePoints], clone_org_v[kMaxClonePoints];
extern int16_t clone_dest_h[kMaxClonePoints], clone_dest_v[kMaxClonePoints];
// Non-zero while destination points are still awaited: how many.
extern int16_t clone_awaiting;
// Source minus destination, written by the engine.
extern int16_t clone_delta_h, clone_delta_v, master_clone_delta_h, master_clone_delta_v;
// Points placed, and points the clone type needs.
extern int16_t clone_cnt, clone_max;
// Rows and columns of the captured dab picture.
extern int16_t penpic_nrows, penpic_ncols;

// Points a clone type needs: 0 for type 0, 1 for 1, 2 for 2 to 5, 3 for 6,
// 4 for 7 and 8; an unknown type needs none.
int16_t clone_points_needed(int type);
// Makes clone_max agree with the type; placed points beyond it are dropped.
void set_clone_type(int type);
// The form the panels call; the two flags ask for a redraw of the clone
// marker and a new mapping, which follow from the points alone here.
void set_clone_type(int type, bool redraw, bool remap);
// Records pt (document pixels) as the next awaited destination point of a
// pending set-up; nothing when no point is awaited.
void add_clone_dest_cp(Point pt);
