// Start-up measurements of the window system.
#pragma once

// Sets window_top_structure_height from a test window's title bar (22 when
// no window can be made).
void measure_window_structure();
