// The layer controls as the tools drive them: which layers of the current
// document are selected, and the opacity and line-width controls, whose
// values go to the selected layers.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class cruiser;

// The identifier of the fill switch of the shape controls.
constexpr short kShapeFillUpdateId = 303;

// Whether layers of the current document are selected; with the bounds of
// their rectangles, their number and the first of them (each out pointer
// may be null).
bool floating_picture_selection(Rect* bounds, int* count, cruiser** first);
// Sets the opacity control and the opacity of the selected layers (a
// shape's fill opacity).
void set_floater_opacity(uint16_t opacity);
// Sets the line-width control (16.16); the layer panel, when there, shows
// it through shape_linewidth_changed.
void set_shape_linewidth(int32_t width);
inline void (*shape_linewidth_changed)(int32_t width) = nullptr;

// What the two controls show.
uint16_t floater_opacity_control();
int32_t shape_linewidth_control();
