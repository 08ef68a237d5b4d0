#include "Source/CompositionGuides/GoodPoint.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/tests/DataBindingFixture.h"
#include "UXUtility/XML/XML.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using namespace Halvane::Tavrin::DataBinding;

namespace
{

TEST(GoodPointText, WrittenWithSixSignificantDigits)
{
    const struct
    {
        GoodPoint point;
        const wchar_t* text;
    } cases[] = {
        {{0, 0}, L"0 0"},
        {{0.5, 100}, L"0.5 100"},
        {{1234567, -0.000012345}, L"1.23457e+06 -1.2345e-05"},
        {{1.0 / 3, 2.0 / 3}, L"0.333333 0.666667"},
        {{0.1234567, 2}, L"0.123457 2"},
        {{-0.0, 123456}, L"-0 123456"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(HlvPref::ToString(entry.point), entry.text);
}

TEST(GoodPointText, ReadingNeverFailsAndStopsAtTheFirstUnreadableField)
{
    const struct
    {
        const wchar_t* text;
        GoodPoint point;
    } cases[] = {
        {L"0.123457 2", {0.123457, 2}},
        {L"  -3.5e2   7 trailing words", {-350, 7}},
        {L"", {0, 0}},
        {L"x 5", {0, 0}},
        {L"12", {12, 0}},
        {L"1,2", {1, 0}},
        {L"inf 3", {0, 0}},
        {L"4 nan", {4, 0}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(entry.text)));
        GoodPoint read = HlvPref::FromString<GoodPoint>(entry.text);
        EXPECT_DOUBLE_EQ(read.x, entry.point.x);
        EXPECT_DOUBLE_EQ(read.y, entry.point.y);
    }
}

TEST(GoodPointText, InfiniteAndNaNDoNotComeBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    GoodPoint back = HlvPref::FromString<GoodPoint>(HlvPref::ToString(GoodPoint(inf, 5)));
    EXPECT_EQ(back, GoodPoint(0, 0));
}

TEST(GoodPointXML, ElementTextHoldsTheTextForm)
{
    Halvane::Tavrin::Utility::XML::Node node("datasource");
    node.setValue(GoodPoint(0.5, 100));
    EXPECT_EQ(node.value, "0.5 100");
    EXPECT_EQ(node.getValue<GoodPoint>(), GoodPoint(0.5, 100));
    node.value = "garbage";
    EXPECT_EQ(node.getValue<GoodPoint>(), GoodPoint(0, 0));
}

class GoodPointSource : public DataBindingTest
{
};

TEST_F(GoodPointSource, EqualPointsDoNotNotifyNaNAlwaysDoes)
{
    DataSource<GoodPoint> source("layout-grid-location", GoodPoint(1, 2));
    CountingListener listener;
    source.registerForChangeNotifications(&listener, false);
    source.setValue(GoodPoint(1, 2), nullptr);
    EXPECT_EQ(listener.calls, 0);
    source.setValue(GoodPoint(0.0, 2), nullptr);
    EXPECT_EQ(listener.calls, 1);
    source.setValue(GoodPoint(-0.0, 2), nullptr);
    EXPECT_EQ(listener.calls, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    source.setValue(GoodPoint(nan, 2), nullptr);
    source.setValue(GoodPoint(nan, 2), nullptr);
    EXPECT_EQ(listener.calls, 3);
    source.unregisterForChangeNotifications(&listener);
}

TEST_F(GoodPointSource, PersistedPointRoundTripsNonPersistedIgnoresThePreferences)
{
    {
        std::ofstream file(prefsFile);
        file << kDeclaration << "<prefs>"
             << "<datasource name=\"kept-point\">2.5 -4</datasource>"
             << "<datasource name=\"golden-spiral-location\">9 9</datasource>"
             << "</prefs>";
    }
    DataSourceRegistry::instance()->initialize();
    {
        DataSource<GoodPoint> kept("kept-point", GoodPoint(), true);
        EXPECT_EQ(kept.getValue(), GoodPoint(2.5, -4));
        DataSource<GoodPoint> bar("golden-spiral-location", GoodPoint());
        EXPECT_EQ(bar.getValue(), GoodPoint(0, 0));
        kept.setValue(GoodPoint(1.0 / 3, 7), nullptr);
    }
    Halvane::Tavrin::Utility::XML::Node* element = PreferencesSerializer()->getElement("kept-point", false);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->value, "0.333333 7");
}

} // namespace
