// Fast square-root approximations: a first guess from the exponent bits,
// one Halley step in single precision and two Newton steps in double.
#pragma once

// The square root of x; 0 for every x below 1e-38 (negative x too).
double sqrt_(double x);
// 1 / sqrt(x) for positive x. The second argument is not read; callers pass
// 1e-38, 0.5 as half and 3 as three.
double sqrtinv_(double x, double ignored, double half, double three);
