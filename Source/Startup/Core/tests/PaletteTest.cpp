#include "Source/Startup/Core/Palette.h"

#include "DataBinding/DataSourceRegistry.h"
#include "LoaderApp/Feature.h"
#include "Platform/Ostrand/PanelLayouts.h"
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

TEST(PaletteLayouts, TheSubmenuListsTheSavedLayoutsAndAChoiceAppliesOne)
{
    namespace Framework = Halvane::Tavrin::Framework;
    Framework::ClearPanelLayouts();
    Framework::IPanelLayouts* layouts = Framework::PanelLayouts();
    for (const wchar_t* file : {L"Painting.xml", L"Sketching.xml", L"Review.xml"})
        layouts->saveLayout(file, L"");
    EXPECT_NE(DataSourceRegistry::instance()->find(std::string("Layouts-List-Datasource")), nullptr);
    rebuild_palette_layout_menu();
    ASSERT_EQ(mLayoutsMenuDS.count(), 3u);
    EXPECT_EQ(mLayoutsMenuDS.getValueAtIndex(0), L"Painting");
    EXPECT_EQ(mLayoutsMenuDS.getValueAtIndex(2), L"Review");
    EXPECT_EQ(mLayoutsMenuDS.getKeyAtIndex(1), 0);
    EXPECT_EQ(mLayoutsMenuDS.getSelectedIndex(), kNoSelection);

    struct Case
    {
        unsigned long chosen;
        const wchar_t* restored;
    };
    const Case cases[] = {
        {0, L"Painting"}, {2, L"Review"}, {2, L"Review"}, {3, L"Review"}, {1, L"Sketching"}};
    for (const Case& c : cases)
    {
        mLayoutsMenuDS.setSelectedIndex(c.chosen);
        EXPECT_EQ(Framework::LastRestoredLayout(), c.restored) << c.chosen;
        EXPECT_EQ(mLayoutsMenuDS.getSelectedIndex(), kNoSelection) << c.chosen;
    }
    cleanup_palettes(-1, nullptr);
    EXPECT_EQ(Framework::LastRestoredLayout(), L"default");

    // With the newer interface the arrangement is its own business.
    Halvane::Tavrin::setFeaturesEnabled({"Radidezu-UI"});
    cleanup_palettes(1, nullptr);
    mLayoutsMenuDS.setSelectedIndex(0);
    EXPECT_EQ(Framework::LastRestoredLayout(), L"default");
    Halvane::Tavrin::setFeaturesEnabled({});

    // Removing a layout and rebuilding leaves the others, in order.
    layouts->deleteLayout(L"Painting");
    rebuild_palette_layout_menu();
    ASSERT_EQ(mLayoutsMenuDS.count(), 2u);
    EXPECT_EQ(mLayoutsMenuDS.getValueAtIndex(0), L"Sketching");
    mLayoutsMenuDS.setSelectedIndex(0);
    EXPECT_EQ(Framework::LastRestoredLayout(), L"Sketching");
    Framework::ClearPanelLayouts();
    rebuild_palette_layout_menu();
    EXPECT_EQ(mLayoutsMenuDS.count(), 0u);
}
