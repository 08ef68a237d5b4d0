// Colour and location variability: the standard colour-modify procedures
// (random HSV or RGB, a random gradient or colour-set colour, and the
// graduation between the background and the current colour by an
// expression) and the location jitter, installed into the procedure slots
// by set_standard_store_level_procs. They draw from the shared FixRand
// generator and run on the main thread only.
#pragma once

#include <cstdint>

struct BrushTrackingState;

enum BrushCMPMessage : int16_t
{
    kCMPWorksOnHSV = 1,
    kCMPIsActive = 2,
    kCMPModify = 3
};

bool jitter_hsvcolor(int16_t message, BrushTrackingState* state, uint32_t* colour);
bool jitter_rgbcolor(int16_t message, BrushTrackingState* state, uint32_t* colour);
bool jitter_gradient(int16_t message, BrushTrackingState* state, uint32_t* colour);
bool jitter_color_set(int16_t message, BrushTrackingState* state, uint32_t* colour);
bool gradation_color(int16_t message, BrushTrackingState* state, uint32_t* colour);
// Moves the 16.16 position xy by a random distance up to "jitter" dab radii
// (scaled by the jitter expression); nothing when "jitter" is 0.
void jitter_location(int32_t* xy, void* state);
void set_standard_store_level_procs();

// The current gradient's colour at fraction (0 to 1): the host's ramp of
// 4097 colours, black without one. Only reads the ramp, so any thread may
// call it while nothing rebuilds the ramp.
uint32_t GradientLookup(float fraction);
// Has the host rebuild the ramp if the gradient or the colours changed.
// Main thread only, never while a parallel region may read the ramp: at
// stroke set-up and before a main-thread lookup.
void RefreshGradientRamp();
