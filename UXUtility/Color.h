// An 8-bit-per-channel colour with alpha (255 opaque), as the user-interface
// code passes it around, and the shared colour constants.
//
// A "pixel" is the raster's packed 32-bit form: red in bits 16-23, green
// 8-15, blue 0-7 and transparency (255 - alpha) in bits 24-31. A "value" is
// 0xAARRGGBB.
#pragma once

#include "Platform/AppKit/NSGeometry.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Utility/PixelTypes.h"

#include <cstdint>
#include <string>

typedef struct CGContext* CGContextRef;

namespace Halvane::Tavrin::Utility
{
class Color
{
public:
    uint8_t alpha = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b) : alpha(a), red(r), green(g), blue(b) {}
    // From a pixel.
    explicit Color(unsigned int pixel) { FromPixel(pixel); }

    void Init(uint8_t a, uint8_t r, uint8_t g, uint8_t b);
    Color& FromPixel(unsigned int pixel);
    unsigned int ToPixel() const;
    operator unsigned int() const { return ToPixel(); }
    // The pixel's top byte taken as alpha as it stands, and written back so.
    Color& FromCPixel(CPixel pixel);
    CPixel ToCPixel() const;
    operator CPixel() const { return ToCPixel(); }
    Color& FromValue(unsigned long value);
    unsigned long ToValue() const;
    // Each 16-bit component is the channel times 256; back, the high byte.
    operator RGBColor() const;
    Color& FromRGBColor(const RGBColor& colour);
    // The channels divided by 255.
    void SetCGContextFillColor(CGContextRef context) const;
    void SetCGContextStrokeColor(CGContextRef context) const;
    NSColor ToNSColor() const;
    // "0x" and the value as eight lower-case hexadecimal digits.
    std::wstring ToString() const;
    operator std::wstring() const { return ToString(); }
    // One hexadecimal number, with or without "0x", taken as a value; an
    // empty text, or one that does not begin with a hexadecimal digit, gives
    // the all-zero colour.
    Color& FromString(const std::wstring& text);
    Color& FromString(const std::string& text);

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kRGB_White{255, 255, 255, 255};
inline constexpr Color kRGB_Black{255, 0, 0, 0};
inline constexpr Color kRGB_Gray{255, 128, 128, 128};
inline constexpr Color kRGB_Red{255, 255, 0, 0};
inline constexpr Color kRGB_Green{255, 0, 255, 0};
inline constexpr Color kRGB_Blue{255, 0, 0, 255};
} // namespace Halvane::Tavrin::Utility
