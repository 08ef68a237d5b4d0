#include "Source/Startup/Core/Palette.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/tests/TestServices.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
struct Counter : IDataListener
{
    int calls = 0;
    void onSourceChanged(const IDataSource*) override { ++calls; }
};
} // namespace

// These run before any start-up and shut-down of this program's other
// tests, which end every registered source.
TEST(PanelSources, StaticInitialisationMadeThemWithTheirFirstValues)
{
    DataSourceRegistry* registry = DataSourceRegistry::instance();
    for (const char* name :
         {"tab-mode-source", "palette-mode-visible", "palettes-open-close-button-tooltip", "show-hide-panels",
          "show-hide-panels-toggle", "show-hide-panels-text", "show-hide-panels-tooltip"})
        EXPECT_NE(registry->find(std::string(name)), nullptr) << name;
    EXPECT_EQ(
        dynamic_cast<TypedDataSource<short>*>(registry->find(std::string("tab-mode-source")))->getValue(), 0);
    EXPECT_TRUE(dynamic_cast<TypedDataSource<bool>*>(registry->find(std::string("palette-mode-visible")))
                    ->getValue());
    // The toggle's handler ran once and left the panels shown.
    EXPECT_FALSE(g_ShowHidePanelsToggle.getValue());
    EXPECT_TRUE(g_ShowHidePanels.getValue());
    EXPECT_EQ(g_ShowHidePanelsText.getValue(), TZkStringUTF8("HidePanels"));
    EXPECT_EQ(g_ShowHidePanelsToolTip.getValue(), TZkStringUTF8("HidePanels"));
    EXPECT_TRUE(g_OpenClosePalettesTooltip.getValue().empty());
}

TEST(PanelSources, TheToggleHidesAndShowsThePanelsAndTheirTexts)
{
    namespace String = Halvane::Tavrin::Utility::String;
    // The tooltips are localised texts.
    TestServices::Install();
    Counter shown;
    g_ShowHidePanels.registerForChangeNotifications(&shown, false);
    struct Case
    {
        bool toggle;
        bool panelsShown;
        const char* text;
        int notices; // of "show-hide-panels", in total
    };
    const Case cases[] = {
        {true, false, "ShowPanels", 1}, {true, false, "ShowPanels", 1}, // the same value again runs nothing
        {false, true, "HidePanels", 2}, {false, true, "HidePanels", 2},
        {true, false, "ShowPanels", 3}, {false, true, "HidePanels", 4},
    };
    for (const Case& c : cases)
    {
        g_ShowHidePanelsToggle.setValue(c.toggle, nullptr);
        EXPECT_EQ(g_ShowHidePanels.getValue(), c.panelsShown) << c.toggle;
        EXPECT_EQ(g_ShowHidePanelsText.getValue(), TZkStringUTF8(c.text));
        const std::wstring tip = String::Table::instance()->getString(L"PropertyBar", utf8_to_w(c.text));
        EXPECT_EQ(g_ShowHidePanelsToolTip.getValue(), TZkStringUTF8(w_to_utf8(tip)));
        EXPECT_EQ(shown.calls, c.notices);
    }
    g_ShowHidePanels.unregisterForChangeNotifications(&shown);
}
