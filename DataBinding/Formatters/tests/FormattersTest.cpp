#include "DataBinding/DataSource.h"
#include "DataBinding/Formatters/NumericDataFormatters.h"
#include "DataBinding/Formatters/TextDataFormatters.h"
#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"
#include "Platform/Ostrand/FormatHost.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <string>

using namespace Halvane::Tavrin::Framework;
using Halvane::Tavrin::DataBinding::TypedDataSource;

namespace
{
// The units come from the string table; the user's decimal point from the
// global locale, which each test sets and puts back.
class Formatters : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestServices::Install();
        TestFolder folder;
        std::string path = folder.Path() + "/units.xml";
        std::ofstream(path) << "<strings><category key=\"General\">"
                               "<string key=\"Pixels\" value=\"pixels\"/>"
                               "<string key=\"Short Form of Pixels\" value=\"px\"/>"
                               "<string key=\"DPI\" value=\"dpi\"/>"
                               "<string key=\"Percent\" value=\"%\"/>"
                               "<string key=\"Degrees\" value=\"&#176;\"/>"
                               "</category></strings>";
        ASSERT_TRUE(
            Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path), false, false));
    }
    void SetUp() override { mSaved = std::locale::global(std::locale::classic()); }
    void TearDown() override { std::locale::global(mSaved); }
    static void UseDecimalPoint(wchar_t point)
    {
        std::locale::global(
            std::locale(std::locale::classic(), new ForcedDecimalPointPunctuation<wchar_t>(point)));
    }

private:
    std::locale mSaved;
};
} // namespace

TEST_F(Formatters, PercentShowsTimesHundredAndReadsWithHalfHundredth)
{
    PercentDataFormatter percent(L"Percent");
    percent.setMax(1);
    percent.setMin(0);
    percent.setPrecision(1);
    TypedDataSource<float> value(0.125f);
    EXPECT_EQ(percent.represent(&value, nullptr), L"12.5%");
    percent.parse(L"12.5", &value);
    EXPECT_FLOAT_EQ(value.getValue(), 0.12505f);
    percent.parse(L"250%", &value);
    EXPECT_FLOAT_EQ(value.getValue(), 1.0f);
    EXPECT_TRUE(percent.inputFilter(L'.'));
    percent.setPrecision(0);
    EXPECT_FALSE(percent.inputFilter(L'.'));
    EXPECT_TRUE(percent.inputFilter(L'%'));
}

TEST_F(Formatters, PercentLogCases)
{
    PercentLogDataFormatter formatter(L"Percent");
    formatter.setMax(3);
    formatter.setMin(0);
    struct Case
    {
        float stored;
        const wchar_t* shown;
    } cases[] = {{1.0f, L"0%"}, {0.5f, L"-49%"}, {1.25f, L"25%"}, {2.0f, L"100%"}};
    for (const Case& c : cases)
    {
        TypedDataSource<float> value(c.stored);
        EXPECT_EQ(formatter.represent(&value, nullptr), c.shown) << c.stored;
    }
    TypedDataSource<float> value(1);
    formatter.parse(L"10", &value);
    EXPECT_FLOAT_EQ(value.getValue(), 1.10005f);
}

TEST_F(Formatters, MonotonicReadsEitherDecimalPoint)
{
    struct Case
    {
        const wchar_t* text;
        float value;
    } cases[] = {
        {L"1,5", 1.5f}, {L"1.5", 1.5f}, {L"1,234.5", 1234.5f}, {L"1.234,5", 1234.5f},  {L"-2,25", -2.25f},
        {L"7", 7.0f},   {L"abc", 0.0f}, {L"", 0.0f},           {L"12.5 units", 12.5f},
    };
    MonotonicDataFormatter formatter;
    formatter.setMax(1e6f);
    formatter.setMin(-1e6f);
    for (const Case& c : cases)
    {
        TypedDataSource<float> value(99);
        formatter.parse(c.text, &value);
        EXPECT_FLOAT_EQ(value.getValue(), c.value) << c.text;
    }
    EXPECT_FALSE(LogDataFormatter().inputFilter(L'-'));
    EXPECT_TRUE(PercentScaleDataFormatter(L"Percent").inputFilter(L'%'));
}

TEST_F(Formatters, LogMappingsAndTheUsersDecimalPoint)
{
    UseDecimalPoint(L',');
    LogDataFormatter log;
    log.setMax(100);
    log.setMin(-100);
    log.setPrecision(2);
    TypedDataSource<float> value(0);
    log.parse(L"2,5", &value);
    EXPECT_FLOAT_EQ(value.getValue(), std::log(2.5f));
    EXPECT_EQ(log.represent(&value, nullptr), L"2,50");

    PercentScaleDataFormatter scale(L"Percent");
    scale.setPrecision(0);
    TypedDataSource<float> stored(std::log(150.0f));
    EXPECT_EQ(scale.represent(&stored, nullptr), L"150%");
}

TEST_F(Formatters, ZeroLogIsLinearBelowTheThreshold)
{
    ZeroLogDataFormatter small(0.1f);
    EXPECT_FLOAT_EQ(small.ky(), std::log(0.1f));
    EXPECT_FLOAT_EQ(small.mapping(0), 0);
    EXPECT_FLOAT_EQ(small.mapping(0.05f), 0.5f * std::log(0.1f));
    EXPECT_FLOAT_EQ(small.mapping(2), std::log(2.0f));

    ZeroLogDataFormatter large(10);
    for (float shown : {0.0f, 2.5f, 9.0f, 10.0f, 50.0f})
        EXPECT_NEAR(large.inverse_mapping(large.mapping(shown)), shown, 1e-4f) << shown;
}

TEST_F(Formatters, FloatScalesAndStepsInShownUnits)
{
    FloatDataFormatter formatter;
    formatter.setDataScaleFactor(100);
    formatter.setPrecision(2);
    formatter.setMax(5);
    formatter.setMin(0);
    formatter.setStep(1);
    TypedDataSource<float> value(250);
    EXPECT_EQ(formatter.represent(&value, nullptr), L"2.50");
    formatter.parse(L"3", &value);
    EXPECT_FLOAT_EQ(value.getValue(), 300);
    formatter.increment(&value);
    EXPECT_FLOAT_EQ(value.getValue(), 400);
    formatter.increment(&value);
    formatter.increment(&value);
    EXPECT_FLOAT_EQ(value.getValue(), 500);
    formatter.decrement(&value);
    EXPECT_FLOAT_EQ(value.getValue(), 400);
    // The user's decimal point does not reach a float field.
    UseDecimalPoint(L',');
    EXPECT_EQ(formatter.represent(&value, nullptr), L"4.00");
    EXPECT_TRUE(formatter.inputFilter(L','));
    EXPECT_FALSE(formatter.inputFilter(L'e'));
}

TEST_F(Formatters, FixedAndUnsignedSourcesAndForeignOnes)
{
    FloatDataFormatter formatter;
    formatter.setMax(100);
    formatter.setMin(-100);
    formatter.setPrecision(1);
    TypedDataSource<int> fixed(3 * 65536 / 2);
    EXPECT_EQ(formatter.represent(&fixed, nullptr), L"1.5");
    formatter.parse(L"-2.5", &fixed);
    EXPECT_EQ(fixed.getValue(), -5 * 65536 / 2);
    formatter.setDataSourceValue(&fixed, 65536);
    EXPECT_EQ(fixed.getValue(), 65536);
    TypedDataSource<float> floating(0);
    formatter.setDataSourceValue(&floating, 32768);
    EXPECT_FLOAT_EQ(floating.getValue(), 0.5f);

    TypedDataSource<unsigned int> whole(42);
    EXPECT_FLOAT_EQ(formatter.getDataSourceValue(&whole), 42);
    formatter.parse(L"-3", &whole);
    EXPECT_EQ(whole.getValue(), 0u);
    formatter.parse(L"7.6", &whole);
    EXPECT_EQ(whole.getValue(), 8u);

    TypedDataSource<std::wstring> text(L"x");
    EXPECT_FLOAT_EQ(formatter.getDataSourceValue(&text), FLT_MIN);
    EXPECT_FLOAT_EQ(formatter.getDataSourceValue(nullptr), FLT_MIN);
    formatter.parse(L"5", &text);
    EXPECT_EQ(text.getValue(), L"x");
    formatter.parse(L"5", nullptr);
}

TEST_F(Formatters, PixelAndDpiShowTheirUnitWithTheUsersPoint)
{
    PixelDataFormatter pixels(false);
    TypedDataSource<float> value(50);
    pixels.parse(L"50", &value);
    // Before a range is set every text reads as 0.
    EXPECT_FLOAT_EQ(value.getValue(), 0);
    pixels.setMax(1000);
    pixels.parse(L"50", &value);
    EXPECT_EQ(pixels.represent(&value, nullptr), L"50 pixels");
    EXPECT_FALSE(pixels.inputFilter(L'.'));
    EXPECT_FALSE(pixels.inputFilter(L'-'));

    UseDecimalPoint(L',');
    PixelDataFormatter shortPixels(true);
    shortPixels.setPrecision(1);
    EXPECT_EQ(shortPixels.represent(12.5f), L"12,5 px");
    DPIDataFormatter dpi;
    TypedDataSource<unsigned int> resolution(300);
    EXPECT_EQ(dpi.represent(&resolution, nullptr), L"300 dpi");
}

TEST_F(Formatters, DegreesShowAndReadRadians)
{
    DegreeDataFormatter degrees(L"Degrees");
    degrees.setMax(7);
    degrees.setMin(-7);
    degrees.setPrecision(1);
    TypedDataSource<float> angle(3.1415927f / 2);
    EXPECT_EQ(degrees.represent(&angle, nullptr), L"90.0\u00b0");
    degrees.parse(L"-45", &angle);
    EXPECT_NEAR(angle.getValue(), -3.1415927f / 4, 1e-6f);
    EXPECT_TRUE(degrees.inputFilter(L'\u00b0'));
    EXPECT_TRUE(degrees.inputFilter(L'.'));
    degrees.setPrecision(0);
    EXPECT_FALSE(degrees.inputFilter(L'.'));
}

TEST_F(Formatters, MaskedEditStepsClampToTheRange)
{
    PercentDataFormatter percent(L"Percent");
    percent.setMax(1);
    percent.setMin(0);
    percent.setStep(0.3f);
    TypedDataSource<float> value(0.9f);
    percent.increment(&value);
    EXPECT_FLOAT_EQ(value.getValue(), 1);
    value = 0.1f;
    percent.decrement(&value);
    EXPECT_FLOAT_EQ(value.getValue(), 0);
}

TEST_F(Formatters, StringFormatterReadsAndWritesBothStringKinds)
{
    StringDataFormatter formatter;
    TypedDataSource<std::wstring> wide(L"wide");
    TypedDataSource<TZkStringUTF8> utf8(TZkStringUTF8("\xc3\xa9t\xc3\xa9"));
    TypedDataSource<float> number(1);
    EXPECT_EQ(formatter.represent(&wide, nullptr), L"wide");
    EXPECT_EQ(formatter.represent(&utf8, nullptr), L"\u00e9t\u00e9");
    EXPECT_EQ(formatter.represent(&number, nullptr), L"");
    EXPECT_EQ(formatter.represent(nullptr, nullptr), L"");
    formatter.parse(L"new", &wide);
    formatter.parse(L"\u00fcber", &utf8);
    formatter.parse(L"2", &number);
    EXPECT_EQ(wide.getValue(), L"new");
    EXPECT_STREQ(utf8.getValue().GetUTF8(), "\xc3\xbc"
                                            "ber");
    EXPECT_FLOAT_EQ(number.getValue(), 1);
}

TEST_F(Formatters, InputFiltersOfPresetAndPathFields)
{
    PresetDataFormatter preset;
    PathDataFormatter path;
    for (wchar_t c : std::wstring(L"\"\\/*?<>|()&"))
        EXPECT_FALSE(preset.inputFilter(c)) << char(c);
    for (wchar_t c : std::wstring(L"'\"\\/*?<>|"))
        EXPECT_FALSE(path.inputFilter(c)) << char(c);
    EXPECT_TRUE(preset.inputFilter(L'\''));
    EXPECT_TRUE(path.inputFilter(L'('));
    for (wchar_t c : std::wstring(L"aZ9 \u00e9"))
        EXPECT_TRUE(preset.inputFilter(c) && path.inputFilter(c));
}

TEST_F(Formatters, PathIsShortenedFromItsStartToFit)
{
    struct Case
    {
        size_t width;
        bool abbreviate;
        const wchar_t* shown;
    } cases[] = {
        {40, true, L"/home/ana/Papers/grain.xml"},
        {12, true, L"...grain.xml"},
        {3, true, L"xml"},
        {2, true, L"ml"},
        {0, true, L""},
        {5, false, L"/home/ana/Papers/grain.xml"},
    };
    TypedDataSource<std::wstring> source(L"/home/ana/Papers/grain.xml");
    for (const Case& c : cases)
    {
        PathDataFormatter path;
        HeadlessPathField field(c.width, c.abbreviate);
        EXPECT_EQ(path.represent(&source, &field), c.shown) << c.width;
    }
    PathDataFormatter path;
    EXPECT_EQ(path.represent(&source, nullptr), L"/home/ana/Papers/grain.xml");
}

TEST_F(Formatters, PathParseWritesBackTheFullPath)
{
    PathDataFormatter path;
    TypedDataSource<TZkStringUTF8> shown(TZkStringUTF8("/data/a.xml"));
    HeadlessPathField narrow(6, true);
    EXPECT_EQ(path.represent(&shown, &narrow), L"...xml");
    TypedDataSource<std::wstring> target(L"old");
    path.parse(L"typed text", &target);
    EXPECT_EQ(target.getValue(), L"/data/a.xml");
    // A source of another kind keeps the path shown before.
    TypedDataSource<float> number(0);
    EXPECT_EQ(path.represent(&number, nullptr), L"/data/a.xml");
}
