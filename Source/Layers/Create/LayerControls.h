// The layer controls as the tools drive them: which layers of the current
// document are selected, and the opacity and line-width controls, whose
// values the panel's responses apply to the selected layers.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class cruiser;

// The identifier of the fill switch of the shape controls.
constexpr short kShapeFillUpdateId = 303;

// Whether layers of the current document are selected, with the selection's
// bounding rectangle, the number of selected layers and the first of them
// (each out may be null).
bool floating_picture_selection(Rect* bounds, int16_t* count, cruiser** first);
// The layer panel's opacity control (its set_floater_opacity: the panel
// value only, no layer changes; true when it changed), for the tools below
// the panel; installed by the panel, none before.
struct layer_control_hooks
{
    static inline bool (*set_floater_opacity)(int value) = nullptr;
};
// Sets the line-width control (16.16); the layer panel, when there, shows
// it through shape_linewidth_changed.
void set_shape_linewidth(int32_t width);
inline void (*shape_linewidth_changed)(int32_t width) = nullptr;

// What the line-width control shows.
int32_t shape_linewidth_control();
