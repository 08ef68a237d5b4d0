#include "Source/Startup/Core/MenuTable.h"

#include "Source/Commands/PaletteFunctions.h"
#include "Source/Events/MenuHandling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<long> sRuns;

menu_table_item MakeEntry(short menuId, const char* name)
{
    menu_table_item entry;
    entry.menuId = menuId;
    entry.itemCount = 1;
    entry.items = std::make_shared<std::vector<menu_item_record>>(2);
    menu_item_record& record = (*entry.items)[1];
    record.name[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(record.name + 1, name, std::strlen(name));
    return entry;
}

class MenuTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sRuns.clear();
        Halvane::Tavrin::Events::tearing_off_menu = false;
        register_palette_function("MenuTableProbe", [](Halvane::Tavrin::DataBinding::IPaletteObject*,
                                                       long value, short) { sRuns.push_back(value); });
    }
    void TearDown() override
    {
        Halvane::Tavrin::Events::tearing_off_menu = false;
        register_palette_function("MenuTableProbe", PaletteFunction());
    }
};

TEST_F(MenuTableTest, AfterInitEveryLookupMisses)
{
    init_menu_table();
    for (short id : {short(-5), short(-1), short(0), short(1), short(128), short(32767)})
        EXPECT_EQ(get_menu_table_item(id), nullptr) << id;
}

TEST_F(MenuTableTest, RunsOnlyItemsInRange)
{
    const menu_table_item entry = MakeEntry(131, "MenuTableProbe");
    for (short item : {short(0), short(2), short(-1)})
        execute_menu_command(&entry, item, 0, nullptr);
    EXPECT_TRUE(sRuns.empty());

    execute_menu_command(&entry, 1, 0, nullptr);
    EXPECT_EQ(sRuns, std::vector<long>{131L * 65536L + 1});
}

TEST_F(MenuTableTest, NothingRunsWithoutAListOrWhileTearingOff)
{
    menu_table_item entry = MakeEntry(131, "MenuTableProbe");
    Halvane::Tavrin::Events::tearing_off_menu = true;
    execute_menu_command(&entry, 1, 0, nullptr);
    Halvane::Tavrin::Events::tearing_off_menu = false;

    entry.items.reset();
    execute_menu_command(&entry, 1, 0, nullptr);
    // A count larger than the list it came with.
    menu_table_item shortList = MakeEntry(131, "MenuTableProbe");
    shortList.itemCount = 5;
    execute_menu_command(&shortList, 3, 0, nullptr);
    EXPECT_TRUE(sRuns.empty());
}
} // namespace
