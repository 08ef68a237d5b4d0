// The text forms of interface rectangles and sizes, and the length values
// they are made of: a number with an optional unit ("px", "cm", "mm", "in",
// "u" for the base unit, "%w", "%h" of the screen, "%aw", "%ah" of the
// application's area), converted to whole pixels.
//
//   Rect .. "x: 1; y: 2; width: 300; height:40;"; each label's value runs
//           to the next ";"; a missing x or y is 0, a missing width or
//           height kNotSet.
//   Size .. "10" when width and height agree, else "x: 10px; y: 20px;"
//           leaving out a part that is kNotSet; an empty text is kNotSet
//           twice, a text without labels one length for both.
//
// The forms never throw: a length that holds no number reads as 0.
#pragma once

#include "DataBinding/Conversion/PreferenceConversion.h"

#include <cstdint>
#include <string>

namespace Halvane::Tavrin::Utility
{
struct Rect;
struct Size;

// A length value in whole pixels; the empty text is kNotSet. Results are
// kept within the 32-bit range that rectangles hold.
int32_t LengthToPixels(const std::wstring& text);
} // namespace Halvane::Tavrin::Utility

namespace HlvPref::Detail
{

template <> class ConversionPolicy<Halvane::Tavrin::Utility::Rect>
{
public:
    static std::wstring ToString(const Halvane::Tavrin::Utility::Rect& value);
    static Halvane::Tavrin::Utility::Rect FromString(const std::wstring& text);
};

template <> class ConversionPolicy<Halvane::Tavrin::Utility::Size>
{
public:
    static std::wstring ToString(const Halvane::Tavrin::Utility::Size& value);
    static Halvane::Tavrin::Utility::Size FromString(const std::wstring& text);
};

} // namespace HlvPref::Detail
