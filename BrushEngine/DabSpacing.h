// Dab spacing along a stroke: the distance from one dab to the next,
// measured in the pen's own frame and scaled by the dab radius, and the
// laying of dabs over the distance one sample moved. Positions and
// distances are 16.16 pixels.
#pragma once

#include <cstdint>

// The least spacing of any stroke (1/16 pixel): a spacing of 0 (no
// "advance", no "min-advance", a zero radius) never shortened the distance
// left and laid dabs forever.
inline constexpr int32_t kMinimumDabSpacing = 0x1000;

// The length of the travel direction in the pen's frame: |(b0 dx + b2 dy,
// b1 dx + b3 dy)| with the pen step's backwards matrix (16.16 factors).
int32_t pen_frame_length(const int32_t* backwards, int32_t dirX, int32_t dirY);
// trunc(trunc(v x advance) x radius), at least "min-advance" and never
// below kMinimumDabSpacing.
int32_t dab_spacing(int32_t penFrameLength, float advance, float minAdvance, int32_t radius);

// The change of a tracked value per unit of distance between two samples:
// trunc((now - last) / dist x 65536), 0 when dist is 0. A value that wraps
// (bearing, rotation: fractions of a turn) takes the shorter way round, so
// a step of 0xF000 is -0x1000.
int32_t per_unit_change(int32_t now, int32_t last, int32_t dist, bool wraps);

// Lays dabs over dist from phase (the distance still to travel before the
// next dab): place(step) moves the position on by step and paints one dab;
// respace() answers the spacing after that dab. Returns the new phase.
template <class Place, class Respace>
int32_t lay_dabs(int32_t dist, int32_t phase, Place&& place, Respace&& respace)
{
    int32_t rem = dist, step = phase < kMinimumDabSpacing ? kMinimumDabSpacing : phase;
    bool laid = false;
    while (rem >= step)
    {
        place(step);
        int32_t next = respace();
        rem -= step;
        step = next < kMinimumDabSpacing ? kMinimumDabSpacing : next;
        laid = true;
    }
    return laid ? step - rem : phase - dist;
}
