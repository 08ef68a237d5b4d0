#include "StraightLineStrokes.h"

bool segmented_strokes = false;
bool got_segment_origin = false;

void external_set_draw_style_brush(bool straight)
{
    segmented_strokes = straight;
    if (straight)
        got_segment_origin = false;
}

bool get_draw_style_brush_value()
{
    return segmented_strokes;
}
