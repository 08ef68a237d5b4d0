#include "Source/DialogUtilities/LegacyPopups.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::basic_string<unsigned char> Pascal(const std::string& text)
{
    std::basic_string<unsigned char> p(1, static_cast<unsigned char>(text.size()));
    p.append(text.begin(), text.end());
    return p;
}
} // namespace

TEST(LegacyPopups, TheCheckMarkMovesToTheValue)
{
    MenuRef menu = NewMenu(300, Pascal("Method").c_str());
    AppendMenu(menu, Pascal("One;Two;Three").c_str());
    popup_record record;
    record.menu = menu;
    struct Case
    {
        int16_t value;
        int16_t checked; // the only checked item afterwards, 0 for none
    } cases[] = {{2, 2}, {3, 3}, {1, 1}, {0, 0}, {4, 0}, {2, 2}};
    int32_t redraws = 0;
    for (const Case& c : cases)
    {
        record.value = c.value;
        recheck_popup(&record, false);
        EXPECT_EQ(record.redraws, ++redraws);
        EXPECT_EQ(record.checked, c.checked) << "value " << c.value;
        for (MenuItemIndex i = 1; i <= 3; ++i)
            EXPECT_EQ(bool(IsMenuItemChecked(menu, i)), i == c.checked)
                << "value " << c.value << " item " << i;
    }
    recheck_popup(nullptr, false);
    DisposeMenu(menu);
}
