#include "GeometryConversion.h"

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Ostrand/AppServices.h"
#include "Constants.h"
#include "Geometry.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace Halvane::Tavrin::Utility
{
namespace
{

// The primary monitor's area for windows, which is also the application's.
void ScreenSize(double& width, double& height)
{
    width = height = 0;
    if (!Framework::AppServicesInstalled())
        return;
    if (const ::Rect* area = _AppServices()->getMainMonitorRect(false))
    {
        width = area->right - area->left;
        height = area->bottom - area->top;
    }
}

double Dpi()
{
    return Framework::AppServicesInstalled() ? _AppServices()->getDPI(0) : 72.0;
}

double BaseUnit()
{
    return Framework::AppServicesInstalled() ? _AppServices()->getBaseUnit() : 1.0;
}

// Truncated toward zero; a value beyond 32 bits saturates rather than
// become kNotSet ("not given"), but -2147483648 itself is kNotSet: that is
// how the forms below write it, so that it reads back as not given.
int32_t WholePixels(double pixels)
{
    if (!std::isfinite(pixels))
        return pixels > 0 ? INT32_MAX : (pixels < 0 ? -INT32_MAX : 0);
    pixels = std::trunc(pixels);
    if (pixels > INT32_MAX)
        return INT32_MAX;
    if (pixels < double(kNotSet))
        return -INT32_MAX;
    return static_cast<int32_t>(pixels);
}

std::wstring PrintInt(int32_t value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%d", static_cast<int>(value));
    return buffer;
}

// The text from after the label to the next ";" after it (or the end);
// false when the label is absent.
bool LabelledText(const std::wstring& text, const wchar_t* label, std::wstring& out)
{
    size_t at = text.find(label);
    if (at == std::wstring::npos)
        return false;
    size_t start = at + std::char_traits<wchar_t>::length(label);
    size_t end = text.find(L';', start);
    out = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    return true;
}
} // namespace

int32_t LengthToPixels(const std::wstring& text)
{
    if (text.empty())
        return kNotSet;
    enum Unit
    {
        kPixels,
        kCentimetres,
        kMillimetres,
        kInches,
        kBaseUnits,
        kScreenWidth,
        kScreenHeight,
        kApplicationWidth,
        kApplicationHeight
    };
    static const struct
    {
        const wchar_t* suffix;
        Unit unit;
    } kUnits[] = {{L"px", kPixels},       {L"cm", kCentimetres},       {L"mm", kMillimetres},
                  {L"in", kInches},       {L"u", kBaseUnits},          {L"%w", kScreenWidth},
                  {L"%h", kScreenHeight}, {L"%aw", kApplicationWidth}, {L"%ah", kApplicationHeight}};
    Unit unit = kPixels;
    for (const auto& candidate : kUnits)
        if (text.find(candidate.suffix) != std::wstring::npos)
        {
            unit = candidate.unit;
            break;
        }
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    double number = 0;
    stream >> number;
    if (stream.fail())
        number = 0;
    double width = 0, height = 0;
    switch (unit)
    {
    case kPixels:
        return WholePixels(number);
    // 1 mm = 0.0393700787 in, 1 cm = 0.393700787 in.
    case kMillimetres:
        return WholePixels(number * Dpi() * 0.0393700787);
    case kCentimetres:
        return WholePixels(number * Dpi() * 0.393700787);
    case kInches:
        return WholePixels(number * Dpi());
    case kBaseUnits:
        return WholePixels(number * BaseUnit());
    case kScreenWidth:
    case kApplicationWidth:
        ScreenSize(width, height);
        return WholePixels(number * 0.01 * width);
    case kScreenHeight:
    case kApplicationHeight:
        ScreenSize(width, height);
        return WholePixels(number * 0.01 * height);
    }
    return WholePixels(number);
}

} // namespace Halvane::Tavrin::Utility

namespace HlvPref::Detail
{
using Halvane::Tavrin::Utility::kNotSet;
using Halvane::Tavrin::Utility::LabelledText;
using Halvane::Tavrin::Utility::LengthToPixels;
using Halvane::Tavrin::Utility::PrintInt;
using UtilityRect = Halvane::Tavrin::Utility::Rect;
using UtilitySize = Halvane::Tavrin::Utility::Size;

std::wstring ConversionPolicy<UtilityRect>::ToString(const UtilityRect& value)
{
    return L"x: " + PrintInt(value.x) + L"; y: " + PrintInt(value.y) + L"; width: " + PrintInt(value.width) +
           L"; height:" + PrintInt(value.height) + L";";
}

UtilityRect ConversionPolicy<UtilityRect>::FromString(const std::wstring& text)
{
    UtilityRect rect{0, 0, kNotSet, kNotSet};
    std::wstring part;
    if (LabelledText(text, L"x:", part))
        rect.x = LengthToPixels(part);
    if (LabelledText(text, L"y:", part))
        rect.y = LengthToPixels(part);
    if (LabelledText(text, L"width:", part))
        rect.width = LengthToPixels(part);
    if (LabelledText(text, L"height:", part))
        rect.height = LengthToPixels(part);
    return rect;
}

std::wstring ConversionPolicy<UtilitySize>::ToString(const UtilitySize& value)
{
    if (value.width == value.height)
        return PrintInt(value.width);
    std::wstring text;
    if (value.width != kNotSet)
        text += L"x: " + PrintInt(value.width) + L"px; ";
    if (value.height != kNotSet)
        text += L"y: " + PrintInt(value.height) + L"px;";
    return text;
}

UtilitySize ConversionPolicy<UtilitySize>::FromString(const std::wstring& text)
{
    UtilitySize size{kNotSet, kNotSet};
    if (text.empty())
        return size;
    std::wstring part;
    bool hasWidth = LabelledText(text, L"x:", part);
    if (hasWidth)
        size.width = LengthToPixels(part);
    bool hasHeight = LabelledText(text, L"y:", part);
    if (hasHeight)
        size.height = LengthToPixels(part);
    if (!hasWidth && !hasHeight)
        size.width = size.height = LengthToPixels(text);
    return size;
}

} // namespace HlvPref::Detail
