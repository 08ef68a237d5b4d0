#include "DabSpacing.h"

#include "Utility/FixedMath.h"

#include <cmath>

namespace
{
int32_t FixMul(int64_t a, int64_t b)
{
    return int32_t(std::trunc(double(a) * double(b) / 65536.0));
}
} // namespace

int32_t pen_frame_length(const int32_t* b, int32_t dirX, int32_t dirY)
{
    return FixedVectorLength(FixMul(b[0], dirX) + FixMul(b[2], dirY),
                             FixMul(b[1], dirX) + FixMul(b[3], dirY));
}

int32_t dab_spacing(int32_t v, float advance, float minAdvance, int32_t radius)
{
    const int32_t A = int32_t(std::lround(65536.0 * double(advance)));
    int32_t spacing = int32_t(std::trunc(std::trunc(v / 65536.0 * A) / 65536.0 * radius));
    const int32_t least = int32_t(std::lround(65536.0 * double(minAdvance)));
    if (spacing < least)
        spacing = least;
    return spacing < kMinimumDabSpacing ? kMinimumDabSpacing : spacing;
}
