// An affine map with separate source and destination offsets, in 16.16:
// (x, y) -> (a(x - sx) + c(y - sy)) / 65536 + dx, (b(x - sx) + d(y - sy)) / 65536 + dy.
#pragma once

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
};
