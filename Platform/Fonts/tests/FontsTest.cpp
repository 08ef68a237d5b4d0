#include "Platform/Fonts/ATSUnicode.h"
#include "Platform/Fonts/tests/TestFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class FontsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestFonts::Use(); }

    static std::string Name(ATSUFontID font, FontNameCode code)
    {
        char buffer[256];
        ByteCount length = 0;
        if (ATSUFindFontName(font, code, kFontMacintoshPlatform, smRoman, kFontNoLanguageCode, 255, buffer,
                             &length, nullptr) != noErr)
            return "";
        return std::string(buffer, length);
    }

    static ATSUFontID FaceByFullName(const std::string& full)
    {
        ItemCount count = 0;
        ATSUFontCount(&count);
        for (ATSUFontID id = 1; id <= count; ++id)
            if (Name(id, kFontFullName) == full)
                return id;
        return kATSUInvalidFontID;
    }

    static ATSUStyle MakeStyle(ATSUFontID font, float points)
    {
        ATSUStyle style = nullptr;
        EXPECT_EQ(ATSUCreateStyle(&style), noErr);
        Fixed size = Fixed(points * 65536.0f);
        ATSUAttributeTag tags[] = {kATSUFontTag, kATSUSizeTag};
        ByteCount sizes[] = {4, 4};
        ATSUAttributeValuePtr values[] = {&font, &size};
        EXPECT_EQ(ATSUSetAttributes(style, 2, tags, sizes, values), noErr);
        return style;
    }

    static GlyphID Glyph(ATSUStyle style, UniChar c)
    {
        ATSUTextLayout layout = nullptr;
        UniCharCount run = 1;
        EXPECT_EQ(ATSUCreateTextLayoutWithTextPtr(&c, 0, 1, 1, 1, &run, &style, &layout), noErr);
        alignas(8) char buffer[128];
        ByteCount size = sizeof buffer;
        auto* info = reinterpret_cast<ATSUGlyphInfoArray*>(buffer);
        EXPECT_EQ(ATSUGetGlyphInfo(layout, 0, 1, &size, info), noErr);
        GlyphID glyph = info->glyphs[0].glyphID;
        ATSUDisposeTextLayout(layout);
        return glyph;
    }
};

struct Walk
{
    std::vector<std::string> calls;
    std::vector<Float32Point> points;
};

OSStatus QNew(void* d)
{
    static_cast<Walk*>(d)->calls.push_back("new");
    return noErr;
}
OSStatus QLine(const Float32Point* a, const Float32Point* b, void* d)
{
    auto* w = static_cast<Walk*>(d);
    w->calls.push_back("line");
    w->points.push_back(*a);
    w->points.push_back(*b);
    return noErr;
}
OSStatus QCurve(const Float32Point* a, const Float32Point* c, const Float32Point* b, void* d)
{
    auto* w = static_cast<Walk*>(d);
    w->calls.push_back("curve");
    w->points.push_back(*a);
    w->points.push_back(*c);
    w->points.push_back(*b);
    return noErr;
}
OSStatus QClose(void* d)
{
    static_cast<Walk*>(d)->calls.push_back("close");
    return noErr;
}
OSStatus CMove(const Float32Point* p, void* d)
{
    auto* w = static_cast<Walk*>(d);
    w->calls.push_back("move");
    w->points.push_back(*p);
    return noErr;
}
OSStatus CLine(const Float32Point* p, void* d)
{
    auto* w = static_cast<Walk*>(d);
    w->calls.push_back("line");
    w->points.push_back(*p);
    return noErr;
}
OSStatus CCurve(const Float32Point* a, const Float32Point* b, const Float32Point* p, void* d)
{
    auto* w = static_cast<Walk*>(d);
    w->calls.push_back("curve");
    w->points.push_back(*a);
    w->points.push_back(*b);
    w->points.push_back(*p);
    return noErr;
}

size_t CountOf(const Walk& w, const std::string& what)
{
    return size_t(std::count(w.calls.begin(), w.calls.end(), what));
}
} // namespace

TEST_F(FontsTest, ListsExactlyTheTestFacesWithTheirNamesAndKinds)
{
    ItemCount count = 0;
    ASSERT_EQ(ATSUFontCount(&count), noErr);
    EXPECT_EQ(count, 8u);
    std::vector<ATSUFontID> ids(count);
    ItemCount total = 0;
    ASSERT_EQ(ATSUGetFontIDs(ids.data(), count, &total), noErr);
    EXPECT_EQ(total, count);

    ATSUFontID sans = FaceByFullName("DejaVu Sans");
    ATSUFontID sansBold = FaceByFullName("DejaVu Sans Bold");
    ATSUFontID cantarell = FaceByFullName("Cantarell Regular");
    ASSERT_NE(sans, kATSUInvalidFontID);
    ASSERT_NE(sansBold, kATSUInvalidFontID);
    ASSERT_NE(cantarell, kATSUInvalidFontID);
    EXPECT_EQ(Name(sans, kFontFamilyName), "DejaVu Sans");
    EXPECT_EQ(Name(sans, kFontStyleName), "Book");
    EXPECT_EQ(Name(sansBold, kFontPostscriptName), "DejaVuSans-Bold");
    EXPECT_EQ(Name(cantarell, kFontFamilyName), "Cantarell");

    ATSUStyle style = MakeStyle(sans, 12);
    ATSCurveType kind = 0;
    EXPECT_EQ(ATSUGetNativeCurveType(style, &kind), noErr);
    EXPECT_EQ(kind, kATSQuadCurveType);
    ATSUDisposeStyle(style);
    style = MakeStyle(cantarell, 12);
    EXPECT_EQ(ATSUGetNativeCurveType(style, &kind), noErr);
    EXPECT_EQ(kind, kATSCubicCurveType);
    ATSUDisposeStyle(style);

    // A name record is cut at the caller's room but reports its whole length.
    char small[4];
    ByteCount length = 0;
    EXPECT_EQ(ATSUFindFontName(sans, kFontFullName, kFontNoPlatformCode, kFontNoScriptCode,
                               kFontNoLanguageCode, 4, small, &length, nullptr),
              noErr);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(std::string(small, 4), "Deja");
    EXPECT_EQ(ATSUFindFontName(sans, 3, kFontMacintoshPlatform, 0, kFontNoLanguageCode, 255, small, &length,
                               nullptr),
              kATSUNoFontNameErr);
    EXPECT_EQ(ATSUFindFontName(999, kFontFullName, 1, 0, 0, 255, small, &length, nullptr),
              kATSUInvalidFontErr);
}

TEST_F(FontsTest, FamilyNumbersComeFromTheNameAndStayTheSame)
{
    FMFontFamily family = 0;
    FMFontStyle style = -1;
    ATSUFontID boldFace = FaceByFullName("DejaVu Sans Bold");
    ASSERT_EQ(ATSUFontIDtoFOND(boldFace, &family, &style), noErr);
    EXPECT_EQ(style, bold);
    EXPECT_GE(family, 256);
    Str255 name;
    GetFontName(family, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "DejaVu Sans");
    SInt16 number = 0;
    GetFNum(name, &number);
    EXPECT_EQ(number, family);
    EXPECT_EQ(GetSysFont(), family);
    EXPECT_EQ(GetAppFont(), family);
    GetFontName(0, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "DejaVu Sans");

    // Built again from the same files, the numbers are the same.
    TestFonts::Use();
    SInt16 again = 0;
    GetFNum(name, &again);
    EXPECT_EQ(again, family);
    GetFNum(reinterpret_cast<const unsigned char*>("\x07Missing"), &again);
    EXPECT_EQ(again, 0);
    GetFontName(12345, name);
    EXPECT_EQ(name[0], 0);
}

TEST_F(FontsTest, StyleEntryChoice)
{
    // Plain and bold entries: a bold request agrees in 8 bits with bold and 7
    // with plain; bold italic agrees in 7 with bold and 6 with plain.
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({normal, bold}, bold), 1);
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({normal, bold}, bold | italic), 1);
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({normal, bold}, normal), 0);
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({bold, bold}, bold), 0);
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({SInt16(0xFF)}, 0), -1);
    EXPECT_EQ(Platform::Fonts::ChooseStyleEntry({}, 0), -1);

    FMFontFamily family = 0;
    ATSUFontIDtoFOND(FaceByFullName("DejaVu Sans"), &family, nullptr);
    ATSUFontID font = 0;
    EXPECT_EQ(ATSUFONDtoFontID(family, bold | italic, &font), noErr);
    EXPECT_EQ(font, FaceByFullName("DejaVu Sans Bold"));
    EXPECT_EQ(ATSUFONDtoFontID(family, normal, &font), noErr);
    EXPECT_EQ(font, FaceByFullName("DejaVu Sans"));
    EXPECT_EQ(ATSUFONDtoFontID(31000, normal, &font), kATSUInvalidFontErr);
}

TEST_F(FontsTest, MetricsKerningAndMeasuring)
{
    FMFontFamily family = GetSysFont();
    FontInfo info{};
    FetchFontInfo(family, 100, normal, &info);
    // DejaVu Sans: ascender 1901, descender -483 on 2048 units.
    EXPECT_EQ(info.ascent, 93);
    EXPECT_EQ(info.descent, 24);
    EXPECT_GT(info.widMax, 100);
    EXPECT_GE(info.leading, 0);
    FetchFontInfo(4321, 12, normal, &info);
    EXPECT_EQ(info.ascent, 0);

    float kern = 1.0f;
    ATSUFontID sans = FaceByFullName("DejaVu Sans");
    ASSERT_TRUE(Platform::Fonts::GetKerningPair(sans, 'A', 'V', &kern));
    EXPECT_LT(kern, 0.0f);
    EXPECT_NEAR(kern, -131.0f / 2048.0f, 1e-6);
    ASSERT_TRUE(Platform::Fonts::GetKerningPair(sans, 'H', 'H', &kern));
    EXPECT_EQ(kern, 0.0f);
    EXPECT_FALSE(Platform::Fonts::GetKerningPair(0, 'A', 'V', &kern));

    float width = 0, height = 0, apart = 0;
    ASSERT_TRUE(Platform::Fonts::MeasureText(sans, 20.0f, U"AV", &width, &height));
    ASSERT_TRUE(Platform::Fonts::MeasureText(sans, 20.0f, U"A", &apart, nullptr));
    float v = 0;
    Platform::Fonts::MeasureText(sans, 20.0f, U"V", &v, nullptr);
    EXPECT_NEAR(width, apart + v - 131.0f / 2048.0f * 20.0f, 1e-3);
    EXPECT_NEAR(height, 20.0f * 2384.0f / 2048.0f, 0.01f);
}

TEST_F(FontsTest, QuadraticPathsOfTheLetterO)
{
    ATSUStyle style = MakeStyle(FaceByFullName("DejaVu Sans"), 2048.0f);
    GlyphID glyph = Glyph(style, 'O');
    ASSERT_NE(glyph, 0);
    Walk walk;
    OSStatus callback = -1;
    ASSERT_EQ(ATSUGlyphGetQuadraticPaths(style, glyph, QNew, QLine, QCurve, QClose, &walk, &callback), noErr);
    EXPECT_EQ(callback, noErr);
    EXPECT_EQ(CountOf(walk, "new"), 2u);
    EXPECT_EQ(CountOf(walk, "close"), 2u);
    EXPECT_EQ(CountOf(walk, "line"), 0u);
    EXPECT_GT(CountOf(walk, "curve"), 4u);
    // The letter stands above the baseline: y is downwards here.
    float top = 0, bottom = -1e9f;
    for (const Float32Point& p : walk.points)
    {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_LT(top, -1400.0f);
    EXPECT_LT(bottom, 40.0f);
    // The wrong kind of walk is refused.
    EXPECT_EQ(ATSUGlyphGetCubicPaths(style, glyph, CMove, CLine, CCurve, QClose, &walk, &callback),
              kATSUInvalidFontErr);
    ATSUDisposeStyle(style);
}

TEST_F(FontsTest, QuadraticStraightContourLeavesOutItsClosingLine)
{
    // DejaVu's 'I' is one rectangle of four on-curve points: three lines are
    // given, the fourth (back to the start) is left to the close.
    ATSUStyle style = MakeStyle(FaceByFullName("DejaVu Sans"), 10.0f);
    Walk walk;
    OSStatus callback = 0;
    ASSERT_EQ(
        ATSUGlyphGetQuadraticPaths(style, Glyph(style, 'I'), QNew, QLine, QCurve, QClose, &walk, &callback),
        noErr);
    ASSERT_EQ(walk.calls, (std::vector<std::string>{"new", "line", "line", "line", "close"}));
    EXPECT_FALSE(walk.points.back().x == walk.points.front().x &&
                 walk.points.back().y == walk.points.front().y);
    ATSUDisposeStyle(style);
}

TEST_F(FontsTest, CubicPathsAndIdealMetrics)
{
    ATSUStyle style = MakeStyle(FaceByFullName("Cantarell Regular"), 1000.0f);
    GlyphID glyph = Glyph(style, 'O');
    Walk walk;
    OSStatus callback = 0;
    ASSERT_EQ(ATSUGlyphGetCubicPaths(style, glyph, CMove, CLine, CCurve, QClose, &walk, &callback), noErr);
    EXPECT_EQ(CountOf(walk, "move"), 2u);
    EXPECT_EQ(CountOf(walk, "close"), 2u);
    EXPECT_GE(CountOf(walk, "curve"), 8u);

    ATSGlyphIdealMetrics metrics{};
    ASSERT_EQ(ATSUGlyphGetIdealMetrics(style, 1, &glyph, sizeof(GlyphID), &metrics), noErr);
    EXPECT_GT(metrics.advance.x, 500.0f);
    EXPECT_EQ(metrics.advance.y, 0.0f);
    EXPECT_GT(metrics.sideBearing.x, 0.0f);

    // A space has an advance but no contours.
    GlyphID space = Glyph(style, ' ');
    Walk empty;
    ASSERT_EQ(ATSUGlyphGetCubicPaths(style, space, CMove, CLine, CCurve, QClose, &empty, &callback), noErr);
    EXPECT_TRUE(empty.calls.empty());
    ATSUDisposeStyle(style);
}

TEST_F(FontsTest, BadArgumentsAreRefused)
{
    ATSUStyle style = nullptr;
    ASSERT_EQ(ATSUCreateStyle(&style), noErr);
    ATSUFontID missing = 777;
    ATSUAttributeTag tag = kATSUFontTag;
    ByteCount size = 4;
    ATSUAttributeValuePtr value = &missing;
    EXPECT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), kATSUInvalidFontErr);
    Fixed zero = 0;
    tag = kATSUSizeTag;
    value = &zero;
    EXPECT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), kATSUInvalidAttributeValueErr);
    size = 2;
    EXPECT_EQ(ATSUSetAttributes(style, 1, &tag, &size, &value), kATSUInvalidAttributeSizeErr);
    ATSCurveType kind = 0;
    EXPECT_EQ(ATSUGetNativeCurveType(style, &kind), kATSUNotSetErr);
    Walk walk;
    EXPECT_EQ(ATSUGlyphGetQuadraticPaths(style, 1, QNew, QLine, QCurve, QClose, &walk, nullptr),
              kATSUInvalidFontErr);
    EXPECT_EQ(ATSUGlyphGetQuadraticPaths(nullptr, 1, QNew, QLine, QCurve, QClose, &walk, nullptr),
              kATSUInvalidStyleErr);
    ATSUDisposeStyle(style);
}
