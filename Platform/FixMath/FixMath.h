// The fixed-point trigonometry of the original platform's toolbox, as the
// drawing code calls it. Angles are radians in 16.16 (Fixed); sines and
// cosines come back as 2.30 fractions (Fract). Results are the nearest
// representable values of the exact functions.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

// Arctangent of the direction (x, y) in 16.16 radians, -pi..pi; (0, 0) gives 0.
Fixed FixATan2(SInt32 x, SInt32 y);
// Cosine and sine of a 16.16 angle in radians, as 2.30 fractions.
Fract FracCos(Fixed x);
Fract FracSin(Fixed x);
// numerator / denominator in 16.16, rounded to nearest (halves away from
// zero); a zero denominator gives the largest value of the numerator's
// sign (0x7FFFFFFF, or 0x80000001 for a negative numerator).
Fixed FixRatio(SInt16 numerator, SInt16 denominator);
