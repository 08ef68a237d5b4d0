// The text form of a size, as the preferences file stores it and size data
// sources exchange it: "7" when both coordinates are equal, otherwise
// "x: 10px; y: 20px;" with either piece left out for an unset coordinate.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"
#include "UXUtility/Geometry.h"

#include <cstdint>
#include <string>

namespace Halvane::Tavrin::Utility
{
// A coordinate that is not set.
constexpr int32_t kNotSet = INT32_MIN;

// What the units of a piece are measured against.
struct SizeUnits
{
    double dotsPerInch = 72.0; // the main monitor's resolution
    double baseUnit = 1.0;     // pixels of one "u"
    double screenWidth = 0.0;  // "%w", "%h"
    double screenHeight = 0.0;
    double areaWidth = 0.0; // "%aw", "%ah": the application area
    double areaHeight = 0.0;
};

// The measures the reader uses unless told otherwise.
SizeUnits& CurrentSizeUnits();

// A piece such as "10px", "0.5in" or "3" converted to pixels: the leading
// number scaled by its unit, truncated and saturated to 32 bits, never
// kNotSet. kNotSet when there is no number.
int32_t PiecePixels(const std::wstring& piece, const SizeUnits& units);

// x is the size's width, y its height.
std::wstring WriteSizeText(const Size& size);
Size ReadSizeText(const std::wstring& text, const SizeUnits& units);
Size ReadSizeText(const std::wstring& text);
} // namespace Halvane::Tavrin::Utility

namespace HlvPref::Detail
{
// Every text conversion of a size (toString, fromString, the preferences
// file) goes through the one text form above.
template <> class ConversionPolicy<Halvane::Tavrin::Utility::Size>
{
public:
    static std::wstring ToString(const Halvane::Tavrin::Utility::Size& value)
    {
        return Halvane::Tavrin::Utility::WriteSizeText(value);
    }
    static Halvane::Tavrin::Utility::Size FromString(const std::wstring& text)
    {
        return Halvane::Tavrin::Utility::ReadSizeText(text);
    }
};
} // namespace HlvPref::Detail
