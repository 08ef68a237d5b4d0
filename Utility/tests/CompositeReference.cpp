#include "CompositeReference.h"

#include "Utility/PixelColor.h"

#include <cstdlib>

namespace reference
{
namespace
{
int R(uint32_t p)
{
    return int((p >> 16) & 255);
}
int G(uint32_t p)
{
    return int((p >> 8) & 255);
}
int B(uint32_t p)
{
    return int(p & 255);
}
uint32_t M(uint32_t p)
{
    return p >> 24;
}
uint32_t Make(uint32_t m, int r, int g, int b)
{
    return (m << 24) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

int Clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}
int Max3(int a, int b, int c)
{
    return a > b ? (a > c ? a : c) : (b > c ? b : c);
}
int Min3(int a, int b, int c)
{
    return a < b ? (a < c ? a : c) : (b < c ? b : c);
}

int FloorShift(long long v, int n)
{
    // Arithmetic shift written as floor division.
    long long d = 1LL << n;
    long long q = v / d;
    if (v % d != 0 && v < 0)
        --q;
    return int(q);
}
} // namespace

uint32_t Mix(uint32_t a, uint32_t b, int32_t t)
{
    if (t >= 0x10000)
        return b;
    if (t <= 0)
        return a;
    int w = t / 2;
    int r = Clamp255(R(a) + FloorShift((long long)(R(b) - R(a)) * w + 0x4000, 15));
    int g = Clamp255(G(a) + FloorShift((long long)(G(b) - G(a)) * w + 0x4000, 15));
    int bl = Clamp255(B(a) + FloorShift((long long)(B(b) - B(a)) * w + 0x4000, 15));
    return Make(M(a), r, g, bl);
}

uint32_t RgbToHsb(uint32_t p)
{
    int r = R(p), g = G(p), b = B(p);
    int mx = Max3(r, g, b), mn = Min3(r, g, b), delta = mx - mn;
    if (delta == 0)
        return uint32_t(mx) << 8 | M(p);
    int s = delta * 255 / mx;
    int h;
    if (r == mx)
        h = (g - b) * 256 / (6 * delta) + 85;
    else if (g == mx)
        h = (b - r) * 256 / (6 * delta) + 171;
    else
        h = (r - g) * 256 / (6 * delta);
    h = ((h % 256) + 256) % 256;
    return uint32_t(h) << 24 | uint32_t(s) << 16 | uint32_t(mx) << 8 | M(p);
}

uint32_t HsbToRgb(uint32_t p)
{
    int h = int(p >> 24), s = int((p >> 16) & 255), v = int((p >> 8) & 255);
    int chroma = s * v / 255, m = v - chroma, k = 6 * chroma;
    int r, g, b;
    if (h <= 42)
        r = m + k * h / 256, g = m, b = v;
    else if (h <= 84)
        r = v, g = m, b = m + (85 - h) * k / 256;
    else if (h <= 127)
        r = v, g = m + (h - 85) * k / 256, b = m;
    else if (h <= 170)
        r = m + (170 - h) * k / 256, g = v, b = m;
    else if (h <= 212)
        r = m, g = v, b = m + (h - 171) * k / 256;
    else
        r = m, g = m + (255 - h) * k / 256, b = v;
    return Make(p & 255, r, g, b);
}

namespace
{
bool IsColourForm(Form f)
{
    return f == Form::Scan32Flat || f == Form::Flat || f == Form::Flat8 || f == Form::Flat8Inverse ||
           f == Form::OverlayFlat;
}

int Target(int type, int d, int s)
{
    switch (type)
    {
    case 6:
        return d * s / 256;
    case 7:
        return 255 - (255 - d) * (255 - s) / 255;
    case 8:
        return d < 128 ? 2 * d * s / 255 : 255 - (511 - 2 * d) * (255 - s) / 255;
    case 9:
        return s < 128 ? d - (128 - s) * d / 510 : d + (255 - d) * (s - 128) / 510;
    case 10:
        return s < 128 ? 2 * s * d / 255 : 255 - (511 - 2 * s) * (255 - d) / 255;
    case 11:
        return d < s ? d : s;
    default:
        return d > s ? d : s;
    }
}
} // namespace

uint32_t Composite32(Form form, int type, int32_t opacity, uint32_t d, uint32_t sourcePixel, uint32_t colour,
                     int32_t coverage)
{
    if (opacity == 0 || type < 0 || type > 17)
        return d;
    uint32_t s = IsColourForm(form) ? colour : sourcePixel;
    int32_t base = 0;
    switch (form)
    {
    case Form::Scan:
    case Form::Flat:
        base = coverage;
        break;
    case Form::Scan8:
    case Form::Flat8:
        base = coverage * 257;
        break;
    case Form::Flat8Inverse:
        base = (255 - coverage) * 257;
        break;
    case Form::Scan32:
    case Form::Scan32Flat:
        base = 0xFFFF - int32_t(M(sourcePixel)) * 257;
        break;
    case Form::OverlayFlat:
        break;
    }
    if (type == 0 && opacity == 0x10000)
    {
        switch (form)
        {
        case Form::Scan:
            if (coverage > 0xFFFF)
                return s;
            if (coverage <= 0)
                return d;
            return Mix(d, s, coverage);
        case Form::Scan8:
            if (coverage == 255)
                return s;
            if (coverage == 0)
                return d;
            return Mix(d, s, coverage * 257);
        case Form::Scan32:
        case Form::Scan32Flat:
            if (M(sourcePixel) == 0)
                return s;
            if (M(sourcePixel) == 255)
                return d;
            return Mix(d, s, base);
        case Form::Flat:
            if (colour == 0)
            {
                if (coverage >= 0x10000)
                    return 0;
                if (coverage < 0)
                    return d;
                int w = coverage / 2;
                return Make(M(d), R(d) - R(d) * w / 32768, G(d) - G(d) * w / 32768, B(d) - B(d) * w / 32768);
            }
            if (coverage <= 0)
                return d;
            if (coverage >= 0x10000)
                return colour;
            {
                int w = coverage / 2;
                return Make(M(d), R(d) + FloorShift((long long)(R(colour) - R(d)) * w, 15),
                            G(d) + FloorShift((long long)(G(colour) - G(d)) * w, 15),
                            B(d) + FloorShift((long long)(B(colour) - B(d)) * w, 15));
            }
        case Form::Flat8:
            if (coverage == 255)
                return (colour & 0xFFFFFF) | (d & 0xFF000000);
            if (coverage == 0)
                return d;
            return Mix(d, colour, coverage * 257);
        case Form::Flat8Inverse:
            if (coverage == 0)
                return colour;
            if (coverage == 255)
                return d;
            return Mix(d, colour, (255 - coverage) * 257);
        case Form::OverlayFlat:
            return colour;
        }
    }
    int32_t w = form == Form::OverlayFlat ? opacity : ((opacity >> 3) * (base >> 1)) >> 12;
    switch (type)
    {
    case 0:
        return Mix(d, s, w);
    case 1:
    {
        uint32_t hsl =
            (uint32_t(RGBToHSV(CPixel(s))) & 0xFFFF0000) | (uint32_t(RGBToHSV(CPixel(d))) & 0xFFFF);
        return Mix(d, hsv2rgb(CPixel(hsl)), w);
    }
    case 2:
        return Mix(d, ~d, w);
    case 3:
    {
        int ld = 30 * R(d) + 59 * G(d) + 11 * B(d), ls = 30 * R(s) + 59 * G(s) + 11 * B(s);
        return ld < ls ? Mix(d, s, w) : d;
    }
    case 4:
    {
        uint32_t hsl = (uint32_t(RGBToHSV(CPixel(d))) & 0x00FFFFFF) |
                       (((uint32_t(RGBToHSV(CPixel(s))) >> 8) & 255) << 24);
        return Mix(d, hsv2rgb(CPixel(hsl)), w);
    }
    case 13:
    {
        auto ch = [&](int dc, int sc) { return std::abs(dc - int(((long long)w * sc + 0x8000) >> 16)); };
        return Make(M(d), ch(R(d), R(s)), ch(G(d), G(s)), ch(B(d), B(s)));
    }
    case 14:
    {
        uint32_t hsb = (RgbToHsb(d) & 0x00FFFFFF) | (RgbToHsb(s) & 0xFF000000);
        return Mix(d, HsbToRgb(hsb), w);
    }
    case 15:
    {
        uint32_t hs = RgbToHsb(s);
        if (((hs >> 16) & 255) == 0)
            return d;
        return Mix(d, HsbToRgb((RgbToHsb(d) & 0xFF00FFFF) | (hs & 0x00FF0000)), w);
    }
    case 16:
        return Mix(d, HsbToRgb((RgbToHsb(s) & 0xFFFF0000) | (RgbToHsb(d) & 0xFFFF)), w);
    case 17:
        return Mix(d, HsbToRgb((RgbToHsb(d) & 0xFFFF00FF) | (uint32_t(Max3(R(s), G(s), B(s))) << 8)), w);
    default:
    {
        uint32_t mask = M(s);
        if ((type == 6 || type == 7) && (form == Form::Flat || form == Form::OverlayFlat))
            mask = 0;
        uint32_t t = Make(mask, Target(type, R(d), R(s)), Target(type, G(d), G(s)), Target(type, B(d), B(s)));
        return Mix(d, t, w);
    }
    }
}

namespace
{
int R5(uint16_t p)
{
    return (p >> 10) & 31;
}
int G5(uint16_t p)
{
    return (p >> 5) & 31;
}
int B5(uint16_t p)
{
    return p & 31;
}
uint16_t Make16(int flag, int r, int g, int b)
{
    return uint16_t((flag ? 0x8000 : 0) | r << 10 | g << 5 | b);
}
} // namespace

uint16_t Mix16(uint16_t a, uint16_t b, int32_t t)
{
    if (t > 0xFFFF)
        return b;
    if (t <= 0)
        return a;
    int w = t / 2;
    auto ch = [&](int ca, int cb)
    {
        int v = ca + FloorShift((long long)(cb - ca) * w + 0x4000, 15);
        return v < 0 ? 0 : v;
    };
    return Make16(a & 0x8000, ch(R5(a), R5(b)), ch(G5(a), G5(b)), ch(B5(a), B5(b)));
}

uint16_t Composite16(Form16 form, int type, int32_t opacity, uint16_t d, uint16_t src, uint16_t colour,
                     int32_t coverage)
{
    if (opacity == 0 || (type != 0 && type != 6))
        return d;
    if ((form == Form16::Alpha || form == Form16::FlatOnSource) && !(src & 0x8000))
        return d;
    bool usesSource = form == Form16::Scan || form == Form16::Scan8 || form == Form16::Alpha;
    uint16_t s = usesSource ? src : colour;
    int32_t w;
    switch (form)
    {
    case Form16::Scan:
    case Form16::Flat:
        w = ((opacity >> 3) * (coverage >> 1)) >> 12;
        break;
    case Form16::Scan8:
    case Form16::Flat8:
        w = ((opacity >> 3) * ((coverage * 257) >> 1)) >> 12;
        break;
    case Form16::Flat8Inverse:
        w = ((opacity >> 3) * (((255 - coverage) * 257) >> 1)) >> 12;
        break;
    default:
        w = opacity;
    }
    if (type == 0 && opacity == 0x10000)
    {
        switch (form)
        {
        case Form16::Scan:
            if (coverage <= 0)
                return d;
            if (coverage < 0x10000)
                return Mix16(d, s, coverage);
            return s;
        case Form16::Scan8:
            if (coverage == 255)
                return s;
            if (coverage == 0)
                return d;
            return Mix16(d, s, coverage * 257);
        case Form16::Alpha:
        case Form16::FlatOnSource:
            return s;
        case Form16::Flat:
            if (coverage <= 0)
                return d;
            if (coverage >= 0x10000)
                return colour;
            {
                int cw = coverage / 2;
                if (colour != 0)
                    return Make16(d & 0x8000, R5(d) + FloorShift((long long)(R5(colour) - R5(d)) * cw, 15),
                                  G5(d) + FloorShift((long long)(G5(colour) - G5(d)) * cw, 15),
                                  B5(d) + FloorShift((long long)(B5(colour) - B5(d)) * cw, 15));
                return Make16(d & 0x8000, R5(d) - R5(d) * cw / 32768, G5(d) - G5(d) * cw / 32768,
                              B5(d) - B5(d) * cw / 32768);
            }
        case Form16::Flat8:
            if (coverage == 255)
                return uint16_t((colour & 0x7FFF) | (d & 0x8000));
            if (coverage == 0)
                return d;
            return Mix16(d, colour, coverage * 257);
        case Form16::Flat8Inverse:
            if (coverage == 0)
                return colour;
            if (coverage == 255)
                return d;
            return Mix16(d, colour, (255 - coverage) * 257);
        case Form16::OverlayFlat:
            return colour;
        }
    }
    if (type == 0)
        return Mix16(d, s, w);
    int flag = 0;
    if (form == Form16::Scan || form == Form16::Scan8)
        flag = s & 0x8000;
    else if (form == Form16::Alpha)
        flag = 1;
    else if (form == Form16::FlatOnSource)
        flag = colour & 0x8000;
    uint16_t p = Make16(flag, R5(s) * R5(d) / 32, G5(s) * G5(d) / 32, B5(s) * B5(d) / 32);
    return Mix16(d, p, w);
}

uint32_t FrontToBack(int form, int32_t opacity, uint32_t d, uint32_t s, int32_t coverage)
{
    if (opacity == 0)
        return d;
    int t = int(M(d));
    if (t == 0)
        return d;
    int q;
    if (form == 3)
        q = int((long long)opacity * 255 >> 16);
    else
    {
        int raw = form == 1 ? 255 - int(M(s)) : coverage;
        if (raw == 0)
            return d;
        q = opacity == 0x10000 ? raw : int((long long)raw * opacity >> 16);
    }
    if (t == 255)
        return (s & 0xFFFFFF) | (uint32_t((255 - q) & 255) << 24);
    if (q == 255)
        return Mix(d, s, t * 257) & 0xFFFFFF;
    int a = 255 - t;
    int h = a + q - ((a * q * 257) >> 16);
    int l = (h - a) * 65536 / h;
    uint32_t colourPart = l >= 0x10000 ? s : l <= 0 ? d : Mix(d, s, l);
    return (colourPart & 0xFFFFFF) | (uint32_t(255 - h) << 24);
}
} // namespace reference
