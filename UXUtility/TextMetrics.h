// Measuring user-interface text in the system font.
#pragma once

#include "UXUtility/Geometry.h"

#include <string>

namespace Halvane::Tavrin::Utility::Mac
{
class TextMetrics
{
public:
    // Width and line height of the text in the system font at 13 points,
    // each truncated.
    static Size measureString(const std::wstring& text);
};
} // namespace Halvane::Tavrin::Utility::Mac

// The text's width and line height in the theme font: 2 and 4 the bold
// system font, every other number the system font, at the size. False (and
// zeros) when no font can be had.
bool MeasureSystemFont(const std::wstring& text, short themeFontNumber, float size, float* width,
                       float* height);
