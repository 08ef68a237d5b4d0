#include "AdjustColorUsing.h"
#include "VideoLegalColors.h"

#include "DataBinding/Conversion/NamedValues.h"

namespace HlvPref::Detail
{
namespace
{
using Halvane::Tavrin::Effects::AdjustColorUsing;

constexpr NamedValue<AdjustColorUsing> kUsing[] = {
    {Halvane::Tavrin::Effects::u_uniform_color, L"u_uniform_color"},
    {Halvane::Tavrin::Effects::u_grain, L"u_grain"},
    {Halvane::Tavrin::Effects::u_image_luminance, L"u_image_luminance"},
    {Halvane::Tavrin::Effects::u_original_luminance, L"u_original_luminance"},
};

constexpr NamedValue<ComponentSystems> kSystems[] = {
    {cs_NTSC, L"cs_NTSC"},
    {cs_PAL, L"cs_PAL"},
};
} // namespace

std::wstring ConversionPolicy<AdjustColorUsing>::ToString(const AdjustColorUsing& value)
{
    return NameOf(kUsing, value, L"u_uniform_color");
}

AdjustColorUsing ConversionPolicy<AdjustColorUsing>::FromString(const std::wstring& text)
{
    return ValueOf(kUsing, text, AdjustColorUsing(0));
}

std::wstring ConversionPolicy<ComponentSystems>::ToString(const ComponentSystems& value)
{
    return NameOf(kSystems, value, L"cs_NTSC");
}

ComponentSystems ConversionPolicy<ComponentSystems>::FromString(const std::wstring& text)
{
    return ValueOf(kSystems, text, ComponentSystems(0));
}
} // namespace HlvPref::Detail
