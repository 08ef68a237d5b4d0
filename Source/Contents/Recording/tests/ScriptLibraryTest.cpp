#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Contents/Recording/SimpleParams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace Halvane::Tavrin::Content;

TEST(ScriptLibrary, PagesAreAppendedAndLinkedInOrder)
{
    ScriptLibrary library("pages");
    short no = library.MakeNewScriptHeader();
    ASSERT_GT(no, 0);
    short first = library.GetNewScriptPage(no);
    short second = library.GetNewScriptPage(no);
    ScriptHeader h;
    ASSERT_TRUE(library.GetScriptHeader(no, h));
    EXPECT_EQ(h.first_entry, first);
    EXPECT_EQ(h.last_entry, second);
    DataMapEntry e;
    ASSERT_TRUE(library.GetDataMapEntry(no, first, e));
    EXPECT_EQ(e.next, second);
    EXPECT_EQ(e.page, first) << "an entry and its page share the number";
    std::vector<uint8_t> page(kScriptPageSize, 0xAB);
    ASSERT_TRUE(library.LoadScriptPage(no, second, page.data()));
    EXPECT_EQ(page[100], 0) << "new pages are zeroed";
    page[100] = 9;
    ASSERT_TRUE(library.SaveScriptPage(no, second, page.data()));
    std::vector<uint8_t> back(kScriptPageSize);
    ASSERT_TRUE(library.LoadScriptPage(no, second, back.data()));
    EXPECT_EQ(back[100], 9);
    library.FreeScriptPage(no, second);
    library.FreeDataMapEntry(no, second);
    EXPECT_FALSE(library.GetDataMapEntry(no, second, e));
    EXPECT_EQ(library.CountScriptPages(no), 1);
}

TEST(ScriptLibrary, ScriptNumbersNameOneItemInAnyLibrary)
{
    ScriptLibrary a("a"), b("b");
    short inA = a.MakeNewScriptHeader();
    short inB = b.MakeNewScriptHeader();
    EXPECT_NE(inA, inB);
    EXPECT_EQ(ScriptLibrary::GetItemByScriptNo(inB)->GetLibrary(), &b);
    EXPECT_FALSE(a.GetScriptHeader(inB, *std::make_unique<ScriptHeader>()));
    SetScriptFlags(inB, kScriptBeingRecorded);
    EXPECT_EQ(GetScriptFlags(inB), kScriptBeingRecorded);
    EXPECT_FALSE(DeleteScript(inB)) << "not while it is recorded";
    ClearScriptFlags(inB, kScriptBeingRecorded);
    EXPECT_TRUE(DeleteScript(inB));
    EXPECT_EQ(ScriptLibrary::GetItemByScriptNo(inB), nullptr);
    EXPECT_EQ(b.GetNumberScripts(), 0);
}

TEST(ScriptLibrary, NamesAreCutTo31Characters)
{
    ScriptLibrary library("names");
    ScriptLibrary::SetCurrent(&library);
    short no = library.MakeNewScriptHeader();
    unsigned char longName[64];
    longName[0] = 40;
    std::memset(longName + 1, 'q', 40);
    ASSERT_TRUE(SetScriptName(no, longName));
    unsigned char name[32];
    bool thumbnail, visible;
    ASSERT_TRUE(library.GetScriptInfo(no, name, thumbnail, visible));
    EXPECT_EQ(name[0], 31);
    longName[0] = 31;
    EXPECT_EQ(LookupNamedScript(longName), no);
    EXPECT_EQ(ScriptLibrary::GetItemByScriptNo(no)->GetKey(), std::string(31, 'q'));
    EXPECT_NE(GetScriptTimestamp(no), 0u);
    ScriptLibrary::SetCurrent(nullptr);
}

class CountingParam : public SimpleParam
{
public:
    CountingParam(int n, const char* k, int* alive) : SimpleParam(n, k), alive(alive) { ++*alive; }
    ~CountingParam() override { --*alive; }
    bool Parse(session_channel*, char**) override { return true; }
    bool Print(session_channel*, token_header*, FILE*) override { return true; }
    bool Play(session_channel*, char**, token_header*) override { return true; }
    int* alive;
};

TEST(SimpleParams, ALaterRegistrationReplacesTheEarlier)
{
    int alive = 0;
    EXPECT_EQ(RegisterSimpleParam(std::make_unique<CountingParam>(200, "a", &alive)), 200);
    RegisterSimpleParam(std::make_unique<CountingParam>(201, "b", &alive));
    RegisterSimpleParam(std::make_unique<CountingParam>(200, "c", &alive)); // same number
    EXPECT_EQ(alive, 2);
    EXPECT_FALSE(IsSimpleParamByKeyword("a"));
    EXPECT_EQ(GetSimpleParam(200)->keyword, "c");
    RegisterSimpleParam(std::make_unique<CountingParam>(202, "b", &alive)); // same keyword
    EXPECT_FALSE(IsSimpleParam(201));
    EXPECT_EQ(GetSimpleParamByKeyword("b")->number, 202);
    EXPECT_EQ(CountSimpleParams(), 2);
    TerminateSimpleParams();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(IsSimpleParam(200));
}
} // namespace
