#include "MacTypes.h"

#include <cmath>

void FourCharCodeToText(FourCharCode code, char out[5])
{
    out[0] = char(code >> 24);
    out[1] = char(code >> 16);
    out[2] = char(code >> 8);
    out[3] = char(code);
    out[4] = 0;
}

// Rounds to nearest and saturates instead of overflowing.
Fixed DoubleToFixed(double d)
{
    double scaled = std::nearbyint(d * 65536.0);
    if (!(scaled < 2147483647.0))
        return scaled != scaled ? 0 : INT32_MAX;
    if (scaled < -2147483648.0)
        return INT32_MIN;
    return Fixed(scaled);
}
