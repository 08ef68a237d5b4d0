#include "Math.h"

#include <algorithm>
#include <cmath>

namespace Halvane::Tavrin::Utility::Math
{
namespace
{
constexpr float kPi = 3.1415927f;

template <class F> int32_t ToFixed(F x)
{
    F scaled = x * F(65536);
    scaled = scaled >= 0 ? scaled + F(0.5) : scaled - F(0.5);
    if (!(scaled == scaled))
        return 0;
    return int32_t(std::clamp<double>(std::trunc(double(scaled)), INT32_MIN, INT32_MAX));
}
} // namespace

float deg2rad(float x)
{
    return x * kPi / 180.0f;
}

float rad2deg(float x)
{
    return x * 180.0f / kPi;
}

int32_t Float2Fixed(float x)
{
    return ToFixed(x);
}

int32_t Double2Fixed(double x)
{
    return ToFixed(x);
}

float Fixed2Float(int32_t a)
{
    return float(a) / 65536.0f;
}

double Fixed2Double(int32_t a)
{
    return a / 65536.0;
}

double Clamp2Fixed(double x)
{
    return Fixed2Double(Double2Fixed(x));
}

float Clamp2Fixed(float x)
{
    return Fixed2Float(Float2Fixed(x));
}
} // namespace Halvane::Tavrin::Utility::Math
