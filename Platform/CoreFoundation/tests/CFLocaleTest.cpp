#include "Platform/CoreFoundation/CFLocale.h"
#include "Platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

TEST(CFLocale, CurrentLocaleIsChosenExplicitly)
{
    uint32_t before = Platform::CurrentLocaleGeneration();
    Platform::SetCurrentLocale("de_DE");
    EXPECT_NE(Platform::CurrentLocaleGeneration(), before);
    EXPECT_EQ(Platform::CurrentLocaleIdentifier(), "de_DE");

    CFLocaleRef current = CFLocaleCopyCurrent();
    auto decimal = static_cast<CFStringRef>(CFLocaleGetValue(current, kCFLocaleDecimalSeparator));
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(CFStringCompare(decimal, CFSTR(","), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFLocaleGetIdentifier(current), CFSTR("de_DE"), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFLocaleGetValue(current, CFSTR("no such key")), nullptr);
    CFRelease(current);

    Platform::SetCurrentLocale("en_US");
    current = CFLocaleCopyCurrent();
    decimal = static_cast<CFStringRef>(CFLocaleGetValue(current, kCFLocaleDecimalSeparator));
    EXPECT_EQ(CFStringCompare(decimal, CFSTR("."), 0), kCFCompareEqualTo);
    CFRelease(current);
    Platform::SetCurrentLocale(nullptr);
}
