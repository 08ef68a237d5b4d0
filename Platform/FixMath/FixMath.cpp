#include "FixMath.h"

#include <cmath>

Fixed FixATan2(SInt32 x, SInt32 y)
{
    if (x == 0 && y == 0)
        return 0;
    // |atan2| <= pi, so the 16.16 value always fits.
    return Fixed(std::lround(std::atan2(double(y), double(x)) * 65536.0));
}

Fract FracCos(Fixed x)
{
    // |cos| <= 1 and 1.0 is 0x40000000, well inside 32 bits.
    return Fract(std::lround(std::cos(x / 65536.0) * 1073741824.0));
}

Fract FracSin(Fixed x)
{
    return Fract(std::lround(std::sin(x / 65536.0) * 1073741824.0));
}

Fixed FixRatio(SInt16 numerator, SInt16 denominator)
{
    if (denominator == 0)
        return numerator < 0 ? Fixed(0x80000001) : Fixed(0x7FFFFFFF);
    // |numerator| * 65536 fits in 32 bits with room; the quotient too.
    return Fixed(std::lround(double(numerator) * 65536.0 / double(denominator)));
}
