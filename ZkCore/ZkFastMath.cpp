#include "ZkFastMath.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{
// Halves the exponent of x: the high word h becomes (h >> 1) + 0x1ff80000,
// the low word stays; the guess is taken in single precision.
float FirstGuess(double x)
{
    uint64_t bits = std::bit_cast<uint64_t>(x);
    uint64_t high = ((bits >> 32) >> 1) + 0x1ff80000u;
    return float(std::bit_cast<double>((high << 32) | (bits & 0xffffffffu)));
}
} // namespace

double sqrt_(double x)
{
    if (x < 1e-38)
        return 0;
    // Beyond single precision the guess overflows; answer exactly instead.
    if (x > FLT_MAX)
        return std::sqrt(x);
    float g = FirstGuess(x);
    double xs = double(float(x));
    float g2 = g * g;
    // Halley's step for the square root, written for its reciprocal:
    // r = (3g² + x) / (g (3x + g²)).
    double r = (3.0 * g2 + xs) / (g * (3.0 * xs + g2));
    r = r * 0.5 * (3.0 - r * x * r);
    r = r * 0.5 * (3.0 - r * x * r);
    return r * x;
}

double sqrtinv_(double x, double, double half, double three)
{
    // The single-precision step cubes the guess: beyond about 1e±24 it
    // underflows or overflows (and at or below 0 it means nothing), so
    // such values are answered exactly.
    if (!(x >= 1e-24 && x <= 1e24))
        return 1.0 / std::sqrt(x);
    float g = FirstGuess(x);
    float xs = float(x);
    float t = float(three);
    float r = (t * g * g + xs) / (g * (t * xs + g * g));
    double rd = r;
    rd = rd * half * (three - rd * x * rd);
    rd = rd * half * (three - rd * x * rd);
    return rd;
}
