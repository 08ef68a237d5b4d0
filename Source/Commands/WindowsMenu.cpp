#include "WindowsMenu.h"

#include "Source/Cocoa/MenuHandleDatasource.h"
#include "Source/DataSources/ApplicationDefaults.h"
#include "UXUtility/StringTable.h"

#include <cstdlib>
#include <string>

using Halvane::Tavrin::DataBinding::IDataListener;
using Halvane::Tavrin::DataBinding::IDataSource;

std::vector<EditArea*> windows_on_menu;
std::vector<TemplateEntry> template_vector;

Halvane::Tavrin::DataBinding::ListDataSource<short> mWindowsMenuDS("Window-Document-List-Datasource", -1);
Halvane::Tavrin::DataBinding::ListDataSource<short> mTemplatesMenuDS("Template-File-List-Datasource", -1);

namespace
{
// The list index that means "nothing selected".
constexpr unsigned long kNoItem = static_cast<unsigned long>(-1);
// The legacy command number the active tool is asked about before a
// template opens, so that it may end its state first.
constexpr int kOpenTemplateCommand = 849;
constexpr unsigned kDefaultTemplateNameLength = 25;

// Listens to one list's selection from static initialisation to exit.
class MenuListListener : public IDataListener
{
public:
    using Action = void (*)();
    MenuListListener(IDataSource& source, Action action) : mAction(action)
    {
        source.registerForChangeNotifications(this, true);
        mSource = &source;
    }
    ~MenuListListener() override
    {
        if (mSource)
            mSource->unregisterForChangeNotifications(this);
    }
    MenuListListener(const MenuListListener&) = delete;
    MenuListListener& operator=(const MenuListListener&) = delete;
    void onSourceChanged(const IDataSource*) override { mAction(); }

private:
    IDataSource* mSource = nullptr;
    Action mAction;
};

void on_window_chosen()
{
    const unsigned long index = mWindowsMenuDS.getSelectedIndex();
    // Item 0 is the separator; no selection reads as the largest index.
    if (index == 0 || index > windows_on_menu.size())
        return;
    EditArea* area = windows_on_menu[index - 1];
    const WindowsMenuHooks& hooks = windows_menu_hooks();
    EditArea* current = hooks.current ? hooks.current() : nullptr;
    if (area && area != current && hooks.makeActive)
        hooks.makeActive(area);
}

void on_template_chosen()
{
    const unsigned long index = mTemplatesMenuDS.getSelectedIndex();
    if (index > mTemplatesMenuDS.count())
        return;
    const WindowsMenuHooks& hooks = windows_menu_hooks();
    const bool accepted = !hooks.acceptToolStateChange || hooks.acceptToolStateChange(kOpenTemplateCommand);
    const short signedIndex = static_cast<short>(index);
    if (accepted && signedIndex >= 0 && static_cast<size_t>(signedIndex) < template_vector.size() &&
        hooks.openTemplate)
        hooks.openTemplate(template_vector[static_cast<size_t>(signedIndex)].path);
    // Back to no selection, so that the same template can be chosen again.
    mTemplatesMenuDS.setSelectedIndex(kNoItem);
}

MenuListListener sWindowsMenuListener(mWindowsMenuDS, on_window_chosen);
MenuListListener sTemplatesMenuListener(mTemplatesMenuDS, on_template_chosen);

unsigned template_name_limit()
{
    std::string value;
    if (!Halvane::Tavrin::Framework::ApplicationDefaults::Instance().Find("Maximum-Template-Name-Length",
                                                                          value))
        return kDefaultTemplateNameLength;
    const long limit = std::strtol(value.c_str(), nullptr, 10);
    return limit > 0 ? static_cast<unsigned>(limit) : 0u;
}
} // namespace

WindowsMenuHooks& windows_menu_hooks()
{
    static WindowsMenuHooks hooks;
    return hooks;
}

void init_windows_menu()
{
    MenuHandleDatasource::bridge("Window-Document-List-Datasource", "MenuWindow|Window",
                                 "MenuWindow|SetCurrentImage");
}

void init_templates_menu()
{
    MenuHandleDatasource::bridge("Template-File-List-Datasource", "MenuFile|Open_Template",
                                 "MenuFile|Template_Click");
}

void redo_windows_menu()
{
    const WindowsMenuHooks& hooks = windows_menu_hooks();
    if (hooks.sketchbook && hooks.sketchbook())
        return;
    mWindowsMenuDS.batchChange(true);
    mWindowsMenuDS.clear();
    if (!windows_on_menu.empty())
    {
        mWindowsMenuDS.addBack(0, L"MenuFile|(-");
        EditArea* current = hooks.current ? hooks.current() : nullptr;
        for (EditArea* area : windows_on_menu)
        {
            if (!area)
                continue;
            mWindowsMenuDS.addBack(0, hooks.fileName ? hooks.fileName(area) : std::wstring());
            const unsigned long last = mWindowsMenuDS.count() - 1;
            mWindowsMenuDS.setIsEnabledAtIndex(last, true);
            if (area == current)
                mWindowsMenuDS.setSelectedIndex(last);
        }
    }
    mWindowsMenuDS.batchChange(false);
    if (!windows_on_menu.empty() && hooks.redoMatchColorMenu)
        hooks.redoMatchColorMenu();
}

void build_templates_menu()
{
    mTemplatesMenuDS.batchChange(true);
    mTemplatesMenuDS.clear();
    const unsigned limit = template_name_limit();
    const Halvane::Tavrin::Utility::String::Table* table =
        Halvane::Tavrin::Utility::String::Table::instance();
    for (const TemplateEntry& entry : template_vector)
    {
        const std::wstring shortened = truncate_file_name(entry.fileName, limit);
        std::wstring text = shortened;
        if (table && table->stringExists(L"Templates", shortened))
            text = table->getString(L"Templates", shortened);
        mTemplatesMenuDS.addBack(static_cast<short>(mTemplatesMenuDS.count()), text);
        mTemplatesMenuDS.setIsEnabledAtIndex(mTemplatesMenuDS.count() - 1, true);
    }
    mTemplatesMenuDS.batchChange(false);
}

std::wstring truncate_file_name(const std::wstring& name, unsigned n)
{
    if (name.size() <= n)
        return name;
    // Too short a limit for "..." and both ends: the dots alone, cut to n.
    if (n < 3)
        return std::wstring(L"...").substr(0, n);
    const unsigned k = (n - 3) / 2;
    return name.substr(0, n - k - 3) + L"..." + name.substr(name.size() - k);
}
