// What reading a variant's radius needs from the brush parameters above
// this library: which definition is the brush in effect (none until the
// parameters install their query), and the radius log they keep.
#pragma once

#include <cstdint>

struct BrushDefinition;

// The 16.16 logarithm of the largest radius of the brush in effect.
extern int32_t pdw_max_radius_log;

// The definition of the brush in effect, or null; installed by the brush
// parameters (through the brush substitution).
using BrushInEffectQuery = BrushDefinition* (*)();
void set_brush_in_effect_query(BrushInEffectQuery query);
BrushDefinition* brush_in_effect();
