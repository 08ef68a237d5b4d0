// Sub-tools chosen in the tools' property bars.
#pragma once

#include <cstdint>

// The pen / quick-curve tool pair: 0 pen, 1 quick curve.
extern int16_t pen_subtool_index;

// The pointer tool's sub-tool: 0 the layer adjuster, 1 the selection-path
// adjuster.
extern int16_t pointer_subtool_index;
