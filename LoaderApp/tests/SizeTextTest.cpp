#include "LoaderApp/SizeText.h"

#include "DataBinding/DataSource.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Utility::kNotSet;
using Halvane::Tavrin::Utility::ReadSizeText;
using Halvane::Tavrin::Utility::SizeUnits;
using Halvane::Tavrin::Utility::WriteSizeText;
using UISize = Halvane::Tavrin::Utility::Size;

namespace
{
struct WriteCase
{
    UISize size;
    const wchar_t* text;
};

struct ReadCase
{
    const wchar_t* text;
    UISize size;
};
} // namespace

TEST(SizeText, WritesTheTextForm)
{
    const WriteCase cases[] = {
        {{7, 7}, L"7"},
        {{0, 0}, L"0"},
        {{10, 20}, L"x: 10px; y: 20px;"},
        {{10, kNotSet}, L"x: 10px; "},
        {{kNotSet, 20}, L"y: 20px;"},
        {{kNotSet, kNotSet}, L"-2147483648"},
        {{-5, 3}, L"x: -5px; y: 3px;"},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(WriteSizeText(c.size), c.text) << c.size.width << "," << c.size.height;
}

TEST(SizeText, ReadsTheTextForm)
{
    SizeUnits units;
    units.dotsPerInch = 72.0;
    units.screenWidth = 1000.0;
    units.areaHeight = 600.0;
    units.baseUnit = 4.0;
    const ReadCase cases[] = {
        {L"", {kNotSet, kNotSet}},
        {L"7", {7, 7}},
        {L"15", {15, 15}},
        {L"x: 10px; y: 20px;", {10, 20}},
        {L"y: 20px; x: 10px;", {10, 20}},
        {L"x: 1px; y: 123456px;", {1, 123456}},
        {L"x: 5px;", {5, kNotSet}},
        {L"y: 3;", {kNotSet, 3}},
        {L"x: 1in; y: 0.5in;", {72, 36}},
        {L"x: 2.54cm; y: 25.4mm", {72, 72}},
        {L"x: 10%w; y: 50%ah;", {100, 300}},
        {L"x: 3u;", {12, kNotSet}},
        {L"X: 10px", {kNotSet, kNotSet}},
        {L"x: abc; y: 4px;", {kNotSet, 4}},
        {L"x: 9.9px;", {9, kNotSet}},
        {L"-2147483648", {kNotSet, kNotSet}},
    };
    for (const ReadCase& c : cases)
    {
        UISize got = ReadSizeText(c.text, units);
        EXPECT_EQ(got.width, c.size.width) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(got.height, c.size.height) << std::string(c.text, c.text + wcslen(c.text));
    }
}

// A value beyond 32 bits used to be cast straight to int (undefined, and
// in practice the "not set" marker); it saturates instead.
TEST(SizeText, HugeValuesSaturateAndNeverBecomeNotSet)
{
    SizeUnits units;
    const ReadCase cases[] = {
        {L"x: 1e20px; y: -1e20px;", {INT32_MAX, -INT32_MAX}},
        {L"x: 2147483648px; y: -2147483649px;", {INT32_MAX, -INT32_MAX}},
        {L"x: 1e300in;", {INT32_MAX, kNotSet}},
        {L"1e400", {INT32_MAX, INT32_MAX}},
    };
    for (const ReadCase& c : cases)
    {
        UISize got = ReadSizeText(c.text, units);
        EXPECT_EQ(got.width, c.size.width) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(got.height, c.size.height) << std::string(c.text, c.text + wcslen(c.text));
    }
}

TEST(SizeText, EverythingWrittenReadsBack)
{
    const UISize sizes[] = {{7, 7},        {0, 0},   {10, 20},           {10, kNotSet},
                            {kNotSet, 20}, {-3, -9}, {kNotSet, kNotSet}, {INT32_MAX, -INT32_MAX}};
    for (const UISize& size : sizes)
        EXPECT_EQ(ReadSizeText(WriteSizeText(size), SizeUnits{}), size) << size.width << "," << size.height;
}

namespace
{
struct CountingListener : Halvane::Tavrin::DataBinding::IDataListener
{
    void onSourceChanged(const Halvane::Tavrin::DataBinding::IDataSource*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST(SizeDataSource, TextGoesThroughTheSizeFormAndSameValueTellsNoListener)
{
    Halvane::Tavrin::DataBinding::DataSource<UISize> source("", UISize{10, kNotSet});
    CountingListener listener;
    source.registerForChangeNotifications(&listener, false);
    source.setValue(UISize{10, kNotSet}, nullptr);
    EXPECT_EQ(listener.changes, 0);
    std::wstring text;
    source.toString(text);
    EXPECT_EQ(text, L"x: 10px; ");
    source.fromString(L"y: 20px; x: 10px;");
    EXPECT_EQ(source.getValue(), (UISize{10, 20}));
    EXPECT_EQ(listener.changes, 1);
    source.fromString(L"X: 10px");
    EXPECT_EQ(source.getValue(), (UISize{kNotSet, kNotSet})) << "unreadable text unsets the size";
}
