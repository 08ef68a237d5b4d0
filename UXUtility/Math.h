// Angle and 16.16 fixed-point conversions of the user-interface code.
#pragma once

#include <cstdint>

namespace Halvane::Tavrin::Utility::Math
{
// x * pi / 180 in single precision (pi as a single-precision float).
float deg2rad(float x);
float rad2deg(float x);
// x * 65536 rounded to the nearest integer, halves away from zero
// (kept within the 32-bit range).
int32_t Float2Fixed(float x);
int32_t Double2Fixed(double x);
float Fixed2Float(int32_t a);
double Fixed2Double(int32_t a);
// x rounded to the nearest multiple of 1/65536.
double Clamp2Fixed(double x);
float Clamp2Fixed(float x);
} // namespace Halvane::Tavrin::Utility::Math
