#include "Platform/Resources/Resources.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

namespace
{
void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
} // namespace

TEST(Resources, ResourceFilesOfAFolderBecomeApplicationResources)
{
    std::string folder = ::testing::TempDir() + "resources-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (const char* sub : {"/TST2", "/STR ", "/LONGER", "/AB"})
        ASSERT_EQ(mkdir((folder + sub).c_str(), 0700), 0);
    WriteFile(folder + "/TST2/1", std::string("\x00\x02xyz", 5));
    WriteFile(folder + "/TST2/-7", "minus");
    WriteFile(folder + "/STR /300", "\x02hi");
    // Passed over: names that are no id, types that are not four characters.
    WriteFile(folder + "/TST2/one", "x");
    WriteFile(folder + "/TST2/40000", "x");
    WriteFile(folder + "/TST2/+3", "x");
    WriteFile(folder + "/LONGER/1", "x");
    WriteFile(folder + "/AB/1", "x");
    ASSERT_EQ(mkdir((folder + "/TST2/2").c_str(), 0700), 0); // a folder, not a file

    EXPECT_EQ(Platform::LoadApplicationResourceFolder(folder), 3);
    Handle points = Get1Resource(FOUR_CHAR_CODE("TST2"), 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(GetHandleSize(points), 5);
    EXPECT_EQ(std::string(*points, 5), std::string("\x00\x02xyz", 5));
    ReleaseResource(points);
    Handle minus = Get1Resource(FOUR_CHAR_CODE("TST2"), -7);
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(std::string(*minus, 5), "minus");
    ReleaseResource(minus);
    Handle text = Get1Resource(FOUR_CHAR_CODE("STR "), 300);
    ASSERT_NE(text, nullptr);
    ReleaseResource(text);
    EXPECT_EQ(Get1Resource(FOUR_CHAR_CODE("TST2"), 2), nullptr);
    EXPECT_EQ(Get1Resource(FOUR_CHAR_CODE("TST2"), 3), nullptr);
    EXPECT_EQ(Platform::LoadApplicationResourceFolder(folder + "/missing"), -1);
    for (ResID id : {1, -7})
        Platform::RemoveApplicationResource(FOUR_CHAR_CODE("TST2"), id);
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("STR "), 300);
}

TEST(Resources, APurgedResourceLoadsAgainWithItsStoredBytes)
{
    const ResType type = FOUR_CHAR_CODE("TSTP");
    Platform::SetApplicationResource(type, 5, "abcdef", 6);
    Handle resource = Get1Resource(type, 5);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(GetResourceSizeOnDisk(resource), 6);

    EmptyHandle(resource);
    EXPECT_EQ(*resource, nullptr);
    EXPECT_EQ(GetHandleSize(resource), 0);
    EXPECT_EQ(GetResourceSizeOnDisk(resource), 6) << "the stored size, loaded or not";
    EXPECT_EQ(Get1Resource(type, 5), resource) << "still the same handle";

    LoadResource(resource);
    EXPECT_EQ(ResError(), noErr);
    ASSERT_NE(*resource, nullptr);
    EXPECT_EQ(std::string(*resource, 6), "abcdef");
    LoadResource(resource); // loaded: nothing happens
    EXPECT_EQ(GetHandleSize(resource), 6);
    ReleaseResource(resource);
    Platform::RemoveApplicationResource(type, 5);

    // A handle that is no resource.
    Handle plain = NewHandle(4);
    LoadResource(plain);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(GetResourceSizeOnDisk(plain), -1);
    LoadResource(nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(plain);
}
