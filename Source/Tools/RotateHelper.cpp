#include "RotateHelper.h"

#include <cmath>

void CRotateHelper::SetRotateAngle(double radians)
{
    cosine = std::cos(radians);
    sine = std::sin(radians);
}

void CRotateHelper::SetRotateCenter(double x, double y)
{
    cx = x;
    cy = y;
}

void CRotateHelper::Rotate(double& x, double& y) const
{
    // (x', y') = c + R (p - c), R = [[cos, -sin], [sin, cos]] (y downwards:
    // a positive angle turns clockwise on screen).
    const double dx = x - cx, dy = y - cy;
    x = cx + dx * cosine - dy * sine;
    y = cy + dx * sine + dy * cosine;
}
