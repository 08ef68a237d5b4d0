// Shared sources live as long as some holder has them.
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/SharedDataSources.h"
#include "Platform/Files/tests/TestFolder.h"
#include "TestServices.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
class Shared : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services = &TestServices::Install();
        services->prefsFolder = utf8_to_w(folder.MakeFolder("prefs") + "/");
        DataSourceRegistry::instance()->initialize();
    }
    void TearDown() override { DataSourceRegistry::instance()->finalize(); }
    TestServices* services = nullptr;
    TestFolder folder;
};
} // namespace

TEST_F(Shared, HoldersOfOneNameShareOneSourceAndLaterDefaultsAreIgnored)
{
    auto first = SharedDataSources::create_internal<long>("shared-test-long", 3, false);
    auto second = SharedDataSources::create_internal<long>("shared-test-long", 9, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getValue(), 3);
    EXPECT_EQ(DataSourceRegistry::instance()->find("shared-test-long"),
              static_cast<IDataSource*>(first.get()));
    EXPECT_FALSE(SharedDataSources::create_internal<bool>("shared-test-long", true, false));
    EXPECT_EQ(first->getValue(), 3);
}

TEST_F(Shared, AfterTheLastHolderANewSourceRestoresThePersistedValue)
{
    auto first = SharedDataSources::create_internal<short>("shared-test-short", 1, true);
    *first = 7;
    TypedDataSource<short>* old = first.get();
    first.reset();
    EXPECT_EQ(DataSourceRegistry::instance()->find("shared-test-short"), nullptr);
    auto again = SharedDataSources::create_internal<short>("shared-test-short", 1, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getValue(), 7);
    (void)old;
}

TEST_F(Shared, ListsAreSharedByName)
{
    auto list = SharedDataSources::create_internal("shared-test-list", 2);
    EXPECT_EQ(SharedDataSources::create_internal("shared-test-list", 5), list);
    EXPECT_FALSE(SharedDataSources::create_internal<long>("shared-test-list", 0, false));
}
