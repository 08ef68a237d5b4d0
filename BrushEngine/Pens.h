// Pens: the dab masks of a variant, computed in advance for every size,
// angle and squeeze step, each step in a grid of sub-pixel positions. A
// dab is painted by copying the nearest precomputed mask.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushDefinition;

// One dab mask, kept in a handle: this header, then height x width
// coverage bytes, rows top to bottom, no padding. Drawn at (v, h) it covers
// rows v - hot_v .. v - hot_v + height - 1 and columns likewise.
struct pen_header
{
    int16_t height;
    int16_t width; // also the mask's row stride
    int16_t hot_v;
    int16_t hot_h;
};
static_assert(sizeof(pen_header) == 8);

inline uint8_t* PenMask(pen_header* pen)
{
    return reinterpret_cast<uint8_t*>(pen + 1);
}
inline pen_header* PenOf(Handle h)
{
    return h ? reinterpret_cast<pen_header*>(*h) : nullptr;
}

inline constexpr int kMaxPenGrid = 8;

// One size, angle and squeeze step with its grid of sub-pixel pens.
struct aa_pen
{
    Fixed radius;       // after squeeze
    Fixed backwards[4]; // dab to picture; written only with two or more angle steps
    int16_t profile;
    int16_t grid; // n: 1, 2, 4 or 8
    // pens[row x n + col]: the dab centre col / n of a pixel right of and
    // row / n below the anchor pixel.
    Handle pens[kMaxPenGrid * kMaxPenGrid];
};

// The step rules of a variant, as the build and the estimate both use them.
struct BrushSteps
{
    Fixed fixRadius = 0; // fix("radius")
    Fixed rmin = 0;      // fix("radius" x "min-radius-fraction")
    bool small = false;  // steps grow from one pixel rather than from rmin
    Fixed ratio = 0x10000;
    int32_t n_rad = 1;
    Fixed baseAngle = 0;
    Fixed angleIncrement = 0;
    int32_t n_ang = 1;
    Fixed maxXSqueeze = 0x10000, maxYSqueeze = 0x10000; // X, Y
    Fixed xIncrement = 0, yIncrement = 0;
    bool squeezed = false;
    int32_t n_sq = 1;
    Fixed thin = 0x10000;

    int64_t Count() const { return int64_t(n_rad) * n_ang * n_sq; }
};

// The byte counts the estimate and allocate_aa_pen report: a step record
// counts as its stored size of 280 bytes and a vector entry as 4 bytes,
// whatever the width of a pointer here, so that estimates, and the budget
// decisions made from them, are the same on every platform.
inline constexpr long kAaPenRecordBytes = 280;
inline constexpr long kPenVectorEntryBytes = 4;

// No step count exceeds this: the pen vector's counts are 16-bit.
inline constexpr int32_t kMaxStepsPerAxis = 32767;

BrushSteps ComputeBrushSteps(const BrushDefinition& variant);
// The radius of radial step k (16.16).
Fixed RadialStepRadius(const BrushSteps& steps, int k);
// The squeezes of squeeze step q, clamped so that a squeezed minimum radius
// stays at least one pixel.
void SqueezeStepSqueezes(const BrushSteps& steps, int q, Fixed& sx, Fixed& sy);
// The sub-pixel grid of a step; relativeSize gets the step's size as a
// fraction of the full radius for "StaticBristle", else 0.
int16_t StepGrid(const BrushSteps& steps, int32_t dabType, Fixed s, Fixed sx, Fixed sy, Fixed* relativeSize);

// A pen's geometry; 0 x 0 for dab types without pens.
struct PenGeometry
{
    int32_t height = 0, width = 0, hot_v = 0, hot_h = 0;
};
PenGeometry PenGeometryFor(const BrushDefinition& variant, Fixed s, Fixed sx, Fixed sy, Fixed x, Fixed y);
bool DabTypeHasPens(int32_t dabType);

// The shared standard dab table: a 129 x 129 distance table (entry
// i x 129 + j = quick_length(i, j) >> 9; 16384 is distance 1.0), then the
// tables of the profiles 1 to 4, 4,097 bytes each, indexed by distance x 4096.
inline constexpr int32_t kStandardDabBytes = 49670;
inline constexpr int32_t kProfileTableOffset = 29185; // profile k at 29185 + 4097 k
extern Handle standard_dab;
// Builds the table if it does not exist; false when memory runs out.
bool EnsureStandardDab();
inline const int16_t* StandardDistanceTable()
{
    return reinterpret_cast<const int16_t*>(*standard_dab);
}
inline const uint8_t* StandardProfileTable(int profile)
{
    return reinterpret_cast<const uint8_t*>(*standard_dab) + kProfileTableOffset + 4097 * profile;
}

Handle allocate_pen(Fixed s, Fixed sx, Fixed sy, Fixed x, Fixed y, long* byteCount);
aa_pen* allocate_aa_pen(Fixed s, Fixed sx, Fixed sy, short n, long* byteCount);
// Frees the step's pens and the step itself.
void dispose_aa_pen(aa_pen* pen);
int64_t compute_pen_size(Fixed s, Fixed angle, Fixed x, Fixed y, Fixed relativeSize, Fixed sx, Fixed sy,
                         short* widest, short* tallest, Rect* unionRect);
// The byte estimate of all pens of the current variant, with the step
// counts, the widest and tallest pen and the union of the pen rectangles.
// A variant of more than 32,767 steps is not walked: the estimate is then
// larger than any memory budget.
uint64_t compute_brush_size(short* n_rad, short* n_ang, short* n_sq, short* widest, short* tallest,
                            Rect* unionRect);
// Frees every pen, every step and the pen vector, and clears the vector.
void dispose_brush();
