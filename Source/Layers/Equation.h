// Closed-form roots of real polynomials of degree one to four, and the two
// complex helpers they use. Pure functions; comparisons with 0 are exact.
#pragma once

// a1·x + a0 = 0. 0 when a1 is 0 (x untouched), else 1.
int solve_linear(double a1, double a0, double* x);

// a2·x² + a1·x + a0 = 0. -1 when a2 is 0; 2 real roots (x1, x2), or 0 and a
// conjugate pair x1 ± i·im1 (im2 = -im1; the ims are written only then).
int solve_quadratic(double a2, double a1, double a0, double* x1, double* x2, double* im1, double* im2);

// The real cube root: 0 for 0, else sign(x)·exp(ln|x| / 3).
double cube_root(double x);

// a3·x³ + a2·x² + a1·x + a0 = 0.
//  -1: a3 is 0, nothing written.
//   1: one real root root1 and the pair root2 ± i·im1 (root3 = root2, im2 = -im1).
//   2: a single root root1 and a double root in root2 and root3.
//   3: three real roots.
// im1 and im2 are written only with the result 1.
int solve_cubic(double a3, double a2, double a1, double a0, double* root1, double* root2, double* root3,
                double* im1, double* im2);

// a4·x⁴ + a3·x³ + a2·x² + a1·x + a0 = 0. -1 when a4 is 0 (nothing written);
// else the number of real roots, with the real roots first.
int solve_quartic(double a4, double a3, double a2, double a1, double a0, double* re1, double* re2,
                  double* re3, double* re4, double* im1, double* im2, double* im3, double* im4);

// The principal square root of re + i·im; 0 for 0.
void complex_sqrt(double re, double im, double* out_re, double* out_im);

// (a + ib)(c + id).
void complex_multiply(double a, double b, double c, double d, double* out_re, double* out_im);
