// What reading a variant's radius needs from the brush parameters above
// this library: which definition is the brush in effect, and the radius
// log the parameters keep.
#pragma once

#include <cstdint>

struct BrushDefinition;

// The 16.16 logarithm of the largest radius of the brush in effect.
extern int32_t pdw_max_radius_log;

// The definition of the brush in effect: what the installed query answers
// (the brush substitution), else the current variant bdef.
using BrushInEffectQuery = BrushDefinition* (*)();
void set_brush_in_effect_query(BrushInEffectQuery query);
BrushDefinition* brush_in_effect();
// When d is the brush in effect and its radius is above 0, the radius goes
// on the logarithmic size grid: pdw_max_radius_log becomes ln(radius) in
// 16.16 and the radius the value that logarithm gives back.
void put_radius_on_size_grid(BrushDefinition& d);
