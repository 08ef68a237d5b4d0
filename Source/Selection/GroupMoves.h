// Moving layers with everything they hold.
#pragma once

#include <cstdint>

class cruiser;

// Moves a layer by (dh, dv), and a group with all its members at every
// depth: origins and bounds, in 16-bit arithmetic.
void add_delta_group(cruiser* item, int16_t dh, int16_t dv);
