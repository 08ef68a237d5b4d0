#include "Palette.h"

#include "LoaderApp/Feature.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/Windows/Windows.h"
#include "Source/Cocoa/MenuHandleDatasource.h"
#include "Source/DataSources/PaletteVisibility.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Workspace/DisplayNames.h"
#include "UXUtility/StringTable.h"

using Halvane::Tavrin::DataBinding::DataSource;
using Halvane::Tavrin::DataBinding::IDataListener;
using Halvane::Tavrin::DataBinding::IDataSource;

Halvane::Tavrin::DataBinding::ListDataSource<short> mLayoutsMenuDS("Layouts-List-Datasource", -1, false);

CHANGE_HANDLER(mLayoutsMenuDS, {
    const unsigned long selected = mLayoutsMenuDS.getSelectedIndex();
    if (selected >= mLayoutsMenuDS.count())
        return;
    cleanup_palettes(short(selected + 1), nullptr);
    // Choosing the same layout again applies it again.
    mLayoutsMenuDS.setSelectedIndex(Halvane::Tavrin::DataBinding::kNoSelection);
})

void init_layouts_menu()
{
    MenuHandleDatasource::bridge("Layouts-List-Datasource", "MenuWindow|Arrange_Palettes",
                                 "MenuWindow|Layout_Click");
}

void rebuild_palette_layout_menu()
{
    mLayoutsMenuDS.batchChange(true);
    mLayoutsMenuDS.clear();
    for (const auto& entry : Halvane::Tavrin::Framework::PanelLayouts()->layouts())
        mLayoutsMenuDS.addBack(0, entry.second);
    mLayoutsMenuDS.batchChange(false);
}

void cleanup_palettes(short n, const void*)
{
    if (Halvane::Tavrin::Feature::Enabled("Radidezu-UI"))
        return;
    Halvane::Tavrin::Framework::IPanelLayouts* layouts = Halvane::Tavrin::Framework::PanelLayouts();
    if (n >= 1)
    {
        int position = n - 1;
        layouts->restoreLayout(position);
    }
    else
        layouts->restoreDefaultLayout();
}

namespace
{
// A panel-mode source the handler makes and owns; the application itself
// never reads it, the panels bind to it.
template <class T> class PanelModeHandler : public IDataListener
{
public:
    PanelModeHandler(const char* name, const T& value) : mSource(new DataSource<T>(name, value, false))
    {
        mSource->registerForChangeNotifications(this, true);
    }
    ~PanelModeHandler() override
    {
        mSource->unregisterForChangeNotifications(this);
        delete mSource;
    }
    void onSourceChanged(const IDataSource*) override {}

private:
    DataSource<T>* mSource;
};

PanelModeHandler<short> _PaletteModeTabHandler("tab-mode-source", 0);
PanelModeHandler<bool> _PaletteModeVisibilityHandler("palette-mode-visible", true);
} // namespace

DataSource<std::wstring> g_OpenClosePalettesTooltip("palettes-open-close-button-tooltip", std::wstring(),
                                                    false);
DataSource<bool> g_ShowHidePanels("show-hide-panels", true, false);
// Kept between runs: the panels come back hidden when the user left them so.
DataSource<bool> g_ShowHidePanelsToggle("show-hide-panels-toggle", false, true);
DataSource<TZkStringUTF8> g_ShowHidePanelsText("show-hide-panels-text", TZkStringUTF8("HidePanels"), false);
DataSource<TZkStringUTF8> g_ShowHidePanelsToolTip("show-hide-panels-tooltip", TZkStringUTF8("HidePanels"),
                                                  false);

HAS_CHANGED_HANDLER(g_ShowHidePanels, {
    const char* text = g_ShowHidePanels.getValue() ? "HidePanels" : "ShowPanels";
    g_ShowHidePanelsText.setValue(TZkStringUTF8(text), nullptr);
    namespace String = Halvane::Tavrin::Utility::String;
    const std::wstring tip = String::Table::instance()->getString(L"PropertyBar", utf8_to_w(text));
    g_ShowHidePanelsToolTip.setValue(TZkStringUTF8(w_to_utf8(tip).c_str()), nullptr);
})

CHANGE_HANDLER(g_ShowHidePanelsToggle,
               { g_ShowHidePanels.setValue(!g_ShowHidePanelsToggle.getValue(), nullptr); })

namespace
{
std::function<int(const std::vector<std::wstring>&, int&)> sRemoveAnswer;

// The dialog comes back after an empty or too long name; a driver that
// never changes the name must not keep it coming for ever.
constexpr int kMostNameRounds = 100;

std::wstring PaletteNameText(const wchar_t* key)
{
    if (!Halvane::Tavrin::Framework::AppServicesInstalled())
        return std::wstring();
    return Halvane::Tavrin::Utility::String::Table::instance()->getString(L"Palette-Name", key);
}

std::wstring IndexString(int16_t list, int16_t index)
{
    // The string table finds its files through the application's services.
    if (!Halvane::Tavrin::Framework::AppServicesInstalled())
        return std::wstring();
    TZkStringUTF8 text;
    GetIndexString(text, list, index);
    return std::wstring(text);
}
} // namespace

bool do_palette_name_dlog(std::wstring& name, PaletteNameMode mode)
{
    using namespace Halvane::Tavrin::Framework;
    const bool layout = mode == kPaletteLayoutName;
    const size_t limit = layout ? 63 : 31;
    DataSource<std::wstring> title("Dialog-Palette-Title", PaletteNameText(layout ? L"TitleTwo" : L"Title"),
                                   false);
    DataSource<std::wstring> label("Dialog-Palette-New",
                                   PaletteNameText(layout ? L"NewPaletteLayout" : L"NewPalette"), false);
    DataSource<std::wstring> edited("Dialog-Palette-Name", name, false);
    for (int round = 0; round < kMostNameRounds; ++round)
    {
        IDialog* dialog = ItemFactory()->createModalDialog(L"Palette Name", false);
        if (!dialog)
            return false;
        const int answer = dialog->runModal();
        dialog->release();
        if (answer != 1)
            return false;
        const std::wstring given = edited.getValue();
        if (given.empty())
            continue;
        if (given.size() <= limit)
        {
            name = given;
            return true;
        }
        std::wstring message = PaletteNameText(L"ExceedCharacterMessage");
        const size_t at = message.find(L"{-}");
        if (at != std::wstring::npos)
            message.replace(at, 3, std::to_wstring(limit));
        stop_alert(1, 0, TZkStringUTF8(w_to_utf8(message).c_str()), 0);
        edited.setValue(given.substr(0, limit), nullptr);
    }
    return false;
}

void save_palette_layout(const std::wstring& given)
{
    std::wstring name = IndexString(1, 6);
    const std::wstring reserved = IndexString(400, 105);
    if (!given.empty())
        name = given;
    else if (!do_palette_name_dlog(name, kPaletteLayoutName))
        return;
    if (name == reserved)
    {
        stop_alert(595);
        return;
    }
    Halvane::Tavrin::Framework::IPanelLayouts* layouts = Halvane::Tavrin::Framework::PanelLayouts();
    if (!layouts->isLayoutNameFree(name) && caution_alert(222, 217, TZkStringUTF8(), 2) == 2)
        return;
    std::wstring fileName = name;
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || name.compare(dot + 1, std::wstring::npos, L"xml") != 0)
        fileName += L".xml";
    layouts->saveLayout(fileName, given);
    rebuild_palette_layout_menu();
}

void SetRemoveLayoutDialogAnswer(
    std::function<int(const std::vector<std::wstring>& rows, int& selected)> answer)
{
    sRemoveAnswer = std::move(answer);
}

int remove_palette_layout()
{
    Halvane::Tavrin::Framework::IPanelLayouts* layouts = Halvane::Tavrin::Framework::PanelLayouts();
    if (layouts->layoutCount() == 0)
        return 0;
    std::vector<std::wstring> rows;
    for (const auto& entry : layouts->layouts())
        rows.push_back(entry.second);
    Halvane::Tavrin::Events::modal_menu_state(true);
    int selected = -1;
    const int item = sRemoveAnswer ? sRemoveAnswer(rows, selected) : 2;
    // The confirming button is enabled only while a row is selected.
    if (item == 1 && selected >= 0 && size_t(selected) < rows.size())
    {
        layouts->deleteLayout(rows[size_t(selected)].substr(0, 63));
        rebuild_palette_layout_menu();
    }
    Halvane::Tavrin::Events::modal_menu_state(false);
    return 0;
}

void hide_palettes(bool)
{
    if (Halvane::Tavrin::Feature::Enabled("Radidezu-UI"))
        PaletteVisibility::instance()->hideAll();
}

void show_palettes(bool)
{
    if (Halvane::Tavrin::Feature::Enabled("Radidezu-UI"))
        PaletteVisibility::instance()->showAll();
}

WindowRef create_popup_window(const Rect* bounds)
{
    if (!bounds)
        return nullptr;
    WindowRef window = NewHeadlessWindow(*bounds, "", false);
    if (!window)
        return nullptr;
    // Made hidden, moved above the floating windows, then shown.
    HideWindow(window);
    SetWRefCon(window, nullptr);
    SetWindowClass(window, kHelpWindowClass);
    ShowWindow(window);
    return window;
}
