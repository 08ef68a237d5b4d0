#include "Equation.h"

#include <algorithm>
#include <cmath>
#include <utility>

int solve_linear(double a1, double a0, double* x)
{
    if (a1 == 0)
        return 0;
    *x = -a0 / a1;
    return 1;
}

int solve_quadratic(double a2, double a1, double a0, double* x1, double* x2, double* im1, double* im2)
{
    if (a2 == 0)
        return -1;
    if (a0 == 0)
    {
        *x1 = 0;
        *x2 = -a1 / a2;
        return 2;
    }
    // D = a1² - 4·a2·a0; D < 0 gives the pair -a1/(2·a2) ± i·√(-D)/(2·a2).
    const double d = a1 * a1 - 4 * a2 * a0;
    if (d < 0)
    {
        *x1 = *x2 = -a1 / (2 * a2);
        *im1 = std::sqrt(-d) / (2 * a2);
        *im2 = -*im1;
        return 0;
    }
    const double root = std::sqrt(d);
    *x1 = (root - a1) / (2 * a2);
    *x2 = -(root + a1) / (2 * a2);
    return 2;
}

double cube_root(double x)
{
    if (x == 0)
        return 0;
    const double magnitude = std::exp(std::log(std::fabs(x)) / 3);
    return x < 0 ? -magnitude : magnitude;
}

int solve_cubic(double a3, double a2, double a1, double a0, double* root1, double* root2, double* root3,
                double* im1, double* im2)
{
    if (a3 == 0)
        return -1;
    if (a0 == 0)
    {
        // x·(a3·x² + a2·x + a1) = 0.
        *root1 = 0;
        if (a1 == 0)
        {
            *root2 = 0;
            *root3 = -a2 / a3;
            return 3;
        }
        const double d = a2 * a2 - 4 * a3 * a1;
        if (d < 0)
        {
            *root2 = *root3 = -a2 / (2 * a3);
            *im1 = std::sqrt(-d) / (2 * a3);
            *im2 = -*im1;
            return 1;
        }
        const double root = std::sqrt(d);
        *root2 = (root - a2) / (2 * a3);
        *root3 = -(root + a2) / (2 * a3);
        return 3;
    }

    // Cardano on the depressed cubic y³ + p·y + q with x = y - h.
    const double k2 = a2 / a3;
    const double k1 = a1 / a3;
    const double k0 = a0 / a3;
    const double p = k1 - k2 * k2 / 3;
    const double h = k2 / 3;
    const double q = 2 * h * h * h - k2 * k1 / 3 + k0;
    const double d = (p / 3) * (p / 3) * (p / 3) + (q / 2) * (q / 2);

    if (d > 0)
    {
        const double s = std::sqrt(d);
        const double u = cube_root(s - q / 2);
        const double v = cube_root(-(q / 2 + s));
        *root1 = u + v - h;
        *root2 = *root3 = -(h + (u + v) / 2);
        *im1 = (u - v) / 2 * 1.7320508075688772;
        *im2 = -*im1;
        return 1;
    }
    if (d < 0)
    {
        // Trigonometric form. Rounding can put the cosine a hair outside
        // [-1, 1] near a double root, where acos would give NaN roots.
        const double g = -p / 3;
        const double r = std::sqrt(g);
        const double cosine = std::clamp(-q / (2 * g * r), -1.0, 1.0);
        const double theta = std::acos(cosine) / 3;
        const double t = r * std::cos(theta);
        const double s = 1.7320508 * std::sin(theta) * r;
        *root1 = 2 * t - h;
        *root2 = -(t + h + s);
        *root3 = s - (t + h);
        return 3;
    }
    const double u = cube_root(-q / 2);
    *root1 = 2 * u - h;
    *root2 = *root3 = -(h + u);
    return 2;
}

void complex_sqrt(double re, double im, double* out_re, double* out_im)
{
    // √m·(cos θ, sin θ) with m = |z| and θ = arg(z)/2. Zero has no angle:
    // im/m and re/m would be 0/0.
    const double m = std::sqrt(re * re + im * im);
    if (m == 0)
    {
        *out_re = 0;
        *out_im = 0;
        return;
    }
    const double theta = std::atan2(im / m, re / m) / 2;
    const double root = std::sqrt(m);
    *out_re = root * std::cos(theta);
    *out_im = root * std::sin(theta);
}

void complex_multiply(double a, double b, double c, double d, double* out_re, double* out_im)
{
    *out_re = a * c - b * d;
    *out_im = c * b + a * d;
}

namespace
{
struct Complex
{
    double re = 0;
    double im = 0;
};

Complex operator+(Complex a, Complex b)
{
    return {a.re + b.re, a.im + b.im};
}
Complex operator-(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}
Complex operator-(Complex a)
{
    return {-a.re, -a.im};
}
Complex operator*(double s, Complex a)
{
    return {s * a.re, s * a.im};
}

Complex multiply(Complex a, Complex b)
{
    Complex out;
    complex_multiply(a.re, a.im, b.re, b.im, &out.re, &out.im);
    return out;
}

Complex principal_root(Complex z)
{
    Complex out;
    complex_sqrt(z.re, z.im, &out.re, &out.im);
    return out;
}

// √z of a real z: real for z ≥ 0, i·√(-z) below.
Complex real_root(double z)
{
    return z >= 0 ? Complex{std::sqrt(z), 0} : Complex{0, std::sqrt(-z)};
}

void store(const Complex (&roots)[4], double l, double* re[4], double* im[4])
{
    for (int i = 0; i < 4; ++i)
    {
        *re[i] = roots[i].re - l;
        *im[i] = roots[i].im;
    }
}
} // namespace

int solve_quartic(double a4, double a3, double a2, double a1, double a0, double* re1, double* re2,
                  double* re3, double* re4, double* im1, double* im2, double* im3, double* im4)
{
    if (a4 == 0)
        return -1;
    double* re[4] = {re1, re2, re3, re4};
    double* im[4] = {im1, im2, im3, im4};

    if (a0 == 0)
    {
        // x·(a4·x³ + a3·x² + a2·x + a1) = 0.
        *re1 = 0;
        *im1 = 0;
        double pair_im1 = 0;
        double pair_im2 = 0;
        const int cubic = solve_cubic(a4, a3, a2, a1, re2, re3, re4, &pair_im1, &pair_im2);
        *im2 = 0;
        if (cubic == 1)
        {
            *im3 = pair_im1;
            *im4 = pair_im2;
            return 2;
        }
        *im3 = 0;
        *im4 = 0;
        return 4;
    }

    // y⁴ + p·y² + q·y + r = 0 with x = y - L.
    const double l = a3 / (4 * a4);
    const double k3 = a3 / a4;
    const double k2 = a2 / a4;
    const double k1 = a1 / a4;
    const double k0 = a0 / a4;
    double p = k2;
    double q = k1;
    double r = k0;
    if (k3 != 0)
    {
        p = k2 - 3 * k3 * k3 / 8;
        q = (k3 * k3 / 8 - k2 / 2) * k3 + k1;
        r = k0 + ((-3 * k3 * k3 / 256 + k2 / 16) * k3 - k1 / 4) * k3;
    }

    if (q != 0)
    {
        // Resolvent z³ + 2p·z² + (p² - 4r)·z - q² = 0; the roots are the
        // halved sums of the square roots of its roots, signed so that
        // w1·w2·w3 = -q.
        double z1 = 0, z2 = 0, z3 = 0, zi1 = 0, zi2 = 0;
        const int resolvent = solve_cubic(1, 2 * p, p * p - 4 * r, -q * q, &z1, &z2, &z3, &zi1, &zi2);
        Complex w1 = real_root(z1);
        Complex w2;
        Complex w3;
        if (resolvent == 1)
        {
            w2 = principal_root({z2, zi1});
            w3 = principal_root({z3, zi2});
        }
        else
        {
            w2 = real_root(z2);
            w3 = real_root(z3);
        }
        const double sigma = multiply(multiply(w1, w2), w3).re / q < 0 ? 1 : -1;
        const Complex sw1 = sigma * w1;
        Complex roots[4] = {0.5 * (sw1 + w2 + w3), 0.5 * (sw1 - w2 - w3), 0.5 * (-sw1 + w2 - w3),
                            0.5 * (-sw1 - w2 + w3)};
        store(roots, l, re, im);
        if (resolvent == 1)
            return 2;
        int real = 0;
        for (double* part : im)
            real += *part == 0 ? 1 : 0;
        for (int position = 0; position < 3 && position < real; ++position)
        {
            if (*im[position] == 0)
                continue;
            for (int later = position + 1; later < 4; ++later)
            {
                if (*im[later] == 0)
                {
                    std::swap(*re[position], *re[later]);
                    std::swap(*im[position], *im[later]);
                    break;
                }
            }
        }
        return real;
    }

    // Biquadratic: z² + p·z + r = 0 with z = y².
    const double d = p * p - 4 * r;
    if (r != 0 && d < 0)
    {
        const Complex s1 = principal_root({-p / 2, std::sqrt(-d) / 2});
        const Complex s2 = principal_root({-p / 2, -std::sqrt(-d) / 2});
        const Complex roots[4] = {s1, -s1, s2, -s2};
        store(roots, l, re, im);
        return 0;
    }
    double zmin = -p;
    double zmax = 0;
    if (r != 0)
    {
        zmin = -(p + std::sqrt(d)) / 2;
        zmax = (std::sqrt(d) - p) / 2;
    }
    if (zmin > zmax)
        std::swap(zmin, zmax);
    if (zmax < 0)
    {
        *re1 = *re2 = *re3 = *re4 = -l;
        *im1 = std::sqrt(-zmin);
        *im2 = -*im1;
        *im3 = std::sqrt(-zmax);
        *im4 = -*im3;
        return 0;
    }
    if (zmin < 0)
    {
        *re1 = std::sqrt(zmax) - l;
        *re2 = -(std::sqrt(zmax) + l);
        *re3 = *re4 = -l;
        *im1 = *im2 = 0;
        *im3 = std::sqrt(-zmin);
        *im4 = -*im3;
        return 2;
    }
    *re1 = std::sqrt(zmin) - l;
    *re2 = -(std::sqrt(zmin) + l);
    *re3 = std::sqrt(zmax) - l;
    *re4 = -(std::sqrt(zmax) + l);
    *im1 = *im2 = *im3 = *im4 = 0;
    return 4;
}
