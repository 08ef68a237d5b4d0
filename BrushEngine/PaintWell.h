// The paint well of a brush without a pixel well: one colour that starts
// the stroke as the canvas under the brush mixed toward the brush colour,
// is pulled back toward the brush colour before each dab (resaturation)
// and takes on some of the canvas under the dab after it (bleed). The well
// colour lives in the host's last_dab_color; during a dab the brush
// state's cur_color is the colour painted.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushSavePnt;
struct BrushTrackingState;

// The canvas colour the last well_preproc picked up (when "bleed" is set).
extern uint32_t pickup_color;

// The starting well colour for a stroke whose brush colour is colour: from
// the clone source (fromClone; mapped through the clone mapping when
// mapClone), else the canvas under the sample mixed toward colour by
// "resat". 1 when the clone source is asked for and there is none.
uint32_t well_init(const BrushSavePnt* sample, uint32_t colour, bool fromClone, bool mapClone);
// Before a dab at p: picks the canvas up for the bleed and sets the brush
// state's colour to the well colour mixed toward it by the copy's
// resaturation (stroke_resat, scaled by the resaturation expression).
int32_t well_preproc(Point p, int32_t radius, uint32_t wellColour, float strokeResat,
                     const BrushTrackingState* state);
// After the dab: the painted colour bled toward what was picked up; the
// caller keeps it as the new well colour.
uint32_t well_postproc(const BrushTrackingState* state);

// The plug-in suite's clone colour sampling: the clone source's colour
// around the mapped position (16.16 x, y) becomes the brush colour. 0.
int32_t clone_sample_color(const int32_t* position);
