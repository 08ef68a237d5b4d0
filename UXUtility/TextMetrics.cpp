#include "TextMetrics.h"

#include "Platform/Fonts/ATSUnicode.h"

#include <cmath>

bool MeasureSystemFont(const std::wstring& text, short themeFontNumber, float size, float* width,
                       float* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    const bool useBold = themeFontNumber == 2 || themeFontNumber == 4;
    ATSUFontID font = kATSUInvalidFontID;
    if (ATSUFONDtoFontID(GetSysFont(), useBold ? bold : normal, &font) != noErr)
        return false;
    return Platform::Fonts::MeasureText(font, size, std::u32string(text.begin(), text.end()), width, height);
}

namespace Halvane::Tavrin::Utility::Mac
{
Size TextMetrics::measureString(const std::wstring& text)
{
    float width = 0, height = 0;
    MeasureSystemFont(text, 0, 13.0f, &width, &height);
    return Size{int32_t(std::trunc(width)), int32_t(std::trunc(height))};
}
} // namespace Halvane::Tavrin::Utility::Mac
