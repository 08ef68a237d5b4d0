#include "Color.h"

#include "Platform/Images/CoreGraphics.h"

namespace Halvane::Tavrin::Utility
{
void Color::Init(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    *this = Color(a, r, g, b);
}

Color& Color::FromPixel(unsigned int pixel)
{
    alpha = uint8_t(255 - (pixel >> 24));
    red = uint8_t(pixel >> 16);
    green = uint8_t(pixel >> 8);
    blue = uint8_t(pixel);
    return *this;
}

unsigned int Color::ToPixel() const
{
    return (unsigned(255 - alpha) << 24) | (unsigned(red) << 16) | (unsigned(green) << 8) | blue;
}

Color& Color::FromCPixel(CPixel pixel)
{
    alpha = uint8_t(pixel.value >> 24);
    red = uint8_t(pixel.value >> 16);
    green = uint8_t(pixel.value >> 8);
    blue = uint8_t(pixel.value);
    return *this;
}

CPixel Color::ToCPixel() const
{
    return CPixel((unsigned(alpha) << 24) | (unsigned(red) << 16) | (unsigned(green) << 8) | blue);
}

Color::operator RGBColor() const
{
    return RGBColor{UInt16(red << 8), UInt16(green << 8), UInt16(blue << 8)};
}

Color& Color::FromRGBColor(const RGBColor& colour)
{
    alpha = 255;
    red = uint8_t(colour.red >> 8);
    green = uint8_t(colour.green >> 8);
    blue = uint8_t(colour.blue >> 8);
    return *this;
}

void Color::SetCGContextFillColor(CGContextRef context) const
{
    CGContextSetRGBFillColor(context, red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

void Color::SetCGContextStrokeColor(CGContextRef context) const
{
    CGContextSetRGBStrokeColor(context, red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

NSColor Color::ToNSColor() const
{
    return NSColor::colorWithDeviceRed(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

Color& Color::FromValue(unsigned long value)
{
    alpha = uint8_t(value >> 24);
    red = uint8_t(value >> 16);
    green = uint8_t(value >> 8);
    blue = uint8_t(value);
    return *this;
}

unsigned long Color::ToValue() const
{
    return (unsigned long)(alpha) << 24 | unsigned(red) << 16 | unsigned(green) << 8 | blue;
}

std::wstring Color::ToString() const
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text = L"0x";
    unsigned long value = ToValue();
    for (int shift = 28; shift >= 0; shift -= 4)
        text.push_back(kDigits[(value >> shift) & 0xF]);
    return text;
}

Color& Color::FromString(const std::wstring& text)
{
    size_t i = 0;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        i = 2;
    unsigned long value = 0;
    for (; i < text.size(); ++i)
    {
        wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = unsigned(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = unsigned(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = unsigned(c - L'A' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return FromValue(value & 0xFFFFFFFFu);
}

Color& Color::FromString(const std::string& text)
{
    return FromString(std::wstring(text.begin(), text.end()));
}
} // namespace Halvane::Tavrin::Utility
