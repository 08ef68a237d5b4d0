// The brush tool's draw style: freehand, or polylines of straight segments.
#pragma once

extern bool segmented_strokes;  // the straight-line style is selected
extern bool got_segment_origin; // a polyline has begun

// Selects the straight-line style (true) or freehand (false); a new choice
// always starts a new polyline.
void external_set_draw_style_brush(bool straight);
// True while the straight-line style is selected.
bool get_draw_style_brush_value();
