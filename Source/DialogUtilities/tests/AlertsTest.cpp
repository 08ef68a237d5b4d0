#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
int16_t answered = 0;
int16_t AnswerSecond(AlertUtilities::Kind kind, int16_t number, const std::string&)
{
    answered = number;
    return kind == AlertUtilities::Kind::Stop ? 2 : 3;
}
} // namespace

TEST(Alerts, EveryAlertIsLoggedAndAnsweredByTheInterface)
{
    // Alert texts come from the string table, which asks the services for
    // its files.
    TestServices::Install();
    TestFolder folder;
    const std::string log = folder / "alert_log.txt";
    AlertUtilities::ClearLog();
    AlertUtilities::SetLogPath(log);
    // Nothing installed to answer: the default button.
    EXPECT_EQ(stop_alert(73), 1);
    AlertUtilities::SetAnswer(AnswerSecond);
    EXPECT_EQ(stop_alert(11), 2);
    EXPECT_EQ(answered, 11);
    EXPECT_EQ(caution_alert(5), 3);
    AlertUtilities::SetAnswer(nullptr);
    AlertUtilities::SetLogPath("");
    // The string table has no alert texts here: the number stands in.
    const std::vector<std::string> expected = {"Alert: #73", "Alert: #11", "Alert: #5"};
    EXPECT_EQ(AlertUtilities::LogLines(), expected);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "Alert: #73\nAlert: #11\nAlert: #5\n");
}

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
