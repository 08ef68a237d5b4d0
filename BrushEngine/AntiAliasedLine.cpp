#include "AntiAliasedLine.h"

#include "BrushEngineHost.h"
#include "BrushColorFunctions.h"
#include "BrushState.h"
#include "ObjectBrushes.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"
#include "Utility/FixedMath.h"
#include "Utility/Mask8.h"
#include "Utility/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// float to 16.16, truncated toward zero, saturated.
inline int32_t ToFix(double v)
{
    const double x = v * 65536.0;
    if (x >= 2147483648.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    if (!(x == x))
        return 0;
    return int32_t(x);
}

// Segment ends beyond this many pixels off the picture, or beyond this
// distance from the origin, are cut before the 16.16 walk.
constexpr float kFarMargin = 1024.0f;
constexpr float kFarLimit = 32700.0f;

// A real truncated toward zero, held to 32 bits; not a number reads as 0.
inline int32_t TruncHeld(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    return int32_t(v);
}
inline int32_t Held(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

inline int32_t FloorFix(int32_t v)
{
    return v >> 16;
}
inline int32_t CeilFix(int32_t v)
{
    return int32_t((int64_t(v) + 65535) >> 16);
}

// A segment handed to the tile procedures.
struct SegmentRecord
{
    CAntiAliasedLine* line;
    float x0, y0, opacity0;
    uint32_t colour0;
    float x1, y1, opacity1;
    uint32_t colour1;
    bool sample;
};

bool DrawingMaskIsChannel()
{
    mask_entry* entry = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    return entry && entry->mask_type >= 1 && entry->mask_type <= 4;
}

// Linear end: f g. Complementary end: the part a following segment lays so
// that f g under it adds up to f.
inline void LinearEnd(int32_t& f, int32_t g)
{
    f = (f * g) >> 8;
}
inline void ComplementaryEnd(int32_t& f, int32_t g)
{
    const int32_t h = 256 - (((256 - g) * f) >> 8);
    const int32_t k = h == 0 ? 256 : ((65536 / h) * g) >> 8;
    f = (f * k) >> 8;
}

void ShapeRow(int32_t* f, int n, int32_t y0, int32_t y1, int32_t s, bool sample, bool first, bool last,
              bool increasing)
{
    if (s <= 65536 && !sample)
        for (int i = 0; i < n; ++i)
            f[i] = int32_t((int64_t(f[i]) * s) >> 16);
    const int32_t a = (((y0 + 65536) & ~65535) - y0) >> 8;
    const int32_t b = (y1 - ((y1 - 1) & ~65535)) >> 8;
    for (int i = 0; i < n; ++i)
    {
        if (first)
            (increasing ? ComplementaryEnd : LinearEnd)(f[i], a);
        if (last)
            (increasing ? LinearEnd : ComplementaryEnd)(f[i], b);
    }
}

} // namespace

void calc_fractions_1_pixel_case(int32_t& f, int32_t y0, int32_t y1, int32_t s, bool sample, bool first,
                                 bool last, bool increasing)
{
    ShapeRow(&f, 1, y0, y1, s, sample, first, last, increasing);
}

void calc_fractions_2_pixel_case(int32_t& fp, int32_t& fq, int32_t y0, int32_t y1, int32_t s, bool sample,
                                 bool first, bool last, bool increasing)
{
    int32_t f[2] = {fp, fq};
    ShapeRow(f, 2, y0, y1, s, sample, first, last, increasing);
    fp = f[0];
    fq = f[1];
}

void calc_fractions_3_pixel_case(int32_t& fp, int32_t& fm, int32_t& fq, int32_t y0, int32_t y1, int32_t s,
                                 bool sample, bool first, bool last, bool increasing)
{
    int32_t f[3] = {fp, fm, fq};
    ShapeRow(f, 3, y0, y1, s, sample, first, last, increasing);
    fp = f[0];
    fm = f[1];
    fq = f[2];
}

void selection_multiply(picture* below, int16_t x, int16_t y, int32_t& weight)
{
    if (!below)
        return;
    const uint32_t m = glbFunc.load_pixel(below, x, y) >> 24;
    int32_t v;
    if (pBSR->mask_mode == 2)
        v = int32_t(m);
    else if (pBSR->mask_mode == 3)
        v = 255 - int32_t(m);
    else
        return;
    const int32_t x2 = v * weight;
    weight = (x2 + (x2 >> 8)) >> 8;
}

uint32_t WCDyeAdd(uint32_t colour, uint32_t densities, int32_t weight)
{
    const int16_t* A = pBSR->absorbance_table;
    uint32_t out = 0;
    // Red at bits 20-29 takes the red channel (bits 16-23), and so on.
    const int densityShift[3] = {20, 10, 0};
    const int channelShift[3] = {16, 8, 0};
    for (int i = 0; i < 3; ++i)
    {
        int32_t d = int32_t((densities >> densityShift[i]) & 1023);
        const int32_t a = A ? A[(colour >> channelShift[i]) & 0xFF] : 0;
        d = d + int32_t((int64_t(weight) * a) >> 16);
        d = d > 1023 ? 1023 : d < 0 ? 0 : d;
        out |= uint32_t(d) << densityShift[i];
    }
    return out;
}

float WCWaterAdd(float water, int32_t weight)
{
    return float(double(water) + weight / 65536.0 * double(glbTavrin.bdef->lbm_wetness));
}

CAntiAliasedLine::CAntiAliasedLine()
{
    clip = CRect(0, 0, 0, 0);
    bounds = CRect(0, 0, 0, 0);
}

void CAntiAliasedLine::SumColor(uint32_t value, int32_t weight, int16_t x, int16_t y, bool depth)
{
    const float w = float(weight / 65536.0);
    if (depth)
    {
        sumDepth += float(int32_t(value)) * w;
        sumWeight += w;
        return;
    }
    uint32_t colour = value;
    const uint32_t m = value >> 24;
    if (pBSR->pick_up_underlying && m != 0)
    {
        layer* L = static_cast<layer*>(targetPicture);
        uint32_t composite = glbFunc.load_pixel_composited_below_floater(targetCanvas, L, x, y);
        uint32_t over = value;
        glbFunc.pixel_combine(L, &composite, &over, false);
        colour = composite;
    }
    else if (pBSR->layer_alpha && m != 0)
    {
        colour = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const uint32_t k = (value >> shift) & 0xFF;
            colour |= (255 - (((255 - k) * (255 - m) * 257 + 32768) >> 16)) << shift;
        }
    }
    sumRed += float((colour >> 16) & 0xFF) * w;
    sumGreen += float((colour >> 8) & 0xFF) * w;
    sumBlue += float(colour & 0xFF) * w;
    sumWeight += w;
}

void CAntiAliasedLine::SumColor8(uint8_t value, int32_t weight)
{
    const float w = float(weight / 65536.0);
    sumMask += float(value) * w;
    sumWeight += w;
}

namespace
{
// The selection of the "below" document over a rectangle, fetched by rows
// (one host call a row) rather than one call a pixel.
struct SelectionCache
{
    picture* below = nullptr;
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool active = false;

    void Fill(picture* b, const CRect& r, int16_t offsetX, int16_t offsetY)
    {
        active = false;
        if (!b || (pBSR->mask_mode != 2 && pBSR->mask_mode != 3) || r.right <= r.left || r.bottom <= r.top)
            return;
        below = b;
        left = r.left + offsetX;
        top = r.top + offsetY;
        width = r.right - r.left;
        height = r.bottom - r.top;
        int16_t h = 0, w = 0;
        glbFunc.fdkGetPictureSize(b, &h, &w);
        // Rows outside the document go through load_pixel, whose clamping
        // and wrapping the row fetch does not have.
        if (left < 0 || top < 0 || left + width > w || top + height > h)
            return;
        pixels.resize(size_t(width) * size_t(height));
        for (int32_t r2 = 0; r2 < height; ++r2)
            glbFunc.fdkGetPictureRow(b, 0, int16_t(top + r2), int16_t(left), int16_t(width),
                                     pixels.data() + size_t(r2) * size_t(width));
        active = true;
    }
    // The weight scaled as selection_multiply scales it.
    void Apply(picture* b, int32_t x, int32_t y, int32_t& weight) const
    {
        if (!b)
            return;
        if (!active || x < left || y < top || x >= left + width || y >= top + height)
        {
            selection_multiply(b, int16_t(x), int16_t(y), weight);
            return;
        }
        const uint32_t m = pixels[size_t(y - top) * size_t(width) + size_t(x - left)] >> 24;
        const int32_t v = pBSR->mask_mode == 2 ? int32_t(m) : 255 - int32_t(m);
        const int32_t x2 = v * weight;
        weight = (x2 + (x2 >> 8)) >> 8;
    }
};

void Inner(CAntiAliasedLine& L, bool vertical, float a0, float b0, float opacity0, float t0, uint32_t colour0,
           float a1, float b1, float opacity1, float t1, uint32_t colour1, CRect& changed, bool sample,
           int16_t offsetX, int16_t offsetY, picture* below, bool depth, int32_t originX, int32_t originY)
{
    // a: minor coordinate, b: major (b0 < b1). The segment is given in the
    // coordinates of the whole picture and the buffers start at (originX,
    // originY): every tile of a segment then walks the same line equation
    // from the same start, and the tiles together equal one drawing.
    const float da = a1 - a0, db = b1 - b0, ds = opacity1 - opacity0, dt = t1 - t0;
    const int32_t DA = ToFix(da / db), DS = ToFix(ds / db), DT = ToFix(dt / db);
    int32_t w = 32768;
    if (da != 0)
    {
        const double hw = 0.5 * std::sqrt(double(da) * da + double(db) * db) / double(db);
        w = std::max<int32_t>(32768, int32_t(std::lround(hw * 65536.0)));
    }
    const int32_t A0 = ToFix(a0), B0 = ToFix(b0), S0 = ToFix(opacity0), T0 = ToFix(t0);
    const int32_t A1 = ToFix(a1), B1 = ToFix(b1);
    int32_t DD = 0, DR = 0, DG = 0, DB = 0;
    if (!sample)
    {
        // A segment a sliver long has steep slopes: held to 32 bits.
        if (depth)
            DD = TruncHeld((double(colour1) - double(colour0)) * 16384.0 / db);
        else
        {
            DR = TruncHeld((int32_t((colour1 >> 16) & 0xFF) - int32_t((colour0 >> 16) & 0xFF)) * 65536.0 / db);
            DG = TruncHeld((int32_t((colour1 >> 8) & 0xFF) - int32_t((colour0 >> 8) & 0xFF)) * 65536.0 / db);
            DB = TruncHeld((int32_t(colour1 & 0xFF) - int32_t(colour0 & 0xFF)) * 65536.0 / db);
        }
    }
    const CRect clip(L.clip.top + originY, L.clip.left + originX, L.clip.bottom + originY,
                     L.clip.right + originX);
    const int32_t majorOrigin = vertical ? originY : originX, minorOrigin = vertical ? originX : originY;
    const int32_t majorLow = vertical ? clip.top : clip.left;
    const int32_t majorHigh = vertical ? clip.bottom : clip.right;
    const int32_t minorLow = vertical ? clip.left : clip.top;
    const int32_t minorHigh = vertical ? clip.right : clip.bottom;
    const int32_t rowStart = FloorFix(B0);
    const int32_t r0 = std::max(majorLow, rowStart);
    const int32_t rEnd = std::min(majorHigh, CeilFix(B1));
    if (r0 >= rEnd)
        return;
    const double e = double(int64_t(rowStart) * 65536 - B0);
    // The running values in 64 bits: steep slopes step them past 32 bits
    // on the rows after a sliver of a segment.
    int64_t X = A0 + int64_t(double(DA) * e / 65536.0);
    int64_t S = S0 + int64_t(double(DS) * e / 65536.0);
    int64_t T = T0 + int64_t(double(DT) * e / 65536.0);
    float D = 0;
    int64_t R = 0, G = 0, B = 0;
    if (depth)
        D = float(double(colour0) * 16384.0 + std::clamp(double(DD) * e / 65536.0, -65536.0, 65536.0));
    else
    {
        R = int64_t((colour0 >> 16) & 0xFF) * 65536 + int64_t(double(DR) * e / 65536.0);
        G = int64_t((colour0 >> 8) & 0xFF) * 65536 + int64_t(double(DG) * e / 65536.0);
        B = int64_t(colour0 & 0xFF) * 65536 + int64_t(double(DB) * e / 65536.0);
    }
    // Rows before the buffer's first: the same steps as walking them.
    const int64_t skipped = int64_t(r0) - rowStart;
    X += skipped * DA;
    S += skipped * DS;
    T += skipped * DT;
    R += skipped * DR;
    G += skipped * DG;
    B += skipped * DB;
    if (depth)
        for (int64_t i = 0; i < skipped; ++i)
            D = float(TruncHeld(D + float(DD)));
    // The rectangle touched, in (minor, major).
    const int32_t lo = FloorFix(Held(std::min<int64_t>(X, A1) - w)),
                  hi = CeilFix(Held(std::max<int64_t>(X, A1) + w));
    if (hi <= minorLow || lo >= minorHigh)
        return;
    const bool testEach = lo < minorLow || hi > minorHigh;
    const int32_t cLo = std::max(lo, minorLow), cHi = std::min(hi, minorHigh);
    changed = vertical ? CRect(r0 - originY, cLo - originX, rEnd - originY, cHi - originX)
                       : CRect(cLo - originY, r0 - originX, cHi - originY, rEnd - originX);

    SelectionCache selection;
    if (!sample)
        selection.Fill(below, changed, int16_t(offsetX + originX), int16_t(offsetY + originY));

    const int32_t firstRow = FloorFix(B0), lastRow = CeilFix(B1) - 1;
    const bool increasing = t1 > t0;
    for (int32_t r = r0; r < rEnd; ++r)
    {
        uint32_t rowColour;
        if (depth)
            rowColour = uint32_t((int64_t(TruncHeld(D)) + 8192) >> 14);
        else if (r == firstRow)
            rowColour = colour0;
        else
        {
            const int64_t rr = std::clamp<int64_t>((R + 32768) >> 16, 0, 255),
                          gg = std::clamp<int64_t>((G + 32768) >> 16, 0, 255),
                          bb = std::clamp<int64_t>((B + 32768) >> 16, 0, 255);
            rowColour = (uint32_t(rr) << 16) | (uint32_t(gg) << 8) | uint32_t(bb);
        }
        // The owner's step procedure may change the row's colour and the
        // running opacity.
        if (L.stepProc)
        {
            int32_t running = Held(S);
            L.stepProc(L.stepData, Held(T), &rowColour, &running, depth);
            S = running;
        }
        const int32_t opacity = Held(S);
        if (opacity > 0 || sample)
        {
            const int32_t xl = Held(X - w), xr = Held(X + w);
            const int32_t p = FloorFix(xl), q = CeilFix(xr) - 1;
            const int32_t eL = (((xl + 65536) & ~65535) - xl) >> 9;
            const int32_t eR = (xr - ((xr - 1) & ~65535)) >> 9;
            int32_t f[3] = {0, 0, 0};
            int n;
            const bool first = r == firstRow, last = r == lastRow;
            if (q <= p)
            {
                n = 1;
                f[0] = 2 * eL;
                calc_fractions_1_pixel_case(f[0], B0, B1, opacity, sample, first, last, increasing);
            }
            else if (q == p + 1)
            {
                n = 2;
                f[0] = 2 * eL;
                f[1] = 2 * eR;
                calc_fractions_2_pixel_case(f[0], f[1], B0, B1, opacity, sample, first, last, increasing);
            }
            else
            {
                n = 3;
                f[0] = eL;
                f[1] = std::min(255, (xr - xl) >> 8);
                f[2] = eR;
                calc_fractions_3_pixel_case(f[0], f[1], f[2], B0, B1, opacity, sample, first, last,
                                            increasing);
            }
            for (int i = 0; i < n; ++i)
            {
                const int32_t m = p + i;
                if (testEach && (m < minorLow || m >= minorHigh))
                    continue;
                const int32_t docX = (vertical ? m : r) + offsetX, docY = (vertical ? r : m) + offsetY;
                const int32_t x = vertical ? m - minorOrigin : r - majorOrigin;
                const int32_t y = vertical ? r - majorOrigin : m - minorOrigin;
                if (sample)
                {
                    if (L.tile)
                    {
                        const uint32_t value = L.tile->Row(y)[x].value;
                        if (L.maskInTopByte)
                            L.SumColor8(uint8_t(value >> 24), f[i]);
                        else
                            L.SumColor(value, f[i], int16_t(docX), int16_t(docY), depth);
                    }
                    else if (L.mask8)
                        L.SumColor8(L.mask8->Row(y)[x], f[i]);
                    continue;
                }
                int32_t weight = std::min(f[i], 255) * 257;
                selection.Apply(below, docX, docY, weight);
                if (L.tile && L.maskInTopByte)
                {
                    uint32_t& cell = L.tile->Row(y)[x].value;
                    const uint8_t mixed = NewBrushMaskMix(uint8_t(rowColour), uint8_t(cell >> 24), weight);
                    cell = (cell & 0x00FFFFFFu) | (uint32_t(mixed) << 24);
                }
                else if (L.tile && L.tile2)
                {
                    uint32_t& cell = L.tile->Row(y)[x].value;
                    cell = WCDyeAdd(rowColour, cell, weight);
                    uint32_t& waterCell = L.tile2->Row(y)[x].value;
                    float water;
                    std::memcpy(&water, &waterCell, sizeof water);
                    water = WCWaterAdd(water, weight);
                    std::memcpy(&waterCell, &water, sizeof water);
                }
                else if (L.tile)
                {
                    uint32_t& cell = L.tile->Row(y)[x].value;
                    cell = NewBrushMix(rowColour, cell, weight, depth);
                }
                else if (L.mask8)
                {
                    uint8_t& cell = L.mask8->Row(y)[x];
                    cell = NewBrushMaskMix(uint8_t(rowColour), cell, weight);
                }
            }
        }
        X += DA;
        S += DS;
        T += DT;
        R += DR;
        G += DG;
        B += DB;
        D = float(TruncHeld(D + float(DD)));
    }
}
} // namespace

void CAntiAliasedLine::VertInner(float x0, float y0, float opacity0, float t0, uint32_t colour0, float x1,
                                 float y1, float opacity1, float t1, uint32_t colour1, CRect& changed,
                                 bool sample, int16_t offsetX, int16_t offsetY, picture* below, bool depth)
{
    Inner(*this, true, x0, y0, opacity0, t0, colour0, x1, y1, opacity1, t1, colour1, changed, sample, offsetX,
          offsetY, below, depth, 0, 0);
}

void CAntiAliasedLine::HorizInner(float x0, float y0, float opacity0, float t0, uint32_t colour0, float x1,
                                  float y1, float opacity1, float t1, uint32_t colour1, CRect& changed,
                                  bool sample, int16_t offsetX, int16_t offsetY, picture* below, bool depth)
{
    Inner(*this, false, y0, x0, opacity0, t0, colour0, y1, x1, opacity1, t1, colour1, changed, sample,
          offsetX, offsetY, below, depth, 0, 0);
}

bool CAntiAliasedLine::Clip(float& x0, float& y0, float& opacity0, float& t0, uint32_t& colour0, float& x1,
                            float& y1, float& opacity1, float& t1, uint32_t& colour1, bool depth) const
{
    const float left = float(clip.left - 2), top = float(clip.top - 2), right = float(clip.right + 2),
                bottom = float(clip.bottom + 2);
    auto outcode = [&](float x, float y)
    {
        int c = x > right ? 1 : x < left ? 2 : 0;
        c += y > bottom ? 8 : y < top ? 4 : 0;
        return c;
    };
    int c0 = outcode(x0, y0), c1 = outcode(x1, y1);
    if (c0 == 0 && c1 == 0)
        return true;
    for (int round = 0; round < 8 && (c0 & c1) == 0; ++round)
    {
        const bool firstEnd = c0 != 0;
        float &x = firstEnd ? x0 : x1, &y = firstEnd ? y0 : y1, &o = firstEnd ? opacity0 : opacity1,
              &t = firstEnd ? t0 : t1;
        uint32_t& colour = firstEnd ? colour0 : colour1;
        const float ox = firstEnd ? x1 : x0, oy = firstEnd ? y1 : y0, oo = firstEnd ? opacity1 : opacity0,
                    ot = firstEnd ? t1 : t0;
        const uint32_t oc = firstEnd ? colour1 : colour0;
        const int c = firstEnd ? c0 : c1;
        float u = -1;
        if (c & 2 || c & 1)
        {
            const float edge = (c & 2) ? left : right;
            if (ox != x)
            {
                u = (edge - x) / (ox - x);
                y = y + (oy - y) * u;
            }
            x = edge;
        }
        else
        {
            const float edge = (c & 8) ? bottom : top;
            if (oy != y)
            {
                u = (edge - y) / (oy - y);
                x = x + (ox - x) * u;
            }
            y = edge;
        }
        if (u >= 0)
        {
            o = o + (oo - o) * u;
            t = t + (ot - t) * u;
            const int32_t k = ToFix(u) >> 8;
            if (depth)
                colour = uint32_t(
                    int64_t(colour) +
                    ((int64_t((int64_t(k) * 257) >> 2) * (int64_t(oc) - int64_t(colour)) + 8192) >> 14));
            else
            {
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const int32_t ch = int32_t((colour >> shift) & 0xFF), och = int32_t((oc >> shift) & 0xFF);
                    const int32_t v = ch + int32_t((int64_t(och - ch) * k * 257 + 32768) >> 16);
                    out |= uint32_t(v & 0xFF) << shift;
                }
                colour = out;
            }
        }
        (firstEnd ? c0 : c1) = outcode(x, y);
        if (c0 == 0 && c1 == 0)
            return true;
    }
    return false;
}

namespace
{
// Orders and offsets a clipped segment and hands it to the rasteriser of its
// major axis. Nothing for a zero-length segment.
void Dispatch(CAntiAliasedLine& L, float x0, float y0, float o0, float t0, uint32_t c0, float x1, float y1,
              float o1, float t1, uint32_t c1, CRect& changed, bool sample, int16_t offX, int16_t offY,
              picture* below, bool depth, int32_t originX, int32_t originY)
{
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1))
    {
        y0 += 0.5f;
        y1 += 0.5f;
        if (x0 > x1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(o0, o1);
            std::swap(t0, t1);
            std::swap(c0, c1);
        }
        if (x0 == x1)
            return;
        Inner(L, false, y0, x0, o0, t0, c0, y1, x1, o1, t1, c1, changed, sample, offX, offY, below, depth,
              originX, originY);
    }
    else
    {
        x0 += 0.5f;
        x1 += 0.5f;
        if (y0 > y1)
        {
            std::swap(x0, x1);
            std::swap(y0, y1);
            std::swap(o0, o1);
            std::swap(t0, t1);
            std::swap(c0, c1);
        }
        if (y0 == y1)
            return;
        Inner(L, true, x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, changed, sample, offX, offY, below, depth,
              originX, originY);
    }
}
} // namespace

void CAntiAliasedLine::LineTo(float x0, float y0, float opacity0, uint32_t colour0, float x1, float y1,
                              float opacity1, uint32_t colour1, CRect& changed, bool sample, int16_t offsetX,
                              int16_t offsetY, picture* below, bool depth)
{
    changed.Nullify();
    float t0 = 0, t1 = 1;
    if (!Clip(x0, y0, opacity0, t0, colour0, x1, y1, opacity1, t1, colour1, depth))
        return;
    Dispatch(*this, x0, y0, opacity0, t0, colour0, x1, y1, opacity1, t1, colour1, changed, sample, offsetX,
             offsetY, below, depth, 0, 0);
}

void CAntiAliasedLine::LineToRect(float x0, float y0, float x1, float y1, CRect& rect) const
{
    rect.Nullify();
    const bool horizontal = std::fabs(x1 - x0) > std::fabs(y1 - y0);
    // a: major axis, b: minor.
    float a0 = horizontal ? x0 : y0, a1 = horizontal ? x1 : y1;
    float b0 = (horizontal ? y0 : x0) + 0.5f, b1 = (horizontal ? y1 : x1) + 0.5f;
    if (a0 > a1)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const float da = a1 - a0, db = b1 - b0;
    if (da == 0)
        return;
    // 0.5 sqrt(da^2 + db^2) / da by a reciprocal square root and a Newton step.
    const float n2 = da * da + db * db;
    float inv = 1.0f / std::sqrt(n2);
    inv = inv * (1.5f - 0.5f * n2 * inv * inv);
    const int32_t w = std::max<int32_t>(32768, ToFix(0.5f * n2 * inv / da));
    const int32_t first = ToFix(a0) >> 16, last = CeilFix(ToFix(a1));
    if (first >= last)
        return;
    const float slope = db / da;
    const int32_t bAtEdge = ToFix(b0 + slope * (float(first) - a0));
    const int32_t B1 = ToFix(b1);
    // In 64 bits: an edge far off the picture saturates near the 16.16 range.
    const int32_t lo = int32_t((int64_t(std::min(bAtEdge, B1)) - w) >> 16),
                  hi = int32_t((int64_t(std::max(bAtEdge, B1)) + w + 65535) >> 16);
    CRect r = horizontal ? CRect(lo, first, hi, last) : CRect(first, lo, last, hi);
    if (r.Outside(bounds) || bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return;
    r.Intersect(bounds);
    rect = r;
}

int16_t CAntiAliasedLine::TargetMode(bool depth) const
{
    if (depth)
        return 4;
    if (DrawingMaskIsChannel())
        return 2;
    if (targetPicture && targetPicture != static_cast<picture*>(targetCanvas) &&
        targetPicture->kind == kCruiserWaterColor)
        return 1;
    return 0;
}

bool CAntiAliasedLine::PictureLineTo(float x0, float y0, float opacity0, uint32_t colour0, float x1, float y1,
                                     float opacity1, uint32_t colour1, CRect& changed, bool sample,
                                     bool depth, bool preloaded)
{
    if (previousSegment && previousSegment[2] == x0 && previousSegment[3] == y0)
    {
        const float px = previousSegment[2] - previousSegment[0],
                    py = previousSegment[3] - previousSegment[1];
        const float dx = x1 - x0, dy = y1 - y0;
        const bool prevHorizontal = std::fabs(px) > std::fabs(py);
        const bool horizontal = std::fabs(dx) > std::fabs(dy);
        const bool rightUp = px > 0 && py < 0 && dx > 0 && dy < 0;
        const bool leftDown = px < 0 && py > 0 && dx < 0 && dy > 0;
        if (prevHorizontal != horizontal && (rightUp || leftDown))
        {
            if (!horizontal)
            {
                y0 = y0 + 1;
                x0 = x0 + dx / dy;
            }
            else
            {
                x0 = x0 + 1;
                y0 = y0 + dy / dx;
            }
        }
    }
    changed.Nullify();
    // The walk is in 16.16: a segment that is not a number draws nothing,
    // and one reaching far beyond the picture is first cut to a box around
    // it (ordinary segments stay exactly as given).
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return !sample;
    const auto far = [this](float x, float y)
    {
        return !(x >= float(bounds.left) - kFarMargin && x <= float(bounds.right) + kFarMargin &&
                 y >= float(bounds.top) - kFarMargin && y <= float(bounds.bottom) + kFarMargin &&
                 std::fabs(x) <= kFarLimit && std::fabs(y) <= kFarLimit);
    };
    if (far(x0, y0) || far(x1, y1))
    {
        CAntiAliasedLine box;
        box.clip = CRect(std::max(bounds.top - 62, -int32_t(kFarLimit)),
                         std::max(bounds.left - 62, -int32_t(kFarLimit)),
                         std::min(bounds.bottom + 62, int32_t(kFarLimit)),
                         std::min(bounds.right + 62, int32_t(kFarLimit)));
        float t0 = 0, t1 = 1;
        if (box.clip.IsEmpty() ||
            !box.Clip(x0, y0, opacity0, t0, colour0, x1, y1, opacity1, t1, colour1, depth) || far(x0, y0) ||
            far(x1, y1))
            return !sample;
    }
    const bool maskChannel = DrawingMaskIsChannel();
    if (sample)
    {
        if (depth)
            sumDepth = 0;
        else if (maskChannel)
            sumMask = 0;
        else
            sumRed = sumGreen = sumBlue = 0;
        sumWeight = 0;
    }
    changed.Nullify();
    BrushStateRec walkState;
    std::memset(static_cast<void*>(&walkState), 0, sizeof walkState);
    const int16_t mode = TargetMode(depth);
    picture* document = targetCanvas;
    SegmentRecord segment{this, x0, y0, opacity0, colour0, x1, y1, opacity1, colour1, sample};
    int16_t step = 0;
    for (;;)
    {
        CRect r;
        LineToRect(segment.x0, segment.y0, segment.x1, segment.y1, r);
        r.top = std::max(r.top, bandTop);
        r.bottom = std::min(r.bottom, bandBottom);
        if (r.right > r.left && r.bottom > r.top)
        {
            changed.Add(r);
            Rect qr;
            r.TGet(qr);
            contextinfo request{};
            request.picture = targetPicture;
            request.type = mode;
            request.rect = &qr;
            request.state = &walkState;
            request.pen = &segment;
            request.proc_flag = depth;
            if (preloaded)
                for_all_preloaded_tiles_touching_rect(&request, LineToPreloadedTileProc);
            else
                for_all_tiles_touching_rect(&request, LineToTileProc);
        }
        int16_t endStep = step;
        if (!CBrush::NextWrapAroundAlias(step, segment.x0, segment.y0, document))
            break;
        CBrush::NextWrapAroundAlias(endStep, segment.x1, segment.y1, document);
    }
    if (!sample)
        return true;
    if (sumWeight == 0)
        return false;
    if (!result)
        return true;
    if (depth)
        *result = uint32_t(int32_t(sumDepth / sumWeight));
    else if (maskChannel)
        *result = uint32_t(int32_t(sumMask / sumWeight));
    else
    {
        const float k = 1.0f / sumWeight;
        const int32_t red = std::clamp(trueround(sumRed * k), 0, 255);
        const int32_t green = std::clamp(trueround(sumGreen * k), 0, 255);
        const int32_t blue = std::clamp(trueround(sumBlue * k), 0, 255);
        *result = (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    }
    return true;
}

void CAntiAliasedLine::LineToTileProc(contextinfo* request, tileinfo* visit)
{
    static_cast<SegmentRecord*>(request->pen)->line->DrawInTile(request, visit, false);
}

void CAntiAliasedLine::LineToPreloadedTileProc(contextinfo* request, tileinfo* visit)
{
    static_cast<SegmentRecord*>(request->pen)->line->DrawInTile(request, visit, true);
}

namespace
{
void WrapBucket(TZkPixelBucket& b, void* data, int32_t width, int32_t height, int32_t bytesPerPixel,
                int32_t rowBytes)
{
    b.baseAddress = static_cast<char*>(data);
    b.rowBytes = rowBytes;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = bytesPerPixel * 8;
    b.depth = bytesPerPixel * 8;
    b.bytesPerPixel = bytesPerPixel;
    b.topDown = 1;
    b.ComputeDerivedFields();
    b.valid = 1;
}

IPictureDatabase* SavedDatabase(canvas* document, picture_database undo_stack_entry::*handle)
{
    if (!document)
        return nullptr;
    undo_stack_entry* entry = glbFunc.get_latest_undo(document);
    return entry ? (entry->*handle).database() : nullptr;
}
} // namespace

void CAntiAliasedLine::DrawInTile(contextinfo* request, tileinfo* visit, bool preloaded)
{
    const SegmentRecord& s = *static_cast<SegmentRecord*>(request->pen);
    const bool depth = request->proc_flag != 0;
    const int16_t mode = request->type;
    const bool save = BrushUndoOn();
    picture* P = request->picture;
    ITile* drawTile = nullptr;
    ITile* waterTile = nullptr;
    bool eightBit = false;
    auto touch = [&](int slot, bool flag, IPictureDatabase* undo)
    {
        if (!preloaded && visit->database[slot])
            glbFunc.touch_tile(visit->database[slot], visit->col, visit->row, flag, undo);
    };
    switch (mode)
    {
    case 4:
        touch(2, save, SavedDatabase(targetCanvas, &undo_stack_entry::dd));
        drawTile = visit->tile[2];
        break;
    case 1:
        touch(0, save, SavedDatabase(targetCanvas, &undo_stack_entry::pd));
        touch(2, save, SavedDatabase(targetCanvas, &undo_stack_entry::fd));
        touch(1, save, SavedDatabase(targetCanvas, &undo_stack_entry::wd));
        drawTile = visit->tile[2];
        waterTile = visit->tile[1];
        if (!waterTile)
            return;
        break;
    case 2:
        if (request->state && request->state->mask_step == 1)
        {
            touch(0, glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo, nullptr);
            eightBit = true;
        }
        else
            touch(0, save, SavedDatabase(targetCanvas, &undo_stack_entry::pd));
        drawTile = visit->tile[0];
        break;
    default:
        touch(0, save, SavedDatabase(targetCanvas, &undo_stack_entry::pd));
        drawTile = visit->tile[0];
        break;
    }
    if (!drawTile || !drawTile->pixels)
        return;
    TZkPixelBucket pixelsBucket, waterBucket;
    CPicture view, waterView;
    CMask8 maskView;
    CPicture* tilePicture = nullptr;
    CPicture* waterPicture = nullptr;
    CMask8* mask = nullptr;
    if (eightBit)
    {
        WrapBucket(pixelsBucket, drawTile->pixels, visit->width, visit->height, 1, visit->width);
        static_cast<TZkPixelBucket&>(maskView) = pixelsBucket;
        mask = &maskView;
    }
    else
    {
        WrapBucket(pixelsBucket, drawTile->pixels, 240, 240, 4, 960);
        static_cast<TZkPixelBucket&>(view) = pixelsBucket;
        tilePicture = &view;
        if (waterTile && waterTile->pixels)
        {
            WrapBucket(waterBucket, waterTile->pixels, 240, 240, 4, 960);
            static_cast<TZkPixelBucket&>(waterView) = waterBucket;
            waterPicture = &waterView;
        }
    }
    // Each thread draws with its own object, so attaching is thread-private.
    tile = tilePicture;
    tile2 = waterPicture;
    mask8 = mask;
    maskInTopByte = mode == 2 && !eightBit;
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    const int32_t tileW = eightBit ? visit->width : 240, tileH = eightBit ? visit->height : 240;
    clip = CRect(0, 0, std::min<int32_t>(tileH, height - visit->org_v),
                 std::min<int32_t>(tileW, width - visit->org_h));
    clip.top = int32_t(std::max<int64_t>(clip.top, int64_t(bandTop) - visit->org_v));
    clip.bottom = int32_t(std::min<int64_t>(clip.bottom, int64_t(bandBottom) - visit->org_v));
    if (clip.top >= clip.bottom)
    {
        tile = tile2 = nullptr;
        mask8 = nullptr;
        static_cast<TZkPixelBucket&>(view) = TZkPixelBucket();
        static_cast<TZkPixelBucket&>(waterView) = TZkPixelBucket();
        static_cast<TZkPixelBucket&>(maskView) = TZkPixelBucket();
        return;
    }
    // Offsets from picture to document coordinates (the rasteriser works in
    // picture coordinates; the tile's origin is its buffer origin).
    int16_t offX = 0, offY = 0;
    picture* below = nullptr;
    if (P != static_cast<picture*>(targetCanvas) || depth || eightBit)
    {
        offX = P && P != static_cast<picture*>(targetCanvas) ? P->origin_h : 0;
        offY = P && P != static_cast<picture*>(targetCanvas) ? P->origin_v : 0;
        below = targetCanvas;
    }
    float x0 = s.x0 - visit->org_h, y0 = s.y0 - visit->org_v, x1 = s.x1 - visit->org_h,
          y1 = s.y1 - visit->org_v;
    float o0 = s.opacity0, o1 = s.opacity1, t0 = 0, t1 = 1;
    uint32_t c0 = s.colour0, c1 = s.colour1;
    // The clip decides whether the tile has anything of the segment; the
    // rasteriser then walks the whole segment's equation, limited to the
    // tile's rows and columns.
    if (Clip(x0, y0, o0, t0, c0, x1, y1, o1, t1, c1, depth))
    {
        CRect unused;
        Dispatch(*this, s.x0, s.y0, s.opacity0, 0, s.colour0, s.x1, s.y1, s.opacity1, 1, s.colour1, unused,
                 s.sample, offX, offY, below, depth, visit->org_h, visit->org_v);
    }
    // The views die with this call; leave nothing dangling behind.
    tile = tile2 = nullptr;
    mask8 = nullptr;
    maskInTopByte = false;
    // The views do not own their blocks.
    static_cast<TZkPixelBucket&>(view) = TZkPixelBucket();
    static_cast<TZkPixelBucket&>(waterView) = TZkPixelBucket();
    static_cast<TZkPixelBucket&>(maskView) = TZkPixelBucket();
}

void CAntiAliasedLine::PreloadTiles(const TSpeckleDef& speckles, bool depth)
{
    CRect all;
    all.Nullify();
    for (int32_t i = 0; speckles.bristles && i < speckles.bristleCount; ++i)
    {
        // Each bristle moves from its previous to its current position.
        const TBristlePoint& b = speckles.bristles[i];
        CRect one;
        LineToRect(b.prevX, b.prevY, b.x, b.y, one);
        if (one.right > one.left && one.bottom > one.top)
            all.Add(one);
    }
    if (all.IsEmpty())
        all = CRect(0, 0, 0, 0);
    all.TGet(preloadRect);
    std::memset(&preloadContext, 0, sizeof preloadContext);
    preloadContext.picture = targetPicture;
    preloadContext.type = TargetMode(depth);
    preloadContext.rect = &preloadRect;
    if (preloadRect.right <= preloadRect.left || preloadRect.bottom <= preloadRect.top)
        return;
    preload_tiles_touching_rect(&preloadContext,
                                targetCanvas ? glbFunc.get_latest_undo(targetCanvas) : nullptr);
}

void CAntiAliasedLine::UnlockTiles()
{
    if (preloadContext.rect && preloadRect.right > preloadRect.left && preloadRect.bottom > preloadRect.top)
        unlock_tiles_touching_rect(&preloadContext);
    preloadRect = {0, 0, 0, 0};
}
