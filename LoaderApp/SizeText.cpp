#include "SizeText.h"

#include <cmath>
#include <cwchar>

namespace Halvane::Tavrin::Utility
{
SizeUnits& CurrentSizeUnits()
{
    static SizeUnits units;
    return units;
}

namespace
{
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The leading decimal number ("." as decimal point, an optional sign and
// exponent), read without the locale. False when there is none.
bool ReadNumber(const std::wstring& text, size_t& at, double& value)
{
    size_t i = at;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == L'.')
    {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E'))
    {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == L'-' || text[e] == L'+'))
            ++e;
        if (e < text.size() && IsDigit(text[e]))
        {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            i = e;
        }
    }
    std::string narrow(text.begin() + long(start), text.begin() + long(i));
    // strtod reads "." only in the C locale; the digits above are plain ASCII.
    char* end = nullptr;
    value = std::strtod(narrow.c_str(), &end);
    at = i;
    return true;
}

double UnitScale(const std::wstring& piece, size_t from, const SizeUnits& units)
{
    std::wstring rest = piece.substr(from);
    auto has = [&](const wchar_t* unit) { return rest.find(unit) != std::wstring::npos; };
    // Longer units first: "%aw" holds "%w"'s letters in another order only.
    if (has(L"%aw"))
        return units.areaWidth / 100.0;
    if (has(L"%ah"))
        return units.areaHeight / 100.0;
    if (has(L"%w"))
        return units.screenWidth / 100.0;
    if (has(L"%h"))
        return units.screenHeight / 100.0;
    if (has(L"px"))
        return 1.0;
    if (has(L"cm"))
        return units.dotsPerInch / 2.54;
    if (has(L"mm"))
        return units.dotsPerInch / 25.4;
    if (has(L"in"))
        return units.dotsPerInch;
    if (has(L"u"))
        return units.baseUnit;
    return 1.0;
}
} // namespace

int32_t PiecePixels(const std::wstring& piece, const SizeUnits& units)
{
    size_t at = 0;
    double number = 0.0;
    if (!ReadNumber(piece, at, number))
        return kNotSet;
    double pixels = std::trunc(number * UnitScale(piece, at, units));
    // Saturate: a value beyond 32 bits must not wrap, nor become the "not
    // set" marker; -2147483648 written as such is that marker.
    if (std::isnan(pixels))
        return kNotSet;
    if (pixels > 2147483647.0)
        return INT32_MAX;
    if (pixels < -2147483648.0)
        return -INT32_MAX;
    return int32_t(pixels);
}

std::wstring WriteSizeText(const Size& size)
{
    if (size.width == size.height)
        return std::to_wstring(size.width);
    std::wstring text;
    if (size.width != kNotSet)
        text += L"x: " + std::to_wstring(size.width) + L"px; ";
    if (size.height != kNotSet)
        text += L"y: " + std::to_wstring(size.height) + L"px;";
    return text;
}

Size ReadSizeText(const std::wstring& text, const SizeUnits& units)
{
    if (text.empty())
        return Size{kNotSet, kNotSet};
    size_t xMarker = text.find(L"x:");
    size_t yMarker = text.find(L"y:");
    if (xMarker == std::wstring::npos && yMarker == std::wstring::npos)
    {
        int32_t both = PiecePixels(text, units);
        return Size{both, both};
    }
    auto coordinate = [&](size_t marker)
    {
        if (marker == std::wstring::npos)
            return kNotSet;
        size_t start = marker + 2;
        size_t end = text.find(L';', start);
        return PiecePixels(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start),
                           units);
    };
    return Size{coordinate(xMarker), coordinate(yMarker)};
}

Size ReadSizeText(const std::wstring& text)
{
    return ReadSizeText(text, CurrentSizeUnits());
}
} // namespace Halvane::Tavrin::Utility
