// Persisted data sources against a real preferences file in a test folder:
// each "run" ends with the registry's finalize, which saves the file, and the
// next run's sources read it back.
#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBindingFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
class Persistence : public DataBindingTest
{
protected:
    // Shut-down: every source writes its value, the file is saved.
    void EndRun() { DataSourceRegistry::instance()->finalize(); }
    void StartRun() { DataSourceRegistry::instance()->initialize(); }
    void WritePrefs(const std::string& body)
    {
        folder.Write("prefs/UserPrefs.xml", kDeclaration + "\n<preferences>" + body + "\n</preferences>");
    }
    std::string Element(const std::string& name)
    {
        Halvane::Tavrin::Utility::XML::Node* element =
            DataSourceSerializer::Instance(std::wstring())->getElement(name, false);
        return element ? element->value : "(none)";
    }
};
} // namespace

TEST_F(Persistence, ASourceMadeAfterInitialisationIsRestoredWhileItIsMade)
{
    WritePrefs("\n\t<datasource name=\"size\">12</datasource>");
    StartRun();
    DataSource<int> size("size", 3, true);
    EXPECT_EQ(size.getValue(), 12);
    DataSource<int> notPersisted("size2", 3, false);
    EXPECT_EQ(notPersisted.getValue(), 3);
}

TEST_F(Persistence, ASourceMadeBeforeIsRestoredOnceByTheRegistryInitialisation)
{
    WritePrefs("\n\t<datasource name=\"size\">12</datasource>\n\t<datasource name=\"plain\">9</datasource>");
    DataSource<int> size("size", 3, true);
    DataSource<int> plain("plain", 4, false);
    DataSource<int> missing("missing", 5, true);
    CountingListener counter;
    size.registerForChangeNotifications(&counter, false);
    EXPECT_EQ(size.getValue(), 3);
    StartRun();
    EXPECT_EQ(size.getValue(), 12);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(plain.getValue(), 4);
    EXPECT_EQ(missing.getValue(), 5);
}

TEST_F(Persistence, ARestoredValueEqualToTheDefaultTellsNobody)
{
    WritePrefs("\n\t<datasource name=\"size\">3</datasource>");
    DataSource<int> size("size", 3, true);
    CountingListener counter;
    size.registerForChangeNotifications(&counter, false);
    StartRun();
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(Persistence, AFlagIsWrittenInTheExactFileLayout)
{
    StartRun();
    {
        DataSource<bool> flag("flag", false, true);
        flag = true;
        EndRun();
    }
    EXPECT_EQ(ReadWhole(prefsFile), kDeclaration +
                                        "\n<preferences>\n\t<datasource name=\"flag\">1</datasource>\n"
                                        "</preferences>");
}

TEST_F(Persistence, ANewFileWithNothingWrittenHoldsAnEmptyRoot)
{
    StartRun();
    {
        // Its element is missing, so it asks for the file and writes nothing.
        DataSource<int> value("value", 1, true);
        services->serializerOff = true;
        EndRun();
    }
    EXPECT_EQ(ReadWhole(prefsFile), kDeclaration + "\n<preferences />");
}

TEST_F(Persistence, ValuesSurviveARestartAndNewElementsAreAppended)
{
    WritePrefs("\n\t<datasource name=\"other\">kept</datasource>");
    StartRun();
    {
        DataSource<std::wstring> text("text", L"", true);
        DataSource<double> ratio("ratio", 0.5, true);
        text = L"a & b <c>";
        ratio = 0.25;
        EndRun();
    }
    EXPECT_NE(ReadWhole(prefsFile).find("<datasource name=\"text\">a &amp; b &lt;c&gt;</datasource>"),
              std::string::npos);
    StartRun();
    DataSource<std::wstring> text("text", L"", true);
    DataSource<double> ratio("ratio", 0.5, true);
    EXPECT_EQ(text.getValue(), L"a & b <c>");
    EXPECT_EQ(ratio.getValue(), 0.25);
    // The element that was in the file first stays first; the new ones
    // follow in the order they were first written (the registry's walk).
    Halvane::Tavrin::Utility::XML::Node* root =
        DataSourceSerializer::Instance(std::wstring())->getDocument().getRoot();
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children.at(0)->attributes["name"], "other");
    EXPECT_EQ(root->children.at(1)->attributes["name"], "ratio");
    EXPECT_EQ(root->children.at(2)->attributes["name"], "text");
}

TEST_F(Persistence, FinalizeStoresOnceAndADestroyedFinalizedSourceDoesNotStoreAgain)
{
    StartRun();
    {
        DataSource<int> value("value", 1, true);
        value = 2;
        value.finalize();
        EXPECT_EQ(Element("value"), "2");
        value = 3;
        value.finalize();
        EXPECT_EQ(Element("value"), "2");
    }
    EXPECT_EQ(Element("value"), "2");
}

TEST_F(Persistence, WithoutAValidSerializerNothingIsStoredButTheSourceStillLeaves)
{
    StartRun();
    services->serializerOff = true;
    CountingListener counter;
    {
        DataSource<int> value("value", 1, true);
        value.registerForChangeNotifications(&counter, false);
        value = 2;
        value.finalize();
        EXPECT_EQ(counter.getDataSource(), nullptr);
        EXPECT_EQ(DataSourceRegistry::instance()->find("value"), nullptr);
    }
    EXPECT_EQ(Element("value"), "(none)");
}

TEST_F(Persistence, TheValidAnswerIsKeptOnceTrue)
{
    services->prefsValid = true;
    EXPECT_TRUE(DataSourceSerializer::Validate());
    int asked = services->validateCalls;
    services->prefsValid = false;
    EXPECT_TRUE(DataSourceSerializer::Validate());
    EXPECT_EQ(services->validateCalls, asked);
}

TEST_F(Persistence, StringListsKeepOneListElementPerStringAndStayTheSameRunAfterRun)
{
    const std::vector<WString> list{L"first", L"a & b", L"", L"caf\u00e9"};
    StartRun();
    {
        DataSource<std::vector<WString>> recent("recent", {}, true);
        recent = list;
        EndRun();
    }
    std::string written = ReadWhole(prefsFile);
    EXPECT_EQ(written, kDeclaration + "\n<preferences>\n\t<datasource name=\"recent\">"
                                      "\n\t\t<listElement>first</listElement>"
                                      "\n\t\t<listElement>a &amp; b</listElement>"
                                      "\n\t\t<listElement />"
                                      "\n\t\t<listElement>caf\xC3\xA9</listElement>"
                                      "\n\t</datasource>\n</preferences>");
    // Restored as they were, replacing the default; written back the same,
    // however many runs there are.
    for (int run = 0; run < 2; ++run)
    {
        StartRun();
        {
            DataSource<std::vector<WString>> recent("recent", {L"default"}, true);
            EXPECT_EQ(recent.getValue(), list);
            EndRun();
        }
        EXPECT_EQ(ReadWhole(prefsFile), written);
    }
}

TEST_F(Persistence, PointerSourcesWriteAnEmptyElementAndRestoreNull)
{
    struct Formatter
    {
    } formatter;
    StartRun();
    {
        DataSource<Formatter*> pointer("formatter", &formatter, true);
        EndRun();
    }
    EXPECT_EQ(ReadWhole(prefsFile),
              kDeclaration + "\n<preferences>\n\t<datasource name=\"formatter\" />\n</preferences>");
    StartRun();
    DataSource<Formatter*> pointer("formatter", &formatter, true);
    EXPECT_EQ(pointer.getValue(), nullptr);
}

TEST_F(Persistence, AStoredTextThatDoesNotParseKeepsTheDefault)
{
    WritePrefs("\n\t<datasource name=\"count\">twelve</datasource>");
    DataSource<int> count("count", 7, true);
    EXPECT_THROW(count.initialize(), HlvPref::Detail::BadConversion);
    EXPECT_EQ(count.getValue(), 7);
    EXPECT_NO_THROW(StartRun());
    EXPECT_EQ(count.getValue(), 7);
    // Made after initialisation: the same, without ending the program.
    DataSource<int> later("count", 8, true);
    EXPECT_EQ(later.getValue(), 8);
    EXPECT_EQ(DataSourceRegistry::instance()->find("count"), static_cast<IDataSource*>(&later));
    EXPECT_EQ(services->logLines.size(), 2u);
}

TEST_F(Persistence, TheFirstOfTwoElementsOfOneNameIsUsed)
{
    WritePrefs("\n\t<datasource name=\"twice\">1</datasource>\n\t<datasource name=\"twice\">2</datasource>");
    StartRun();
    DataSource<int> twice("twice", 0, true);
    EXPECT_EQ(twice.getValue(), 1);
}

TEST_F(Persistence, TheDefaultFileHasOneSerializer)
{
    DataSourceSerializer* serializer = DataSourceSerializer::Instance(std::wstring());
    EXPECT_EQ(DataSourceSerializer::Instance(std::wstring()), serializer);
    EXPECT_EQ(_AppServices()->serializerInstance(), serializer);
    EXPECT_EQ(serializer->getFileName(), utf8_to_w(prefsFile));
    // Any other name is a path as it is.
    DataSourceSerializer* other = DataSourceSerializer::Instance(utf8_to_w(prefsFolder + "/Other.xml"));
    EXPECT_NE(other, serializer);
    EXPECT_EQ(other->getFileName(), utf8_to_w(prefsFolder + "/Other.xml"));
}

TEST_F(Persistence, TheUserFolderIsTheFallbackAndNoFolderMeansNoFile)
{
    std::string user = folder.MakeFolder("user");
    services->prefsFolder.clear();
    services->userFolder = utf8_to_w(user + "/");
    std::wstring name;
    DataSourceSerializer::_InitFileName(name);
    EXPECT_EQ(name, utf8_to_w(user + "/UserPrefs.xml"));

    // Neither: no path at all, rather than a file wherever the program runs.
    services->userFolder.clear();
    name.clear();
    DataSourceSerializer::_InitFileName(name);
    EXPECT_EQ(name, L"");
    DataSourceSerializer nowhere(name);
    EXPECT_NE(nowhere.getDocument().getRoot(), nullptr);
    EXPECT_FALSE(nowhere.Flush());
}

// A flush must report a file it could not write, not claim success.
TEST_F(Persistence, AFailedSaveIsReported)
{
    DataSourceSerializer serializer(utf8_to_w(folder.Path() + "/no/such/folder/UserPrefs.xml"));
    EXPECT_FALSE(serializer.Flush());
    ASSERT_FALSE(services->logLines.empty());
    EXPECT_NE(services->logLines.back().find("could not be written"), std::string::npos);
}

// A preferences file that does not parse would be overwritten by the fresh
// document at the next save; the user's settings are kept beside it first.
TEST_F(Persistence, AnUnreadableFileIsKeptBesideTheFreshOne)
{
    const std::string broken = kDeclaration + "\n<preferences>\n\t<datasource name=\"a\">1</datasour";
    folder.Write("prefs/UserPrefs.xml", broken);
    StartRun();
    DataSource<int> a("a", 5, true);
    EXPECT_EQ(a.getValue(), 5);
    EXPECT_EQ(ReadWhole(prefsFile + ".unreadable"), broken);
    EXPECT_EQ(DataSourceSerializer::Instance(std::wstring())->getDocument().getRoot()->name, "preferences");
    ASSERT_FALSE(services->logLines.empty());
    EXPECT_NE(services->logLines.back().find("could not be read"), std::string::npos);
}

// When the copy can't be made (here a folder is in its place), the file is
// the only copy of the user's settings: no save may replace it.
TEST_F(Persistence, AnUnreadableFileThatCantBeKeptIsNeverSavedOver)
{
    const std::string broken = kDeclaration + "\n<preferences>\n\t<datasource name=\"a\">1</datasour";
    folder.Write("prefs/UserPrefs.xml", broken);
    ASSERT_EQ(::mkdir((prefsFile + ".unreadable").c_str(), 0700), 0);
    StartRun();
    {
        DataSource<int> a("a", 5, true);
        EXPECT_EQ(a.getValue(), 5);
        a.setValue(6, nullptr);
        ASSERT_FALSE(services->logLines.empty());
        EXPECT_NE(services->logLines.back().find("could not be kept"), std::string::npos)
            << services->logLines.back();
        EXPECT_FALSE(DataSourceSerializer::Instance(std::wstring())->Flush());
        EndRun();
    }
    EXPECT_EQ(ReadWhole(prefsFile), broken);
}

TEST_F(Persistence, AListWrittenOverAnotherFormKeepsOnlyTheList)
{
    WritePrefs("\n\t<datasource name=\"recent\">old text<listElement>a</listElement></datasource>");
    StartRun();
    {
        DataSource<std::vector<WString>> recent("recent", {}, true);
        EXPECT_EQ(recent.getValue(), std::vector<WString>{L"a"});
        EndRun();
    }
    EXPECT_EQ(ReadWhole(prefsFile), kDeclaration + "\n<preferences>\n\t<datasource name=\"recent\">"
                                                   "\n\t\t<listElement>a</listElement>\n\t</datasource>\n"
                                                   "</preferences>");
}
