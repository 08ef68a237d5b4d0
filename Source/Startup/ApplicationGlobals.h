// Application-wide settings that start-up and the preferences keep and the
// brush engine reads: the two layer-painting preference bytes (set by the
// script keywords "preserve_transparency" and "pick_up_underlying_color"),
// the resource files of the main program and of the application, and the
// processor option the brush engine is started with.
#pragma once

#include <cstdint>

// Layer painting keeps each pixel's mask byte.
extern uint8_t preserve_transparency;
// Layer painting picks up the colour below the layer.
extern uint8_t pick_up_underlying_color;

// Resource file references (0: none opened).
extern int16_t main_rsrcid;
extern int16_t application_rsrcid;

// Whether the processor's vector extensions may be used (true from the
// start), and the copy start-up hands the brush engine.
extern bool has_emmx;
extern bool emmx;
