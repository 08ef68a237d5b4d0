#include "Color.h"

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
