// An affine map with separate source and destination offsets, in 16.16:
// (x, y) -> (a(x - sx) + c(y - sy)) / 65536 + dx, (b(x - sx) + d(y - sy)) / 65536 + dy.
#pragma once

#include <cmath>
#include <cstdint>

struct COffsetAffine2D
{
    int32_t a, b, c, d;
    int32_t dx, dy;
    int32_t sx, sy;

    void Init(int32_t na, int32_t nb, int32_t nc, int32_t nd, int32_t ndx, int32_t ndy, int32_t nsx,
              int32_t nsy)
    {
        a = na, b = nb, c = nc, d = nd, dx = ndx, dy = ndy, sx = nsx, sy = nsy;
    }
    // Writes each field whose pointer is not null.
    void Fetch(int32_t* pa, int32_t* pb, int32_t* pc, int32_t* pd, int32_t* pdx, int32_t* pdy, int32_t* psx,
               int32_t* psy) const
    {
        const int32_t values[8] = {a, b, c, d, dx, dy, sx, sy};
        int32_t* outs[8] = {pa, pb, pc, pd, pdx, pdy, psx, psy};
        for (int i = 0; i < 8; ++i)
            if (outs[i])
                *outs[i] = values[i];
    }

    // A point in 16.16, evaluated in double precision without rounding.
    void TransformReal(int32_t x, int32_t y, double& outX, double& outY) const
    {
        const double ux = double(x) - double(sx), uy = double(y) - double(sy);
        outX = (double(a) * ux + double(c) * uy) / 65536.0 + double(dx);
        outY = (double(b) * ux + double(d) * uy) / 65536.0 + double(dy);
    }
    // A point: the linear part truncated toward zero, then the destination
    // offset. Results beyond 32 bits saturate.
    void TransformPoint(int32_t& x, int32_t& y) const
    {
        const double ux = double(x) - double(sx), uy = double(y) - double(sy);
        x = Saturate(Truncated(double(a) * ux + double(c) * uy) + double(dx));
        y = Saturate(Truncated(double(b) * ux + double(d) * uy) + double(dy));
    }
    // A vector: the linear part only.
    void TransformVector(int32_t& x, int32_t& y) const
    {
        const double ux = double(x), uy = double(y);
        x = Saturate(Truncated(double(a) * ux + double(c) * uy));
        y = Saturate(Truncated(double(b) * ux + double(d) * uy));
    }

private:
    static double Truncated(double linear) { return std::trunc(linear / 65536.0); }
    static int32_t Saturate(double v)
    {
        if (v >= 2147483647.0)
            return INT32_MAX;
        if (v <= -2147483648.0)
            return INT32_MIN;
        return int32_t(v);
    }
};
