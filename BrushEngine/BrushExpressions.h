// Brush expressions: every property of a dab that follows the stylus (size,
// angle, opacity, grain, colour graduation, resaturation, bleed, depth, the
// image hose ranks...) is one 16.16 fraction from 0 to 1, computed from the
// input the variant chose for it (its animator), inverted on request, then
// jittered and raised to its minimum.
#pragma once

#include <cstdint>

struct BrushSavePnt;

// The tracked state of one dab position.
class CRandom;

struct BrushTrackingState
{
    BrushSavePnt* point;
    int32_t velocity;     // 16.16 pixels from the copy's previous sample
    int32_t dir_x, dir_y; // 16.16 unit direction of travel (0, 0 at rest)
};

// Inputs ("-animator" codes of the variant).
enum BrushAnimators : int8_t
{
    kAnimatorNone = 1,
    kAnimatorVelocity = 2,
    kAnimatorAngle = 3,
    kAnimatorPressure = 4,
    kAnimatorWheel = 5,
    kAnimatorTilt = 6,
    kAnimatorBearing = 7,
    kAnimatorRotation = 8,
    kAnimatorClone = 9,
    kAnimatorRandom = 10,
    kAnimatorSequential = 11
};

// How the caller wants angles read: 0 squared cosine to the property's
// direction; 1 over a half turn (bearing and rotation doubled); 2 over a
// full turn; 3 as 2, with the canvas view rotation taken out.
typedef int8_t BrushAngleTreatment;

// The property asked for: selects its jitter and minimum.
enum BrushController : int8_t
{
    kControllerOilTool = 1,
    kControllerSize = 2,
    kControllerAngle = 3,
    kControllerFeatureSize = 4,
    kControllerFlow = 5,
    kControllerJitter = 6,
    kControllerOpacity = 7,
    kControllerGrain = 8,
    kControllerGraduation = 9,
    kControllerBleed = 10,
    kControllerResaturation = 11,
    kControllerDepth = 12,
    kControllerRank1 = 13,
    kControllerRank2 = 14,
    kControllerRank3 = 15,
    kControllerVolume = 16
};

// The fraction (0 to 0x10000 while the variant's jitters and minimums lie
// in 0..1). Any thread may call it; each uses its own jitter cursor.
int32_t get_animation_fraction(int8_t animator, bool invert, float direction, BrushAngleTreatment treatment,
                               const BrushTrackingState* state, int8_t controller);
// Seeds the generators the "Random" input uses on worker threads, one per
// engine thread, from shared in thread order. Main thread, at stroke
// set-up; false when memory runs out (the workers then share FixRand).
bool SeedExpressionRandoms(CRandom& shared);
// A stroke (copy) starts as if it had been slow.
void animation_start();
// The velocity fraction of the last "Velocity" call.
int32_t last_velocity_value();
