#include "ArbShadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kEntries = 512;

std::array<int16_t, kEntries> MakeTable()
{
    std::array<int16_t, kEntries> table{};
    for (int i = 0; i < kEntries; ++i)
    {
        // T drops the fraction of a product taken in double precision.
        const double inner = std::trunc((256.0 * i - 196608.0) * (128.0 * i) / 65536.0);
        const double outer = std::trunc(inner * (128.0 * i) / 65536.0);
        table[size_t(i)] = int16_t((int32_t(outer) + 65536) >> 4);
    }
    return table;
}

// The entry of the pixel at distance j from a band's starting edge:
// ((j + ½)·512 / w) in 16.16, rounded. Past 511 (bands wider than 512) the
// falloff has ended.
int Entry(int j, int w)
{
    const int64_t start = 0x2000000 / (2 * w);
    const int64_t step = 0x2000000 / w;
    const int64_t index = (start + j * step + 0x8000) >> 16;
    return arbshadow_kernal_table()[std::clamp<int64_t>(index, 0, kEntries - 1)];
}

int Factor(int32_t strength, int k)
{
    return int16_t(4096 - ((int64_t(strength) * k + 32768) >> 16));
}

uint32_t Darken(uint32_t p, int f)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(((int(p >> shift & 0xFF) * f) >> 12) & 0xFF) << shift;
    return out;
}

uint32_t Lighten(uint32_t p, int f)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t((255 - (((255 - int(p >> shift & 0xFF)) * f) >> 12)) & 0xFF) << shift;
    return out;
}

// Calls change(v, h, pixel) for every pixel of the area inside the clip
// Rect and the buffer.
template <typename Change> void ForArea(const Rect& area, Handle buffer, const Rect& clip, Change change)
{
    if (!buffer || !*buffer)
        return;
    Rect header;
    std::memcpy(&header, *buffer, sizeof header);
    const int rowPixels = header.right - header.left;
    const int rows = header.bottom - header.top;
    if (rowPixels <= 0 || rows <= 0)
        return;
    const int top = std::max({int(area.top), int(clip.top)});
    const int bottom = std::min({int(area.bottom), int(clip.bottom), clip.top + rows});
    const int left = std::max({int(area.left), int(clip.left)});
    const int right = std::min({int(area.right), int(clip.right), clip.left + rowPixels});
    auto* pixels = reinterpret_cast<uint32_t*>(*buffer + sizeof header);
    for (int v = top; v < bottom; ++v)
    {
        uint32_t* row = pixels + size_t(v - clip.top) * size_t(rowPixels);
        for (int h = left; h < right; ++h)
            row[h - clip.left] = change(v, h, row[h - clip.left]);
    }
}

// Each pixel of the area by the falloff entry k(v, h).
template <typename Kernel>
void Shade(const Rect& area, int32_t strength, Handle buffer, const Rect& clip, bool lighten, Kernel k)
{
    if (area.top >= area.bottom || area.left >= area.right)
        return;
    ForArea(area, buffer, clip,
            [&](int v, int h, uint32_t p)
            {
                const int f = Factor(strength, k(v, h));
                return lighten ? Lighten(p, f) : Darken(p, f);
            });
}

int Half(int d)
{
    return -((-d) / 2);
}
} // namespace

const int16_t* arbshadow_kernal_table()
{
    static const std::array<int16_t, kEntries> table = MakeTable();
    return table.data();
}

void get_outside_shadow_rect(const Rect& rect, int16_t dh, int16_t dv, int16_t d, Rect* out)
{
    if (!out)
        return;
    const int half = Half(d);
    out->top = int16_t(rect.top + dv - half);
    out->left = int16_t(rect.left + dh - half);
    out->bottom = int16_t(rect.bottom + dv + half);
    out->right = int16_t(rect.right + dh + half);
}

void get_outside_emphasis_rect(const Rect& rect, int16_t dh, int16_t dv, int16_t d, Rect* out)
{
    if (!out)
        return;
    Rect a, b;
    get_outside_shadow_rect(rect, dh, dv, d, &a);
    get_outside_shadow_rect(rect, int16_t(-dh), int16_t(-dv), d, &b);
    *out = {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
            std::max(a.right, b.right)};
}

void render_top_shadow(const Rect& rect, int32_t strength, Handle buffer, const Rect& clip)
{
    const int w = rect.bottom - rect.top;
    Shade(rect, strength, buffer, clip, false, [&](int v, int) { return Entry(v - rect.top, w); });
}

void render_left_shadow(const Rect& rect, int32_t strength, Handle buffer, const Rect& clip)
{
    const int w = rect.right - rect.left;
    Shade(rect, strength, buffer, clip, false, [&](int, int h) { return Entry(h - rect.left, w); });
}

void render_inside_shadow(const Rect& rect, int16_t w, int32_t strength, Handle buffer, const Rect& clip,
                          bool lighten)
{
    if (w <= 0)
        return;
    const Rect top = {rect.top, rect.left, int16_t(std::min(rect.top + w, int(rect.bottom))), rect.right};
    Shade(top, strength, buffer, clip, lighten, [&](int v, int) { return Entry(v - rect.top, w); });
    const Rect left = {rect.top, rect.left, rect.bottom, int16_t(std::min(rect.left + w, int(rect.right)))};
    Shade(left, strength, buffer, clip, lighten, [&](int, int h) { return Entry(h - rect.left, w); });
}

void render_outside_shadow(const Rect& rect, int16_t dh, int16_t dv, int16_t d, int32_t strength,
                           Handle buffer, const Rect& clip, bool lighten)
{
    Rect a;
    get_outside_shadow_rect(rect, dh, dv, d, &a);
    if (a.top >= a.bottom || a.left >= a.right)
        return;
    // Inner edges of the border: distances count outwards from them.
    const int innerTop = a.top + d, innerBottom = a.bottom - d;
    const int innerLeft = a.left + d, innerRight = a.right - d;
    if (d > 0)
    {
        auto fromTop = [&](int v) { return Entry(innerTop - 1 - v, d); };
        auto fromBottom = [&](int v) { return Entry(v - innerBottom, d); };
        auto fromLeft = [&](int h) { return Entry(innerLeft - 1 - h, d); };
        auto fromRight = [&](int h) { return Entry(h - innerRight, d); };
        const int16_t t = a.top, b = a.bottom, l = a.left, r = a.right;
        const int16_t it = int16_t(innerTop), ib = int16_t(innerBottom), il = int16_t(innerLeft),
                      ir = int16_t(innerRight);
        // Corners: the product of both falloffs.
        Shade({t, l, it, il}, strength, buffer, clip, lighten,
              [&](int v, int h) { return (fromTop(v) * fromLeft(h)) >> 12; });
        Shade({t, ir, it, r}, strength, buffer, clip, lighten,
              [&](int v, int h) { return (fromTop(v) * fromRight(h)) >> 12; });
        Shade({ib, l, b, il}, strength, buffer, clip, lighten,
              [&](int v, int h) { return (fromBottom(v) * fromLeft(h)) >> 12; });
        Shade({ib, ir, b, r}, strength, buffer, clip, lighten,
              [&](int v, int h) { return (fromBottom(v) * fromRight(h)) >> 12; });
        // Edge bands between the corners.
        Shade({t, il, it, ir}, strength, buffer, clip, lighten, [&](int v, int) { return fromTop(v); });
        Shade({ib, il, b, ir}, strength, buffer, clip, lighten, [&](int v, int) { return fromBottom(v); });
        Shade({it, l, ib, il}, strength, buffer, clip, lighten, [&](int, int h) { return fromLeft(h); });
        Shade({it, ir, ib, r}, strength, buffer, clip, lighten, [&](int, int h) { return fromRight(h); });
    }
    if (a.right - a.left <= 2 * d || a.bottom - a.top <= 2 * d)
        return;
    // The middle: c·(65536 - S) >> 16 (a highlight from 255 downwards).
    const int keep = 65536 - strength;
    ForArea({int16_t(innerTop), int16_t(innerLeft), int16_t(innerBottom), int16_t(innerRight)}, buffer, clip,
            [&](int, int, uint32_t p)
            {
                uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const int64_t c = p >> shift & 0xFF;
                    const int64_t v = lighten ? 255 - (((255 - c) * keep) >> 16) : (c * keep) >> 16;
                    out |= uint32_t(v & 0xFF) << shift;
                }
                return out;
            });
}

void render_outside_emphasis(const Rect& rect, int16_t dh, int16_t dv, int16_t d, int32_t strength,
                             Handle buffer, const Rect& clip)
{
    render_outside_shadow(rect, dh, dv, d, strength, buffer, clip, true);
    render_outside_shadow(rect, int16_t(-dh), int16_t(-dv), d, strength, buffer, clip, false);
}
