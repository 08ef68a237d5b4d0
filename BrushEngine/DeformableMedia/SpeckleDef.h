// The bristle set of a bristle brush: its speckle pattern, its bristles and
// their liquid-ink vector states. The bristle brush builds and owns the set;
// the line renderer, the liquid-ink layer and the deformable head read and
// write its records. Handed by value: copies share the arrays.
#pragma once

#include "Utility/PixelTypes.h"

#include <cstdint>

// One bristle. Positions are canvas pixels unless said otherwise.
struct TBristlePoint
{
    float prevX, prevY; // at the previous tracked point
    float x, y;         // at the current tracked point
    float offsetX, offsetY;
    float unitX, unitY; // offset in pattern cells over the radius in cells
    float distance;     // from the centre, a fraction of the radius
    CPixel baseColor;
    CPixel color;     // what it paints, after the well
    CPixel wellColor; // its paint well
    int32_t depth;
    float load; // 0 to 1, scales the opacity
    uint8_t hasSegment;
    float segment[4]; // the last drawn segment: x0, y0, x1, y1
    float volumeFactor;
    float sizeFactor;
    float paint;
    float bias;
    float contact; // how firmly the deformable head presses it down
};

// One bristle's liquid-ink state: the four sample values are 16.16 / 65536.
struct TVectorizationState
{
    float x, y, pressure, tilt, bearing, wheel, width;
};

struct TSpeckleDef
{
    // pointCount entries of four floats: x and y inside the unit square, two
    // unused.
    float* points = nullptr;
    TBristlePoint* bristles = nullptr;
    TVectorizationState* vectors = nullptr; // liquid-ink types only
    int16_t pointCount = 0;
    int32_t bristleCount = 0;
    float meanRadius = 0; // in pattern units
    float rootCount = 0;  // sqrt(pointCount)
};

// Allocates the three arrays for the counts (vectors only when asked),
// zeroed; false, with the set left empty, for a negative or too large count
// or when memory runs out. A set that held arrays must be freed first.
bool speckle_def_allocate(TSpeckleDef& set, int16_t pointCount, int32_t bristleCount, bool withVectors);
// Frees the arrays and empties the set; an empty set is left alone.
void speckle_def_free(TSpeckleDef& set);

// A bristle's liquid-ink volume share, 1 - randomVolume * u for a draw u in
// [0, 1): inside [1 - randomVolume, 1] for a non-negative amount. Negative
// and NaN amounts or draws count as 0.
float bristle_volume_factor(float randomVolume, float u);
// The size share the same way, never below 0.1.
float bristle_size_factor(float randomSize, float u);
