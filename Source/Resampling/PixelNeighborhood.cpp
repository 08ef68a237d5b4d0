#include "PixelNeighborhood.h"

#include "PixelFetch_p.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

bool pb_get_tmap_neighborhood(picture* source, int kind, int32_t x, int32_t y, uint32_t upper[2],
                              uint32_t lower[2], uint16_t* fx, uint16_t* fy, void*, int)
{
    if (fx)
        *fx = uint16_t(x & 0xFFFF);
    if (fy)
        *fy = uint16_t(y & 0xFFFF);
    upper[0] = upper[1] = lower[0] = lower[1] = 0xFFFFFFFFu;
    if (!source)
        return false;
    const picture_database& plane = kind == 3 ? source->fd : source->pd;
    if (!plane.present())
        return false;
    // Arithmetic shift: positions left of or above the picture stay outside.
    const int column = x >> 16, row = y >> 16;
    if (column < -32767 || column > 32766 || row < -32767 || row > 32766)
        return true;
    IPictureDatabase* db = plane.database();
    db->pb_get_extended(short(row), short(column), 2, upper);
    db->pb_get_extended(short(row + 1), short(column), 2, lower);
    return true;
}

void pb_get_tmap_neighborhood_centered(picture* source, int16_t kind, int32_t x, int32_t y, uint32_t* upper,
                                       uint32_t* lower, int16_t* fractionH, int16_t* fractionV, const void*,
                                       int16_t)
{
    upper[0] = upper[1] = lower[0] = lower[1] = 0xFFFFFFFFu;
    int16_t fh = int16_t(((int64_t(x) - 0x8000) & 0xFFFF) >> 1);
    int16_t fv = int16_t(((int64_t(y) - 0x8000) & 0xFFFF) >> 1);
    const picture_database* plane = !source ? nullptr : kind == 3 ? &source->fd : &source->pd;
    if (source && source->width > 0 && source->height > 0 && plane->present())
    {
        // The base position takes the picture's edge rule (the pattern's
        // wrap, else a clamp that keeps the whole window inside), as every
        // bilinear read does; the fractions are those of the placed base.
        uint32_t cells[4];
        bilinear_composited_cells(
            source, x, y,
            [](int16_t column, int16_t row, void* db)
            { return static_cast<IPictureDatabase*>(db)->GetPixel(row, column); },
            plane->database(), cells, &fh, &fv);
        upper[0] = cells[0], upper[1] = cells[1], lower[0] = cells[2], lower[1] = cells[3];
    }
    if (fractionH)
        *fractionH = fh;
    if (fractionV)
        *fractionV = fv;
}

uint32_t interpolate_neighborhood(const uint32_t* upper, const uint32_t* lower, int16_t fh, int16_t fv)
{
    // Each byte: ((a (1 - fh) + b fh) (1 - fv) + (c (1 - fh) + d fh) fv),
    // 15-bit weights, rounded.
    const int64_t h = fh < 0 ? 0 : fh, v = fv < 0 ? 0 : fv;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        auto ch = [shift](uint32_t p) { return int64_t((p >> shift) & 0xFF); };
        const int64_t top = ch(upper[0]) * (32768 - h) + ch(upper[1]) * h;
        const int64_t bottom = ch(lower[0]) * (32768 - h) + ch(lower[1]) * h;
        out |= uint32_t((top * (32768 - v) + bottom * v + (int64_t(1) << 29)) >> 30) << shift;
    }
    return out;
}
