#include "QuickDraw.h"

void SetRect(Rect* r, int left, int top, int right, int bottom)
{
    if (!r)
        return;
    r->left = int16_t(left);
    r->top = int16_t(top);
    r->right = int16_t(right);
    r->bottom = int16_t(bottom);
}

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/Fonts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

struct OpaqueRgnHandle
{
    std::vector<Rect> rects; // none empty
};

RgnHandle pVisRgn = nullptr;

namespace
{
bool EmptyRect(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}
} // namespace

RgnHandle NewRgn()
{
    return new (std::nothrow) OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle region)
{
    // The desktop belongs to the system.
    if (region == GetGrayRgn())
        return;
    if (region == pVisRgn)
        pVisRgn = nullptr;
    delete region;
}

void SetEmptyRgn(RgnHandle region)
{
    if (region)
        region->rects.clear();
}

void RectRgn(RgnHandle region, const Rect* r)
{
    if (!region)
        return;
    region->rects.clear();
    if (r && !EmptyRect(*r))
        region->rects.push_back(*r);
}

namespace
{
// The parts of r outside cut: up to four rectangles (a band above, a band
// below, and the left and right pieces between them), none overlapping.
void AddRectMinus(const Rect& r, const Rect& cut, std::vector<Rect>& out)
{
    if (cut.left >= r.right || r.left >= cut.right || cut.top >= r.bottom || r.top >= cut.bottom)
    {
        out.push_back(r);
        return;
    }
    const int16_t top = std::max(r.top, cut.top);
    const int16_t bottom = std::min(r.bottom, cut.bottom);
    if (r.top < top)
        out.push_back(Rect{r.top, r.left, top, r.right});
    if (bottom < r.bottom)
        out.push_back(Rect{bottom, r.left, r.bottom, r.right});
    if (r.left < cut.left)
        out.push_back(Rect{top, r.left, bottom, cut.left});
    if (cut.right < r.right)
        out.push_back(Rect{top, cut.right, bottom, r.right});
}

// The rectangles of `from` less every rectangle of `cut`.
std::vector<Rect> Subtract(std::vector<Rect> from, const std::vector<Rect>& cut)
{
    std::vector<Rect> next;
    for (const Rect& c : cut)
    {
        next.clear();
        for (const Rect& r : from)
            AddRectMinus(r, c, next);
        from.swap(next);
    }
    return from;
}

std::vector<Rect> RectsOf(RgnHandle region)
{
    return region ? region->rects : std::vector<Rect>();
}
} // namespace

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination)
{
    if (!destination)
        return;
    // a, then what of b lies outside a: the rectangles never overlap, so
    // area and equality are sums over them.
    std::vector<Rect> all = RectsOf(a);
    std::vector<Rect> extra = Subtract(RectsOf(b), all);
    all.insert(all.end(), extra.begin(), extra.end());
    destination->rects.swap(all);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination)
{
    if (!destination)
        return;
    std::vector<Rect> rest = Subtract(RectsOf(a), RectsOf(b));
    destination->rects.swap(rest);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination)
{
    if (!destination)
        return;
    std::vector<Rect> common;
    for (const Rect& p : RectsOf(a))
        for (const Rect& q : RectsOf(b))
        {
            const Rect r{std::max(p.top, q.top), std::max(p.left, q.left), std::min(p.bottom, q.bottom),
                         std::min(p.right, q.right)};
            if (!EmptyRect(r))
                common.push_back(r);
        }
    destination->rects.swap(common);
}

void CopyRgn(RgnHandle source, RgnHandle destination)
{
    if (!destination || source == destination)
        return;
    destination->rects = RectsOf(source);
}

void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv)
{
    if (!region)
        return;
    std::vector<Rect> moved;
    for (const Rect& r : region->rects)
    {
        // Edges stay 16-bit: what would leave the plane is cut at its edge.
        auto clamp = [](int v) { return int16_t(std::clamp(v, int(INT16_MIN), int(INT16_MAX))); };
        const Rect m{clamp(r.top + dv), clamp(r.left + dh), clamp(r.bottom + dv), clamp(r.right + dh)};
        if (!EmptyRect(m))
            moved.push_back(m);
    }
    region->rects.swap(moved);
}

Boolean EqualRgn(RgnHandle a, RgnHandle b)
{
    return Subtract(RectsOf(a), RectsOf(b)).empty() && Subtract(RectsOf(b), RectsOf(a)).empty();
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds)
{
    if (!bounds)
        return bounds;
    *bounds = Rect{0, 0, 0, 0};
    if (!region || region->rects.empty())
        return bounds;
    *bounds = region->rects.front();
    for (const Rect& r : region->rects)
    {
        bounds->top = std::min(bounds->top, r.top);
        bounds->left = std::min(bounds->left, r.left);
        bounds->bottom = std::max(bounds->bottom, r.bottom);
        bounds->right = std::max(bounds->right, r.right);
    }
    return bounds;
}

namespace
{
OpaqueRgnHandle& Desktop()
{
    // One 1920 x 1080 screen until the program measures its monitors.
    static OpaqueRgnHandle desktop{{Rect{0, 0, 1080, 1920}}};
    return desktop;
}
} // namespace

RgnHandle GetGrayRgn()
{
    return &Desktop();
}

void Platform::SetDesktopRects(const std::vector<Rect>& screens)
{
    OpaqueRgnHandle united;
    for (const Rect& screen : screens)
    {
        OpaqueRgnHandle one;
        RectRgn(&one, &screen);
        UnionRgn(&united, &one, &united);
    }
    Desktop().rects.swap(united.rects);
}

Boolean EmptyRgn(RgnHandle region)
{
    return !region || region->rects.empty();
}

Boolean RectInRgn(const Rect* r, RgnHandle region)
{
    if (!r || !region || EmptyRect(*r))
        return false;
    for (const Rect& q : region->rects)
        if (r->left < q.right && q.left < r->right && r->top < q.bottom && q.top < r->bottom)
            return true;
    return false;
}

Boolean PtInRgn(Point point, RgnHandle region)
{
    Rect pixel{point.v, point.h, int16_t(point.v + 1), int16_t(point.h + 1)};
    if (point.v == INT16_MAX || point.h == INT16_MAX)
        return false;
    return RectInRgn(&pixel, region);
}

namespace
{
// One port per process: the program draws on the main thread only.
struct PortState
{
    Point origin{0, 0};
    SInt16 family = -1; // the system font, looked up when first measured
    SInt16 size = 12;
    SInt16 style = 0;
    PixMap* pixels = nullptr;
    RGBColor pen{0, 0, 0};
};

PortState& Port()
{
    static PortState port;
    return port;
}

// Decodes UTF-8, leaving out bytes that do not form a character.
std::u32string DecodeUtf8(const unsigned char* p, size_t n)
{
    std::u32string out;
    size_t i = 0;
    while (i < n)
    {
        unsigned char c = p[i];
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0 || i + size_t(extra) >= n)
        {
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : char32_t(c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char cc = p[i + size_t(k)];
            if ((cc & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}
} // namespace

void LocalToGlobal(Point* point)
{
    if (!point)
        return;
    point->h = int16_t(point->h + Port().origin.h);
    point->v = int16_t(point->v + Port().origin.v);
}

void GlobalToLocal(Point* point)
{
    if (!point)
        return;
    point->h = int16_t(point->h - Port().origin.h);
    point->v = int16_t(point->v - Port().origin.v);
}

void TextFont(SInt16 family)
{
    Port().family = family;
}
void TextSize(SInt16 size)
{
    Port().size = size;
}
void TextFace(SInt16 style)
{
    Port().style = style;
}

SInt16 TextWidth(const void* textBuffer, SInt16 firstByte, SInt16 byteCount)
{
    if (!textBuffer || firstByte < 0 || byteCount <= 0)
        return 0;
    PortState& port = Port();
    SInt16 family = port.family < 0 ? GetSysFont() : port.family;
    ATSUFontID font = 0;
    if (ATSUFONDtoFontID(family, port.style, &font) != noErr)
        return 0;
    auto text = DecodeUtf8(static_cast<const unsigned char*>(textBuffer) + firstByte, size_t(byteCount));
    float width = 0, height = 0;
    if (text.empty() ||
        !Platform::Fonts::MeasureText(font, port.size > 0 ? port.size : 12, text, &width, &height))
        return 0;
    return SInt16(width + 0.5f);
}

namespace Platform
{
void SetPortGlobalOrigin(Point origin)
{
    Port().origin = origin;
}
} // namespace Platform

namespace
{
uint32_t* PixelAt(const PixMap* map, int x, int y)
{
    return reinterpret_cast<uint32_t*>(map->baseAddr + ptrdiff_t(y - map->bounds.top) * map->rowBytes +
                                       ptrdiff_t(x - map->bounds.left) * 4);
}

bool Holds(const PixMap* map, int x, int y)
{
    return x >= map->bounds.left && x < map->bounds.right && y >= map->bounds.top && y < map->bounds.bottom;
}

bool Usable(const PixMap* map)
{
    return map && map->baseAddr && map->pixelSize == 32;
}

bool NotEmpty(const Rect* r)
{
    return r && r->bottom > r->top && r->right > r->left;
}

// Calls put(source x, source y, destination pixel) for every destination
// pixel of dr inside the destination whose nearest source pixel of sr is
// inside the source.
template <typename Put>
void ForScaled(const PixMap* source, PixMap* destination, const Rect& sr, const Rect& dr, Put put)
{
    const int64_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const int64_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int top = std::max<int>(dr.top, destination->bounds.top);
    const int bottom = std::min<int>(dr.bottom, destination->bounds.bottom);
    const int left = std::max<int>(dr.left, destination->bounds.left);
    const int right = std::min<int>(dr.right, destination->bounds.right);
    for (int y = top; y < bottom; ++y)
    {
        const int sy = sr.top + int((y - dr.top) * sh / dh);
        for (int x = left; x < right; ++x)
        {
            const int sx = sr.left + int((x - dr.left) * sw / dw);
            if (Holds(source, sx, sy))
                put(sx, sy, *PixelAt(destination, x, y));
        }
    }
}
} // namespace

void CopyBits(const PixMap* source, PixMap* destination, const Rect* sourceRect, const Rect* destinationRect,
              SInt16 mode)
{
    if (!Usable(source) || !Usable(destination) || !NotEmpty(sourceRect) || !NotEmpty(destinationRect) ||
        (mode != srcCopy && mode != ditherCopy))
        return;
    ForScaled(source, destination, *sourceRect, *destinationRect,
              [&](int sx, int sy, uint32_t& d) { d = *PixelAt(source, sx, sy); });
}

void CopyMask(const PixMap* source, const PixMap* mask, PixMap* destination, const Rect* sourceRect,
              const Rect* maskRect, const Rect* destinationRect)
{
    if (!Usable(source) || !Usable(mask) || !Usable(destination) || !NotEmpty(sourceRect) ||
        !NotEmpty(maskRect) || !NotEmpty(destinationRect) ||
        maskRect->right - maskRect->left != sourceRect->right - sourceRect->left ||
        maskRect->bottom - maskRect->top != sourceRect->bottom - sourceRect->top)
        return;
    const int mx = maskRect->left - sourceRect->left, my = maskRect->top - sourceRect->top;
    ForScaled(source, destination, *sourceRect, *destinationRect,
              [&](int sx, int sy, uint32_t& d)
              {
                  if (!Holds(mask, sx + mx, sy + my))
                      return;
                  const uint32_t s = *PixelAt(source, sx, sy);
                  const uint32_t m = *PixelAt(mask, sx + mx, sy + my);
                  uint32_t out = d & 0xFF000000u;
                  for (int shift = 0; shift < 24; shift += 8)
                  {
                      const uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF, mc = m >> shift & 0xFF;
                      out |= ((sc * (255 - mc) + dc * mc + 127) / 255) << shift;
                  }
                  d = out;
              });
}

namespace Platform
{
void SetPortPixMap(PixMap* pixels)
{
    Port().pixels = pixels;
}

PixMap* GetPortPixMap()
{
    return Port().pixels;
}
} // namespace Platform

void InsetRect(Rect* r, SInt16 dh, SInt16 dv)
{
    if (!r)
        return;
    r->left = SInt16(r->left + dh);
    r->right = SInt16(r->right - dh);
    r->top = SInt16(r->top + dv);
    r->bottom = SInt16(r->bottom - dv);
}

void RGBForeColor(const RGBColor* colour)
{
    if (colour)
        Port().pen = *colour;
}

void GetForeColor(RGBColor* colour)
{
    if (colour)
        *colour = Port().pen;
}

namespace
{
// The pen over the rectangle's pixels inside the port.
void PaintArea(int top, int left, int bottom, int right)
{
    PixMap* map = Port().pixels;
    if (!Usable(map))
        return;
    const RGBColor& pen = Port().pen;
    const uint32_t colour =
        uint32_t(pen.red >> 8) << 16 | uint32_t(pen.green >> 8) << 8 | uint32_t(pen.blue >> 8);
    top = std::max<int>(top, map->bounds.top);
    left = std::max<int>(left, map->bounds.left);
    bottom = std::min<int>(bottom, map->bounds.bottom);
    right = std::min<int>(right, map->bounds.right);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            uint32_t& pixel = *PixelAt(map, x, y);
            pixel = (pixel & 0xFF000000u) | colour;
        }
}
} // namespace

void PaintRect(const Rect* r)
{
    if (NotEmpty(r))
        PaintArea(r->top, r->left, r->bottom, r->right);
}

void FrameRect(const Rect* r)
{
    if (!NotEmpty(r))
        return;
    PaintArea(r->top, r->left, r->top + 1, r->right);
    PaintArea(r->bottom - 1, r->left, r->bottom, r->right);
    PaintArea(r->top, r->left, r->bottom, r->left + 1);
    PaintArea(r->top, r->right - 1, r->bottom, r->right);
}
