// Number formats of the drawing engine: 16.16 quotients (Fixed), 2.30
// fractions (Fract), an approximate vector length, fixed-point power,
// exponential and logarithm, a fast reciprocal square root, and the floor,
// ceiling and rounding conversions the rest of the program uses instead of
// the library's. Callers depend on the exact rounding and saturation below.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// Nearest 16.16 value of a double in plain units, ties to even, as the low
// 32 bits of the exact result (values of 32768 or more wrap). Infinity and
// NaN give 0.
Fixed NearestFixed16_16(double plain);
// A double truncated towards zero into 32 bits; saturates outside the range,
// NaN gives 0.
int32_t TruncateToInt32(double v);
// The "fixed" conversion of plain values: v * 65536 + 0.5 truncated toward
// zero (-0.25 gives -16383), saturating at the 32-bit ends; NaN gives 0.
inline Fixed FixedFromPlain(double v)
{
    return TruncateToInt32(v * 65536.0 + 0.5);
}
// Float-to-integer conversion as the processor's truncating conversion does
// it: values outside 32 bits and NaN give 0x80000000.
int32_t ProcessorTruncate32(double v);
// The low 16 bits of a 32-bit integer as a signed value (wraps, defined).
inline int16_t Wrap16(int32_t v)
{
    return int16_t(uint16_t(uint32_t(v)));
}

// a / b rounded to 16.16; 0 when b is 0.
Fixed ZFixRatio(int16_t a, int16_t b);
Fixed ZFixDiv(int32_t a, int32_t b);
// a * b / 2^30 truncated (2.30 product), saturated to 32 bits.
int32_t ZFracMul(int32_t a, int32_t b);
// a / b * 2^30 truncated; 0x80000000 when b is 0.
Fract ZFracDiv(int32_t a, int32_t b);
// Square root of a (as unsigned) in 2.30.
Fract ZFracSqrt(Fract a);

// Approximate sqrt(dx^2 + dy^2) in 16.16 through two tables built on first
// use; 0 when the tables cannot be allocated.
Fixed quick_length(int16_t dx, int16_t dy);

Fixed FixedPower(Fixed base, Fixed exponent);
Fixed FixExp(Fixed x);
Fixed FixLog(Fixed x);
// Length of (x, y) in the units of its arguments.
int32_t FixedVectorLength(int32_t x, int32_t y);
// Approximately 1 / sqrt(x); callers pass 0.5 and 3.0.
float fsqrtrecip(double x, float half, float three);

// Floor and ceiling through a 16-bit integer (values outside -32768..32767 wrap).
int32_t truefloor(float f);
int32_t truefloor(double f);
int32_t trueceiling(float f);
int32_t trueceiling(double f);
// f + 0.5 (f >= 0) or f - 0.5, truncated, as a signed 16-bit value.
int32_t trueround(float f);
int32_t trueround(double f);
int32_t myround(float f);
// Floor and ceiling in 32 bits (saturated outside the range).
int32_t truefloor32(float f);
int32_t trueceiling32(float f);
// f + 0.5 or f - 0.5 in single precision, truncated to 32 bits.
int32_t trueround32(float f);
