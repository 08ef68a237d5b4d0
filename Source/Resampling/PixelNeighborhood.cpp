#include "PixelNeighborhood.h"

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

namespace
{
int Mod(int a, int d)
{
    int r = a % d;
    return r < 0 ? r + d : r;
}
int FloorDiv(int a, int d)
{
    int q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}

// (row, column) brought into the picture: wrapped by a pattern's tiling,
// else clamped.
void Place(const picture* p, int& row, int& column)
{
    const int W = p->width, H = p->height;
    if (!p->pattern_on)
    {
        row = row < 0 ? 0 : row >= H ? H - 1 : row;
        column = column < 0 ? 0 : column >= W ? W - 1 : column;
        return;
    }
    const int S = uint16_t(p->pattern_offset);
    if (p->pattern_type == 2)
    {
        const int q = FloorDiv(row, H);
        row -= q * H;
        column = Mod(column - q * S, W);
    }
    else if (p->pattern_type == 3)
    {
        const int q = FloorDiv(column, W);
        column -= q * W;
        row = Mod(row - q * S, H);
    }
    else
    {
        row = Mod(row, H);
        column = Mod(column, W);
    }
}
} // namespace

void pb_get_tmap_neighborhood_centered(picture* source, int16_t kind, int32_t x, int32_t y, uint32_t* upper,
                                       uint32_t* lower, int16_t* fractionH, int16_t* fractionV, const void*,
                                       int16_t)
{
    const int64_t sx = int64_t(x) - 0x8000, sy = int64_t(y) - 0x8000;
    if (fractionH)
        *fractionH = int16_t((sx & 0xFFFF) >> 1);
    if (fractionV)
        *fractionV = int16_t((sy & 0xFFFF) >> 1);
    upper[0] = upper[1] = lower[0] = lower[1] = 0xFFFFFFFFu;
    if (!source || source->width <= 0 || source->height <= 0)
        return;
    const picture_database& plane = kind == 3 ? source->fd : source->pd;
    IPictureDatabase* db = plane.present() ? plane.database() : nullptr;
    if (!db)
        return;
    const int column = int(sx >> 16), row = int(sy >> 16);
    uint32_t* out[4] = {&upper[0], &upper[1], &lower[0], &lower[1]};
    for (int k = 0; k < 4; ++k)
    {
        int r = row + k / 2, c = column + k % 2;
        Place(source, r, c);
        *out[k] = db->GetPixel(short(r), short(c));
    }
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
