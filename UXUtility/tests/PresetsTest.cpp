#include "UXUtility/Presets.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/IDataSource.h"
#include "DataBinding/PreferenceConversion.h"
#include "Platform/Files/tests/FileSizeLimit.h"
#include "Platform/Files/tests/TestFolder.h"
#include "TestAppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using Halvane::Tavrin::DataBinding::DataSourceRegistry;
using Halvane::Tavrin::DataBinding::IDataSourceSerializable;
using Halvane::Tavrin::DataBinding::INamedDataSource;
using Halvane::Tavrin::DataBinding::WString;
using Halvane::Tavrin::Framework::PresetObjectList;
using Halvane::Tavrin::Framework::PresetsSerializer;

namespace
{
const std::string kStoreName = "PropertyBar-PerspectiveGuides-Preset";

// A registered data source holding its text form as it is; its listeners
// are kept by the typed part, which holds nothing else here.
class TextSource : public IDataSourceSerializable, public Halvane::Tavrin::DataBinding::TypedDataSource<bool>
{
public:
    TextSource(const std::string& name, const std::wstring& value) : mName(name), value(value)
    {
        DataSourceRegistry::instance()->add(this);
    }
    ~TextSource() override { DataSourceRegistry::instance()->remove(this); }
    std::string getName() const override { return mName; }
    void initialize() override {}
    void finalize() override {}
    void toString(std::wstring& text) override { text = value; }
    void fromString(const std::wstring& text) override { value = text; }
    bool isSerializable() const override { return true; }

private:
    std::string mName;

public:
    std::wstring value;
};

// A number source that refuses text that is no number.
class NumberSource : public TextSource
{
public:
    using TextSource::TextSource;
    void fromString(const std::wstring& text) override
    {
        int number = HlvPref::FromString<int>(text);
        value = HlvPref::ToString(number);
    }
};

// Notes whether its store was busy when a value arrived.
class ObservingSource : public TextSource
{
public:
    using TextSource::TextSource;
    void fromString(const std::wstring& text) override
    {
        sawOperation = PresetsSerializer::Instance(kStoreName)->inOperation();
        value = text;
    }
    bool sawOperation = false;
};

// Registered, but with no text form.
class PlainSource : public INamedDataSource, public Halvane::Tavrin::DataBinding::TypedDataSource<bool>
{
public:
    explicit PlainSource(const std::string& name) : mName(name) { DataSourceRegistry::instance()->add(this); }
    ~PlainSource() override { DataSourceRegistry::instance()->remove(this); }
    std::string getName() const override { return mName; }
    void initialize() override {}
    void finalize() override {}

private:
    std::string mName;
};

const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<PerspectivePresets ID=\"PropertyBar-PerspectiveGuides-Preset\">\n"
                          "\t<preset-format protected=\"true\">\n"
                          "\t\t<datasource name=\"Guides-Horizon\" />\n"
                          "\t\t<datasource name=\"Guides-Angle\" />\n"
                          "\t</preset-format>\n"
                          "\t<preset-format>\n"
                          "\t\t<datasource name=\"Guides-Color\" />\n"
                          "\t</preset-format>\n"
                          "\t<preset-list protected=\"true\">\n"
                          "\t\t<preset default=\"true\" name=\"One Point\">\n"
                          "\t\t\t<datasource name=\"Guides-Horizon\">120</datasource>\n"
                          "\t\t\t<datasource name=\"Guides-Angle\">0</datasource>\n"
                          "\t\t</preset>\n"
                          "\t\t<preset name=\"Two Point\">\n"
                          "\t\t\t<datasource name=\"Guides-Horizon\">200</datasource>\n"
                          "\t\t</preset>\n"
                          "\t</preset-list>\n"
                          "\t<preset-list>\n"
                          "\t\t<preset name=\"Mine\">\n"
                          "\t\t\t<datasource name=\"Guides-Horizon\">50</datasource>\n"
                          "\t\t\t<datasource name=\"Guides-Old\">7</datasource>\n"
                          "\t\t\t<datasource name=\"Guides-Color\">green</datasource>\n"
                          "\t\t</preset>\n";
const std::string kTail = "\t</preset-list>\n"
                          "</PerspectivePresets>";
const std::string kStore = kHead + kTail;

class PresetsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = &TestAppServices::Install();
        presets = folder.MakeFolder("data/Tavrin/Presets");
        services->userPresetsPath = utf8_to_w(presets);
    }
    void TearDown() override
    {
        PresetsSerializer::FinalizeInstances();
        PresetObjectList::finalizeInstances();
    }
    std::string StorePath(const std::string& name = kStoreName) const
    {
        return presets + "/" + name + ".xml";
    }
    std::string WriteStore(const std::string& text, const std::string& name = kStoreName) const
    {
        return folder.Write("data/Tavrin/Presets/" + name + ".xml", text);
    }
    static ino_t Inode(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    TestFolder folder;
    std::string presets;
    TestAppServices* services = nullptr;
};
} // namespace

TEST_F(PresetsStore, ListsNamesDefaultAndDeclaredSources)
{
    WriteStore(kStore);
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    EXPECT_EQ(store->getPath(), utf8_to_w(StorePath()));
    EXPECT_EQ(store->getGroupID(), kStoreName);

    std::vector<WString> names{L"stale"};
    store->GetPresetListNames(&names);
    EXPECT_EQ(names, (std::vector<WString>{L"One Point", L"Two Point", L"Mine"}));
    store->GetProtectedPresetListNames(&names);
    EXPECT_EQ(names, (std::vector<WString>{L"One Point", L"Two Point"}));
    std::vector<std::string> sources{"stale"};
    store->GetPresetDataSourceNames(&sources);
    EXPECT_EQ(sources, (std::vector<std::string>{"Guides-Horizon", "Guides-Angle", "Guides-Color"}));
    EXPECT_EQ(store->getDefault(), L"One Point");

    store->GetPresetListNames(nullptr);
    store->GetPresetDataSourceNames(nullptr);
    EXPECT_EQ(PresetsSerializer::Instance(kStoreName), store) << "one store per name";
    EXPECT_EQ(PresetObjectList::instance(kStoreName)->getPresetNames(), sources);
}

TEST_F(PresetsStore, DefaultIsTheFirstMarkedOneInDocumentOrder)
{
    struct Case
    {
        std::string lists;
        std::wstring expected;
    };
    const Case cases[] = {
        {"<preset-list><preset name=\"a\" /><preset name=\"b\" default=\"true\" /></preset-list>"
         "<preset-list><preset name=\"c\" default=\"true\" /></preset-list>",
         L"b"},
        {"<preset-list><preset name=\"a\" default=\"yes\" /><preset name=\"b\" default=\"TRUE\" "
         "/></preset-list>",
         L""},
        {"<preset-list protected=\"true\"><preset name=\"shipped\" default=\"true\" /></preset-list>",
         L"shipped"},
        {"", L""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        std::string name = "Defaults" + std::to_string(n++);
        WriteStore("<Presets ID=\"" + name + "\">" + c.lists + "</Presets>", name);
        EXPECT_EQ(PresetsSerializer::Instance(name)->getDefault(), c.expected) << c.lists;
    }
}

TEST_F(PresetsStore, SelectingAppliesTheStoredValuesOnly)
{
    WriteStore(kStore);
    ObservingSource horizon("Guides-Horizon", L"1");
    TextSource angle("Guides-Angle", L"2"), color("Guides-Color", L"blue");
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);

    EXPECT_TRUE(store->SelectNamedPreset(L"Two Point"));
    EXPECT_TRUE(horizon.sawOperation) << "the store is busy while it sets values";
    EXPECT_EQ(store->getCurrentPresetName(), L"Two Point");
    EXPECT_EQ(horizon.value, L"200");
    EXPECT_EQ(angle.value, L"2") << "no stored value: unchanged";
    EXPECT_EQ(color.value, L"blue");

    EXPECT_TRUE(store->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(horizon.value, L"50");
    EXPECT_EQ(color.value, L"green");

    EXPECT_FALSE(store->SelectNamedPreset(L"Missing"));
    EXPECT_FALSE(store->SelectNamedPreset(L""));
    EXPECT_EQ(store->getCurrentPresetName(), L"Mine") << "a failed choice keeps the current preset";
    EXPECT_FALSE(store->inOperation());
}

TEST_F(PresetsStore, SourcesThatAreMissingOrNotSerializableAreSkipped)
{
    WriteStore(kStore);
    PlainSource horizon("Guides-Horizon");
    TextSource color("Guides-Color", L"blue");
    std::vector<IDataSourceSerializable*> sources =
        PresetObjectList::instance(kStoreName)->getPresetSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], nullptr) << "registered but without a text form";
    EXPECT_EQ(sources[1], nullptr) << "not registered";
    EXPECT_EQ(sources[2], &color);
    EXPECT_TRUE(PresetsSerializer::Instance(kStoreName)->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(color.value, L"green");
}

TEST_F(PresetsStore, UnreadableStoredValuesAreSkipped)
{
    std::string text = kStore;
    text.replace(text.find(">50<"), 4, ">fifty<");
    WriteStore(text);
    NumberSource horizon("Guides-Horizon", L"1");
    TextSource color("Guides-Color", L"blue");
    services->logLines.clear();
    EXPECT_TRUE(PresetsSerializer::Instance(kStoreName)->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(horizon.value, L"1") << "text that is no number leaves the value";
    EXPECT_EQ(color.value, L"green") << "the other values still apply";
    EXPECT_EQ(services->logLines.size(), 1u);
}

TEST_F(PresetsStore, AddingWritesTheValuesInTheWritersForm)
{
    WriteStore(kStore);
    TextSource horizon("Guides-Horizon", L"75"), angle("Guides-Angle", L"30"),
        color("Guides-Color", L"a&b<c");
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);

    EXPECT_TRUE(store->AddNamedPreset(L"\u00c9tude"));
    EXPECT_EQ(store->getCurrentPresetName(), L"\u00c9tude");
    EXPECT_EQ(ReadWhole(StorePath()),
              kHead +
                  "\t\t<preset name=\"\u00c9tude\">\n"
                  "\t\t\t<datasource name=\"Guides-Horizon\">75</datasource>\n"
                  "\t\t\t<datasource name=\"Guides-Angle\">30</datasource>\n"
                  "\t\t\t<datasource name=\"Guides-Color\">a&amp;b&lt;c</datasource>\n"
                  "\t\t</preset>\n" +
                  kTail);

    // The same name again: overwritten in place, the old value of a source
    // no longer in the group kept.
    horizon.value = L"80";
    EXPECT_TRUE(store->AddNamedPreset(L"Mine"));
    std::string written = ReadWhole(StorePath());
    EXPECT_NE(written.find("\t\t<preset name=\"Mine\">\n"
                           "\t\t\t<datasource name=\"Guides-Horizon\">80</datasource>\n"
                           "\t\t\t<datasource name=\"Guides-Old\">7</datasource>\n"
                           "\t\t\t<datasource name=\"Guides-Color\">a&amp;b&lt;c</datasource>\n"
                           "\t\t\t<datasource name=\"Guides-Angle\">30</datasource>\n"
                           "\t\t</preset>\n"
                           "\t\t<preset name=\"\u00c9tude\">"),
              std::string::npos)
        << written;

    // Read back by a fresh store, the preset restores what was stored.
    PresetsSerializer::FinalizeInstances();
    PresetObjectList::finalizeInstances();
    horizon.value = angle.value = color.value = L"";
    EXPECT_TRUE(PresetsSerializer::Instance(kStoreName)->SelectNamedPreset(L"\u00c9tude"));
    EXPECT_EQ(horizon.value, L"75");
    EXPECT_EQ(angle.value, L"30");
    EXPECT_EQ(color.value, L"a&b<c");
}

TEST_F(PresetsStore, AProtectedNameIsStoredAgainAsAUserPreset)
{
    WriteStore(kStore);
    TextSource horizon("Guides-Horizon", L"99");
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    EXPECT_TRUE(store->AddNamedPreset(L"Two Point"));
    std::vector<WString> names;
    store->GetPresetListNames(&names);
    EXPECT_EQ(names, (std::vector<WString>{L"One Point", L"Two Point", L"Mine", L"Two Point"}));
    EXPECT_TRUE(store->SelectNamedPreset(L"Two Point"));
    EXPECT_EQ(horizon.value, L"200") << "the list that comes first in the file wins";
}

TEST_F(PresetsStore, ProtectedListsAcceptNothing)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Presets ID=\"Shipped\">\n"
                       "\t<preset-format>\n"
                       "\t\t<datasource name=\"Guides-Horizon\" />\n"
                       "\t</preset-format>\n"
                       "\t<preset-list protected=\"true\">\n"
                       "\t\t<preset name=\"Only\">\n"
                       "\t\t\t<datasource name=\"Guides-Horizon\">1</datasource>\n"
                       "\t\t</preset>\n"
                       "\t</preset-list>\n"
                       "</Presets>";
    std::string path = WriteStore(text, "Shipped");
    ino_t before = Inode(path);
    TextSource horizon("Guides-Horizon", L"5");
    PresetsSerializer* store = PresetsSerializer::Instance("Shipped");
    EXPECT_FALSE(store->AddNamedPreset(L"New"));
    EXPECT_FALSE(store->DeleteNamedPreset(L"Only"));
    EXPECT_EQ(Inode(path), before) << "the file was not written";
    EXPECT_EQ(ReadWhole(path), text);
    std::vector<WString> names;
    store->GetPresetListNames(&names);
    EXPECT_EQ(names, (std::vector<WString>{L"Only"}));
}

TEST_F(PresetsStore, DeletingRemovesFromEveryUnprotectedList)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<Presets ID=\"Lists\">\n"
                       "\t<preset-list protected=\"true\">\n"
                       "\t\t<preset name=\"Shipped\" />\n"
                       "\t\t<preset name=\"Twice\" />\n"
                       "\t</preset-list>\n"
                       "\t<preset-list>\n"
                       "\t\t<preset name=\"Twice\" />\n"
                       "\t\t<preset name=\"Keep\" />\n"
                       "\t</preset-list>\n"
                       "\t<preset-list>\n"
                       "\t\t<preset name=\"Twice\" />\n"
                       "\t</preset-list>\n"
                       "</Presets>";
    std::string path = WriteStore(text, "Lists");
    PresetsSerializer* store = PresetsSerializer::Instance("Lists");

    ino_t before = Inode(path);
    EXPECT_FALSE(store->DeleteNamedPreset(L"Shipped")) << "only in a protected list";
    EXPECT_FALSE(store->DeleteNamedPreset(L"Nobody"));
    EXPECT_EQ(Inode(path), before);

    EXPECT_TRUE(store->DeleteNamedPreset(L"Twice"));
    EXPECT_EQ(ReadWhole(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<Presets ID=\"Lists\">\n"
                               "\t<preset-list protected=\"true\">\n"
                               "\t\t<preset name=\"Shipped\" />\n"
                               "\t\t<preset name=\"Twice\" />\n"
                               "\t</preset-list>\n"
                               "\t<preset-list>\n"
                               "\t\t<preset name=\"Keep\" />\n"
                               "\t</preset-list>\n"
                               "\t<preset-list />\n"
                               "</Presets>");
}

TEST_F(PresetsStore, DeclaringADataSourceGoesToTheFirstUnprotectedFormat)
{
    WriteStore(kStore);
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    EXPECT_FALSE(store->AddPresetDataSourceName("Guides-Angle")) << "declared in a protected format";
    EXPECT_FALSE(store->AddPresetDataSourceName("Guides-Color"));
    EXPECT_TRUE(store->AddPresetDataSourceName("Guides-Opacity"));
    std::string expected = kStore;
    expected.insert(expected.find("\t</preset-format>\n\t<preset-list"),
                    "\t\t<datasource name=\"Guides-Opacity\" />\n");
    EXPECT_EQ(ReadWhole(StorePath()), expected);
    std::vector<std::string> sources;
    store->GetPresetDataSourceNames(&sources);
    EXPECT_EQ(sources.back(), "Guides-Opacity");

    WriteStore("<Presets ID=\"Closed\"><preset-format protected=\"true\" /></Presets>", "Closed");
    EXPECT_FALSE(PresetsSerializer::Instance("Closed")->AddPresetDataSourceName("Guides-Opacity"));
}

TEST_F(PresetsStore, AMissingFileIsAnEmptyStoreInThePresetsFolderNeverTheWorkingFolder)
{
    // A file of that name in the working folder is not the store.
    std::string working = folder.MakeFolder("working");
    folder.Write("working/Lonely.xml", kStore);
    std::string saved = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(working.c_str()), 0);
    TextSource horizon("Guides-Horizon", L"5");
    PresetsSerializer* store = PresetsSerializer::Instance("Lonely");
    EXPECT_EQ(store->getPath(), utf8_to_w(StorePath("Lonely")));
    std::vector<WString> names;
    store->GetPresetListNames(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(store->getDefault(), L"");
    EXPECT_FALSE(store->SelectNamedPreset(L"Mine"));
    EXPECT_FALSE(store->AddNamedPreset(L"New"));
    EXPECT_FALSE(store->AddPresetDataSourceName("Guides-Angle"));
    PresetsSerializer::FinalizeInstances();
    EXPECT_EQ(ReadWhole(working + "/Lonely.xml"), kStore) << "the working folder's file is left alone";
    EXPECT_FALSE(std::filesystem::exists(StorePath("Lonely"))) << "an empty store writes nothing";
    ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(PresetsStore, AnUnreadableFileIsAnEmptyStoreAndIsLeftAsItIs)
{
    std::string path = WriteStore("<Presets ID=\"Broken\"><preset-list>", "Broken");
    services->logLines.clear();
    PresetsSerializer* store = PresetsSerializer::Instance("Broken");
    EXPECT_EQ(store->getGroupID(), "");
    EXPECT_FALSE(store->AddNamedPreset(L"New"));
    EXPECT_EQ(services->logLines.size(), 1u) << "the reason is logged";
    PresetsSerializer::FinalizeInstances();
    EXPECT_EQ(ReadWhole(path), "<Presets ID=\"Broken\"><preset-list>");
}

// A FIFO in the presets folder held the store's first use for ever: it is
// no file, so the store is empty, says why, and leaves it where it is.
TEST_F(PresetsStore, AStoreThatIsNoRegularFileIsEmptyAndLeftAlone)
{
    const std::string path = StorePath("Piped");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    services->logLines.clear();
    PresetsSerializer* store = PresetsSerializer::Instance("Piped");
    EXPECT_EQ(store->getPath(), utf8_to_w(path));
    std::vector<WString> names;
    store->GetPresetListNames(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(store->AddNamedPreset(L"New"));
    EXPECT_EQ(services->logLines.size(), 1u) << "the reason is logged";
    PresetsSerializer::FinalizeInstances();
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(PresetsStore, StoreNamesThatCannotBePlainFileNamesAreRefused)
{
    // Files a bad name could reach, each holding a store that would list a
    // preset if it were read.
    folder.Write("data/Tavrin/evil.xml", kStore);
    folder.Write("data/Tavrin/Presets/sub/inner.xml", kStore);
    folder.Write("data/Tavrin/Presets/.hidden.xml", kStore);
    const std::string badNames[] = {
        "",
        "../evil",
        "sub/inner",
        ".hidden",
        ".",
        "..",
        std::string("nul\0name", 8),
        "line\nfeed",
        "tab\tname",
        "bad\xff utf8",
        std::string(252, 'x'),
    };
    for (const std::string& name : badNames)
    {
        services->logLines.clear();
        PresetsSerializer* store = PresetsSerializer::Instance(name);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getPath(), L"") << '"' << name << '"';
        std::vector<WString> names;
        store->GetPresetListNames(&names);
        EXPECT_TRUE(names.empty()) << '"' << name << '"';
        EXPECT_FALSE(store->AddNamedPreset(L"New"));
        EXPECT_EQ(services->logLines.size(), 1u) << "refused with a message: \"" << name << '"';
    }
    // The longest name that still fits, and names with spaces and accents,
    // are plain file names.
    for (const std::string& name : {std::string(251, 'x'), std::string("Guides \u2013 \u00e9t\u00e9")})
        EXPECT_EQ(PresetsSerializer::Instance(name)->getPath(), utf8_to_w(StorePath(name)));
}

TEST_F(PresetsStore, WithoutAPresetsFolderTheStoreHasNoFile)
{
    services->userPresetsPath.clear();
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    EXPECT_EQ(store->getPath(), L"");
    EXPECT_FALSE(store->AddPresetDataSourceName("Guides-Angle"));
}

TEST_F(PresetsStore, ANameOrValueTheFileCannotHoldIsRefusedAndTheStoreStillLoads)
{
    const std::string path = WriteStore(kStore);
    const ino_t before = Inode(path);
    TextSource horizon("Guides-Horizon", L"75"), angle("Guides-Angle", L"30"), color("Guides-Color", L"blue");
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    ASSERT_TRUE(store->SelectNamedPreset(L"Two Point"));
    const std::vector<WString> names = {L"One Point", L"Two Point", L"Mine"};

    struct Case
    {
        const char* label;
        std::wstring name;
        std::wstring colorValue;
    } refused[] = {
        {"control character in the name",
         L"a\x01"
         L"b",
         L"blue"},
        {"unit separator in the name", L"\x1f", L"blue"},
        {"NUL in the name", std::wstring(L"a\0b", 3), L"blue"},
        {"U+FFFE in the name", L"\xfffe", L"blue"},
        {"control character in a new preset's value", L"Fresh", L"bad\x0b"},
        {"control character over an existing preset", L"Mine", L"bad\x01"},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.label);
        color.value = c.colorValue;
        services->logLines.clear();
        EXPECT_FALSE(store->AddNamedPreset(c.name));
        EXPECT_EQ(services->logLines.size(), 1u) << "refused with a message";
        EXPECT_EQ(ReadWhole(path), kStore);
        EXPECT_EQ(Inode(path), before) << "the file was not written";
        std::vector<WString> listed;
        store->GetPresetListNames(&listed);
        EXPECT_EQ(listed, names);
        EXPECT_EQ(store->getCurrentPresetName(), L"Two Point");
    }
    // The preset over which a value was refused keeps what it had.
    ASSERT_TRUE(store->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(horizon.value, L"50");
    EXPECT_EQ(color.value, L"green");

    // A declared data source the file can't hold is refused the same way.
    EXPECT_FALSE(store->AddPresetDataSourceName("Guides-\x02"));
    EXPECT_EQ(ReadWhole(path), kStore);

    // Tab, line feed and carriage return are kept, in names and values.
    const std::wstring spaced = L"tab\there\nline\rend";
    color.value = L"red\rish";
    ASSERT_TRUE(store->AddNamedPreset(spaced));

    // The next start reads the store whole.
    PresetsSerializer::FinalizeInstances();
    PresetObjectList::finalizeInstances();
    color.value = L"";
    store = PresetsSerializer::Instance(kStoreName);
    std::vector<WString> listed;
    store->GetPresetListNames(&listed);
    EXPECT_EQ(listed, (std::vector<WString>{L"One Point", L"Two Point", L"Mine", spaced}));
    ASSERT_TRUE(store->SelectNamedPreset(spaced));
    EXPECT_EQ(color.value, L"red\rish");
}

TEST_F(PresetsStore, AnAddThatCannotBeWrittenLeavesTheStoreAsItWas)
{
    const std::string path = WriteStore(kStore);
    TextSource horizon("Guides-Horizon", L"75"), color("Guides-Color", L"blue");
    PresetsSerializer* store = PresetsSerializer::Instance(kStoreName);
    {
        // Writing fails as on a full disk, even for root.
        FileSizeLimit limit(64);
        EXPECT_FALSE(store->AddNamedPreset(L"New"));
        EXPECT_FALSE(store->AddNamedPreset(L"Mine"));
        EXPECT_FALSE(store->AddPresetDataSourceName("Guides-Opacity"));
    }
    EXPECT_EQ(ReadWhole(path), kStore);
    std::vector<WString> listed;
    store->GetPresetListNames(&listed);
    EXPECT_EQ(listed, (std::vector<WString>{L"One Point", L"Two Point", L"Mine"}));
    std::vector<std::string> sources;
    store->GetPresetDataSourceNames(&sources);
    EXPECT_EQ(sources, (std::vector<std::string>{"Guides-Horizon", "Guides-Angle", "Guides-Color"}));
    ASSERT_TRUE(store->SelectNamedPreset(L"Mine"));
    EXPECT_EQ(horizon.value, L"50");
    EXPECT_EQ(color.value, L"green");

    // What the store holds is what the next save writes.
    horizon.value = L"1";
    ASSERT_TRUE(store->AddNamedPreset(L"Later"));
    std::string written = ReadWhole(path);
    EXPECT_EQ(written.find("\"New\""), std::string::npos);
    EXPECT_EQ(written.find("Guides-Opacity"), std::string::npos);
    EXPECT_NE(written.find("<datasource name=\"Guides-Horizon\">50</datasource>"), std::string::npos);
}
