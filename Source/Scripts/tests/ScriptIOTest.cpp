#include "ScriptTestSupport.h"

#include "Platform/Files/FileManager.h"
#include "Source/Scripts/ScriptIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/xattr.h>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;
using Halvane::Tavrin::Content::kScriptPageSize;

class PagedStore : public ScriptTest
{
protected:
    // A recording channel (not broadcast) on a new script.
    session_channel* Record()
    {
        session_channel* ch = token_start(kLibraryChannel, 0);
        EXPECT_NE(ch, nullptr);
        return ch;
    }
    // n bytes of a pattern that tells every offset apart.
    static Bytes Pattern(int n)
    {
        Bytes b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            b[size_t(i)] = uint8_t((i * 131) >> 3);
        return b;
    }
    static void Write(session_channel* ch, const Bytes& b)
    {
        for (size_t at = 0; at < b.size(); at += 30000)
            script_session_put_bytes(ch, b.data() + at, short(std::min<size_t>(30000, b.size() - at)));
    }
    // Records the bytes as a finished script; its number.
    short Script(const Bytes& b)
    {
        session_channel* ch = Record();
        Write(ch, b);
        short no = ch->script_no;
        token_end(ch);
        session_free(ch);
        return no;
    }
};

TEST_F(PagedStore, TheNextByteAfterAFullPageAppendsTheSecond)
{
    session_channel* ch = Record();
    Write(ch, Pattern(kScriptPageSize));
    EXPECT_EQ(ch->space, 0);
    EXPECT_EQ(library->CountScriptPages(ch->script_no), 1);
    uint8_t one = 7;
    script_session_put_bytes(ch, &one, 1);
    EXPECT_EQ(library->CountScriptPages(ch->script_no), 2);
    EXPECT_EQ(ch->page_ordinal, 1);
    EXPECT_EQ(ch->offset, kScriptPageSize + 1);
    EXPECT_EQ(library->GetScriptSize(ch->script_no), kScriptPageSize + 1);
}

TEST_F(PagedStore, AScriptReadsBackAcrossItsPagesAndNoFurther)
{
    Bytes b = Pattern(70000);
    short no = Script(b);
    unsigned char name[32];
    session_channel* r = session_init(kLibraryChannel, no, 0, name);
    Bytes back(b.size());
    for (size_t at = 0; at < back.size(); at += 20000)
        ASSERT_TRUE(
            script_session_get_bytes(r, back.data() + at, short(std::min<size_t>(20000, back.size() - at))));
    EXPECT_EQ(back, b);
    uint8_t more;
    EXPECT_FALSE(script_session_get_bytes(r, &more, 1));
    EXPECT_EQ(get_script_session_offset(r), 70000) << "the channel stays at the end";
    session_free(r);
}

TEST_F(PagedStore, TheEndOfAFullLastPageStandsOnThatPage)
{
    session_channel* ch = Record();
    Write(ch, Pattern(2 * kScriptPageSize));
    ASSERT_TRUE(script_session_address(ch, 0));
    ASSERT_TRUE(script_session_address(ch, 2 * kScriptPageSize));
    EXPECT_EQ(ch->page_ordinal, 1);
    EXPECT_EQ(ch->space, 0);
    EXPECT_EQ(ch->cursor, reinterpret_cast<uint8_t*>(*ch->page_buffer) + kScriptPageSize);
    uint8_t one = 1;
    script_session_put_bytes(ch, &one, 1);
    EXPECT_EQ(library->CountScriptPages(ch->script_no), 3);
    EXPECT_EQ(library->GetScriptSize(ch->script_no), 2 * kScriptPageSize + 1);
}

TEST_F(PagedStore, PositioningBeyondTheEnd)
{
    short no = Script(Pattern(100));
    session_channel* r = session_init(kLibraryChannel, no, 0, nullptr);
    EXPECT_FALSE(script_session_address(r, 101));
    EXPECT_EQ(alerts.texts, std::vector<std::string>{"?32_15?"});
    EXPECT_TRUE(script_session_address(r, 100));
    EXPECT_FALSE(script_session_address(r, -1));
    session_free(r);

    session_channel* ch = Record();
    Write(ch, Pattern(100));
    EXPECT_TRUE(script_session_address(ch, 1000));
    EXPECT_EQ(library->GetScriptSize(ch->script_no), 1000);
    EXPECT_TRUE(script_session_address(ch, 100));
    Bytes gap(900, 0xEE);
    ASSERT_TRUE(script_session_get_bytes(ch, gap.data(), 900));
    EXPECT_EQ(gap, Bytes(900, 0)) << "the gap is filled with zeros";
}

TEST_F(PagedStore, WritingWithoutTheRecordingBitIsAScriptingError)
{
    short no = Script(Pattern(10));
    session_channel* r = session_init(kLibraryChannel, no, 0, nullptr);
    uint8_t b = 1;
    script_session_put_bytes(r, &b, 1);
    EXPECT_EQ(alerts.texts, std::vector<std::string>{"?32_16?"});
    EXPECT_EQ(library->GetScriptSize(no), 10);
    session_free(r);
}

TEST_F(PagedStore, CuttingAtAPageBoundaryReleasesTheFollowingPages)
{
    session_channel* ch = Record();
    Bytes b = Pattern(3 * kScriptPageSize - 5);
    Write(ch, b);
    short no = ch->script_no;
    EXPECT_EQ(library->CountScriptPages(no), 3);
    ASSERT_TRUE(script_session_address(ch, kScriptPageSize));
    EXPECT_EQ(script_session_truncate(ch), 0);
    EXPECT_EQ(library->GetScriptSize(no), kScriptPageSize);
    EXPECT_EQ(library->CountScriptPages(no), 1);
    Halvane::Tavrin::Content::ScriptHeader h;
    library->GetScriptHeader(no, h);
    EXPECT_EQ(h.first_entry, h.last_entry);
    token_end(ch);
    session_free(ch);

    session_channel* r = session_init(kLibraryChannel, no, 0, nullptr);
    Bytes back(kScriptPageSize);
    ASSERT_TRUE(script_session_get_bytes(r, back.data(), 32767));
    ASSERT_TRUE(script_session_get_bytes(r, back.data() + 32767, 32767));
    ASSERT_TRUE(script_session_get_bytes(r, back.data() + 65534, 2));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
    uint8_t more;
    EXPECT_FALSE(script_session_get_bytes(r, &more, 1));
    session_free(r);
}

TEST_F(PagedStore, CuttingInsideAPageKeepsThatPage)
{
    session_channel* ch = Record();
    Write(ch, Pattern(2 * kScriptPageSize));
    ASSERT_TRUE(script_session_address(ch, 100));
    EXPECT_EQ(script_session_truncate(ch), kScriptPageSize - 100);
    EXPECT_EQ(library->GetScriptSize(ch->script_no), 100);
    EXPECT_EQ(library->CountScriptPages(ch->script_no), 1);
    uint8_t b = 3;
    script_session_put_bytes(ch, &b, 1);
    EXPECT_EQ(library->GetScriptSize(ch->script_no), 101);
}

TEST_F(PagedStore, AModifiedPageReachesTheItemWhenTheChannelLeavesIt)
{
    session_channel* ch = Record();
    Write(ch, Pattern(10));
    short no = ch->script_no;
    uint8_t page[kScriptPageSize];
    library->LoadScriptPage(no, ch->page, page);
    EXPECT_EQ(page[1], 0) << "not saved yet";
    script_session_flush_modified(ch);
    library->LoadScriptPage(no, ch->page, page);
    EXPECT_EQ(page[1], Pattern(10)[1]);
    EXPECT_FALSE(ch->flags & kChannelPageModified);
}

TEST_F(PagedStore, ANameIsCopiedOnOpening)
{
    short no = Script(Pattern(4));
    const unsigned char name[] = "\6Sketch";
    library->SetScriptName(no, name);
    unsigned char got[32] = {};
    session_channel* r = session_init(kLibraryChannel, no, 0, got);
    EXPECT_EQ(std::memcmp(got, name, 7), 0);
    session_free(r);
    EXPECT_EQ(Halvane::Tavrin::Content::LookupNamedScript(name), no);
}

TEST_F(PagedStore, AMissingScriptReadsNothing)
{
    session_channel* r = session_init(kLibraryChannel, 999, 0, nullptr);
    ASSERT_NE(r, nullptr);
    uint8_t b;
    EXPECT_EQ(session_get_bytes(r, &b, 1, kFieldBytes), 1);
    session_free(r);
}

class ScriptFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/scriptfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/Scripts.lib";
    }
    void TearDown() override
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, path;
};

TEST_F(ScriptFile, TheEmptyLibraryFileIsOneDirectoryPage)
{
    {
        std::ofstream old(path);
        old << "an older file that is replaced";
    }
    create_script_file(TZkStringUTF8(path));
    std::ifstream in(path, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), size_t(kScriptFileBytes));
    auto u16 = [&](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(u16(2), 796u);
    EXPECT_EQ(u16(4), 3980u);
    EXPECT_EQ(u32(6), 0x00010001u);
    EXPECT_EQ(u32(10), 30u);
    EXPECT_EQ(u32(14), 41422u);
    EXPECT_EQ(u32(18), 57344u);
    EXPECT_EQ(u32(22), 41422u);
    EXPECT_EQ(u32(26), 0u);
    for (size_t at = 30; at < 41422; ++at)
        ASSERT_EQ(b[at], 0) << at;
    EXPECT_EQ(u16(41422), 41426u);
    EXPECT_EQ(u16(41424), 0u);
    EXPECT_EQ(u16(41422 + 4 * 3978), 41422u + 4 * 3979);
    EXPECT_EQ(u16(41422 + 4 * 3979), 0u) << "the last entry ends the chain";
    EXPECT_EQ(u16(57342), 0u);
    EXPECT_EQ(b[57344], 1);
    for (size_t at = 57345; at < b.size(); ++at)
        ASSERT_EQ(b[at], 0) << at;

    char code[4];
    if (getxattr(path.c_str(), "user.mac.type", code, 4) != 4)
        GTEST_SKIP() << "this file system keeps no user attributes for type and creator codes";
    EXPECT_EQ(std::string(code, 4), "T4SD");
    ASSERT_EQ(getxattr(path.c_str(), "user.mac.creator", code, 4), 4);
    EXPECT_EQ(std::string(code, 4), "JNPC");
}
} // namespace
