// The symmetry copies of a stroke sample: copy 0 is the sample itself,
// copies 1 .. n its reflections across the n mirror angles in turn, and
// copies n + 1 .. 2n - 1 further reflections of the already reflected
// sample (a kaleidoscope). Each reflection acts on the previous one.
#pragma once

#include <cstdint>

struct BrushSavePnt;

// Filled by the host for each sample from its stroke variables.
struct StrokeParams
{
    int32_t ox, oy;     // 16.16 offset added while a recorded stroke plays back
    int32_t px, py;     // 16.16 offset in dab radii, for a replayed stroke
    uint32_t color;     // the colour recorded with a replayed stroke
    int32_t* direction; // the host's stroke direction, written by the driver
    uint8_t playback;   // ox and oy apply
    uint8_t replaying;  // a replay of a recorded stroke
    uint8_t stroking_selections;
};

// The per-copy arrays hold 24 copies: at most 12 mirror angles.
inline constexpr int kMaxMirrorAngles = 12;

// Reflects one sample in place across the line through center (canvas
// pixels, taken into the drawing layer's coordinates) at angle + pi/2;
// bearing and rotation turn with it.
void mirror_point(int32_t* xy, int32_t* bearing, int32_t* rotation, const StrokeParams& params, double angle,
                  const double* center);

// Runs copy(k, sample) for every symmetry copy of sample in order and
// restores the sample's position, bearing and rotation afterwards. A count
// above 12 is taken as 12 (more copies than the per-copy arrays hold), one
// below 0 as 0.
template <class Copy>
void for_each_symmetry_copy(BrushSavePnt& sample, const StrokeParams& params, int count, const double* angles,
                            double base, const double* center, Copy&& copy);

#include "Source/Variants/BrushDefinition.h"

template <class Copy>
void for_each_symmetry_copy(BrushSavePnt& sample, const StrokeParams& params, int count, const double* angles,
                            double base, const double* center, Copy&& copy)
{
    count = count < 0 ? 0 : count > kMaxMirrorAngles ? kMaxMirrorAngles : count;
    const BrushSavePnt saved = sample;
    int32_t xy[2] = {sample.x, sample.y};
    auto reflect = [&](int i, int k)
    {
        mirror_point(xy, &sample.bearing, &sample.rotation, params, angles[i] - base, center);
        sample.x = xy[0];
        sample.y = xy[1];
        copy(k, sample);
    };
    copy(0, sample);
    for (int i = 0; i < count; ++i)
        reflect(i, 1 + i);
    for (int j = 0; j + 1 < count; ++j)
        reflect(j, count + 1 + j);
    sample.x = saved.x;
    sample.y = saved.y;
    sample.bearing = saved.bearing;
    sample.rotation = saved.rotation;
}
