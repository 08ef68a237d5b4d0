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

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination)
{
    if (!destination)
        return;
    std::vector<Rect> all;
    for (RgnHandle part : {a, b})
        if (part)
            all.insert(all.end(), part->rects.begin(), part->rects.end());
    destination->rects.swap(all);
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

namespace
{
// One port per process: the program draws on the main thread only.
struct PortState
{
    Point origin{0, 0};
    SInt16 family = -1; // the system font, looked up when first measured
    SInt16 size = 12;
    SInt16 style = 0;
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
