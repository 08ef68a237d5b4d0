#include "PixelFetch.h"

#include "PixelFetch_p.h"

#include "Source/Picture/Picture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
int64_t FloorMod(int64_t a, int64_t d)
{
    const int64_t r = a % d;
    return r < 0 ? r + d : r;
}
int64_t FloorDiv(int64_t a, int64_t d)
{
    const int64_t q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}

// lerp(a, b, f) = a + floor((b - a) f / 32768), f a 15-bit fraction.
inline int32_t Lerp15(int32_t a, int32_t b, int32_t f)
{
    return a + int32_t((int64_t(b - a) * (2 * f)) >> 16);
}

// Blends the fields of width bits at the given shifts: vertical first, then
// across.
uint32_t BlendFields(const uint32_t c[4], int32_t fx, int32_t fy, const int* shifts, int count, uint32_t mask)
{
    uint32_t out = 0;
    for (int k = 0; k < count; ++k)
    {
        auto v = [&](int i) { return int32_t((c[i] >> shifts[k]) & mask); };
        const int32_t left = Lerp15(v(0), v(2), fy), right = Lerp15(v(1), v(3), fy);
        out |= (uint32_t(Lerp15(left, right, fx)) & mask) << shifts[k];
    }
    return out;
}

struct Window
{
    int32_t column, row; // integer part of the base position
    uint32_t fx, fy;     // its 16-bit fractions
};

// The edge rule of a 16.16 base position: the pattern's wrap, else a clamp
// that keeps a window of span pixels inside.
Window Place(const picture* p, int64_t bx, int64_t by, int span)
{
    const int64_t W = int64_t(p->width) << 16, H = int64_t(p->height) << 16;
    if (!p->pattern_on)
    {
        const int64_t limit = int64_t(span - 1) << 16;
        auto clamp = [limit](int64_t v, int64_t R)
        {
            if (v < 0)
                return int64_t(0);
            if (v >= R - limit)
                return R - limit - 1;
            return v;
        };
        bx = clamp(bx, W);
        by = clamp(by, H);
    }
    else
    {
        const int64_t d = int64_t(uint16_t(p->pattern_offset)) << 16;
        switch (p->pattern_type)
        {
        case 1:
            bx = FloorMod(bx, W);
            by = FloorMod(by, H);
            break;
        case 2:
        {
            const int64_t k = int16_t(FloorDiv(by, H));
            by = FloorMod(by, H);
            bx = FloorMod(bx + d * k, W);
            break;
        }
        case 3:
        {
            const int64_t k = int16_t(FloorDiv(bx, W));
            bx = FloorMod(bx, W);
            by = FloorMod(by + d * k, H);
            break;
        }
        default:
            break;
        }
    }
    const int64_t fx = bx & 0xFFFF, fy = by & 0xFFFF;
    return {int32_t((bx - fx) / 65536), int32_t((by - fy) / 65536), uint32_t(fx), uint32_t(fy)};
}

uint32_t Cell(const picture* p, IPictureDatabase* db, int32_t column, int32_t row)
{
    int16_t x = int16_t(std::clamp<int32_t>(column, INT16_MIN, INT16_MAX));
    int16_t y = int16_t(std::clamp<int32_t>(row, INT16_MIN, INT16_MAX));
    wrap_coord(p, x, y);
    return db->GetPixel(y, x);
}

bool Usable(const picture* p)
{
    return p && p->width > 0 && p->height > 0;
}

// The four cells p00, p10, p01, p11 of the bilinear window.
Window Neighborhood(const picture* p, IPictureDatabase* db, int32_t x, int32_t y, uint32_t cells[4])
{
    const Window w = Place(p, int64_t(x) - 0x8000, int64_t(y) - 0x8000, 2);
    for (int i = 0; i < 4; ++i)
        cells[i] = Cell(p, db, w.column + i % 2, w.row + i / 2);
    return w;
}

uint32_t BlendByType(const IPictureDatabase* db, const uint32_t c[4], const Window& w, bool alpha)
{
    const int32_t fx = int32_t(w.fx >> 1), fy = int32_t(w.fy >> 1);
    switch (int(db->dataType))
    {
    case tile_data_pixels:
    {
        static const int shifts[4] = {0, 8, 16, 24};
        return BlendFields(c, fx, fy, shifts, alpha ? 4 : 3, 0xFF);
    }
    case 1:
    {
        static const int shifts[2] = {0, 16};
        return BlendFields(c, fx, fy, shifts, 2, 0xFFFF);
    }
    case tile_data_integers:
    {
        auto v = [&](int i) { return double(int32_t(c[i])); };
        const double left = v(0) + (v(2) - v(0)) * w.fy / 65536.0;
        const double right = v(1) + (v(3) - v(1)) * w.fy / 65536.0;
        const double r = std::trunc(left + 0.5 + (right - left) * w.fx / 65536.0);
        return uint32_t(int32_t(std::clamp(r, double(INT32_MIN), double(INT32_MAX))));
    }
    case tile_data_floats:
    {
        auto v = [&](int i)
        {
            float f;
            std::memcpy(&f, &c[i], 4);
            return double(f);
        };
        const double left = v(0) + (v(2) - v(0)) * w.fy / 65536.0;
        const double right = v(1) + (v(3) - v(1)) * w.fy / 65536.0;
        const float r = float(left + (right - left) * w.fx / 65536.0);
        uint32_t bits;
        std::memcpy(&bits, &r, 4);
        return bits;
    }
    case tile_data_dye:
    {
        static const int shifts[3] = {0, 10, 20};
        return BlendFields(c, fx, fy, shifts, 3, 0x3FF);
    }
    default:
        return 0;
    }
}

uint32_t Bilinear(picture* p, int32_t x, int32_t y, bool alpha)
{
    if (!Usable(p) || !p->pd.present())
        return 0;
    IPictureDatabase* db = p->pd.database();
    uint32_t c[4];
    const Window w = Neighborhood(p, db, x, y, c);
    return BlendByType(db, c, w, alpha);
}

// Row i of the cubic weights: the Lagrange weights of the samples at -1, 0,
// 1, 2 for t = i / 4096.
struct CubicWeights
{
    float w[4096][4];
    CubicWeights()
    {
        for (int i = 0; i < 4096; ++i)
        {
            const double t = i / 4096.0;
            w[i][0] = float(-t * (t - 1) * (t - 2) / 6);
            w[i][1] = float((1 + t) * (t - 1) * (t - 2) / 2);
            w[i][2] = float(-(1 + t) * t * (t - 2) / 2);
            w[i][3] = float((1 + t) * t * (t - 1) / 6);
        }
    }
};
const float* Weights(uint32_t fraction)
{
    static const CubicWeights table;
    return table.w[(fraction >> 4) & 4095];
}

// The sixteen cells of the 4 x 4 window, cells[j][i] at column X + i, row
// Y + j.
Window Window4x4(const picture* p, IPictureDatabase* db, int32_t x, int32_t y, uint32_t cells[4][4])
{
    const Window w = Place(p, int64_t(x) - 0x18000, int64_t(y) - 0x18000, 4);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            cells[j][i] = Cell(p, db, w.column + i, w.row + j);
    return w;
}

// v = sum_i wx[i] sum_j wy[j] field(i, j) + 0.5, clamped to 0..mask, per
// field.
uint32_t CubicFields(const uint32_t c[4][4], const Window& w, const int* shifts, int count, uint32_t mask)
{
    const float* wx = Weights(w.fx);
    const float* wy = Weights(w.fy);
    uint32_t out = 0;
    for (int k = 0; k < count; ++k)
    {
        float v = 0.5f;
        for (int i = 0; i < 4; ++i)
        {
            float column = 0.0f;
            for (int j = 0; j < 4; ++j)
                column += wy[j] * float((c[j][i] >> shifts[k]) & mask);
            v += wx[i] * column;
        }
        v = std::clamp(v, 0.0f, float(mask));
        out |= uint32_t(v) << shifts[k];
    }
    return out;
}

double CubicSum(const uint32_t c[4][4], const Window& w, bool floats)
{
    const float* wx = Weights(w.fx);
    const float* wy = Weights(w.fy);
    double v = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        double column = 0.0;
        for (int j = 0; j < 4; ++j)
        {
            double cell;
            if (floats)
            {
                float f;
                std::memcpy(&f, &c[j][i], 4);
                cell = f;
            }
            else
                cell = double(c[j][i]);
            column += double(wy[j]) * cell;
        }
        v += double(wx[i]) * column;
    }
    return v;
}

uint32_t CubicByType(const IPictureDatabase* db, const uint32_t c[4][4], const Window& w)
{
    switch (db->dataType)
    {
    case tile_data_pixels:
    {
        static const int shifts[4] = {0, 8, 16, 24};
        return CubicFields(c, w, shifts, 4, 0xFF);
    }
    case tile_data_dye:
    {
        static const int shifts[3] = {0, 10, 20};
        return CubicFields(c, w, shifts, 3, 0x3FF);
    }
    case tile_data_integers:
    {
        const double v = std::clamp(CubicSum(c, w, false) + 0.5, db->minValue, db->maxValue);
        return uint32_t(int64_t(std::clamp(v, 0.0, 4294967295.0)));
    }
    case tile_data_floats:
    {
        float f = float(CubicSum(c, w, true));
        f = std::clamp(f, float(db->minValue), float(db->maxValue));
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    default:
        return 0;
    }
}

uint32_t Cubic(picture* p, const picture_database& plane, int32_t x, int32_t y)
{
    if (!Usable(p) || !plane.present())
        return 0;
    IPictureDatabase* db = plane.database();
    uint32_t c[4][4];
    const Window w = Window4x4(p, db, x, y, c);
    return CubicByType(db, c, w);
}
} // namespace

void wrap_coord(const picture* p, int16_t& x, int16_t& y)
{
    if (!p || p->width <= 0 || p->height <= 0)
        return;
    const int W = p->width, H = p->height;
    if (!p->pattern_on)
    {
        x = int16_t(std::clamp<int>(x, 0, W - 1));
        y = int16_t(std::clamp<int>(y, 0, H - 1));
        return;
    }
    const int d = uint16_t(p->pattern_offset);
    switch (p->pattern_type)
    {
    case 1:
        x = int16_t(FloorMod(x, W));
        y = int16_t(FloorMod(y, H));
        break;
    case 2:
    {
        const int64_t k = FloorDiv(y, H);
        y = int16_t(FloorMod(y, H));
        x = int16_t(FloorMod(x + d * k, W));
        break;
    }
    case 3:
    {
        const int64_t k = FloorDiv(x, W);
        x = int16_t(FloorMod(x, W));
        y = int16_t(FloorMod(y + d * k, H));
        break;
    }
    default:
        // An unknown tiling still reads inside the picture.
        x = int16_t(std::clamp<int>(x, 0, W - 1));
        y = int16_t(std::clamp<int>(y, 0, H - 1));
        break;
    }
}

uint32_t pb_get_tmap(picture* source, int32_t x, int32_t y)
{
    const uint32_t v = Bilinear(source, x, y, false);
    return v;
}

uint32_t pb_get_tmap_alpha(picture* source, int32_t x, int32_t y)
{
    return Bilinear(source, x, y, true);
}

uint32_t pb_get_tmap_dd(picture* source, int32_t x, int32_t y)
{
    return source ? Cubic(source, source->dd, x, y) : 0;
}

uint32_t pb_get_cubic_tmap_alpha(picture* source, int32_t x, int32_t y)
{
    return source ? Cubic(source, source->pd, x, y) : 0;
}

void bilinear_composited_cells(picture* document, int32_t x, int32_t y,
                               uint32_t (*read)(int16_t, int16_t, void*), void* context, uint32_t cells[4],
                               int16_t* fx, int16_t* fy)
{
    const Window w = Place(document, int64_t(x) - 0x8000, int64_t(y) - 0x8000, 2);
    for (int i = 0; i < 4; ++i)
    {
        int16_t cx = int16_t(std::clamp<int32_t>(w.column + i % 2, INT16_MIN, INT16_MAX));
        int16_t cy = int16_t(std::clamp<int32_t>(w.row + i / 2, INT16_MIN, INT16_MAX));
        wrap_coord(document, cx, cy);
        cells[i] = read(cx, cy, context);
    }
    *fx = int16_t(w.fx >> 1);
    *fy = int16_t(w.fy >> 1);
}
