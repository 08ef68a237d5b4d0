// Sub-tools chosen in the tools' property bars.
#pragma once

#include <cstdint>

// The pen / quick-curve tool pair: 0 pen, 1 quick curve.
extern int16_t pen_subtool_index;
