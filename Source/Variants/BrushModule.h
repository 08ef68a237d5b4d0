// The brush module: the current variant bdef and the questions the rest of
// the program asks about it.
#pragma once

#include "BrushDefinition.h"

#include <cstdint>

namespace Halvane::Tavrin::DataBinding
{
template <class T> class DataSource;
}

// The current variant: installed in place whenever another variant is
// chosen, then pushed to the brush controls.
extern BrushDefinition bdef;

// Whether the layer being painted needs a buildup (gel) or a cover (lerp)
// composite for the current variant.
extern uint8_t layer_needs_gel;
extern uint8_t layer_needs_lerp;

// The dab area of the current variant: pi r^2 times the thinness, r scaled
// down by the profile's falloff.
float get_brush_area();
float get_brush_area(const BrushDefinition& d);
int16_t get_brush_profile();
int32_t get_brush_control_flags();
void set_brush_control_flags(int32_t flags);
int32_t get_brush_size_flags();
void set_brush_size_flags(int32_t flags);

// The report procedure of integer sliders: the 16.16 value rounded (halves
// upward) as a length-prefixed text.
void int_report_proc(int value, unsigned char* text, bool);

// Whether the current variant paints with a subtractive method.
bool brush_is_subtractive();
bool brush_is_subtractive(const BrushDefinition& d);
// Sets layer_needs_gel and layer_needs_lerp from the current variant.
void setup_brush_buildup_cover_flags();
void setup_brush_buildup_cover_flags(const BrushDefinition& d);

// Switches of the current variant shown as data sources. Changing
// "brush-use-multicore" or "bdef-scale-feature-to-size" writes the value
// into bdef; "uses-feature-scaling" is written by reset_interface only.
extern Halvane::Tavrin::DataBinding::DataSource<bool> sBrushMultiCore;
extern Halvane::Tavrin::DataBinding::DataSource<bool> g_UsesFeatureScaling;
extern Halvane::Tavrin::DataBinding::DataSource<bool> g_bdef_ScaleFeatureToSize;
