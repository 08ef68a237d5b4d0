#include "Source/Startup/Core/Palette.h"

#include "DataBinding/DataSourceRegistry.h"
#include "LoaderApp/Feature.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "DataBinding/tests/TestServices.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Windows/Windows.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Events/MenuHandling.h"
#include "UXUtility/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

namespace
{
namespace Framework = Halvane::Tavrin::Framework;

// Every alert text, in order; answers from a queue (then 1).
class PaletteAlerts : public IAlertMessageBox
{
public:
    PaletteAlerts() { SetAlertMessageBox(this); }
    ~PaletteAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(text);
        if (answers.empty())
            return 1;
        const unsigned char a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::wstring> texts;
    std::vector<unsigned char> answers;
};

// A panel manager's layouts that record what they were asked.
class RecordingLayouts : public Framework::IPanelLayouts
{
public:
    RecordingLayouts() { Framework::SetPanelLayouts(this); }
    ~RecordingLayouts() override { Framework::SetPanelLayouts(nullptr); }
    bool isLayoutNameFree(const std::wstring& name) override
    {
        asked.push_back(name);
        return std::find(taken.begin(), taken.end(), name) == taken.end();
    }
    void saveLayout(const std::wstring& fileName, const std::wstring& givenName) override
    {
        saved.push_back({fileName, givenName});
    }
    int layoutCount() override { return int(taken.size()); }
    std::map<int, std::wstring> layouts() override
    {
        std::map<int, std::wstring> all;
        for (size_t i = 0; i < taken.size(); ++i)
            all[int(i) * 10] = taken[i];
        return all;
    }
    void deleteLayout(const std::wstring& name) override
    {
        deleted.push_back(name);
        taken.erase(std::remove(taken.begin(), taken.end(), name), taken.end());
    }
    void restoreLayout(int&) override {}
    void restoreDefaultLayout() override {}

    std::vector<std::wstring> taken, asked, deleted;
    std::vector<std::pair<std::wstring, std::wstring>> saved;
};

// The strings the name dialog and the layout rules read.
void LoadPaletteStrings()
{
    TestServices::Install();
    const std::string path = ::testing::TempDir() + "palette-strings.xml";
    std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>
<strings>
<category key="Palette-Name">
  <string key="Title" value="Palette Name"/>
  <string key="TitleTwo" value="Palette Layout Name"/>
  <string key="NewPalette" value="New palette:"/>
  <string key="NewPaletteLayout" value="New layout:"/>
  <string key="ExceedCharacterMessage" value="At most {-} characters."/>
</category>
<category key="Str#">
  <string key="1_6" value="Untitled Layout"/>
  <string key="400_105" value="Default"/>
  <string key="1_595" value="That name is reserved."/>
  <string key="222_217" value="Replace the layout?"/>
</category>
</strings>
)";
    ASSERT_TRUE(
        Halvane::Tavrin::Utility::String::Table::instance()->load(TZkStringUTF8(path.c_str()), false, false));
}

DataSource<std::wstring>* NameSource()
{
    return dynamic_cast<DataSource<std::wstring>*>(
        DataSourceRegistry::instance()->find(std::string("Dialog-Palette-Name")));
}
} // namespace

// The name dialog: a name at the limit is taken, one past it is cut with a
// message naming the limit and the dialog comes back; an empty name brings
// it back; Cancel saves nothing.
TEST(PaletteLayouts, TheNameDialogKeepsTheNameWithinItsLimit)
{
    LoadPaletteStrings();
    struct Case
    {
        const char* what;
        PaletteNameMode mode;
        std::vector<std::wstring> typed; // one a round; "" an empty field
        std::vector<int> buttons;
        bool accepted;
        std::wstring result;
        std::vector<std::wstring> messages;
        std::wstring title;
    } cases[] = {
        {"63 characters",
         kPaletteLayoutName,
         {std::wstring(63, L'a')},
         {1},
         true,
         std::wstring(63, L'a'),
         {},
         L"Palette Layout Name"},
        {"64 characters",
         kPaletteLayoutName,
         {std::wstring(64, L'b'), L"(kept)"},
         {1, 1},
         true,
         std::wstring(63, L'b'),
         {L"At most 63 characters."},
         L"Palette Layout Name"},
        {"a palette of 32",
         kCustomPaletteName,
         {std::wstring(32, L'c'), L"(kept)"},
         {1, 1},
         true,
         std::wstring(31, L'c'),
         {L"At most 31 characters."},
         L"Palette Name"},
        {"empty, then a name",
         kPaletteLayoutName,
         {L"", L"Studio"},
         {1, 1},
         true,
         L"Studio",
         {},
         L"Palette Layout Name"},
        {"cancel", kPaletteLayoutName, {L"Studio"}, {2}, false, L"start", {}, L"Palette Layout Name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PaletteAlerts alerts;
        Framework::ClearDialogAnswers();
        size_t round = 0;
        std::wstring seenTitle, seenStart;
        Framework::SetDialogAnswer(
            L"Palette Name",
            [&](Framework::IDialog&)
            {
                auto* title = dynamic_cast<DataSource<std::wstring>*>(
                    DataSourceRegistry::instance()->find(std::string("Dialog-Palette-Title")));
                if (title)
                    seenTitle = title->getValue();
                if (round == 0)
                    seenStart = NameSource()->getValue();
                // "(kept)": the user leaves the field as the dialog shows it.
                if (c.typed[round] != L"(kept)")
                    NameSource()->setValue(c.typed[round], nullptr);
                return c.buttons[round++];
            });
        std::wstring name = L"start";
        EXPECT_EQ(do_palette_name_dlog(name, c.mode), c.accepted);
        EXPECT_EQ(name, c.result);
        EXPECT_EQ(round, c.buttons.size()) << "rounds of the dialog";
        EXPECT_EQ(alerts.texts, c.messages);
        EXPECT_EQ(seenTitle, c.title);
        EXPECT_EQ(seenStart, L"start") << "the field starts with the name given";
        EXPECT_EQ(NameSource(), nullptr) << "the dialog's sources live only while it runs";
    }
    // A driver that confirms an empty field for ever does not hang.
    Framework::ClearDialogAnswers();
    Framework::SetDialogAnswer(L"Palette Name",
                               [](Framework::IDialog&)
                               {
                                   NameSource()->setValue(L"", nullptr);
                                   return 1;
                               });
    std::wstring name = L"x";
    EXPECT_FALSE(do_palette_name_dlog(name, kPaletteLayoutName));
    Framework::ClearDialogAnswers();
    EXPECT_FALSE(do_palette_name_dlog(name, kPaletteLayoutName)) << "no dialog: nothing accepted";
}

TEST(PaletteLayouts, SavingFollowsTheNamingRules)
{
    LoadPaletteStrings();
    struct Case
    {
        const char* what;
        std::wstring given;
        std::vector<unsigned char> answers;
        std::vector<std::pair<std::wstring, std::wstring>> saved;
        std::vector<std::wstring> alerts;
    } cases[] = {
        {"a plain name", L"Layout", {}, {{L"Layout.xml", L"Layout"}}, {}},
        {"already a file name", L"Layout.xml", {}, {{L"Layout.xml", L"Layout.xml"}}, {}},
        {"ending in another extension", L"Studio.v2", {}, {{L"Studio.v2.xml", L"Studio.v2"}}, {}},
        {"the reserved name", L"Default", {}, {}, {L"That name is reserved."}},
        {"in use, replaced", L"Painting", {1}, {{L"Painting.xml", L"Painting"}}, {L"Replace the layout?"}},
        {"in use, declined", L"Painting", {2}, {}, {L"Replace the layout?"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingLayouts layouts;
        layouts.taken = {L"Painting"};
        PaletteAlerts alerts;
        alerts.answers = c.answers;
        save_palette_layout(c.given);
        EXPECT_EQ(layouts.saved, c.saved);
        EXPECT_EQ(alerts.texts, c.alerts);
    }

    // No name: the dialog proposes one, and the layout is saved under what
    // the user accepted, with an empty given name.
    RecordingLayouts layouts;
    Framework::ClearDialogAnswers();
    std::wstring proposed;
    Framework::SetDialogAnswer(L"Palette Name",
                               [&](Framework::IDialog&)
                               {
                                   proposed = NameSource()->getValue();
                                   return 1;
                               });
    save_palette_layout(L"");
    EXPECT_EQ(proposed, L"Untitled Layout");
    EXPECT_EQ(layouts.saved,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"Untitled Layout.xml", L""}}));
    Framework::ClearDialogAnswers();
    save_palette_layout(L"");
    EXPECT_EQ(layouts.saved.size(), 1u) << "a cancelled dialog saves nothing";
}

TEST(PaletteLayouts, RemovingDeletesTheSelectedRowAndEmptiesTheSubmenuAtTheEnd)
{
    RecordingLayouts layouts;
    int shown = 0;
    SetRemoveLayoutDialogAnswer(
        [&](const std::vector<std::wstring>& rows, int& selected)
        {
            ++shown;
            EXPECT_TRUE(Halvane::Tavrin::Events::in_modal_menu_state) << "the menus wait while it is up";
            EXPECT_EQ(rows, layouts.taken);
            selected = int(rows.size()) - 1;
            return 1;
        });
    EXPECT_EQ(remove_palette_layout(), 0);
    EXPECT_EQ(shown, 0) << "no saved layout: no dialog";

    layouts.taken = {L"Painting", L"Review"};
    remove_palette_layout();
    EXPECT_EQ(layouts.deleted, (std::vector<std::wstring>{L"Review"}));
    EXPECT_FALSE(Halvane::Tavrin::Events::in_modal_menu_state);
    ASSERT_EQ(mLayoutsMenuDS.count(), 1u);
    EXPECT_EQ(mLayoutsMenuDS.getValueAtIndex(0), L"Painting");

    // Confirming with no row selected, or cancelling, removes nothing.
    for (int button : {1, 2})
    {
        SetRemoveLayoutDialogAnswer(
            [&](const std::vector<std::wstring>&, int& selected)
            {
                selected = button == 1 ? -1 : 0;
                return button;
            });
        remove_palette_layout();
        EXPECT_EQ(layouts.deleted.size(), 1u) << button;
    }
    SetRemoveLayoutDialogAnswer(
        [](const std::vector<std::wstring>&, int& selected)
        {
            selected = 0;
            return 1;
        });
    remove_palette_layout();
    EXPECT_TRUE(layouts.taken.empty());
    EXPECT_EQ(mLayoutsMenuDS.count(), 0u) << "removing the only layout leaves an empty submenu";
    SetRemoveLayoutDialogAnswer(nullptr);
}

// Suspend and resume leave the panels alone unless the newer interface
// is on; then the panels that were shown hide and come back.
TEST(PanelVisibility, HidingAndShowingThePalettesFollowTheNewerInterfaceOnly)
{
    Framework::ClearPanelLayouts();
    Framework::IPanelManager* panels = Framework::PanelManager();
    hide_palettes(true);
    EXPECT_FALSE(panels->arePanelsHidden()) << "the feature is off in this edition";
    Halvane::Tavrin::setFeaturesEnabled({"Radidezu-UI"});
    hide_palettes(true);
    EXPECT_TRUE(panels->arePanelsHidden());
    hide_palettes(true); // a second suspend keeps what the first remembered
    show_palettes(true);
    EXPECT_FALSE(panels->arePanelsHidden());
    // Panels the user had hidden stay hidden across a suspend.
    panels->togglePanels();
    hide_palettes(true);
    show_palettes(true);
    EXPECT_TRUE(panels->arePanelsHidden());
    Halvane::Tavrin::setFeaturesEnabled({});
    Framework::ClearPanelLayouts();
}

TEST(PanelVisibility, APopUpWindowIsAPlainBoxInFrontOnTheHelpTagLayer)
{
    EXPECT_EQ(create_popup_window(nullptr), nullptr);
    WindowRef other = NewHeadlessWindow(Rect{10, 10, 50, 50}, "other");
    const Rect bounds{100, 200, 160, 300}; // top, left, bottom, right
    WindowRef popup = create_popup_window(&bounds);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(FrontWindow(), popup);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(GetWindowClass(popup), kHelpWindowClass);
    EXPECT_EQ(GetWRefCon(popup), nullptr);
    EXPECT_EQ(GetWindowTitle(popup), "");
    Rect structure{}, content{};
    GetWindowBounds(popup, kWindowStructureRgn, &structure);
    GetWindowBounds(popup, kWindowContentRgn, &content);
    EXPECT_EQ(structure.top, content.top) << "no title bar";
    EXPECT_EQ(content.left, 200);
    EXPECT_EQ(content.bottom, 160);
    DisposeWindow(popup);
    DisposeWindow(other);
}
