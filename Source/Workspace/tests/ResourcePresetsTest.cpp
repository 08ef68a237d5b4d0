#include "Source/Workspace/ResourcePresets.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
const ResType kType = FOUR_CHAR_CODE("TGPS");
const ResType kOther = FOUR_CHAR_CODE("GRST");

class ResourcePresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = ::testing::TempDir() + "presets-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        path = folder + "/store";
    }
    void TearDown() override
    {
        ResourcePresets::Close();
        ResourcePresets::confirm_replace = nullptr;
        for (const char* name : {"/store", "/store.damaged"})
            unlink((folder + name).c_str());
        rmdir(folder.c_str());
    }
    std::vector<uint8_t> FileBytes(const std::string& p) const
    {
        std::ifstream file(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void WriteBytes(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string folder, path;
};

std::vector<uint8_t> Restored(ResType type, const std::string& name)
{
    static std::vector<uint8_t> got;
    got.clear();
    EXPECT_TRUE(restore_resource(
        type, name, [](const uint8_t* b, size_t n) { got.assign(b, b + n); }, true));
    return got;
}

void Fill(uint8_t* block, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        block[i] = uint8_t(i + 1);
}
} // namespace

TEST_F(ResourcePresetsTest, RecordsAreWrittenThroughAndReadBack)
{
    ASSERT_TRUE(ResourcePresets::Open(path)) << "a missing file is an empty store";
    EXPECT_TRUE(save_resource(kType, "Corner", 3, Fill, false));
    EXPECT_TRUE(save_resource(kOther, "CurrentGrid", 2, nullptr, false)) << "zeroed without a packer";
    EXPECT_TRUE(save_resource(kType, "Street", 1, Fill, false));
    // The file as the store writes it.
    const std::vector<uint8_t> expected_start = {'T', 'P', 'R', 'S', 1, 0, 3,   0,   0,   0,
                                                 'S', 'P', 'G', 'T', 6, 0, 'C', 'o', 'r', 'n',
                                                 'e', 'r', 3,   0,   0, 0, 1,   2,   3};
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), expected_start.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(expected_start.size())),
              expected_start);

    ResourcePresets::Close();
    ASSERT_TRUE(ResourcePresets::Open(path));
    EXPECT_EQ(preset_names(kType), (std::vector<std::string>{"Corner", "Street"}));
    EXPECT_EQ(Restored(kType, "Corner"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Restored(kOther, "CurrentGrid"), (std::vector<uint8_t>{0, 0}));
    EXPECT_FALSE(restore_resource(kOther, "Corner", nullptr, false)) << "names are per type";

    EXPECT_TRUE(delete_preset(kType, "Corner"));
    EXPECT_FALSE(delete_preset(kType, "Corner"));
    ResourcePresets::Close();
    ASSERT_TRUE(ResourcePresets::Open(path));
    EXPECT_EQ(preset_names(kType), std::vector<std::string>{"Street"});
}

TEST_F(ResourcePresetsTest, ReplacingAsksWhenTheCallerAsks)
{
    ASSERT_TRUE(ResourcePresets::Open(""));
    ASSERT_TRUE(save_resource(kType, "Corner", 1, Fill, true));
    auto Twos = [](uint8_t* b, size_t n) { std::memset(b, 2, n); };
    EXPECT_FALSE(save_resource(kType, "Corner", 1, Twos, true)) << "no one to confirm: refused";
    EXPECT_EQ(Restored(kType, "Corner"), std::vector<uint8_t>{1});
    ResourcePresets::confirm_replace = [](ResType, const std::string&) { return true; };
    EXPECT_TRUE(save_resource(kType, "Corner", 1, Twos, true));
    EXPECT_EQ(Restored(kType, "Corner"), std::vector<uint8_t>{2});
    ResourcePresets::confirm_replace = nullptr;
    EXPECT_TRUE(save_resource(kType, "Corner", 2, Fill, false)) << "replaced without asking";
    EXPECT_EQ(preset_names(kType).size(), 1u);

    EXPECT_FALSE(save_resource(kType, "", 1, Fill, false));
    EXPECT_FALSE(save_resource(kType, std::string(256, 'n'), 1, Fill, false));
    EXPECT_FALSE(save_resource(kType, "big", ResourcePresets::kMaxDataBytes + 1, nullptr, false));
}

TEST_F(ResourcePresetsTest, BadFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good =
        ResourcePresets::Encode({{kType, "a", {1, 2}}, {kOther, "b", std::vector<uint8_t>(3, 9)}});
    std::vector<ResourcePresets::Record> records;
    ASSERT_TRUE(ResourcePresets::Decode(good.data(), good.size(), &records));
    ASSERT_EQ(records.size(), 2u);

    auto With = [&](size_t at, std::vector<uint8_t> bytes)
    {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + long(at));
        return out;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"other magic", With(0, {'X'})},
        {"other version", With(4, {2})},
        {"more records than there are", With(6, {3})},
        {"more records than allowed", With(6, {0x01, 0x10, 0, 0})},
        {"a name longer than the file", With(14, {0xFF, 0})},
        {"a name over 255 bytes", With(14, {0x00, 0x01})},
        {"an empty name", With(14, {0, 0})},
        {"data longer than the file", With(17, {0x10, 0, 0, 0})},
        {"data over the limit", With(17, {0x01, 0x00, 0x01, 0x00})},
        {"cut in the last record", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the last record",
         [&]
         {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"the same type and name twice", ResourcePresets::Encode({{kType, "a", {1}}, {kType, "a", {2}}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ResourcePresets::Record> out = {{kType, "kept", {}}};
        EXPECT_FALSE(ResourcePresets::Decode(c.bytes.data(), c.bytes.size(), &out));
        ASSERT_EQ(out.size(), 1u) << "left as it was";
    }
}

TEST_F(ResourcePresetsTest, ADamagedFileIsSetAsideNotOverwritten)
{
    const std::vector<uint8_t> damaged = {'T', 'P', 'R', 'S', 1, 0, 9, 0, 0, 0, 1};
    WriteBytes(damaged);
    EXPECT_FALSE(ResourcePresets::Open(path));
    EXPECT_TRUE(preset_names(kType).empty());
    EXPECT_EQ(FileBytes(path + ".damaged"), damaged) << "kept for the user";
    EXPECT_TRUE(save_resource(kType, "new", 1, Fill, false));
    EXPECT_EQ(FileBytes(path + ".damaged"), damaged);
    std::vector<ResourcePresets::Record> records;
    const auto bytes = FileBytes(path);
    EXPECT_TRUE(ResourcePresets::Decode(bytes.data(), bytes.size(), &records));
    EXPECT_EQ(records.size(), 1u);
}
