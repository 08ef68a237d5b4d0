#include "Source/DocumentDialogs/FileType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The "file-format" default a test hands the record.
const char* gDefault = nullptr;
TZkStringUTF8 ReadDefault(const char* key, bool& present)
{
    present = gDefault != nullptr && std::string(key) == "file-format";
    return TZkStringUTF8(present ? gDefault : "");
}

std::vector<std::pair<OSType, OSType>> gProxyCalls;
void RecordProxy(Halvane::Tavrin::Document::DocWindow*, OSType creator, OSType type)
{
    gProxyCalls.emplace_back(creator, type);
}

class FileTypeDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TvrnFileType::application_default = ReadDefault;
        TvrnFileType::set_window_proxy = RecordProxy;
        gProxyCalls.clear();
    }
    void TearDown() override
    {
        gDefault = nullptr;
        TvrnFileType::application_default = nullptr;
        TvrnFileType::set_window_proxy = nullptr;
    }
};
} // namespace

TEST_F(FileTypeDefaults, TheDefaultFormatComesFromTheFileFormatDefault)
{
    struct Case
    {
        const char* value; // null: the key is absent
        int16_t format;
        const char* extension;
    };
    const Case cases[] = {
        {nullptr, 1, ".rif"},               // no default: native
        {"", 1, ".rif"},                    // empty text
        {"untitled", 1, ".rif"},            // no dot
        {"picture.png", 3, ".png"},         // PNG
        {"  shot.JPG trailing", 9, ".jpg"}, // one word, case ignored
        {"clip.mov", -1, ""},               // a known code that is no format
        {"film.frm", 30, ".frm"},           // the frame stack converts to 30
        {"notes.xyz", 1, ".rif"},           // unknown extension
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        gDefault = c.value;
        TvrnFileType record;
        EXPECT_EQ(record.GetFileType(), c.format);
        EXPECT_STREQ(record.GetExtension().GetUTF8(), c.extension);
    }
    EXPECT_TRUE(gProxyCalls.empty()); // the constructor never touches a window
}

TEST(FileType, TypeCodesAndNumbersConvertByTheTable)
{
    EXPECT_EQ(TvrnFileType::sot2type(1), FOUR_CHAR_CODE("RIFF"));
    EXPECT_EQ(TvrnFileType::sot2type(3), FOUR_CHAR_CODE("PNGf"));
    EXPECT_EQ(TvrnFileType::sot2type(5), FOUR_CHAR_CODE("BMP "));
    EXPECT_EQ(TvrnFileType::sot2type(6), FOUR_CHAR_CODE("PCX "));
    EXPECT_EQ(TvrnFileType::sot2type(8), FOUR_CHAR_CODE("GIFf"));
    EXPECT_EQ(TvrnFileType::sot2type(11), FOUR_CHAR_CODE("PICT"));
    for (int16_t n : {int16_t(0), int16_t(12), int16_t(30), int16_t(-1), int16_t(99)})
        EXPECT_EQ(TvrnFileType::sot2type(n), FOUR_CHAR_CODE("????")) << n;
    for (int16_t n = 1; n <= 11; ++n)
        EXPECT_EQ(TvrnFileType::type2sot(TvrnFileType::sot2type(n)), n);
    EXPECT_EQ(TvrnFileType::type2sot(FOUR_CHAR_CODE("JNJN")), 30);
    EXPECT_EQ(TvrnFileType::type2sot(FOUR_CHAR_CODE("MooV")), -1);
    EXPECT_EQ(TvrnFileType::type2sot(FOUR_CHAR_CODE("BMP_")), -1);
    EXPECT_STREQ(TvrnFileType::sot2ext(30), ".frm");
    EXPECT_STREQ(TvrnFileType::sot2ext(12), "");
}

TEST_F(FileTypeDefaults, AnAttachedWindowFollowsTheFormat)
{
    TvrnFileType record;
    record.SetFileType(12); // stored unchecked, no window yet
    EXPECT_EQ(record.GetFileType(), 12);
    EXPECT_TRUE(gProxyCalls.empty());
    auto* window = reinterpret_cast<Halvane::Tavrin::Document::DocWindow*>(&record); // never dereferenced
    record.SetWindow(window);
    record.SetFileType(3);
    record.SetWindow(nullptr);
    record.SetFileType(30);
    ASSERT_EQ(gProxyCalls.size(), 2u);
    EXPECT_EQ(gProxyCalls[0], std::make_pair(kTavrinCreator, FOUR_CHAR_CODE("????")));
    EXPECT_EQ(gProxyCalls[1], std::make_pair(kTavrinCreator, FOUR_CHAR_CODE("PNGf")));
}

// Numbers without a table entry are kept as given; a window sees '????',
// the frame stack included, though its extension is known.
TEST_F(FileTypeDefaults, NumbersWithoutAnEntryShowTheUnknownProxyType)
{
    struct Case
    {
        int16_t format;
        const char* extension;
    };
    const Case cases[] = {{0, ""}, {12, ""}, {29, ""}, {30, ".frm"}, {31, ""}, {-1, ""}};
    TvrnFileType record;
    auto* window = reinterpret_cast<Halvane::Tavrin::Document::DocWindow*>(&record); // never dereferenced
    record.SetWindow(window);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        gProxyCalls.clear();
        record.SetFileType(c.format);
        EXPECT_EQ(record.GetFileType(), c.format);
        EXPECT_STREQ(record.GetExtension().GetUTF8(), c.extension);
        ASSERT_EQ(gProxyCalls.size(), 1u);
        EXPECT_EQ(gProxyCalls[0], std::make_pair(kTavrinCreator, FOUR_CHAR_CODE("????")));
    }
    // Attaching a window shows the current format at once.
    record.SetFileType(9);
    gProxyCalls.clear();
    record.SetWindow(window);
    ASSERT_EQ(gProxyCalls.size(), 1u);
    EXPECT_EQ(gProxyCalls[0].second, FOUR_CHAR_CODE("JPEG"));
}
