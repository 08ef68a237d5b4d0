#include "UXUtility/Color.h"
#include "UXUtility/Constants.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::Utility;

TEST(Color, PixelAndValueForms)
{
    Color red(0x00FF0000u); // an opaque pixel: transparency 0
    EXPECT_EQ(red, Color(255, 255, 0, 0));
    EXPECT_EQ(red.ToPixel(), 0x00FF0000u);
    EXPECT_EQ(static_cast<unsigned int>(red), 0x00FF0000u);
    EXPECT_EQ(red.ToValue(), 0xFFFF0000ul);

    Color half;
    half.FromValue(0x80102030);
    EXPECT_EQ(half, Color(0x80, 0x10, 0x20, 0x30));
    EXPECT_EQ(half.ToPixel(), 0x7F102030u);
    Color c;
    c.Init(1, 2, 3, 4);
    EXPECT_EQ(c, Color(1, 2, 3, 4));
    EXPECT_EQ(Color(), Color(0, 0, 0, 0));
}

TEST(Color, TextForm)
{
    EXPECT_EQ(kRGB_Red.ToString(), L"0xffff0000");
    EXPECT_EQ(std::wstring(Color(0, 0, 0, 1)), L"0x00000001");
    const std::pair<std::wstring, Color> cases[] = {
        {L"0xffff0000", kRGB_Red},  {L"ff00ff00", kRGB_Green},
        {L"0XFF0000FF", kRGB_Blue}, {L"", Color()},
        {L"zz", Color()},           {L"0x80", Color(0, 0, 0, 0x80)},
    };
    for (const auto& [text, expected] : cases)
    {
        Color parsed(1, 1, 1, 1);
        EXPECT_EQ(parsed.FromString(text), expected) << std::string(text.begin(), text.end());
    }
    Color narrow;
    EXPECT_EQ(narrow.FromString(std::string("0xff808080")), kRGB_Gray);
}

TEST(Color, SharedConstants)
{
    EXPECT_EQ(kNotSet, -2147483647 - 1);
    EXPECT_EQ(uint32_t(kNotSet), 0x80000000u);
    EXPECT_EQ(kRGB_White.ToValue(), 0xFFFFFFFFul);
    EXPECT_EQ(kRGB_Black.ToValue(), 0xFF000000ul);
    EXPECT_EQ(kRGB_Black.ToPixel(), 0u);
}

TEST(Color, RasterPixelAndLegacyForms)
{
    Color red(0x00FF0000u);
    EXPECT_EQ(red.ToCPixel().value, 0xFFFF0000u);
    EXPECT_EQ(CPixel(red).value, 0xFFFF0000u);
    Color fromRaster;
    fromRaster.FromCPixel(CPixel(0x80102030u));
    EXPECT_EQ(fromRaster, Color(0x80, 0x10, 0x20, 0x30));

    RGBColor legacy = Color(255, 255, 1, 0);
    EXPECT_EQ(legacy.red, 65280);
    EXPECT_EQ(legacy.green, 256);
    EXPECT_EQ(legacy.blue, 0);
    Color back;
    back.FromRGBColor(RGBColor{65535, 0x80FF, 255});
    EXPECT_EQ(back, Color(255, 255, 0x80, 0));

    NSColor ns = Color(255, 255, 0, 51).ToNSColor();
    EXPECT_FLOAT_EQ(ns.redComponent, 1.0f);
    EXPECT_FLOAT_EQ(ns.blueComponent, 0.2f);
    EXPECT_FLOAT_EQ(ns.alphaComponent, 1.0f);
}
