// Start-up measurements of the window system.
#pragma once

#include <cstdint>

// The height of a document window's title bar, measured at start-up.
extern int16_t window_top_structure_height;

// Sets window_top_structure_height from a test window's title bar (22 when
// no window can be made).
void measure_window_structure();
