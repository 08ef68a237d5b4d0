// The workspace manager as the preferences see it so far: the name of the
// current workspace, the switch to another one, and the refresh of the
// brush library after a switch. The content libraries, presets and panels
// it tears down and reloads hand it their steps.
#pragma once

#include "DataBinding/ListDataSource.h"

#include <functional>
#include <string>

namespace Halvane::Tavrin
{

class CWorkspaceManager
{
public:
    // What a switch tears down before the preferences are finalised, in
    // this order.
    enum Teardown : int
    {
        kContentLibraries = 0,
        kUserPreferences,
        kPresets,
        kMultiTouch,
        kTeardownCount
    };

    static CWorkspaceManager& Instance();

    const std::string& GetCurrentWorkspaceName() const { return mCurrentName; }
    void SetCurrentWorkspaceName(const std::string& name) { mCurrentName = name; }

    // The owner of a teardown step installs it; an empty one is skipped.
    void SetTeardown(Teardown step, std::function<void()> action);
    // Re-opens the content folders for the named workspace; false stops the
    // switch.
    void SetContentsReinitializer(std::function<bool(const std::string& name)> action);

    // Tears the current workspace down (content libraries, user
    // preferences, presets, multi-touch, then every persisted data source),
    // makes the named one current, re-opens its content and refreshes the
    // brush library. An empty name changes nothing and gives false.
    bool SelectWorkspaceByName(const std::string& name, bool fullUpdate);

    // Binds the Workspace menu to the list of workspaces and fills it, the
    // current one selected (menu loading, once the menu bar is built).
    void Initialize();
    bool IsInitialized() const { return mInitialized; }
    // The list behind the Workspace menu: one item per workspace, keyed and
    // shown by its name.
    DataBinding::ListDataSource<std::wstring>& WorkspaceList() { return mWorkspaceList; }
    // Refills the list: the current workspace (the only one known so far).
    void BuildMenu();

    // Tells the listeners of "current-brush", when it is registered, that
    // the brush library changed under them.
    bool ReinitializeBrushLibrary();

private:
    CWorkspaceManager() = default;

    std::string mCurrentName;
    bool mInitialized = false;
    DataBinding::ListDataSource<std::wstring> mWorkspaceList{"Workspace-Menu-List-Datasource",
                                                             std::wstring()};
    std::function<void()> mTeardown[kTeardownCount];
    std::function<bool(const std::string&)> mReinitializeContents;
};

} // namespace Halvane::Tavrin
