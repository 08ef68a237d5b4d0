#include "DateTime.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
bool gPinned = false;
int64_t gPinnedSeconds = 0;

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Days since 1970-01-01 of a proleptic Gregorian date (any month, carried).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Carry the month into the year first.
    int64_t m0 = m - 1;
    y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    m = m0 - (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12)) * 12 + 1;
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// 1904-01-01 in days since 1970.
constexpr int64_t k1904 = -24107;

void ToPascal(const char* text, Str255 out)
{
    size_t n = std::strlen(text);
    if (n > 255)
        n = 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text, n);
}

// The month whose three-letter abbreviation starts the text (any case), 1
// to 12, or 0.
int MonthAt(const char* p, long left)
{
    if (left < 3)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (std::tolower(static_cast<unsigned char>(p[0])) == std::tolower(kMonths[i][0]) &&
            std::tolower(static_cast<unsigned char>(p[1])) == kMonths[i][1] &&
            std::tolower(static_cast<unsigned char>(p[2])) == kMonths[i][2])
            return i + 1;
    return 0;
}

// Up to `most` decimal digits; -1 when there is none.
int DigitsAt(const char* text, long length, long& at, int most)
{
    if (at >= length || !std::isdigit(static_cast<unsigned char>(text[at])))
        return -1;
    int value = 0;
    for (int n = 0; n < most && at < length && std::isdigit(static_cast<unsigned char>(text[at])); ++n)
        value = value * 10 + (text[at++] - '0');
    return value;
}

void SkipBlanks(const char* text, long length, long& at)
{
    while (at < length && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
} // namespace

void GetTime(DateTimeRec* now)
{
    unsigned long seconds = 0;
    GetDateTime(&seconds);
    SecondsToDate(seconds, now);
}

void GetDateTime(unsigned long* seconds)
{
    std::time_t t = gPinned ? std::time_t(gPinnedSeconds) : std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    DateTimeRec r{short(local.tm_year + 1900),
                  short(local.tm_mon + 1),
                  short(local.tm_mday),
                  short(local.tm_hour),
                  short(local.tm_min),
                  short(local.tm_sec),
                  0};
    DateToSeconds(&r, seconds);
}

void DateToSeconds(const DateTimeRec* date, unsigned long* seconds)
{
    int64_t days = DaysFromCivil(date->year, date->month, date->day) - k1904;
    int64_t s = days * 86400 + int64_t(date->hour) * 3600 + int64_t(date->minute) * 60 + date->second;
    // The clock is 32 bits wide.
    *seconds = static_cast<unsigned long>(static_cast<uint32_t>(s));
}

void SecondsToDate(unsigned long seconds, DateTimeRec* date)
{
    uint32_t s = static_cast<uint32_t>(seconds);
    int64_t days = s / 86400 + k1904;
    uint32_t rest = s % 86400;
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    date->year = short(y);
    date->month = short(m);
    date->day = short(d);
    date->hour = short(rest / 3600);
    date->minute = short(rest / 60 % 60);
    date->second = short(rest % 60);
    // 1970-01-01 was a Thursday (day 5).
    int64_t wd = (days % 7 + 7 + 4) % 7;
    date->dayOfWeek = short(wd + 1);
}

void DateString(long seconds, short, Str255 result, void*)
{
    DateTimeRec r;
    SecondsToDate(static_cast<unsigned long>(seconds), &r);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %d, %d", kWeekdays[r.dayOfWeek - 1], kMonths[r.month - 1], r.day,
                  r.year);
    ToPascal(text, result);
}

void TimeString(long seconds, Boolean wantSeconds, Str255 result, void*)
{
    DateTimeRec r;
    SecondsToDate(static_cast<unsigned long>(seconds), &r);
    int hour12 = r.hour % 12 == 0 ? 12 : r.hour % 12;
    const char* half = r.hour < 12 ? "AM" : "PM";
    char text[32];
    if (wantSeconds)
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, r.minute, r.second, half);
    else
        std::snprintf(text, sizeof text, "%d:%02d %s", hour12, r.minute, half);
    ToPascal(text, result);
}

OSErr InitDateCache(DateCachePtr cache)
{
    if (cache)
        std::memset(cache, 0, sizeof *cache);
    return noErr;
}

StringToDateStatus StringToDate(const char* text, long length, DateCachePtr, long* lengthUsed,
                                DateTimeRec* date)
{
    long at = 0;
    *lengthUsed = 0;
    SkipBlanks(text, length, at);
    // An optional weekday and its comma.
    if (at + 3 <= length && IsLetter(text[at]) && !MonthAt(text + at, length - at))
    {
        long word = at;
        while (at < length && IsLetter(text[at]))
            ++at;
        if (at - word != 3)
            return dateTimeNotFound;
        if (at < length && text[at] == ',')
            ++at;
        SkipBlanks(text, length, at);
    }
    int year, month, day;
    if (int m = MonthAt(text + at, length - at))
    {
        month = m;
        at += 3;
        while (at < length && IsLetter(text[at]))
            ++at;
        SkipBlanks(text, length, at);
        day = DigitsAt(text, length, at, 2);
        if (at < length && text[at] == ',')
            ++at;
        SkipBlanks(text, length, at);
        year = DigitsAt(text, length, at, 4);
    }
    else
    {
        month = DigitsAt(text, length, at, 2);
        if (month < 0 || at >= length || text[at] != '/')
            return dateTimeNotFound;
        ++at;
        day = DigitsAt(text, length, at, 2);
        if (day < 0 || at >= length || text[at] != '/')
            return dateTimeNotFound;
        ++at;
        year = DigitsAt(text, length, at, 4);
    }
    if (day < 0 || year < 0)
        return dateTimeNotFound;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return dateTimeInvalid;
    date->year = short(year);
    date->month = short(month);
    date->day = short(day);
    // The day of the week follows from the date.
    DateTimeRec whole = *date;
    whole.hour = whole.minute = whole.second = 0;
    unsigned long seconds;
    DateToSeconds(&whole, &seconds);
    SecondsToDate(seconds, &whole);
    date->dayOfWeek = whole.dayOfWeek;
    *lengthUsed = at;
    return at < length ? leftOverChars : 0;
}

StringToDateStatus StringToTime(const char* text, long length, DateCachePtr, long* lengthUsed,
                                DateTimeRec* date)
{
    long at = 0;
    *lengthUsed = 0;
    SkipBlanks(text, length, at);
    int hour = DigitsAt(text, length, at, 2);
    if (hour < 0 || at >= length || text[at] != ':')
        return dateTimeNotFound;
    ++at;
    int minute = DigitsAt(text, length, at, 2);
    if (minute < 0)
        return dateTimeNotFound;
    int second = 0;
    if (at < length && text[at] == ':')
    {
        long back = at++;
        second = DigitsAt(text, length, at, 2);
        if (second < 0)
        {
            second = 0;
            at = back;
        }
    }
    long afterNumbers = at;
    SkipBlanks(text, length, at);
    if (at + 1 < length && (text[at] == 'A' || text[at] == 'a' || text[at] == 'P' || text[at] == 'p') &&
        (text[at + 1] == 'M' || text[at + 1] == 'm'))
    {
        if (hour < 1 || hour > 12)
            return dateTimeInvalid;
        bool pm = text[at] == 'P' || text[at] == 'p';
        hour = hour % 12 + (pm ? 12 : 0);
        at += 2;
    }
    else
        at = afterNumbers;
    if (hour > 23 || minute > 59 || second > 59)
        return dateTimeInvalid;
    date->hour = short(hour);
    date->minute = short(minute);
    date->second = short(second);
    *lengthUsed = at;
    return at < length ? leftOverChars : 0;
}

namespace Platform
{
void PinCurrentTime(int64_t unixSeconds)
{
    gPinned = true;
    gPinnedSeconds = unixSeconds;
}

void UnpinCurrentTime()
{
    gPinned = false;
}
} // namespace Platform
