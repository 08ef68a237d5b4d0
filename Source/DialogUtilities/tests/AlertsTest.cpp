#include "Source/DialogUtilities/Alerts.h"

#include <gtest/gtest.h>

#include <fstream>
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
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "Alert: logged");
    EXPECT_EQ(b, "Alert: also logged");
    in.close();
    std::remove(log.c_str());
}
} // namespace
