// The display mode of a content library's panel and the value of its
// display-mode data source: the mode with the four item sizes that travel
// with it. Its text is the mode's word alone; reading a text always resets
// the sizes.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstdint>

namespace Halvane::Tavrin::DataBinding::LibraryDisplayMode
{

enum DisplayMode : int8_t
{
    kDisplaySmall = 1,
    kDisplayMedium = 2,
    kDisplayLarge = 3,
    kDisplayList = 4,
    kDisplayUnrecognised = 5,
};

struct DisplayParams
{
    int16_t mode = kDisplayMedium;
    int32_t smallSize = 16;
    int32_t mediumSize = 32;
    int32_t largeSize = 64;
    int32_t listSize = 20;

    DisplayParams() = default;
    explicit DisplayParams(DisplayMode displayMode) : mode(displayMode) {}

    bool operator==(const DisplayParams& other) const
    {
        return mode == other.mode && smallSize == other.smallSize && mediumSize == other.mediumSize &&
               largeSize == other.largeSize && listSize == other.listSize;
    }
    bool operator!=(const DisplayParams& other) const { return !(*this == other); }
};

} // namespace Halvane::Tavrin::DataBinding::LibraryDisplayMode

namespace HlvPref::Detail
{
template <> class ConversionPolicy<Halvane::Tavrin::DataBinding::LibraryDisplayMode::DisplayParams>
{
public:
    static std::wstring
    ToString(const Halvane::Tavrin::DataBinding::LibraryDisplayMode::DisplayParams& value);
    static Halvane::Tavrin::DataBinding::LibraryDisplayMode::DisplayParams
    FromString(const std::wstring& text);
};
} // namespace HlvPref::Detail
