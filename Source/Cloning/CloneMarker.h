// The cross that shows on the clone source where the current stroke point
// samples. So far its state: whether it is shown and where (source picture
// coordinates); drawing it is the view's.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

extern uint8_t clone_marker_onscreen;
extern Point last_clone_marker_ps; // vertical, then horizontal

// Stroke start: not shown.
void init_clone_marker();
// Every stroke point: the marker moves to the source position (h, v).
void update_clone_marker(int16_t h, int16_t v);
// Stroke end: no longer shown.
void remove_clone_marker();
