// The directional-grain store: on a paper whose grain has a direction, the
// grain under a dab is replaced by a blend of the grain and its derivative
// along the stroke, weighted by pressure, so that the tooth catches a brush
// moved across it. The dab is mixed into a rectangle copy of the target on
// the calling thread, row by row through the method's vector procedure.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct pen_header;
struct BrushStateRec;
class picture_database;

// The 3 x 3 kernel, row by row from the top, 2.14 fixed point; the
// direction (radians) and amount it was built for, -1 before the first dab.
extern int16_t grain_direction_kernal[9];
extern float installed_grain_direction;
extern float installed_grain_direction_amount;
// The stroke's direction and pressure are the stroke driver's
// (stroke_direction, stroke_pressure of StrokeDriver.h).

// Rebuilds the kernel when the stroke's direction or pressure changed.
void update_grain_direction_kernal();

void dirgrain_store(pen_header* pen, Point anchor, int32_t* position, void* target, BrushStateRec* state);

// Whole-rectangle transfers, done only when the rectangle lies inside the
// handle's picture; false (nothing moved) otherwise.
bool pb_get_rect(picture_database* handle, const Rect* rect, uint32_t* pixels);
bool pb_put_rect(picture_database* handle, const Rect* rect, const uint32_t* pixels);
