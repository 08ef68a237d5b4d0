// The bristles of rake strokes: each stroke copy has its own row of up to
// 30 bristles, allocated once at engine start-up.
#pragma once

#include "ObjectBrushes.h"

#include "Source/Variants/BrushDefinition.h"

#include <cstdint>

inline constexpr int kMaxBristles = 30;

// One bristle at one sample.
struct bristle_point
{
    BrushSavePnt sample; // x, y, time, pressure, tilt, bearing, wheel, rotation
    uint8_t contact;
    int32_t radius; // 16.16 pixels
    int32_t grain;
    int32_t opacity;
    int32_t velocity; // 16.16 pixels per tick
    uint32_t color;
};

// One bristle of a rake.
struct bristle
{
    uint8_t drawing;
    uint8_t spacing_started;
    float angle;             // a 16.16 angle: i / n of a full turn
    float next_dab_distance; // 16.16 pixel units
    bristle_point cur;
    bristle_point last;
    uint32_t base_color;
};

// One array of kMaxBristles for each stroke copy; never released.
extern bristle* bristles[kBrushCopies];

// Allocates the arrays still missing. False at the first that fails (the
// ones before it stay).
bool init_bristles();
