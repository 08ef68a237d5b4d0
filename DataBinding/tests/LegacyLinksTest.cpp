#include "DataBinding/LegacyDataSourceLinker.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/ListDataSource.h"
#include "Platform/Files/tests/TestFolder.h"
#include "TestServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// A named list of eight entries that records the selections asked of it.
class ListSource : public ListDataSource<long>
{
public:
    explicit ListSource(const std::string& name) : ListDataSource<long>(name, 0)
    {
        for (long key = 0; key < 8; ++key)
            addBack(key, std::to_wstring(key));
    }
    bool setSelectedIndex(const unsigned long& index) override
    {
        selections.push_back(static_cast<long>(index));
        return ListDataSource<long>::setSelectedIndex(index);
    }
    std::vector<long> selections;
};

class LegacyLinkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = &TestServices::Install();
        LegacyDataSourceLinker::installFactory();
    }
    void TearDown() override
    {
        DataSourceRegistry::instance()->finalize();
        DataSourceRegistry::setLegacyLinkerFactory(nullptr);
    }
    TestServices* services = nullptr;
};
} // namespace

TEST_F(LegacyLinkers, LegacyChangesSelectInTheListOnlyThatWay)
{
    DataSource<short> legacy("old.method", 0);
    ListSource list("Method List");
    auto linker = createLegacyLinker(L"Method List", L"old.method");
    EXPECT_TRUE(linker->isBound());
    EXPECT_TRUE(list.selections.empty());
    legacy = 3;
    EXPECT_EQ(list.getSelectedIndex(), 3u);
    legacy = -1;
    EXPECT_EQ(list.selections, (std::vector<long>{3, -1}));
    EXPECT_EQ(list.getSelectedIndex(), kNoSelection);
    list.setSelectedIndex(7);
    EXPECT_EQ(legacy.getValue(), -1);
}

TEST_F(LegacyLinkers, TwoLinksOfOneLegacySourceEachUpdateTheirTarget)
{
    DataSource<short> legacy("old.grain", 0);
    ListSource first("Grain A"), second("Grain B");
    auto a = createLegacyLinker(L"Grain A", L"old.grain");
    auto b = createLegacyLinker(L"Grain B", L"old.grain");
    legacy = 2;
    EXPECT_EQ(first.selections, std::vector<long>{2});
    EXPECT_EQ(second.selections, std::vector<long>{2});
}

TEST_F(LegacyLinkers, MissingOrMistypedEndsDoNothing)
{
    auto inert = createLegacyLinker(L"Nothing", L"no.such.source");
    EXPECT_FALSE(inert->isBound());

    DataSource<long> wrongType("old.long", 0);
    DataSource<short> legacy("old.short", 0);
    DataSource<short> notAList("not-a-list", 0);
    ListSource list("A List");
    auto wrongLegacy = createLegacyLinker(L"A List", L"old.long");
    auto noTarget = createLegacyLinker(L"", L"old.short");
    auto plainTarget = createLegacyLinker(L"not-a-list", L"old.short");
    wrongType = 4L;
    legacy = 5;
    EXPECT_TRUE(list.selections.empty());
    EXPECT_EQ(notAList.getValue(), 0);
}

TEST_F(LegacyLinkers, TheRegistryBuildsLinksFromTheTableAndDropsThemAtFinalize)
{
    TestFolder folder;
    std::filesystem::create_directories(folder.Path() + "/data-sources");
    std::ofstream(folder.Path() + "/data-sources/legacy.links.xml")
        << "<links><legacy-data-source-link legacy=\"old.paper\" data-source=\"Paper List\"/></links>";
    services->frameworkFolder = folder.Path();
    DataSource<short> legacy("old.paper", 0);
    auto* list = new ListSource("Paper List");
    DataSourceRegistry::instance()->initialize();
    // Initialising the list selected its default entry.
    list->selections.clear();
    legacy = 6;
    EXPECT_EQ(list->selections, std::vector<long>{6});
    delete list;
    // The linker outlives its target: later changes find no list.
    legacy = 7;
}
