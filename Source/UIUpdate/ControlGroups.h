// Fixed groups of brush controls enabled or disabled together, and the flag
// that holds panel refreshes back while many values are pushed at once.
#pragma once

#include <cstdint>

// Set while a caller pushes a whole variant to the controls.
extern uint8_t stop_update;

// Each enables or disables every control of its group, in the group's order.
void enable_disable_rake_controls(bool enable, bool redraw);
void enable_disable_wet_controls(bool enable, bool redraw);
void enable_disable_bristle_controls(bool enable, bool redraw);
