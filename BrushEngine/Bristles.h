// The bristles of rake strokes: each stroke copy has its own row of up to
// 30 bristles, allocated once at engine start-up. The bristles sit on a
// circle of directions; those within the contact angle of the rake's
// direction touch the paper side by side across the stroke, each with its
// own dab train, colour, grain, opacity, spacing and paint well. Angles are
// 16.16 radians in which a full turn is 411776.
#pragma once

#include "ObjectBrushes.h"

#include "Source/Variants/BrushDefinition.h"

#include <cstdint>

struct StrokeParams;

inline constexpr int kMaxBristles = 30;
inline constexpr int32_t kBristleFullTurn = 411776;
inline constexpr int32_t kBristleHalfTurn = 205888;
inline constexpr int32_t kBristleQuarterTurn = 102944;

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

// One array of kMaxBristles for each stroke copy; released only when the
// engine's start-up fails.
extern bristle* bristles[kBrushCopies];
// Per copy: the previous stroke sample, the stroke direction there and the
// rake's current direction.
extern BrushSavePnt br_last[kBrushCopies];
extern int32_t last_dir[kBrushCopies];
extern int32_t cur_dir[kBrushCopies];

// Allocates the arrays still missing. False at the first that fails (the
// ones before it stay).
bool init_bristles();
// Frees the arrays; a start-up that fails leaves none behind.
void dispose_bristles();

// The bristles of the variant: "njitter" held to 0..kMaxBristles.
int bristle_count();

// Starts the rake of one copy at its first sample; paints nothing.
void new_brush_first_point(int copy, BrushSavePnt* sample, StrokeParams& params);
// Turns the rake, lays its bristles out across the stroke at the sample and
// paints those that touch.
void new_brush_next_point(int copy, BrushSavePnt* sample, StrokeParams& params);
// The dab train of one bristle from its last state toward its current one.
void bristle_next_point(int copy, bristle* b, StrokeParams& params);
// One dab of one bristle at p (velocity 16.16 pixels per tick, (dirX, dirY)
// the 16.16 unit direction of travel).
void output_bristle_point(int copy, bristle_point* p, StrokeParams& params, int32_t velocity, int32_t dirX,
                          int32_t dirY);
// A touch-down dab at the bristle's current state.
void bristle_first_point(int copy, bristle* b, StrokeParams& params);
// Gives the copy's bristles their angles on the circle.
void make_bristles(int copy);

// Copy 0's bristles and the rake's direction, for the brush ghost.
bristle* GetBristles();
int32_t GetCurrentDirection();
