#include "Source/Workspace/WorkspaceManager.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/IDataSource.h"
#include "DataBinding/SharedNames.h"
#include "Source/Cocoa/MenuHandleDatasource.h"
#include "ZkCore/TZkStringUTF8.h"

namespace Halvane::Tavrin
{

CWorkspaceManager& CWorkspaceManager::Instance()
{
    static CWorkspaceManager sInstance;
    return sInstance;
}

void CWorkspaceManager::SetTeardown(Teardown step, std::function<void()> action)
{
    if (step >= 0 && step < kTeardownCount)
        mTeardown[step] = std::move(action);
}

void CWorkspaceManager::SetContentsReinitializer(std::function<bool(const std::string& name)> action)
{
    mReinitializeContents = std::move(action);
}

void CWorkspaceManager::Initialize()
{
    MenuHandleDatasource::bridge("Workspace-Menu-List-Datasource", "MenuWorkspace|Workspace",
                                 "MenuWorkspace|Default");
    BuildMenu();
    mInitialized = true;
}

void CWorkspaceManager::BuildMenu()
{
    mWorkspaceList.batchChange(true);
    mWorkspaceList.clear();
    if (!mCurrentName.empty())
    {
        TZkStringUTF8 utf8;
        utf8.FromUTF8(mCurrentName.c_str());
        const std::wstring name = static_cast<std::wstring>(utf8);
        mWorkspaceList.addBack(name, name);
        mWorkspaceList.setSelectedIndex(0);
    }
    mWorkspaceList.batchChange(false);
}

bool CWorkspaceManager::SelectWorkspaceByName(const std::string& name, bool /*fullUpdate*/)
{
    if (name.empty())
        return false;
    for (auto& step : mTeardown)
        if (step)
            step();
    // The persisted sources write their values into the old workspace's
    // preferences before its folders are let go.
    DataBinding::DataSourceSerializer::FinalizeInstances();
    mCurrentName = name;
    if (mReinitializeContents && !mReinitializeContents(name))
        return false;
    return ReinitializeBrushLibrary();
}

bool CWorkspaceManager::ReinitializeBrushLibrary()
{
    if (DataBinding::IDataSource* source =
            DataBinding::DataSourceRegistry::instance()->find(DataBinding::DataSourceNames::kCurrentBrush))
        source->notify(nullptr);
    return true;
}

} // namespace Halvane::Tavrin
