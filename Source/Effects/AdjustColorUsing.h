// What Adjust Colour weights its shift by: one byte, named in the
// preferences and in the list's item file. Other values print as
// "u_uniform_color"; other names read as 0.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstdint>

namespace Halvane::Tavrin::Effects
{
enum AdjustColorUsing : int8_t
{
    u_uniform_color = 1,
    u_grain = 2,
    u_image_luminance = 3,
    u_original_luminance = 4,
};
} // namespace Halvane::Tavrin::Effects

namespace HlvPref::Detail
{
template <> class ConversionPolicy<Halvane::Tavrin::Effects::AdjustColorUsing>
{
public:
    static std::wstring ToString(const Halvane::Tavrin::Effects::AdjustColorUsing& value);
    static Halvane::Tavrin::Effects::AdjustColorUsing FromString(const std::wstring& text);
};
} // namespace HlvPref::Detail
