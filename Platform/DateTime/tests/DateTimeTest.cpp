#include "Platform/DateTime/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
std::string Text(const Str255 p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

class DateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { Platform::UnpinCurrentTime(); }
};
} // namespace

TEST_F(DateTimeTest, PinnedClockGivesLocalSecondsSince1904)
{
    // 2026-12-17 06:05:09 UTC.
    Platform::PinCurrentTime(1797487509);
    DateTimeRec now;
    GetTime(&now);
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 17);
    EXPECT_EQ(now.hour, 6);
    EXPECT_EQ(now.minute, 5);
    EXPECT_EQ(now.second, 9);
    EXPECT_EQ(now.dayOfWeek, 5); // Thursday
    unsigned long seconds;
    GetDateTime(&seconds);
    EXPECT_EQ(seconds, 1797487509ul + 2082844800ul);

    setenv("TZ", "EST5", 1);
    tzset();
    GetTime(&now);
    EXPECT_EQ(now.hour, 1);
}

TEST_F(DateTimeTest, PrintedDateAndTimeParseBack)
{
    DateTimeRec r{2026, 12, 17, 18, 5, 0, 0};
    unsigned long s;
    DateToSeconds(&r, &s);
    Str255 date, time;
    DateString(long(s), abbrevDate, date, nullptr);
    TimeString(long(s), false, time, nullptr);
    EXPECT_EQ(Text(date), "Thu, Dec 17, 2026");
    EXPECT_EQ(Text(time), "6:05 PM");

    DateCacheRecord cache;
    InitDateCache(&cache);
    DateTimeRec back{};
    long used = 0;
    std::string d = Text(date) + " rest";
    EXPECT_EQ(StringToDate(d.c_str(), long(d.size()), &cache, &used, &back), leftOverChars);
    EXPECT_EQ(used, 17);
    std::string t = Text(time);
    EXPECT_EQ(StringToTime(t.c_str(), long(t.size()), &cache, &used, &back), 0);
    EXPECT_EQ(used, long(t.size()));
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 17);
    EXPECT_EQ(back.hour, 18);
    EXPECT_EQ(back.minute, 5);
    EXPECT_EQ(back.dayOfWeek, 5);
}

TEST_F(DateTimeTest, UnreadableTextSetsFailureBits)
{
    DateTimeRec r{};
    long used = 7;
    struct Case
    {
        const char* text;
        bool date;
    } cases[] = {{"", true},      {"tomorrow", true}, {"Foo 40, 2020", true}, {"13/1/2020", true},
                 {"noon", false}, {"25:00", false},   {"13:00 PM", false}};
    for (const Case& c : cases)
    {
        long n = long(std::strlen(c.text));
        short status = c.date ? StringToDate(c.text, n, nullptr, &used, &r)
                              : StringToTime(c.text, n, nullptr, &used, &r);
        EXPECT_NE(status & 0x8C00, 0) << c.text;
        EXPECT_EQ(used, 0) << c.text;
    }
}

TEST_F(DateTimeTest, SecondsRoundTripAcrossTheClock)
{
    for (unsigned long s : {0ul, 86399ul, 2082844800ul, 4294967295ul})
    {
        DateTimeRec r;
        SecondsToDate(s, &r);
        unsigned long back;
        DateToSeconds(&r, &back);
        EXPECT_EQ(back, s);
    }
    DateTimeRec first;
    SecondsToDate(0, &first);
    EXPECT_EQ(first.year, 1904);
    EXPECT_EQ(first.dayOfWeek, 6); // 1 January 1904 was a Friday
}
