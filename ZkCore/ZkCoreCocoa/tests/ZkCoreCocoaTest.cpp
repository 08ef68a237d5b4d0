#include "ZkCore/ZkCoreCocoa/ZkCoreCocoa.h"

#include "Platform/CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
class ZkCoreCocoaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zkcorecocoa-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const char* data = std::getenv("XDG_DATA_HOME");
        hadData = data != nullptr;
        if (hadData)
            savedData = data;
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        hadData ? setenv("XDG_DATA_HOME", savedData.c_str(), 1) : unsetenv("XDG_DATA_HOME");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string folder;
    std::string savedData;
    bool hadData = false;
};

struct Text
{
    explicit Text(const std::string& utf8)
        : ref(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(utf8.data()),
                                      CFIndex(utf8.size()), kCFStringEncodingUTF8, false))
    {
    }
    ~Text() { CFRelease(ref); }
    CFStringRef ref;
};

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
} // namespace

TEST_F(ZkCoreCocoaTest, DeleteRecursivelyTakesTheWholeTree)
{
    std::filesystem::create_directories(folder + "/tree/a/b");
    std::ofstream(folder + "/tree/a/b/file") << "x";
    EXPECT_TRUE(DeleteRecursively(Text(folder + "/tree").ref));
    EXPECT_FALSE(Exists(folder + "/tree"));
    EXPECT_FALSE(DeleteRecursively(Text(folder + "/tree").ref));
    EXPECT_FALSE(DeleteRecursively(nullptr));
}

TEST_F(ZkCoreCocoaTest, APathWithANulNamesNothing)
{
    std::filesystem::create_directories(folder + "/keep/inner");
    std::string withNul = folder + "/keep";
    withNul += '\0';
    withNul += "/inner";
    EXPECT_FALSE(DeleteRecursively(Text(withNul).ref));
    EXPECT_FALSE(MoveToTrash(Text(withNul).ref));
    EXPECT_TRUE(Exists(folder + "/keep/inner"));
}

TEST_F(ZkCoreCocoaTest, MoveToTrashUsesTheUsersTrash)
{
    std::ofstream(folder + "/doc.txt") << "x";
    EXPECT_TRUE(MoveToTrash(Text(folder + "/doc.txt").ref));
    EXPECT_FALSE(Exists(folder + "/doc.txt"));
    EXPECT_TRUE(Exists(folder + "/data/Trash/files/doc.txt"));
    EXPECT_TRUE(Exists(folder + "/data/Trash/info/doc.txt.trashinfo"));
    EXPECT_FALSE(MoveToTrash(Text(folder + "/doc.txt").ref));
}
