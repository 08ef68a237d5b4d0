#include "LibraryDisplayMode.h"

#include "NamedValues.h"

namespace HlvPref::Detail
{
namespace
{
using namespace Halvane::Tavrin::DataBinding::LibraryDisplayMode;

constexpr NamedValue<int16_t> kModes[] = {
    {kDisplaySmall, L"small"},
    {kDisplayMedium, L"medium"},
    {kDisplayLarge, L"large"},
    {kDisplayList, L"list"},
};
} // namespace

std::wstring ConversionPolicy<DisplayParams>::ToString(const DisplayParams& value)
{
    return NameOf(kModes, value.mode, L"");
}

DisplayParams ConversionPolicy<DisplayParams>::FromString(const std::wstring& text)
{
    DisplayParams params;
    params.mode = ValueOf(kModes, text, int16_t(kDisplayUnrecognised));
    return params;
}
} // namespace HlvPref::Detail
