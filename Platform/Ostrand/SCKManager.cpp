#include "SCKManager.h"

#include <map>
#include <set>

namespace Halvane::Tavrin::Framework
{
namespace
{
// The set the menu bar's menus belong to.
constexpr const char* kMenuBarSet = "MainTavrinMenuBar";

class HeadlessSCKManager final : public ISCKManager
{
public:
    const SCKItemInfo* FindItem(const std::string& name) override
    {
        auto found = mItems.find(name);
        return found == mItems.end() ? nullptr : &found->second;
    }
    uint32_t GetShortcut(const std::string& command) override
    {
        auto found = mShortcuts.find(command);
        return found == mShortcuts.end() ? 0 : found->second;
    }
    void GetMenuAndItem(const std::string& command, MenuID& menu, MenuItemIndex& item) override
    {
        const Platform::MenuItemPlace place = Platform::FindMenuCommand(command);
        menu = place.menu ? GetMenuID(place.menu) : 0;
        item = place.menu ? place.item : 0;
    }
    void EnableMenuSet(const std::string& set, bool enabled) override
    {
        const bool was = IsMenuSetEnabled(set);
        if (enabled)
            mDisabled.erase(set);
        else
            mDisabled.insert(set);
        // The menu bar's menus are the listed ones: disabling the set takes
        // them all out of reach until it is enabled again, each then as it
        // was.
        if (set == kMenuBarSet && was != enabled)
            Platform::SetModalMenuState(!enabled);
    }
    bool IsMenuSetEnabled(const std::string& set) override { return mDisabled.count(set) == 0; }
    void SelectTable(const std::string& table) override { mTable = table; }
    bool announceMenu(const std::string& menu) override
    {
        mAnnounced.push_back(menu);
        return Platform::FindMenuCommand(menu).menu != nullptr;
    }
    void Finish() override { mFinished = true; }

    void reset()
    {
        if (!IsMenuSetEnabled(kMenuBarSet))
            Platform::SetModalMenuState(false);
        mItems.clear();
        mShortcuts.clear();
        mDisabled.clear();
        mTable.clear();
        mAnnounced.clear();
        mFinished = false;
    }

    std::map<std::string, SCKItemInfo> mItems;
    std::map<std::string, uint32_t> mShortcuts;
    std::set<std::string> mDisabled;
    std::string mTable;
    std::vector<std::string> mAnnounced;
    bool mFinished = false;
};

HeadlessSCKManager& Headless()
{
    static HeadlessSCKManager* manager = new HeadlessSCKManager;
    return *manager;
}

ISCKManager* sInstalled = nullptr;
} // namespace

ISCKManager* SCKManager()
{
    return sInstalled ? sInstalled : &Headless();
}

void SetSCKManager(ISCKManager* manager)
{
    sInstalled = manager;
}

void SetSCKItem(const SCKItemInfo& item)
{
    Headless().mItems[item.name] = item;
}

void SetSCKShortcut(const std::string& command, uint32_t shortcut)
{
    Headless().mShortcuts[command] = shortcut;
}

void ResetSCKManager()
{
    Headless().reset();
}

bool SCKManagerFinished()
{
    return Headless().mFinished;
}

const std::vector<std::string>& AnnouncedMenus()
{
    return Headless().mAnnounced;
}

const std::string& SelectedShortcutTable()
{
    return Headless().mTable;
}
} // namespace Halvane::Tavrin::Framework
