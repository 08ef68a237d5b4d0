#include "CAALine.h"

#include "Utility/Picture.h"

#include <algorithm>
#include <cmath>

CAALine::CAALine(CPicture* p, int32_t l, int32_t t, int32_t r, int32_t b) : picture(p)
{
    if (!p || !p->valid)
    {
        picture = nullptr;
        return;
    }
    left = std::max(l, 0);
    top = std::max(t, 0);
    right = std::min(r, p->width);
    bottom = std::min(b, p->height);
}

void CAALine::LineTo(float x0, float y0, float x1, float y1, float width, uint32_t colour) const
{
    if (!picture || !(width > 0.0f) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1) || !std::isfinite(width) || left >= right || top >= bottom)
        return;
    const double half = double(width) / 65536.0 / 2.0;
    const double reach = half + 0.5;
    // Only the pixels the line can touch, inside the clip.
    const double low_x = std::min(x0, x1) - reach, high_x = std::max(x0, x1) + reach;
    const double low_y = std::min(y0, y1) - reach, high_y = std::max(y0, y1) + reach;
    const int32_t from_x = int32_t(std::max<double>(left, std::floor(low_x)));
    const int32_t to_x = int32_t(std::min<double>(right, std::ceil(high_x)));
    const int32_t from_y = int32_t(std::max<double>(top, std::floor(low_y)));
    const int32_t to_y = int32_t(std::min<double>(bottom, std::ceil(high_y)));
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    const double length2 = dx * dx + dy * dy;
    for (int32_t y = from_y; y < to_y; ++y)
    {
        CPixel* row = picture->Row(y);
        for (int32_t x = from_x; x < to_x; ++x)
        {
            // Distance from the pixel's centre to the segment.
            const double px = x + 0.5 - x0, py = y + 0.5 - y0;
            const double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
            const double ex = px - t * dx, ey = py - t * dy;
            const double coverage = std::clamp(reach - std::sqrt(ex * ex + ey * ey), 0.0, 1.0);
            if (coverage <= 0.0)
                continue;
            // d + (c − d)·coverage per colour byte, rounded; the mask byte kept.
            const int32_t weight = int32_t(std::lround(coverage * 256.0));
            const uint32_t d = row[x].value;
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int32_t dc = int32_t(d >> shift & 0xFF), cc = int32_t(colour >> shift & 0xFF);
                out |= uint32_t(dc + (((cc - dc) * weight + 128) >> 8)) << shift;
            }
            row[x].value = out;
        }
    }
}
