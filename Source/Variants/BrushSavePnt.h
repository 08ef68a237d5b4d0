// The stroke sample shared by the brush engine, the stroke recorder and
// saved strokes.
#pragma once

#include <cstdint>

// One tracked sample of a stroke: what the stroke recorder appends, what a
// saved stroke stores ("STRK" records, this layout field by field) and what
// the engine's tracking state points to. 32 bytes.
struct BrushSavePnt
{
    int32_t x, y;     // 16.16 pixels
    int32_t time;     // ticks, as the recorder gives them
    int32_t pressure; // 16.16, 0 to 1
    int32_t tilt;     // 16.16, a fraction of a right angle
    int32_t bearing;  // 16.16, one whole is a full turn
    int32_t wheel;    // 16.16
    int32_t rotation; // 16.16, one whole is a full turn
};
static_assert(sizeof(BrushSavePnt) == 32, "stroke samples are stored as eight words");
