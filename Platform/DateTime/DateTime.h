// Calendar dates and times as the Carbon date utilities give them: local
// time as seconds since 1 January 1904 and as a broken-down record, one
// abbreviated English date form ("Thu, Dec 17, 2026") and a 12-hour time
// ("6:05 AM", "6:05:09 AM") that the parsers read back.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct DateTimeRec
{
    short year;
    short month; // 1 to 12
    short day;   // 1 to 31
    short hour;
    short minute;
    short second;
    short dayOfWeek; // 1 Sunday to 7 Saturday
};

// The parsers' status bits. Any of 0x8C00 means nothing usable was read.
enum : short
{
    fatalDateTime = short(0x8000),
    longDateFound = 1,
    leftOverChars = 2,
    dateTimeNotFound = short(0x8400),
    dateTimeInvalid = short(0x8800)
};
typedef short StringToDateStatus;

// The parsers need no tables; the cache is kept for the callers' form.
struct DateCacheRecord
{
    short hidden[256];
};
typedef DateCacheRecord* DateCachePtr;

void GetTime(DateTimeRec* now);
void GetDateTime(unsigned long* seconds);
// The record's fields are taken as local time; out-of-range fields are
// carried over (month 13 is January of the next year).
void DateToSeconds(const DateTimeRec* date, unsigned long* seconds);
void SecondsToDate(unsigned long seconds, DateTimeRec* date);

enum : short
{
    shortDate = 0,
    longDate = 1,
    abbrevDate = 2
};
// Every form writes the abbreviated date.
void DateString(long seconds, short form, Str255 result, void* unused);
void TimeString(long seconds, Boolean wantSeconds, Str255 result, void* unused);

OSErr InitDateCache(DateCachePtr cache);
// Year, month and day from text such as "Thu, Dec 17, 2026", "Dec 17, 2026"
// or "12/17/2026"; the hour, minute and second fields are left alone.
StringToDateStatus StringToDate(const char* text, long length, DateCachePtr cache, long* lengthUsed,
                                DateTimeRec* date);
// Hour, minute and optional second from text such as "6:05 AM" or "18:05:09".
StringToDateStatus StringToTime(const char* text, long length, DateCachePtr cache, long* lengthUsed,
                                DateTimeRec* date);

namespace Platform
{
// Pins the current time at the given seconds since 1970 (UTC); tests use it.
void PinCurrentTime(int64_t unixSeconds);
void UnpinCurrentTime();
} // namespace Platform
