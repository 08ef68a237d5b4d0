#include "UXUtility/StringTable.h"

#include "Platform/Files/tests/TestFolder.h"
#include "TestAppServices.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Utility::String::Table;

namespace
{
std::string StringFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n" + body + "\n</strings>";
}

class StringTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = &TestAppServices::Install();
        services->resourcesFolder = folder.Path();
    }
    void TearDown() override { Table::finalize(); }

    void Write(const std::string& name, const std::string& body) { folder.Write(name, StringFile(body)); }

    // A table of its own read from one file.
    Table Load(const std::string& body, bool branded = false, bool stripMnemonic = false)
    {
        Table table;
        std::string path = folder.Write("one.xml", StringFile(body));
        EXPECT_TRUE(table.load(TZkStringUTF8(path), branded, stripMnemonic));
        return table;
    }

    TestAppServices* services = nullptr;
    TestFolder folder;
};
} // namespace

TEST_F(StringTableTest, LaterFilesOverrideEarlierOnesInTheFixedOrder)
{
    Write("Framework/Vrk_StringData.xml", R"(<category key="C">
        <string key="framework" value="from Vrk"/>
        <string key="everywhere" value="Vrk"/>
        <string key="tavrin" value="Vrk"/></category>)");
    Write("TavrinStrings.xml", R"(<category key="C">
        <string key="tavrin" value="from Tavrin"/>
        <string key="everywhere" value="Tavrin"/>
        <string key="data" value="Tavrin"/></category>)");
    Write("StringData.xml", R"(<category key="C">
        <string key="data" value="from StringData"/>
        <string key="everywhere" value="StringData"/></category>)");
    Write("LocalizableConfig.xml",
          R"(<category key="C"><string key="everywhere" value="Config"/></category>)");
    // BrandedStrings.xml and SubstitutionTables.xml are missing: skipped.

    Table* table = Table::instance();
    EXPECT_EQ(table, Table::instance());
    EXPECT_EQ(table->getString(L"C", L"framework"), L"from Vrk");
    EXPECT_EQ(table->getString(L"C", L"tavrin"), L"from Tavrin");
    EXPECT_EQ(table->getString(L"C", L"data"), L"from StringData");
    EXPECT_EQ(table->getString(L"C", L"everywhere"), L"Config");
    EXPECT_TRUE(services->logLines.empty());
}

TEST_F(StringTableTest, BrandedTextsGetTheProductsNames)
{
    Write("BrandedStrings.xml", R"(<category key="B">
        <string key="all" value="{ShortProductName}/{SimpleProductName}/{FullProductName}/{CopyrightYear}/{betatag}."/>
        <string key="twice" value="{FullProductName} and {FullProductName}"/></category>)");
    Write("TavrinStrings.xml", R"(<category key="T">
        <string key="marked" value="About {ShortProductName}" branded="true"/>
        <string key="unmarked" value="About {ShortProductName}"/>
        <string key="other" value="About {ShortProductName}" branded="yes"/></category>)");

    Table* table = Table::instance();
    EXPECT_EQ(table->getString(L"B", L"all"), L"Tavrin/Tavrin Paint/Halvane Tavrin Paint/2026/.");
    EXPECT_EQ(table->getString(L"B", L"twice"), L"Halvane Tavrin Paint and {FullProductName}");
    EXPECT_EQ(table->getString(L"T", L"marked"), L"About Tavrin");
    EXPECT_EQ(table->getString(L"T", L"unmarked"), L"About {ShortProductName}");
    EXPECT_EQ(table->getString(L"T", L"other"), L"About {ShortProductName}");
}

TEST_F(StringTableTest, MissingEntriesGiveTheQuestionMarkForm)
{
    Table table = Load(R"(<category key="Alerts"><string key="Saved" value="Saved."/></category>)");
    bool found = true;
    EXPECT_EQ(table.getString(L"Alerts", L"Lost", found), L"?Lost?");
    EXPECT_FALSE(found);
    EXPECT_EQ(table.getString(L"Alerts", L"Saved", found), L"Saved.");
    EXPECT_TRUE(found);
    EXPECT_EQ(table.getString(L"Nowhere", L"Saved"), L"?Saved?");
    EXPECT_EQ(table.getString(std::string("Alerts|Lost")), L"?Lost?");
    EXPECT_EQ(table.getString(std::string("Alerts|Saved")), L"Saved.");
    EXPECT_EQ(table.getString(std::wstring(L"Alerts#Saved"), '#'), L"Saved.");
    EXPECT_EQ(table.getString(L"Nowhere", uint32_t(0)), L"");
    EXPECT_EQ(table.getKey(L"Alerts", 5), L"");
    EXPECT_EQ(table.getIndex(L"Alerts", L"Lost"), 0u);
}

TEST_F(StringTableTest, CombinedLookupsSplitAtTheFirstSeparator)
{
    Table table = Load(R"(<category key="C"><string key="a|b" value="piped key"/></category>)");
    EXPECT_EQ(table.getString(std::string("C|a|b")), L"piped key");
    EXPECT_TRUE(table.stringExists(std::string("C|a|b"), '|'));
    EXPECT_TRUE(table.stringExists(std::wstring(L"C|a|b"), '|'));
    // No separator: the text comes back as it was.
    EXPECT_EQ(table.getString(std::string("plain text")), L"plain text");
    EXPECT_FALSE(table.stringExists(std::string("plain text"), '|'));
    EXPECT_FALSE(table.stringExists(std::wstring(L"C"), '|'));
    EXPECT_FALSE(table.stringExists(std::wstring(L"C|a"), '|'));
    EXPECT_EQ(table.getString(std::string("caf\xc3\xa9|x")), L"?x?");
}

TEST_F(StringTableTest, WhichStringElementsAreTakenAndTheirIndices)
{
    Table table = Load(R"(<category key="C">
        <string key="b" value="first"/>
        <string key="skippedOs" value="x" os="win"/>
        <string key="noValue"/>
        <string value="no key"/>
        <string key="" value="empty key"/>
        <string key="a" value="second" os="mac"/>
        <string key="empty" value="" os=""/>
        </category>
        <other><string key="c" value="third, nested elsewhere"/></other>)");
    EXPECT_FALSE(table.stringExists(L"C", L"skippedOs"));
    EXPECT_FALSE(table.stringExists(L"C", L"noValue"));
    EXPECT_FALSE(table.stringExists(L"C", L""));
    EXPECT_TRUE(table.stringExists(L"C", L"empty"));
    EXPECT_EQ(table.getString(L"C", L"empty"), L"");

    EXPECT_EQ(table.getIndex(L"C", L"b"), 0u);
    EXPECT_EQ(table.getIndex(L"C", L"a"), 1u);
    EXPECT_EQ(table.getIndex(L"C", L"empty"), 2u);
    EXPECT_EQ(table.getIndex(L"C", L"c"), 3u);
    EXPECT_EQ(table.getString(L"C", uint32_t(1)), L"second");
    EXPECT_EQ(table.getKey(L"C", 3), L"c");
}

TEST_F(StringTableTest, ACategoryOpenedAgainCountsFromZero)
{
    Table table = Load(R"(<category key="C"><string key="x" value="1"/><string key="y" value="2"/></category>
        <category key="D"><string key="z" value="3"/></category>
        <category key="C"><string key="w" value="4"/></category>)");
    EXPECT_EQ(table.getIndex(L"C", L"w"), 0u);
    EXPECT_EQ(table.getIndex(L"C", L"x"), 0u);
    EXPECT_EQ(table.getIndex(L"C", L"y"), 1u);
    // Of two entries with index 0, the first in key order.
    EXPECT_EQ(table.getKey(L"C", 0), L"w");
    EXPECT_EQ(table.getString(L"D", L"z"), L"3");
}

TEST_F(StringTableTest, MenuTablesLoseTheFirstMnemonicMark)
{
    Write("MenuStrings.xml", R"(<category key="File">
        <string key="Save" value="&amp;Save &amp;&amp; Close"/>
        <string key="Plain" value="Plain"/></category>)");
    Table menus;
    menus.initTable(TZkStringUTF8("MenuStrings.xml"), false, true);
    EXPECT_EQ(menus.getString(L"File", L"Save"), L"Save && Close");
    EXPECT_EQ(menus.getString(L"File", L"Plain"), L"Plain");
    // The shared table does not read menu strings.
    EXPECT_FALSE(Table::instance()->stringExists(L"File", L"Save"));

    Table missing;
    missing.initTable(TZkStringUTF8("NoSuchStrings.xml"), false, true);
    EXPECT_FALSE(missing.stringExists(L"File", L"Save"));
    EXPECT_TRUE(services->logLines.empty());
}

TEST_F(StringTableTest, AStringBeforeAnyCategoryIsSkippedAndReported)
{
    Table table = Load(R"(<string key="early" value="nowhere to go"/>
        <string key="early2" value="nor this"/>
        <category key="C"><string key="late" value="kept"/></category>)");
    EXPECT_EQ(table.getString(L"C", L"late"), L"kept");
    EXPECT_EQ(table.getIndex(L"C", L"late"), 0u);
    EXPECT_FALSE(table.stringExists(L"C", L"early"));
    ASSERT_EQ(services->logLines.size(), 1u);
    EXPECT_NE(services->logLines[0].find("2 string element(s) before any category"), std::string::npos)
        << services->logLines[0];
    EXPECT_NE(services->logLines[0].find("\"early\""), std::string::npos);
}

TEST_F(StringTableTest, AMalformedFileKeepsWhatCameBeforeTheErrorAndIsReported)
{
    std::string path =
        folder.Write("broken.xml", "<strings><category key=\"C\"><string key=\"ok\" value=\"fine\"/>"
                                   "<string key=\"bad\" value=\"x\"></category>");
    Table table;
    EXPECT_FALSE(table.load(TZkStringUTF8(path), false, false));
    EXPECT_EQ(table.getString(L"C", L"ok"), L"fine");
    ASSERT_EQ(services->logLines.size(), 1u);
    EXPECT_NE(services->logLines[0].find("broken.xml"), std::string::npos);

    // A truncated file is an error too, not a quiet success.
    std::string truncated =
        folder.Write("cut.xml", "<strings><category key=\"C\"><string key=\"a\" value=\"1\"/>");
    EXPECT_FALSE(table.load(TZkStringUTF8(truncated), false, false));
    EXPECT_EQ(table.getString(L"C", L"a"), L"1");
    EXPECT_FALSE(table.load(TZkStringUTF8(folder / "absent.xml"), false, false));
}

TEST_F(StringTableTest, TextsKeepTheirCharacters)
{
    Table table =
        Load("<category key=\"\xc3\x9c\"><string key=\"k\" value=\"&lt;caf\xc3\xa9 \xf0\x9f\x8e\xa8&gt; "
             "&quot;q&quot;\"/></category>");
    EXPECT_EQ(table.getString(L"\u00dc", L"k"), L"<caf\u00e9 \U0001F3A8> \"q\"");
}

TEST_F(StringTableTest, FinalizeLetsTheNextInstanceReadAgain)
{
    Write("StringData.xml", R"(<category key="C"><string key="k" value="old"/></category>)");
    EXPECT_EQ(Table::instance()->getString(L"C", L"k"), L"old");
    Write("StringData.xml", R"(<category key="C"><string key="k" value="new"/></category>)");
    EXPECT_EQ(Table::instance()->getString(L"C", L"k"), L"old");
    Table::finalize();
    EXPECT_EQ(Table::instance()->getString(L"C", L"k"), L"new");
}
