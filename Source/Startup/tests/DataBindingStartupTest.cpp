#include "Source/Startup/DataBindingStartup.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/LegacyDataSourceLinker.h"
#include "DataBinding/AutomaticDataSources.h"
#include "DataBinding/tests/TestServices.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::DataBinding;

TEST(DataBindingStartup, BindingStringsAndLegacyLinksWorkAfterStartUp)
{
    TestServices::Install();
    DataSourceRegistry* registry = DataSourceRegistry::instance();
    EXPECT_EQ(registry->find("automatic<long>start-up-count=3;"), nullptr)
        << "nothing reads declarations yet";
    EXPECT_EQ(DataSourceRegistry::legacyLinkerFactory(), nullptr);
    InitializeDataBindingFactories();
    InitializeDataBindingFactories();
    IDataSource* made = registry->find("automatic<long>start-up-count=3;");
    auto* count = dynamic_cast<TypedDataSource<long>*>(made);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getValue(), 3);
    ASSERT_NE(DataSourceRegistry::legacyLinkerFactory(), nullptr);
    EXPECT_EQ(DataSourceRegistry::legacyLinkerFactory(), &createLegacyLinker);
    AutomaticDataSources::finalize();
    registry->finalize();
    DataSourceRegistry::setLegacyLinkerFactory(nullptr);
}
