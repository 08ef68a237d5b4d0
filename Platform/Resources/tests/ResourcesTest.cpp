#include "Platform/Resources/Resources.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>

TEST(Resources, ApplicationResourcesAreHandedOutAsHandles)
{
    const unsigned char version[] = {0x0D, 0x21, 0x60, 0x05};
    Platform::SetApplicationResource(FOUR_CHAR_CODE("vers"), 1, version, sizeof version);
    Handle first = Get1Resource(FOUR_CHAR_CODE("vers"), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetHandleSize(first), 4);
    EXPECT_EQ(uint8_t((*first)[1]), 0x21);
    EXPECT_EQ(GetResource(FOUR_CHAR_CODE("vers"), 1), first); // the same handle until released
    ReleaseResource(first);
    EXPECT_EQ(ResError(), noErr);

    EXPECT_EQ(Get1Resource(FOUR_CHAR_CODE("vers"), 2), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("vers"), 1);
    EXPECT_EQ(GetResource(FOUR_CHAR_CODE("vers"), 1), nullptr);
}

TEST(Resources, StringsArePascalStrings)
{
    const unsigned char text[] = "\x05Hello";
    Platform::SetApplicationResource(FOUR_CHAR_CODE("STR "), 128, text, 6);
    StringHandle string = GetString(128);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ((*string)[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*string) + 1, 5), "Hello");
    ReleaseResource(reinterpret_cast<Handle>(string));
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("STR "), 128);
    EXPECT_EQ(GetString(128), nullptr);
}

TEST(Resources, TheOwnerNameIsASystemResource)
{
    struct passwd* entry = getpwuid(geteuid());
    StringHandle name = GetString(-16096);
    EXPECT_EQ(Get1Resource(FOUR_CHAR_CODE("STR "), -16096), nullptr); // not the application's
    if (!entry)
    {
        EXPECT_EQ(name, nullptr);
        return;
    }
    ASSERT_NE(name, nullptr);
    std::string expected = entry->pw_gecos ? entry->pw_gecos : "";
    expected = expected.substr(0, expected.find(','));
    if (expected.empty())
        expected = entry->pw_name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*name) + 1, (*name)[0]), expected.substr(0, 255));
    ReleaseResource(reinterpret_cast<Handle>(name));
}
