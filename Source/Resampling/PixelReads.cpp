#include "PixelReads.h"

#include "PixelFetch.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>

namespace
{
const picture_database* Plane(picture* p, int16_t plane)
{
    if (!p)
        return nullptr;
    switch (plane)
    {
    case kPlaneImage:
        return &p->pd;
    case kPlaneWet:
        return &p->wd;
    case kPlaneWetPaint:
        return &p->fd;
    case kPlaneDepth:
        return &p->dd;
    default:
        return nullptr;
    }
}

// The plane's database and the edge-ruled position; null when missing.
IPictureDatabase* At(picture* p, int16_t plane, int32_t x, int32_t y, int16_t& cx, int16_t& cy)
{
    const picture_database* d = Plane(p, plane);
    if (!d || !d->present() || p->width <= 0 || p->height <= 0)
        return nullptr;
    cx = int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX));
    cy = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
    wrap_coord(p, cx, cy);
    return d->database();
}

uint32_t Read(picture* p, int16_t plane, int32_t x, int32_t y)
{
    int16_t cx, cy;
    IPictureDatabase* db = At(p, plane, x, y, cx, cy);
    return db ? db->GetPixel(cy, cx) : 0;
}
} // namespace

uint32_t load_pixel(picture* source, int32_t x, int32_t y)
{
    return Read(source, kPlaneImage, x, y);
}

uint32_t load_pixel_layer(picture* source, int16_t plane, int32_t x, int32_t y)
{
    const uint32_t v = Read(source, plane, x, y);
    return plane == kPlaneWetPaint && v == 0 ? 0xFFFFFFFFu : v;
}

void save_pixel_layer(picture* target, int16_t plane, int32_t x, int32_t y, uint32_t cell)
{
    int16_t cx, cy;
    if (IPictureDatabase* db = At(target, plane, x, y, cx, cy))
        db->pb_put(cy, cx, 1, &cell);
}

int averaged_samples(int32_t x, int32_t y, int32_t radius, int32_t xs[5], int32_t ys[5])
{
    xs[0] = x, ys[0] = y;
    if (radius < 0x18000)
        return 1;
    const int32_t h = (radius / 2 + 0x8000) >> 16;
    const int32_t dx[4] = {-h, h, 0, 0}, dy[4] = {0, 0, -h, h};
    for (int i = 0; i < 4; ++i)
        xs[i + 1] = x + dx[i], ys[i + 1] = y + dy[i];
    return 5;
}

uint32_t mean_of_five(const uint32_t cells[5])
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        uint32_t sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += (cells[i] >> shift) & 0xFF;
        out |= ((sum + 3) / 5) << shift;
    }
    return out;
}

uint32_t load_averaged_pixel(picture* source, int32_t x, int32_t y, int32_t radius)
{
    int32_t xs[5], ys[5];
    if (averaged_samples(x, y, radius, xs, ys) == 1)
        return load_pixel(source, x, y);
    uint32_t cells[5];
    for (int i = 0; i < 5; ++i)
        cells[i] = load_pixel(source, xs[i], ys[i]);
    return mean_of_five(cells);
}

uint32_t load_averaged_pixel_depth(picture* source, int32_t x, int32_t y, int32_t radius)
{
    int32_t xs[5], ys[5];
    if (averaged_samples(x, y, radius, xs, ys) == 1)
        return Read(source, kPlaneDepth, x, y);
    uint32_t sum = 0;
    for (int i = 0; i < 5; ++i)
        sum += Read(source, kPlaneDepth, xs[i], ys[i]) & 0xFFFF;
    return sum / 5;
}
