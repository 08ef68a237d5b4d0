// The settings file read back from disk: damaged or unusual files are taken
// as holding no records, never waited on or read whole, and a write then
// leaves a sound file.
#include "Source/Startup/TavrinSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavrinsettingsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/Settings.dat";
        TavrinSettings::SetFilePath(path);
    }
    void TearDown() override
    {
        TavrinSettings::SetFilePath(std::string());
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    std::string folder;
    std::string path;
};

// A file of one record 'TEST' 7 named "n" holding {1, 2}.
std::string OneRecord()
{
    return std::string("TVST\0\0\0\1TEST\0\7\1n\0\0\0\2\1\2", 22);
}

enum class Kind
{
    Bytes,
    Pipe,
    Oversized,
    Folder
};

struct Damaged
{
    const char* what;
    Kind kind;
    std::string bytes;
};

TEST_F(SettingsFile, ADamagedFileHoldsNoRecordsAndIsReplacedByAWrite)
{
    const std::string good = OneRecord();
    const Damaged cases[] = {
        {"bad magic", Kind::Bytes, "TVSX" + good.substr(4)},
        {"too short", Kind::Bytes, "TVST"},
        {"count past the end", Kind::Bytes, std::string("TVST\0\0\0\2", 8) + good.substr(8)},
        {"data past the end", Kind::Bytes, good.substr(0, good.size() - 1)},
        {"trailing bytes", Kind::Bytes, good + "x"},
        {"a pipe", Kind::Pipe, ""},
        {"larger than any settings file", Kind::Oversized, ""},
        {"a folder", Kind::Folder, ""},
    };
    for (const Damaged& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        switch (c.kind)
        {
        case Kind::Bytes:
            Write(c.bytes);
            break;
        case Kind::Pipe:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Kind::Oversized:
            // Sparse: no disk is used.
            Write(good);
            ASSERT_EQ(truncate(path.c_str(), off_t(65) << 20), 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(std::filesystem::create_directory(path));
            break;
        }
        std::vector<uint8_t> data;
        EXPECT_FALSE(TavrinSettings::GetByOstAndId(0x54455354, 7, data));
        EXPECT_FALSE(TavrinSettings::DeleteByOstAndId(0x54455354, 7));
        if (c.kind == Kind::Folder || c.kind == Kind::Pipe)
            continue; // only a file is replaced
        const uint8_t fresh[] = {9};
        ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(0x50524546, 1, "p", fresh, 1));
        std::string name;
        ASSERT_TRUE(TavrinSettings::GetByOstAndId(0x50524546, 1, data, &name));
        EXPECT_EQ(data, std::vector<uint8_t>{9});
        EXPECT_EQ(name, "p");
        EXPECT_FALSE(TavrinSettings::GetByOstAndId(0x54455354, 7, data));
    }
}

TEST_F(SettingsFile, AMissingFileHoldsNoRecordsAndASoundOneReadsBack)
{
    std::vector<uint8_t> data;
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(0x54455354, 7, data));
    Write(OneRecord());
    std::string name;
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(0x54455354, 7, data, &name));
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(name, "n");
}
} // namespace
