#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class Box : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring& text, short kind) override
    {
        shown.push_back(w_to_utf8(text));
        kinds.push_back(kind);
        return answer;
    }
    std::vector<std::string> shown;
    std::vector<short> kinds;
    unsigned char answer = 2;
};

class Alerts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAlertMessageBox(&box);
        SetNoAlerts(false);
        _ParamText("", "", "", "");
    }
    void TearDown() override
    {
        SetAlertMessageBox(nullptr);
        SetNoAlerts(false);
    }
    Box box;
};

TEST_F(Alerts, ListAlertsShowTheirItemWithTheKindOfTheirType)
{
    EXPECT_EQ(stop_alert(13), 2);
    EXPECT_EQ(stop_alert(111, 4, TZkStringUTF8(), 1), 2);
    EXPECT_EQ(stop_alert(1, 1, TZkStringUTF8("plain ^0 text"), 2), 2);
    EXPECT_EQ(stop_alert(1, 1, TZkStringUTF8("not shown"), 7), 0);
    EXPECT_EQ(box.shown, (std::vector<std::string>{"?1_13?", "?111_4?", "plain  text"}));
    EXPECT_EQ(box.kinds, (std::vector<short>{1, 2, 5}));
}

TEST_F(Alerts, CautionAlertsShowTheirItemOrTextAndReturnTheAnswer)
{
    box.answer = 2;
    EXPECT_EQ(caution_alert(222, 217, TZkStringUTF8(), 2), 2);
    box.answer = 1;
    EXPECT_EQ(caution_alert(222, 217, TZkStringUTF8("Replace ^0?"), 0), 1);
    EXPECT_EQ(box.shown, (std::vector<std::string>{"?222_217?", "Replace ?"}));
    EXPECT_EQ(box.kinds, (std::vector<short>{5, 1}));
}

TEST_F(Alerts, ParametersFillTheirPlaceholdersUntilReplaced)
{
    _ParamText("file.rif", kParamTextNotSet, kParamTextNotSet, kParamTextNotSet);
    stop_alert(1, 1, TZkStringUTF8("^0 is ^1"), 0);
    stop_alert(1, 1, TZkStringUTF8("again ^0"), 0);
    _ParamText("^1", "x", "", "");
    stop_alert(1, 1, TZkStringUTF8("^0^1"), 0);
    EXPECT_EQ(box.shown, (std::vector<std::string>{"file.rif is ^1", "again file.rif", "xx"}));
}

TEST_F(Alerts, ErrorsShowTheirFirst255Bytes)
{
    std::string longText(300, 'e');
    error(longText.c_str());
    error_scripting(15);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0], std::string(255, 'e'));
    EXPECT_EQ(box.shown[1], "?32_15?");
}

TEST_F(Alerts, SuppressedAlertsGoToTheLogButScriptErrorsShow)
{
    const std::string log = GetAlertLogPathName().GetUTF8();
    ASSERT_FALSE(log.empty());
    std::remove(log.c_str());
    SetNoAlerts(true);
    EXPECT_EQ(stop_alert(1, 1, TZkStringUTF8("logged"), 0), 1);
    error("also logged");
    error_scripting(9);
    EXPECT_EQ(box.shown, std::vector<std::string>{"?32_9?"});
    std::ifstream in(log);
    if (!in)
        GTEST_SKIP() << "the program's folder cannot be written: " << log;
    // Other test programs in the same folder may log beside this one: the
    // two lines come in order, whatever else lies between.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto first = std::find(lines.begin(), lines.end(), "Alert: logged");
    ASSERT_NE(first, lines.end());
    EXPECT_NE(std::find(first + 1, lines.end(), "Alert: also logged"), lines.end());
    in.close();
    std::remove(log.c_str());
}
TEST_F(Alerts, EveryAlertIsLoggedWhetherShownOrNot)
{
    // Alert texts come from the string table, which asks the services for
    // its files.
    TestServices::Install();
    TestFolder folder;
    const std::string log = folder / "alert_log.txt";
    AlertUtilities::ClearLog();
    AlertUtilities::SetLogPath(log);
    EXPECT_EQ(stop_alert(11), 2);
    SetAlertMessageBox(nullptr);
    // Nothing installed to show it: the first button.
    EXPECT_EQ(stop_alert(73), 1);
    AlertUtilities::SetLogPath("");
    const std::vector<std::string> expected = {"Alert: ?1_11?", "Alert: ?1_73?"};
    EXPECT_EQ(AlertUtilities::LogLines(), expected);
    EXPECT_EQ(box.shown, std::vector<std::string>{"?1_11?"});
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "Alert: ?1_11?\nAlert: ?1_73?\n");
}

// Alerts shown over and over (a reader fed bad input) keep the log in
// memory bounded: the newest lines stay.
TEST_F(Alerts, TheLogInMemoryKeepsItsNewestLinesOnly)
{
    AlertUtilities::ClearLog();
    AlertUtilities::SetLogPath("/dev/null");
    const size_t total = 5 * AlertUtilities::kLogLinesKept + 3;
    for (size_t i = 0; i < total; ++i)
        log_alert_message(std::to_string(i).c_str());
    AlertUtilities::SetLogPath("");
    const std::vector<std::string>& lines = AlertUtilities::LogLines();
    EXPECT_GE(lines.size(), AlertUtilities::kLogLinesKept);
    EXPECT_LE(lines.size(), 2 * AlertUtilities::kLogLinesKept);
    EXPECT_EQ(lines.back(), "Alert: " + std::to_string(total - 1));
    EXPECT_EQ(lines[lines.size() - AlertUtilities::kLogLinesKept],
              "Alert: " + std::to_string(total - AlertUtilities::kLogLinesKept));
    AlertUtilities::ClearLog();
}
} // namespace

TEST(ProgressMeter, RecordsItsCourseAndHonoursCancelOnlyWhenAllowed)
{
    const int started = ProgressMeter::Current().started;
    wk_start("Filling");
    EXPECT_TRUE(ProgressMeter::Current().shown);
    EXPECT_EQ(ProgressMeter::Current().title, "Filling");
    EXPECT_FALSE(wk_fraction(0x8000, true));
    EXPECT_EQ(ProgressMeter::Current().fraction, 0x8000);
    // A fraction past the end shows as done.
    EXPECT_FALSE(wk_fraction(0x20000, false));
    EXPECT_EQ(ProgressMeter::Current().fraction, 0x10000);
    ProgressMeter::RequestCancel();
    EXPECT_FALSE(wk_fraction(0x9000, false)) << "a meter that may not be cancelled keeps going";
    block_abort = true;
    EXPECT_FALSE(wk_fraction(0x9000, true));
    block_abort = false;
    EXPECT_TRUE(wk_fraction(0xA000, true));
    EXPECT_FALSE(wk_fraction(0xB000, true)) << "the request is taken once";
    EXPECT_EQ(ProgressMeter::Current().advances, 6);
    wk_done();
    wk_done();
    EXPECT_FALSE(ProgressMeter::Current().shown);
    EXPECT_EQ(ProgressMeter::Current().started, started + 1);
    EXPECT_EQ(ProgressMeter::Current().ended, ProgressMeter::Current().started);
    // A cancel left over from before does not stop the next operation.
    ProgressMeter::RequestCancel();
    wk_start("Next");
    EXPECT_FALSE(wk_fraction(0x1000, true));
    wk_done();
}

TEST(ProgressMeter, CancelAtAnAdvanceStopsTheNextMeterThere)
{
    ProgressMeter::RequestCancelAtAdvance(3);
    wk_start("Copying");
    EXPECT_FALSE(wk_fraction(0x1000, true));
    EXPECT_FALSE(wk_fraction(0x2000, true));
    EXPECT_TRUE(wk_fraction(0x3000, true)) << "the third advance is cancelled";
    EXPECT_FALSE(wk_fraction(0x4000, true)) << "once";
    wk_done();
    wk_start("Again");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(wk_fraction(Fixed(i * 0x1000), true)) << "the request was for one meter only";
    wk_done();

    // Taken back before its meter starts; and one never reached ends with
    // its meter.
    ProgressMeter::RequestCancelAtAdvance(1);
    ProgressMeter::RequestCancelAtAdvance(0);
    wk_start("Taken back");
    EXPECT_FALSE(wk_fraction(0x1000, true));
    wk_done();
    ProgressMeter::RequestCancelAtAdvance(4);
    wk_start("Short");
    EXPECT_FALSE(wk_fraction(0x8000, true));
    wk_done();
    wk_start("Later");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(wk_fraction(Fixed(i * 0x1000), true));
    wk_done();

    // The second meter from now, at its second advance.
    ProgressMeter::RequestCancelAtAdvance(2, 2);
    wk_start("First");
    EXPECT_FALSE(wk_fraction(0x1000, true));
    EXPECT_FALSE(wk_fraction(0x2000, true));
    wk_done();
    wk_start("Second");
    EXPECT_FALSE(wk_fraction(0x1000, true));
    EXPECT_TRUE(wk_fraction(0x2000, true));
    wk_done();
}
