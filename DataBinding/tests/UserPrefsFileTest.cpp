// The user preferences file byte for byte, the serializer's typed Read and
// Write, and where the default file goes.
#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBindingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
using UserPrefsFile = DataBindingTest;
} // namespace

TEST_F(UserPrefsFile, EveryKindOfValueIsWrittenExactly)
{
    DataSourceRegistry::instance()->initialize();
    {
        DataSource<std::wstring> text("z-text", L"", true);
        DataSource<bool> flag("a-flag", false, true);
        DataSource<std::vector<WString>> fonts("fonts", {}, true);
        DataSource<int> empty("\"odd\" & <name>", 0, true);
        DataSource<double> ratio("ratio", 0, true);
        text = std::wstring(L"Tom & Jerry's <\"best\">");
        flag = true;
        fonts = std::vector<WString>{L"Serif", L""};
        ratio = 0.1;
        DataSourceRegistry::instance()->finalize();
    }
    // Elements in the order their names were first written (the registry
    // finalises by name), attributes and texts escaped, a tab per level, no
    // line feed at the end.
    EXPECT_EQ(
        ReadWhole(prefsFile),
        kDeclaration +
            "\n<preferences>"
            "\n\t<datasource name=\"&quot;odd&quot; &amp; &lt;name&gt;\">0</datasource>"
            "\n\t<datasource name=\"a-flag\">1</datasource>"
            "\n\t<datasource name=\"fonts\">"
            "\n\t\t<listElement>Serif</listElement>"
            "\n\t\t<listElement />"
            "\n\t</datasource>"
            "\n\t<datasource name=\"ratio\">0.1</datasource>"
            "\n\t<datasource name=\"z-text\">Tom &amp; Jerry&apos;s &lt;&quot;best&quot;&gt;</datasource>"
            "\n</preferences>");

    // And every value reads back unchanged.
    DataSourceRegistry::instance()->initialize();
    DataSource<std::wstring> text("z-text", L"", true);
    DataSource<std::vector<WString>> fonts("fonts", {}, true);
    DataSource<int> empty("\"odd\" & <name>", 5, true);
    EXPECT_EQ(text.getValue(), L"Tom & Jerry's <\"best\">");
    EXPECT_EQ(fonts.getValue(), (std::vector<WString>{L"Serif", L""}));
    EXPECT_EQ(empty.getValue(), 0);
}

TEST_F(UserPrefsFile, ReadAndWriteKeepTheFirstElementOfANameAndAppendNewOnes)
{
    folder.Write("prefs/UserPrefs.xml", kDeclaration +
                                            "\n<preferences>\n\t<datasource name=\"n\">4</datasource>"
                                            "\n\t<other name=\"m\">8</other>"
                                            "\n\t<datasource name=\"n\">5</datasource>\n</preferences>");
    DataSourceSerializer serializer(utf8_to_w(prefsFile));
    long value = 0;
    EXPECT_TRUE(serializer.Read(L"n", value));
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(serializer.Read(L"m", value));
    EXPECT_EQ(value, 4);
    serializer.Write(L"n", 6L);
    serializer.Write(L"m", std::wstring(L"a<b"));
    serializer.Write(L"list", std::vector<WString>{L"x", L"y"});
    std::vector<WString> list{L"kept"};
    EXPECT_TRUE(serializer.Read(L"list", list));
    EXPECT_EQ(list, (std::vector<WString>{L"kept", L"x", L"y"}));
    serializer.Write(L"bad", std::wstring(L"12x"));
    value = 3;
    EXPECT_THROW(serializer.Read(L"bad", value), HlvPref::Detail::BadConversion);
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(serializer.Flush());
    EXPECT_EQ(ReadWhole(prefsFile), kDeclaration + "\n<preferences>\n\t<datasource name=\"n\">6</datasource>"
                                                   "\n\t<other name=\"m\">8</other>"
                                                   "\n\t<datasource name=\"n\">5</datasource>"
                                                   "\n\t<datasource name=\"m\">a&lt;b</datasource>"
                                                   "\n\t<datasource name=\"list\">"
                                                   "\n\t\t<listElement>x</listElement>"
                                                   "\n\t\t<listElement>y</listElement>"
                                                   "\n\t</datasource>"
                                                   "\n\t<datasource name=\"bad\">12x</datasource>"
                                                   "\n</preferences>");
}

// The fallback joined the user folder and the file name with nothing
// between them when the folder path lacked its final separator.
TEST_F(UserPrefsFile, TheFallbackPathHasASeparator)
{
    std::string user = folder.MakeFolder("user");
    services->prefsFolder.clear();
    for (const std::string& given : {user, user + "/"})
    {
        services->userFolder = utf8_to_w(given);
        std::wstring name;
        DataSourceSerializer::_InitFileName(name);
        EXPECT_EQ(name, utf8_to_w(user + "/UserPrefs.xml")) << given;
    }
}

// A save replaces the file whole or not at all, and says when it failed.
TEST_F(UserPrefsFile, AFailedSaveLeavesTheOldFileAndIsReported)
{
    const std::string old =
        kDeclaration + "\n<preferences>\n\t<datasource name=\"a\">1</datasource>\n</preferences>";
    folder.Write("prefs/UserPrefs.xml", old);
    DataSourceSerializer serializer(utf8_to_w(prefsFile));
    // Text XML can't hold: nothing may be written.
    serializer.Write(L"a", std::wstring(L"bad\x01"));
    EXPECT_FALSE(serializer.Flush());
    EXPECT_EQ(ReadWhole(prefsFile), old);
    ASSERT_FALSE(services->logLines.empty());
    EXPECT_NE(services->logLines.back().find("could not be written"), std::string::npos);
    // A good value replaces it, with no temporary file left behind.
    serializer.Write(L"a", std::wstring(L"2"));
    EXPECT_TRUE(serializer.Flush());
    EXPECT_EQ(ReadWhole(prefsFile),
              kDeclaration + "\n<preferences>\n\t<datasource name=\"a\">2</datasource>\n</preferences>");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(prefsFolder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(UserPrefsFile, FlushAllSavesEveryFileInPathOrder)
{
    DataSourceSerializer* a = DataSourceSerializer::Instance(utf8_to_w(prefsFolder + "/a.xml"));
    DataSourceSerializer* b = DataSourceSerializer::Instance(utf8_to_w(prefsFolder + "/b.xml"));
    a->Write(L"x", true);
    b->Write(L"y", false);
    EXPECT_TRUE(DataSourceSerializer::FlushAll());
    EXPECT_EQ(ReadWhole(prefsFolder + "/a.xml"),
              kDeclaration + "\n<preferences>\n\t<datasource name=\"x\">1</datasource>\n</preferences>");
    EXPECT_EQ(ReadWhole(prefsFolder + "/b.xml"),
              kDeclaration + "\n<preferences>\n\t<datasource name=\"y\">0</datasource>\n</preferences>");
    DataSourceSerializer::Instance(utf8_to_w(prefsFolder + "/no/such/c.xml"));
    EXPECT_FALSE(DataSourceSerializer::FlushAll());
    DataSourceSerializer::FinalizeInstances();
}
