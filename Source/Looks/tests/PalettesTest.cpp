#include "Source/Looks/LookPalette.h"
#include "Source/Looks/NozzlePalette.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{

// Each panel model, its list's name and the model's own list.
struct PaletteCase
{
    const char* name;
    LibraryItemList& (*list)();
    void (*finalize)();
};

const PaletteCase kPalettes[] = {
    {"look-list", []() -> LibraryItemList& { return LookPalette::Instance()->itemList(); },
     &LookPalette::Finalize},
    {"nozzle-list", []() -> LibraryItemList& { return NozzlePalette::Instance()->itemList(); },
     &NozzlePalette::Finalize},
};

class PalettesTest : public DataBindingTest
{
protected:
    void TearDown() override
    {
        LookPalette::Finalize();
        NozzlePalette::Finalize();
        DataBindingTest::TearDown();
    }
};

TEST_F(PalettesTest, ListIsFoundByNameEmptyAndUnselected)
{
    for (const PaletteCase& entry : kPalettes)
    {
        SCOPED_TRACE(entry.name);
        LibraryItemList& list = entry.list();
        IDataSource* found = DataSourceRegistry::instance()->find(entry.name, false);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(dynamic_cast<LibraryItemList*>(found), &list);
        EXPECT_EQ(list.count(), 0ul);
        EXPECT_EQ(list.getSelectedIndex(), kNoSelection);
    }
}

TEST_F(PalettesTest, ListLeavesWithTheModelAndComesBackWithANewOne)
{
    for (const PaletteCase& entry : kPalettes)
    {
        SCOPED_TRACE(entry.name);
        entry.list();
        entry.finalize();
        EXPECT_EQ(DataSourceRegistry::instance()->find(entry.name, false), nullptr);
        LibraryItemList* second = &entry.list();
        EXPECT_EQ(dynamic_cast<LibraryItemList*>(DataSourceRegistry::instance()->find(entry.name, false)),
                  second);
    }
}

} // namespace
