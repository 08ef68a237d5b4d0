#include "Platform/QuickDraw/QuickDraw.h"

#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace
{
class TestFontsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestFonts::Use(); }
};
const auto* const gFonts = ::testing::AddGlobalTestEnvironment(new TestFontsEnvironment);

SInt16 Width(const std::string& text, SInt16 first = 0)
{
    return TextWidth(text.data(), first, SInt16(text.size() - size_t(first)));
}

// Puts the port back as it starts: system font, 12 points, plain, origin 0.
class QuickDrawTest : public ::testing::Test
{
protected:
    ~QuickDrawTest() override
    {
        TextFont(GetSysFont());
        TextSize(12);
        TextFace(normal);
        Platform::SetPortGlobalOrigin(Point{0, 0});
    }
};
} // namespace

TEST(QuickDrawRecords, ColourAndRectangleLayouts)
{
    // Stored records read the fields in this order, two bytes each.
    EXPECT_EQ(sizeof(RGBColor), 6u);
    EXPECT_EQ(offsetof(RGBColor, red), 0u);
    EXPECT_EQ(offsetof(RGBColor, green), 2u);
    EXPECT_EQ(offsetof(RGBColor, blue), 4u);

    Rect r{};
    SetRect(&r, 1, 2, 30, 40);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    // Each edge keeps its low 16 bits.
    SetRect(&r, 70000, -70000, 32768, -1);
    EXPECT_EQ(r.left, int16_t(70000 - 65536));
    EXPECT_EQ(r.top, int16_t(-70000 + 65536));
    EXPECT_EQ(r.right, -32768);
    EXPECT_EQ(r.bottom, -1);
    SetRect(nullptr, 0, 0, 1, 1);
}

TEST_F(QuickDrawTest, LocalAndGlobalPoints)
{
    struct PortCase
    {
        Point origin, local, global; // each v, h
    };
    const PortCase cases[] = {
        {{100, 50}, {10, 20}, {110, 70}},
        {{100, 40}, {5, 6}, {105, 46}},
        {{0, 0}, {-5, 7}, {-5, 7}},
    };
    for (const PortCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin.v << ", " << c.origin.h);
        Platform::SetPortGlobalOrigin(c.origin);
        Point p = c.local;
        LocalToGlobal(&p);
        EXPECT_EQ(p.v, c.global.v);
        EXPECT_EQ(p.h, c.global.h);
        GlobalToLocal(&p);
        EXPECT_EQ(p.v, c.local.v);
        EXPECT_EQ(p.h, c.local.h);
    }
    LocalToGlobal(nullptr);
    GlobalToLocal(nullptr);
}

TEST_F(QuickDrawTest, TextWidthInThePortsFont)
{
    // The system font (DejaVu Sans) at 12 points to start with; the width is
    // the measured advance, rounded.
    FMFontFamily family = GetSysFont();
    ATSUFontID face = 0;
    ASSERT_EQ(ATSUFONDtoFontID(family, normal, &face), noErr);
    float measured = 0;
    ASSERT_TRUE(Platform::Fonts::MeasureText(face, 12, U"Hello", &measured, nullptr));
    EXPECT_EQ(Width("Hello"), SInt16(std::lround(measured)));
    EXPECT_GT(Width("Hello"), 20);

    TextSize(48);
    // A kerned pair is narrower than its letters apart.
    EXPECT_LT(Width("AV"), Width("A") + Width("V"));
    // Only the bytes asked for count; bytes that are no UTF-8 are left out.
    EXPECT_EQ(Width("xxAV", 2), Width("AV"));
    EXPECT_EQ(Width("A\xFFV"), Width("AV"));
    float accented = 0;
    ASSERT_TRUE(Platform::Fonts::MeasureText(face, 48, U"\u00E9", &accented, nullptr));
    EXPECT_EQ(Width("\xC3\xA9"), SInt16(std::lround(accented))); // é is one character
    // Bold is wider; a size twice as big about doubles the width.
    const SInt16 plain = Width("Hello");
    TextFace(bold);
    EXPECT_GT(Width("Hello"), plain);
    TextFace(normal);
    TextSize(96);
    EXPECT_NEAR(Width("Hello"), 2 * plain, 1);

    // No text, a bad range, or a family that does not exist: 0.
    EXPECT_EQ(TextWidth(nullptr, 0, 4), 0);
    EXPECT_EQ(TextWidth("abc", -1, 2), 0);
    EXPECT_EQ(TextWidth("abc", 0, 0), 0);
    EXPECT_EQ(Width("\xFF\xFE"), 0);
    TextFont(31000);
    EXPECT_EQ(Width("Hello"), 0);
}

TEST(RegionTest, ARectangleTouchesTheRegionOnlyWhereTheyShareAPixel)
{
    RgnHandle region = NewRgn();
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(EmptyRgn(region));
    const Rect first = {0, 0, 10, 10}; // top, left, bottom, right
    RectRgn(region, &first);
    RgnHandle second = NewRgn();
    const Rect far = {100, 100, 110, 120};
    RectRgn(second, &far);
    UnionRgn(region, second, region);
    struct Case
    {
        Rect r;
        bool touches;
        const char* what;
    } cases[] = {
        {{5, 5, 20, 20}, true, "overlaps the first rectangle"},
        {{10, 0, 20, 10}, false, "shares only the bottom edge"},
        {{0, 10, 10, 20}, false, "shares only the right edge"},
        {{105, 119, 106, 130}, true, "overlaps the second by one column"},
        {{50, 50, 60, 60}, false, "lies between the two"},
        {{5, 5, 5, 20}, false, "is empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectInRgn(&c.r, region) != 0, c.touches) << c.what;
    SetEmptyRgn(region);
    EXPECT_FALSE(RectInRgn(&cases[0].r, region)) << "an emptied region touches nothing";
    pVisRgn = second;
    DisposeRgn(second);
    EXPECT_EQ(pVisRgn, nullptr) << "disposing the visible region leaves no dangling pointer";
    DisposeRgn(region);
}
