// The cursor of the layer, shape and text tools for a mouse position; with
// the command key down, the selected shape's values go into the layer
// controls. Main thread only (the routine remembers the command key).
#pragma once

struct ToolEvent;

void set_floater_cursor_and_palettes(const ToolEvent& event);
// Forgets that the command key was down (a new document, or tests).
void reset_floater_cursor_state();
