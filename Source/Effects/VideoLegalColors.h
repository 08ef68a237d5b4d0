// The video component systems that video-legal colours are held to: one
// byte, named in the list's item file. Other values print as "cs_NTSC";
// other names read as 0.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstdint>

enum ComponentSystems : int8_t
{
    cs_NTSC = 1,
    cs_PAL = 2,
};

namespace HlvPref::Detail
{
template <> class ConversionPolicy<ComponentSystems>
{
public:
    static std::wstring ToString(const ComponentSystems& value);
    static ComponentSystems FromString(const std::wstring& text);
};
} // namespace HlvPref::Detail
