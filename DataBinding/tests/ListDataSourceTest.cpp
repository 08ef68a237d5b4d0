// List data sources: items, selection, batches, item files and the stored
// index, and references to other lists.
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/Conversion/LayerCombineConversion.h"
#include "DataBinding/ListDataSource.h"
#include "DataBindingFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// Records the property names a list announces.
class PropertyLog : public EventResponder
{
public:
    void onEvent(const IEvent*, const IEventSender*, const IEventArguments* arguments) override
    {
        if (auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments))
            names.push_back(changed->getPropertyName());
    }
    std::vector<std::string> names;
};

class Lists : public DataBindingTest
{
protected:
    void SetUp() override
    {
        DataBindingTest::SetUp();
        services->frameworkFolder = folder.MakeFolder("framework");
    }
    void ItemFile(const std::string& name, const std::string& items)
    {
        folder.MakeFolder("framework/data-sources");
        folder.Write("framework/data-sources/" + name + ".xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><items>" + items + "</items>");
    }
    // An unnamed list of "a", "b", "c" keyed 1, 2, 3, with a property log.
    std::unique_ptr<ListDataSource<int>> ABC()
    {
        auto list = std::make_unique<ListDataSource<int>>("", 0);
        list->addBack(1, L"a");
        list->addBack(2, L"b");
        list->addBack(3, L"c");
        list->registerForPropertyChangedNotifications(nullptr, &log, false);
        return list;
    }

    PropertyLog log;
};
} // namespace

TEST_F(Lists, SelectingOutOfRangeClearsTheSelection)
{
    ListDataSource<int> empty("", 0);
    EXPECT_FALSE(empty.setSelectedIndex(5));
    EXPECT_EQ(empty.getSelectedIndex(), kNoSelection);
    auto list = ABC();
    EXPECT_TRUE(list->setSelectedIndex(1));
    EXPECT_EQ(list->getSelectedKey(), 2);
    EXPECT_EQ(list->getSelectedValue(), L"b");
    EXPECT_TRUE(list->setSelectedIndex(1));
    EXPECT_FALSE(list->setSelectedKey(9));
    EXPECT_EQ(list->getSelectedKey(), 0);
    EXPECT_EQ(list->getSelectedValue(), L"");
    EXPECT_TRUE(list->setSelectedValue(L"c"));
    EXPECT_EQ(log.names, (std::vector<std::string>{"selection", "selection", "selection"}));
}

TEST_F(Lists, RemovingAndInsertingAroundTheSelection)
{
    auto list = ABC();
    list->setSelectedIndex(2);
    list->remove_at(0);
    EXPECT_EQ(list->getSelectedKey(), 3);
    list->insert(0, 0, L"z");
    // The same index now names another item.
    EXPECT_EQ(list->getSelectedIndex(), 1u);
    EXPECT_EQ(list->getSelectedKey(), 2);
    list->remove(2);
    EXPECT_EQ(list->getSelectedIndex(), kNoSelection);
    list->remove(42);
    list->remove_at(9);
    log.names.clear();
    list->insert(7, 7, L"beyond");
    EXPECT_EQ(list->count(), 2u);
    EXPECT_EQ(log.names, (std::vector<std::string>{"list"}));
}

TEST_F(Lists, ABatchAnnouncesListThenSelectionOnceWhenTheOutermostCloses)
{
    auto list = ABC();
    CountingListener counter;
    list->registerForPropertyChangedNotifications(&counter, nullptr, false);
    EXPECT_EQ(counter.calls, 1);
    list->batchChange(true);
    list->batchChange(true);
    list->addBack(4, L"d");
    list->setSelectedIndex(3);
    list->setIsEnabledAtIndex(0, false);
    list->batchChange(false);
    EXPECT_TRUE(log.names.empty());
    list->batchChange(false);
    EXPECT_EQ(log.names, (std::vector<std::string>{"list", "selection"}));
    // The index's own listeners hear the change at once, batch or not.
    EXPECT_EQ(counter.calls, 2);
    // Closing at depth zero announces both again.
    list->batchChange(false);
    EXPECT_EQ(log.names, (std::vector<std::string>{"list", "selection", "list", "selection"}));
}

TEST_F(Lists, EnabledFlagsRenamesAndClear)
{
    auto list = ABC();
    EXPECT_FALSE(list->setIsEnabledAtIndex(0, true));
    EXPECT_FALSE(list->setIsEnabledAtIndex(5, false));
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(list->setIsEnabledAtIndex(0, false));
    EXPECT_FALSE(list->getIsEnabledAtIndex(0));
    EXPECT_TRUE(list->getIsEnabledAtIndex(9));
    EXPECT_EQ(log.names, (std::vector<std::string>{"list", "items-enabled"}));
    log.names.clear();
    EXPECT_FALSE(list->renameItemByKey(2, L"b"));
    EXPECT_FALSE(list->renameItemByKey(9, L"x"));
    list->setSelectedKey(2);
    log.names.clear();
    EXPECT_TRUE(list->renameItemByKey(2, L"bee"));
    EXPECT_EQ(log.names, (std::vector<std::string>{"list", "selection"}));
    log.names.clear();
    list->clear();
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(log.names, (std::vector<std::string>{"selection", "list"}));
}

TEST_F(Lists, CopyFromTellsNobodyAndCopiesTheRawIndex)
{
    auto list = ABC();
    list->setSelectedIndex(2);
    ListDataSource<int> copy("", 0);
    PropertyLog copyLog;
    CountingListener counter;
    copy.registerForPropertyChangedNotifications(&counter, &copyLog, false);
    copy.copyFrom(*list);
    EXPECT_EQ(copy.count(), 3u);
    EXPECT_EQ(copy.getSelectedIndex(), 2u);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(copyLog.names.empty());
    ListDataSource<int> small("", 0);
    small.copyFrom(*list);
    list->clear();
    copy.copyFrom(*list);
    EXPECT_EQ(copy.getSelectedIndex(), kNoSelection);
    EXPECT_EQ(copy.getSelectedKey(), 0);
}

TEST_F(Lists, TextFormsParseKeys)
{
    ListDataSource<int> list("", 0);
    list.addBack(L"10");
    list.addFront(L"5");
    EXPECT_EQ(list.getKeyAtIndex(0), 5);
    EXPECT_EQ(list.getValueAtIndex(1), L"10");
    EXPECT_THROW(list.addBack(L"ten"), HlvPref::Detail::BadConversion);
    list.fromString(L"10");
    std::wstring text;
    list.toString(text);
    EXPECT_EQ(text, L"10");
}

TEST_F(Lists, TheItemFileIsLoadedAndTheDefaultKeySelected)
{
    ItemFile("list-test",
             "<item key=\"1\" value=\"One\"/><other key=\"5\"/><item key=\"2\" value=\"Two &amp; more\"/>"
             "<item key=\"x\" value=\"Bad\"/><item key=\"3\" value=\"Three\"/>");
    DataSourceRegistry::instance()->initialize();
    ListDataSource<int> list("list-test", 2);
    EXPECT_TRUE(list.isLoaded());
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.getValueAtIndex(1), L"Two & more");
    EXPECT_EQ(list.getSelectedKey(), 2);
    ASSERT_FALSE(services->logLines.empty());
    EXPECT_NE(services->logLines.back().find("list-test"), std::string::npos);

    ListDataSource<int> absentDefault("list-test", 9);
    EXPECT_EQ(absentDefault.count(), 3u);
    EXPECT_EQ(absentDefault.getSelectedIndex(), kNoSelection);
}

TEST_F(Lists, AListMadeBeforeTheRegistryLoadsWhenItIsInitialized)
{
    ItemFile("list-later", "<item key=\"7\" value=\"Seven\"/>");
    ListDataSource<long> list("list-later", 7);
    EXPECT_FALSE(list.isLoaded());
    EXPECT_EQ(list.count(), 0u);
    DataSourceRegistry::instance()->initialize();
    EXPECT_TRUE(list.isLoaded());
    EXPECT_EQ(list.getSelectedKey(), 7);
}

// Without the "data-sources" folder the item file was looked for at the root
// of the file system ("/" + name + ".xml").
TEST_F(Lists, WithoutTheFolderNoFileIsLookedForOutsideTheResources)
{
    std::vector<std::wstring> keys, values;
    EXPECT_FALSE(LoadListItemFile("list-test", keys, values));
    services->frameworkFolder.clear();
    EXPECT_FALSE(LoadListItemFile("tmp", keys, values));
    ItemFile("list-test", "<item key=\"1\" value=\"One\"/>");
    EXPECT_FALSE(LoadListItemFile("../data-sources/list-test", keys, values));
    services->frameworkFolder = folder.Path() + "/framework";
    EXPECT_TRUE(LoadListItemFile("list-test", keys, values));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"1"}));
}

// The same with a file that is there at the root of the file system.
TEST_F(Lists, AnItemFileAtTheRootIsNotLoaded)
{
    if (access("/", W_OK) != 0)
        GTEST_SKIP() << "needs a writable root folder to place the file the old lookup found";
    const std::string name = "tavrin-list-root-test-" + std::to_string(getpid());
    const std::string path = "/" + name + ".xml";
    {
        std::ofstream out(path);
        out << "<items><item key=\"1\" value=\"Root\"/></items>";
    }
    services->frameworkFolder.clear();
    DataSourceRegistry::instance()->initialize();
    ListDataSource<int> list(name, 1);
    std::remove(path.c_str());
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.getSelectedIndex(), kNoSelection);
}

TEST_F(Lists, TheSelectedIndexIsPersistedAndAStoredNoneComesBackAsNone)
{
    ItemFile("list-kept", "<item key=\"1\" value=\"One\"/><item key=\"2\" value=\"Two\"/>");
    DataSourceRegistry::instance()->initialize();
    {
        ListDataSource<short> list("list-kept", 1, true);
        list.setSelectedKey(2);
        ListDataSource<short> none("list-none", 1, true);
        DataSourceRegistry::instance()->finalize();
    }
    std::string file = ReadWhole(folder.Path() + "/prefs/UserPrefs.xml");
    EXPECT_NE(file.find("<datasource name=\"list-kept\">1</datasource>"), std::string::npos) << file;
    EXPECT_NE(file.find("<datasource name=\"list-none\">-1</datasource>"), std::string::npos) << file;

    // Made before the registry: the stored index survives until the item
    // file is loaded, which selects the default key again.
    ListDataSource<short> none("list-none", 1, true);
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(none.getSelectedIndex(), kNoSelection);
}

TEST_F(Lists, AReferenceFollowsItsListAndUnlinksWhenTheListGoes)
{
    auto referenced = ABC();
    RefListDataSource<short> own("", 0);
    own.addBack(5, L"own");
    PropertyLog refLog;
    CountingListener counter;
    own.registerForPropertyChangedNotifications(&counter, &refLog, false);
    {
        ListDataSource<short> list("", 0);
        list.addBack(1, L"one");
        list.addBack(2, L"two");
        own.link(&list);
        EXPECT_EQ(own.count(), 2u);
        EXPECT_FALSE(own.empty());
        refLog.names.clear();
        int before = counter.calls;
        list.setSelectedIndex(1);
        EXPECT_EQ(own.getSelectedKey(), 2);
        EXPECT_EQ(own.getSelectedIndex(), 1u);
        EXPECT_EQ(counter.calls, before + 1);
        EXPECT_EQ(refLog.names, (std::vector<std::string>{"selection"}));
        own.setSelectedIndex(0);
        EXPECT_EQ(list.getSelectedIndex(), 0u);
    }
    EXPECT_EQ(own.referenced(), nullptr);
    EXPECT_EQ(own.count(), 1u);
    // A second link must unlink again when its own list goes.
    {
        ListDataSource<short> second("", 0);
        own.link(&second);
        EXPECT_EQ(own.count(), 0u);
    }
    EXPECT_EQ(own.referenced(), nullptr);
    EXPECT_EQ(own.getValueAtIndex(0), L"own");
}

// Every member of the lists the program keys by these types builds.
template class Halvane::Tavrin::DataBinding::ListDataSource<short>;
template class Halvane::Tavrin::DataBinding::ListDataSource<long>;
template class Halvane::Tavrin::DataBinding::ListDataSource<std::wstring>;
template class Halvane::Tavrin::DataBinding::ListDataSource<TZkStringUTF8>;
template class Halvane::Tavrin::DataBinding::ListDataSource<Renderer::MergeModes::LayerCombine>;
template class Halvane::Tavrin::DataBinding::ListDataSource<Halvane::Tavrin::DataBinding::IDataSource*>;
template class Halvane::Tavrin::DataBinding::RefListDataSource<short>;
template class Halvane::Tavrin::DataBinding::RefListDataSource<Halvane::Tavrin::DataBinding::IDataSource*>;

TEST_F(Lists, TextAndEnumerationKeysUseTheirTextForms)
{
    ListDataSource<Renderer::MergeModes::LayerCombine> methods("", Renderer::MergeModes::kNormal);
    methods.addBack(L"alg_screen");
    methods.addBack(Renderer::MergeModes::kNormal, L"Normal");
    methods.fromString(L"alg_normal");
    std::wstring text;
    methods.toString(text);
    EXPECT_EQ(text, L"alg_normal");
    EXPECT_EQ(methods.getSelectedIndex(), 1u);

    ListDataSource<std::wstring> names("", L"");
    names.addBack(L"b");
    names.addFront(L"a", L"Alpha");
    EXPECT_EQ(names.getIndexOfKey(L"b"), 1u);
    EXPECT_EQ(names.getValueAtIndex(0), L"Alpha");

    ListDataSource<IDataSource*> pointers("", nullptr);
    pointers.addBack(L"0x10");
    EXPECT_EQ(pointers.getKeyAtIndex(0), nullptr);
}
