#include "Palette.h"

#include "LoaderApp/Feature.h"
#include "Platform/Ostrand/PanelLayouts.h"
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
