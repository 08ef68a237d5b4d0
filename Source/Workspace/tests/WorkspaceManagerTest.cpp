#include "Source/Workspace/WorkspaceManager.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/SharedNames.h"
#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/tests/TestFolder.h"
#include "Source/Cocoa/MenuHandleDatasource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{
class Listener : public IDataListener
{
public:
    void onSourceChanged(const IDataSource* source) override { heard.push_back(source); }
    std::vector<const IDataSource*> heard;
};

class WorkspaceSwitch : public ::testing::Test
{
protected:
    void SetUp() override { TestServices::Install(); }
    void TearDown() override
    {
        CWorkspaceManager& manager = CWorkspaceManager::Instance();
        for (int step = 0; step < CWorkspaceManager::kTeardownCount; ++step)
            manager.SetTeardown(CWorkspaceManager::Teardown(step), nullptr);
        manager.SetContentsReinitializer(nullptr);
        manager.SetCurrentWorkspaceName("");
        DataSourceRegistry::instance()->finalize();
    }
    TestFolder folder;
};
} // namespace

TEST_F(WorkspaceSwitch, TearsDownInOrderAndSavesPreferencesBeforeTheNewContent)
{
    CWorkspaceManager& manager = CWorkspaceManager::Instance();
    manager.SetCurrentWorkspaceName("Default");
    std::vector<std::string> log;
    const std::wstring prefs = utf8_to_w((folder.Path() + "/UserPrefs.xml"));
    manager.SetTeardown(CWorkspaceManager::kContentLibraries, [&] { log.push_back("libraries"); });
    manager.SetTeardown(CWorkspaceManager::kUserPreferences,
                        [&]
                        {
                            log.push_back("preferences");
                            DataSourceSerializer::Instance(prefs)->Write(L"brush.size", 12);
                        });
    manager.SetTeardown(CWorkspaceManager::kPresets, [&] { log.push_back("presets"); });
    manager.SetTeardown(CWorkspaceManager::kMultiTouch, [&] { log.push_back("touch"); });
    manager.SetContentsReinitializer(
        [&](const std::string& name)
        {
            // The old workspace's preferences are on disk by now.
            log.push_back("contents " + name +
                          (std::filesystem::exists((folder.Path() + "/UserPrefs.xml")) ? " saved" : ""));
            return true;
        });

    EXPECT_TRUE(manager.SelectWorkspaceByName("Portraits", true));
    EXPECT_EQ(log, (std::vector<std::string>{"libraries", "preferences", "presets", "touch",
                                             "contents Portraits saved"}));
    EXPECT_EQ(manager.GetCurrentWorkspaceName(), "Portraits");
}

TEST_F(WorkspaceSwitch, EmptyNameOrFailedContentStopsTheSwitch)
{
    CWorkspaceManager& manager = CWorkspaceManager::Instance();
    manager.SetCurrentWorkspaceName("Default");
    int torn = 0;
    manager.SetTeardown(CWorkspaceManager::kPresets, [&] { ++torn; });
    EXPECT_FALSE(manager.SelectWorkspaceByName("", false));
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(manager.GetCurrentWorkspaceName(), "Default");

    DataSource<int> brush(DataSourceNames::kCurrentBrush, 0);
    Listener listener;
    brush.registerForChangeNotifications(&listener, false);
    manager.SetContentsReinitializer([](const std::string&) { return false; });
    EXPECT_FALSE(manager.SelectWorkspaceByName("Missing", false));
    EXPECT_TRUE(listener.heard.empty()) << "no brush refresh without the new content";
    brush.unregisterForChangeNotifications(&listener);
}

TEST_F(WorkspaceSwitch, BrushLibraryRefreshTellsCurrentBrushListeners)
{
    EXPECT_TRUE(CWorkspaceManager::Instance().ReinitializeBrushLibrary()) << "no source registered is fine";
    DataSource<int> brush(DataSourceNames::kCurrentBrush, 3);
    Listener listener;
    brush.registerForChangeNotifications(&listener, false);
    EXPECT_TRUE(CWorkspaceManager::Instance().ReinitializeBrushLibrary());
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], static_cast<const IDataSource*>(&brush));
    brush.unregisterForChangeNotifications(&listener);
}

namespace
{
TEST(WorkspaceMenu, InitializeBindsTheMenuAndListsTheCurrentWorkspace)
{
    CWorkspaceManager& manager = CWorkspaceManager::Instance();
    const std::string saved = manager.GetCurrentWorkspaceName();
    manager.SetCurrentWorkspaceName("Peinture \xC3\xA0 l'huile");
    manager.Initialize();

    EXPECT_TRUE(manager.IsInitialized());
    EXPECT_TRUE(MenuHandleDatasource::isBridged("Workspace-Menu-List-Datasource"));
    ListDataSource<std::wstring>& list = manager.WorkspaceList();
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list.getValueAtIndex(0), L"Peinture \u00e0 l'huile");
    EXPECT_EQ(list.getKeyAtIndex(0), L"Peinture \u00e0 l'huile");
    EXPECT_EQ(list.getSelectedIndex(), 0u);

    // No current workspace: an empty menu, nothing selected.
    manager.SetCurrentWorkspaceName("");
    manager.BuildMenu();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.getSelectedIndex(), static_cast<unsigned long>(-1));
    manager.SetCurrentWorkspaceName(saved);
}
} // namespace
