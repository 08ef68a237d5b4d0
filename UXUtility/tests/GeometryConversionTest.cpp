// Rectangles, sizes and length values as text, against a 1024 by 768
// screen at 72 dots per inch.
#include "TestAppServices.h"
#include "UXUtility/Constants.h"
#include "UXUtility/Geometry.h"
#include "UXUtility/GeometryConversion.h"
#include "UXUtility/XML/XML.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Utility::kNotSet;
using Halvane::Tavrin::Utility::LengthToPixels;
using HlvPref::FromString;
using HlvPref::ToString;
using UtilityRect = Halvane::Tavrin::Utility::Rect;
using UtilitySize = Halvane::Tavrin::Utility::Size;

namespace
{
class GeometryText : public ::testing::Test
{
protected:
    void SetUp() override { TestAppServices::Install(); }
};
} // namespace

TEST_F(GeometryText, LengthValues)
{
    struct Case
    {
        const wchar_t* text;
        int32_t pixels;
    };
    const Case cases[] = {
        {L"", kNotSet},
        {L"12", 12},
        {L"12px", 12},
        {L"-3", -3},
        {L"2.9", 2},
        {L"-2.9", -2},
        {L"1.5e1", 15},
        {L"2in", 144},
        {L"1cm", 28},
        {L"10mm", 28},
        {L"4u", 4},
        {L"50%w", 512},
        {L"50%h", 384},
        {L"25%aw", 256},
        {L"25%ah", 192},
        {L"abc", 0},
        {L" 7", 7},
        {L"1e300", INT32_MAX},
        {L"-1e300", -INT32_MAX},
        {L"-2147483649", -INT32_MAX},
        {L"-2147483648", kNotSet},
        {L"-2147483647", -INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LengthToPixels(c.text), c.pixels) << c.text;
}

TEST_F(GeometryText, RectanglesPrintAndReadBack)
{
    UtilityRect rect{1, 2, 300, 40};
    EXPECT_EQ(ToString(rect), L"x: 1; y: 2; width: 300; height:40;");
    EXPECT_EQ(FromString<UtilityRect>(ToString(rect)), rect);
    EXPECT_EQ(FromString<UtilityRect>(L"width: 2in; x: 5"), (UtilityRect{5, 0, 144, kNotSet}));
    EXPECT_EQ(FromString<UtilityRect>(L""), (UtilityRect{0, 0, kNotSet, kNotSet}));
    EXPECT_EQ(FromString<UtilityRect>(L"height: 10%h;"), (UtilityRect{0, 0, kNotSet, 76}));

    // As an element's text, the way settings keep them.
    Halvane::Tavrin::Utility::XML::Node node("r");
    node.setValue(rect);
    EXPECT_EQ(node.value, "x: 1; y: 2; width: 300; height:40;");
    EXPECT_EQ(node.getValue<UtilityRect>(), rect);
}

TEST_F(GeometryText, SizesPrintOneNumberWhenSquare)
{
    EXPECT_EQ(ToString(UtilitySize{10, 10}), L"10");
    EXPECT_EQ(ToString(UtilitySize{10, 20}), L"x: 10px; y: 20px;");
    EXPECT_EQ(ToString(UtilitySize{10, kNotSet}), L"x: 10px; ");
    EXPECT_EQ(ToString(UtilitySize{kNotSet, 20}), L"y: 20px;");
    EXPECT_EQ(FromString<UtilitySize>(L"10"), (UtilitySize{10, 10}));
    EXPECT_EQ(FromString<UtilitySize>(L"x: 10px; y: 20px;"), (UtilitySize{10, 20}));
    EXPECT_EQ(FromString<UtilitySize>(L"y: 1in;"), (UtilitySize{kNotSet, 72}));
    EXPECT_EQ(FromString<UtilitySize>(L""), (UtilitySize{kNotSet, kNotSet}));
    EXPECT_EQ(FromString<UtilitySize>(L"50%w"), (UtilitySize{512, 512}));
}

TEST_F(GeometryText, PartsNotSetReadBackNotSet)
{
    const UtilityRect rects[] = {{0, 0, kNotSet, kNotSet},
                                 {kNotSet, 3, 10, kNotSet},
                                 {1, kNotSet, kNotSet, 4},
                                 {kNotSet, kNotSet, 0, 0}};
    for (const UtilityRect& rect : rects)
        EXPECT_EQ(FromString<UtilityRect>(ToString(rect)), rect) << ToString(rect);
    // The stored form is kept: not set is written as -2147483648.
    EXPECT_EQ(ToString(UtilityRect{0, 0, kNotSet, kNotSet}),
              L"x: 0; y: 0; width: -2147483648; height:-2147483648;");
    // What "x:;" reads as is written so that it reads the same again.
    const UtilityRect read = FromString<UtilityRect>(L"x:;");
    EXPECT_EQ(FromString<UtilityRect>(ToString(read)), read);

    const UtilitySize sizes[] = {{kNotSet, kNotSet}, {kNotSet, 20}, {10, kNotSet}, {-5, -5}};
    for (const UtilitySize& size : sizes)
        EXPECT_EQ(FromString<UtilitySize>(ToString(size)), size) << ToString(size);
}
