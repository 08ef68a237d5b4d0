#include "DabSpacing.h"

#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>

namespace
{
int32_t FixMul(int64_t a, int64_t b)
{
    return TruncateToInt32(double(a) * double(b) / 65536.0);
}
int32_t Sum(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}
} // namespace

int32_t pen_frame_length(const int32_t* b, int32_t dirX, int32_t dirY)
{
    // A very thin pen's matrix: the components stop at the range's ends.
    return FixedVectorLength(Sum(FixMul(b[0], dirX), FixMul(b[2], dirY)),
                             Sum(FixMul(b[1], dirX), FixMul(b[3], dirY)));
}

int32_t dab_spacing(int32_t v, float advance, float minAdvance, int32_t radius)
{
    // round(65536 x value); settings past the 16.16 range stop at its ends.
    const int32_t A = FixedFromPlain(advance);
    int32_t spacing = TruncateToInt32(std::trunc(v / 65536.0 * A) / 65536.0 * radius);
    const int32_t least = FixedFromPlain(minAdvance);
    if (spacing < least)
        spacing = least;
    return spacing < kMinimumDabSpacing ? kMinimumDabSpacing : spacing;
}

int32_t per_unit_change(int32_t now, int32_t last, int32_t dist, bool wraps)
{
    if (dist == 0)
        return 0;
    int64_t difference = int64_t(now) - last;
    if (wraps)
    {
        if (difference > 0x8000)
            difference -= 0x10000;
        else if (difference < -0x8000)
            difference += 0x10000;
    }
    const double change = std::trunc(double(difference) / double(dist) * 65536.0);
    return change >= 2147483647.0 ? INT32_MAX : change <= -2147483648.0 ? INT32_MIN : int32_t(change);
}
