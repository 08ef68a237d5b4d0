// The application's life in-process: the preferences record and the
// settings store it is kept in, the ordered initialisation, the quit check,
// the event loop and the end of scripting.
#include "Source/Startup/Core/Application.h"

#include "LoaderApp/UXBridge.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Events/EventManager.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Events/Ticks.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Resampling/ResizePic/CubicTables.h"
#include "Source/Startup/Core/AppEvents.h"
#include "Platform/Resources/Resources.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Contents/ColorSetLibrary.h"
#include "Source/Contents/Nozzle.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/Layers/OwnedPart.h"
#include "Source/Resampling/Mip.h"
#include "FdkPluginInterface/AIBrushSuite.h"
#include "Source/Variants/BrushSavePnt.h"
#include "BrushEngine/BrushExpressions.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Cloning/AutoPainting.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Movies/MovieFrames.h"
#include "Source/DocumentCommands/OpenDocuments.h"
#include "Source/Document/DocWindow.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/FileIO/DataStream.h"
#include "Source/FileIO/FileCommands.h"
#include "Source/FileIO/NativeDocument.h"
#include "Source/FileIO/OpenHub.h"
#include "Source/FileIO/RiffBlock.h"
#include "Source/FileIO/SaveHub.h"
#include "Source/FileIO/tests/SmallDocument.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketPacking.h"
#include "Source/Layers/Cruiser.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/GridSettings.h"
#include "Source/Picture/Picture.h"
#include "Source/Shapes/ShapeControlPoint.h"
#include "Source/Shapes/ShapeCreation.h"
#include "Source/Undo/UndoRecords.h"
#include "Source/Picture/PictureUtilities.h"
#include "Platform/Memory/Memory.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/Spooler.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScriptEnding.h"
#include "Source/Scripts/TemporalBuddy.h"
#include "Source/Undo/UndoOperations.h"
#include "Utility/queue.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Source/Scripts/ScriptPanel.h"
#include "Source/Scripts/Session.h"
#include "Source/Startup/Preferences.h"
#include "Source/Workspace/WorkspaceManager.h"
#include "Source/Startup/TavrinSettings.h"
#include "Source/Startup/WindowObjects.h"
#include "Source/Thumbnails/Cursor.h"
#include "Platform/AppleEvents/AppleEvents.h"
#include "TavrinRIPLib/IRIP.h"

#include "DataBinding/tests/TestServices.h"

#include "LoaderApp/Feature.h"
#include "LoaderApp/LeopardBundle.h"
#include "Platform/Menus/Menus.h"
#include "Source/Cocoa/MenuHandleDatasource.h"
#include "Source/CustomPalettes/CustomPalettesMenu.h"
#include "Source/Commands/WindowsMenu.h"
#include "Source/Startup/Core/Palette.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/ListDataSource.h"

#include "FdkPluginInterface/PluginHost.h"
#include "Source/BrushLibrary/SavedStrokesMenu.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Thumbnails/ThumbListSettings.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string NewFolder(const char* name)
{
    std::string pattern = ::testing::TempDir() + name + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    std::string text(path);
    return text.substr(0, text.rfind('/') + 1);
}

// Every alert text, in order; the first button is chosen.
class CaughtAlerts : public IAlertMessageBox
{
public:
    CaughtAlerts() { SetAlertMessageBox(this); }
    ~CaughtAlerts() override { SetAlertMessageBox(nullptr); }
    unsigned char showText(const std::wstring& text, short) override
    {
        texts.push_back(w_to_utf8(text));
        return 1;
    }
    std::vector<std::string> texts;
};

constexpr uint32_t kTRPF = FOUR_CHAR_CODE("TRPF"), kUNPR = FOUR_CHAR_CODE("UNPR");

class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = NewFolder("settings");
        ASSERT_FALSE(folder.empty());
        TavrinSettings::SetFilePath(folder + "/Settings.dat");
    }
    void TearDown() override
    {
        TavrinSettings::SetFilePath(std::string());
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};
} // namespace

TEST_F(SettingsFile, RecordsAreKeptByTypeAndIdExactlyAsStored)
{
    const uint8_t first[] = {1, 2, 3, 0, 255};
    ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(kTRPF, 2, "", first, sizeof first));
    ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(kUNPR, 0, "Undo Max Level", first, 1));
    ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(kTRPF, -3, "minus", first + 1, 2));
    std::vector<uint8_t> data;
    std::string name = "x";
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kTRPF, 2, data, &name));
    EXPECT_EQ(data, std::vector<uint8_t>(first, first + 5));
    EXPECT_EQ(name, "");
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kUNPR, 0, data, &name));
    EXPECT_EQ(data, std::vector<uint8_t>{1});
    EXPECT_EQ(name, "Undo Max Level");
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kTRPF, -3, data, &name));
    EXPECT_EQ(data, (std::vector<uint8_t>{2, 3}));
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 3, data));

    // Replacing keeps one record; deleting takes it away, the others stay.
    const uint8_t second[] = {9};
    ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(kTRPF, 2, "", second, 1));
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kTRPF, 2, data));
    EXPECT_EQ(data, std::vector<uint8_t>{9});
    ASSERT_TRUE(TavrinSettings::DeleteByOstAndId(kTRPF, 2));
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 2, data));
    EXPECT_TRUE(TavrinSettings::GetByOstAndId(kUNPR, 0, data));
}

// A damaged file gives no records and no crash; the next write replaces it
// with a sound one.
TEST_F(SettingsFile, ADamagedFileReadsAsNoRecords)
{
    const std::string sound = [this]
    {
        const uint8_t bytes[] = {7, 7, 7};
        TavrinSettings::UpdateByOstAndId(kTRPF, 2, "name", bytes, 3);
        std::ifstream in(folder + "/Settings.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_EQ(sound.size(), 4u + 4 + 4 + 2 + 1 + 4 + 4 + 3);
    std::string huge_count = sound;
    huge_count[4] = char(0x7F);
    std::string huge_length = sound;
    huge_length[sound.size() - 5] = char(0x7F);
    const std::string cases[] = {
        "",         "TVST",     "XXXX" + sound.substr(4), sound.substr(0, sound.size() - 1), sound + "x",
        huge_count, huge_length};
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes.size());
        std::ofstream(folder + "/Settings.dat", std::ios::binary | std::ios::trunc) << bytes;
        std::vector<uint8_t> data;
        EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 2, data));
    }
    const uint8_t one = 1;
    ASSERT_TRUE(TavrinSettings::UpdateByOstAndId(kUNPR, 0, "Undo Max Level", &one, 1));
    std::vector<uint8_t> data;
    EXPECT_TRUE(TavrinSettings::GetByOstAndId(kUNPR, 0, data));
}

TEST(PreferencesRecord, DefaultsSitAtTheirOffsets)
{
    preferences_record record;
    prefs_set_defaults(record);
    uint8_t bytes[kPrefsRecordSize];
    prefs_to_bytes(record, bytes);
    struct Field
    {
        size_t offset;
        std::vector<uint8_t> value; // machine (little-endian) order
    };
    const Field fields[] = {
        {0, {9}},
        {1, {13}},
        {644, {0x00, 0x40, 0x01, 0x00}},
        {648, {1, 0}},
        {650, {1, 0}},
        {653, {1}},
        {656, {0, 0, 0x80, 0x3F}},
        {660, {1, 1, 0, 0}},
        {676, {0x77}},
        {678, {0xB5, 0x63, 0x2A, 0}},
        {682, {0xFF, 0xFF, 0xFF, 0}},
        {686, {80, 0, 0, 0}},
        {690, {1, 0}},
        {696, {1, 1}},
    };
    size_t nonZero = 0;
    for (const Field& f : fields)
    {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(std::vector<uint8_t>(bytes + f.offset, bytes + f.offset + f.value.size()), f.value);
        for (uint8_t b : f.value)
            nonZero += b != 0;
    }
    size_t all = 0;
    for (uint8_t b : bytes)
        all += b != 0;
    EXPECT_EQ(all, nonZero) << "every other byte is zero";
}

TEST(PreferencesRecord, AStoredRecordIsTakenOnlyWhenSound)
{
    preferences_record defaults;
    prefs_set_defaults(defaults);
    uint8_t bytes[kPrefsRecordSize];
    prefs_to_bytes(defaults, bytes);
    bytes[648] = 2;    // units
    bytes[662] = 1;    // auto-select layer
    bytes[650] = 0;    // no days of kept recordings
    bytes[700] = 0x5A; // a byte no field here names
    preferences_record record;
    prefs_set_defaults(record);
    ASSERT_TRUE(prefs_from_bytes(record, bytes, sizeof bytes));
    EXPECT_EQ(record.units, 2);
    EXPECT_EQ(record.auto_select_layer, 1);
    uint8_t back[kPrefsRecordSize];
    prefs_to_bytes(record, back);
    EXPECT_EQ(back[650], 1) << "a stored 0 is raised to 1";
    EXPECT_EQ(back[700], 0x5A);
    EXPECT_EQ(back[648], 2);

    preferences_record untouched;
    prefs_set_defaults(untouched);
    bytes[0] = 8;
    EXPECT_FALSE(prefs_from_bytes(untouched, bytes, sizeof bytes)) << "version below 9";
    bytes[0] = 9;
    EXPECT_FALSE(prefs_from_bytes(untouched, bytes, sizeof bytes - 1));
    EXPECT_FALSE(prefs_from_bytes(untouched, nullptr, 0));
    EXPECT_EQ(untouched.units, 1);
}

TEST(PreferencesRecord, TheRasterCoresMemoryShareStaysInRange)
{
    preferences_record record;
    prefs_set_defaults(record);
    EXPECT_EQ(prefs_memory_share(record), 80);
    struct Case
    {
        uint32_t stored;
        int taken;
    };
    for (const Case c :
         {Case{50, 50}, Case{1, 1}, Case{100, 100}, Case{0, 80}, Case{101, 80}, Case{0xFFFFFFFF, 80}})
    {
        SCOPED_TRACE(c.stored);
        uint8_t bytes[kPrefsRecordSize];
        prefs_to_bytes(record, bytes);
        std::memcpy(bytes + 686, &c.stored, 4);
        preferences_record read;
        ASSERT_TRUE(prefs_from_bytes(read, bytes, sizeof bytes));
        EXPECT_EQ(prefs_memory_share(read), c.taken);
    }
}

namespace
{
// A run of the program's life in this process: user folders of its own,
// the application's resources and the headless framework loaded.
class Lifecycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = NewFolder("life");
        ASSERT_FALSE(folder.empty());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? value : "", value != nullptr});
        }
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        TestServices::Install();
        // The alerts these runs show are logged in the test's own folder
        // (the framework logs into the working folder).
        AlertUtilities::SetLogPath(folder + "/alert_log.txt");
        char here[4096];
        savedFolder = getcwd(here, sizeof here) ? here : "";
        ASSERT_EQ(chdir(folder.c_str()), 0);
        Platform::LoadApplicationResourceFolder(Platform::BundleResourcesFolder() + "/Resources");
        Halvane::Tavrin::UXBridge::LoadFramework(ProgramFolder(), "Ostrand", _AppServices(), stdout);
        ASSERT_NE(Halvane::Tavrin::UXBridge::sInstance, nullptr);
        reset_application_state();
    }
    void TearDown() override
    {
        for (short step = 1; step <= 69; ++step)
            set_startup_step_override(step, nullptr);
        core_entry_hooks = CoreEntryHooks();
        SetAlertMessageBox(nullptr);
        Platform::SetEventDriver(nullptr);
        Platform::UseRealTicks();
        Halvane::Tavrin::Events::MainDispatcher::SetHost(nullptr);
        finalize_application(true);
        reset_application_state();
        AlertUtilities::SetLogPath(std::string());
        if (!savedFolder.empty() && chdir(savedFolder.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << savedFolder;
        for (const Saved& s : saved)
            s.had ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    static const std::vector<std::wstring>& FrameworkLog()
    {
        return Halvane::Tavrin::UXBridge::sInstance->driver()->log();
    }
    struct Saved
    {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved;
    std::string folder;
    std::string savedFolder;
    CaughtAlerts alerts;
};

bool Fails()
{
    return false;
}
} // namespace

// The content folders cannot be made: alert 12, and start-up stops before
// the messaging bridge (step 7) and the splash screen (step 10).
TEST_F(Lifecycle, AContentFolderFailureShowsAlertTwelveFirst)
{
    std::ofstream(folder + "/a-file") << "in the way";
    setenv("XDG_DATA_HOME", (folder + "/a-file/data").c_str(), 1);
    EXPECT_FALSE(main_init2());
    EXPECT_EQ(startup_steps_run(), (std::vector<short>{1, 2, 3, 4, 5}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], w_to_utf8(GetListText(9876, 12)));
    EXPECT_FALSE(g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266);
}

// Start-up builds the framework's menu bar, whose items carry their
// commands, and finds the dynamic plug-in menu when plug-ins are in the
// edition; shut-down takes the menus away, and a second start-up in the
// same process builds them again.
TEST_F(Lifecycle, StartUpBuildsTheMenuBar)
{
    std::set<std::string> edition;
    staticFeaturesInitialize(edition);
    ASSERT_EQ(edition.count("Plugins"), 1u);
    std::set<std::string> withoutPlugins = edition;
    withoutPlugins.erase("Plugins");
    struct Run
    {
        const std::set<std::string>* features;
        SInt16 pluginMenu;
    };
    for (const Run run : {Run{&edition, 131}, Run{&withoutPlugins, -1}, Run{&edition, 131}})
    {
        SCOPED_TRACE(run.pluginMenu);
        Halvane::Tavrin::setFeaturesEnabled(*run.features);
        MenuIDPFloaters = 0;
        ASSERT_TRUE(main_init2());
        EXPECT_EQ(menu_bar_error(), "");
        struct Case
        {
            const char* command;
            MenuID menu;
        };
        for (const Case c : {Case{"MenuFile|Save", 128}, Case{"MenuFile|Quit", 128},
                             Case{"MenuEdit|Undo", 129}, Case{"MenuLayers|Dynamic_Plugins", 131}})
            EXPECT_EQ(uint32_t(Platform::MenuChoiceForCommand(c.command)) >> 16, uint32_t(c.menu))
                << c.command;
        EXPECT_EQ(MenuIDPFloaters, run.pluginMenu);
        // The bar's menus, the tool menu and the system Help menu.
        EXPECT_EQ(Platform::MenuList().size(), 8u);
        EXPECT_NE(GetMenuHandle(kHMHelpMenuID), nullptr);
        EXPECT_NE(cubic_weights_int, nullptr) << "the brushes' start built the cubic tables";
        EXPECT_TRUE(wacom_available) << "the input spooler's step looked for the tablet";
        Halvane::Tavrin::Framework::ResetSCKManager();
        // Shut-down also ends the image-browser bundle's instance.
        ASSERT_NE(Halvane::Tavrin::LeopardBundle::GetInstance(), nullptr);
        finalize_application(true);
        EXPECT_TRUE(Platform::MenuList().empty());
        EXPECT_TRUE(Halvane::Tavrin::Framework::SCKManagerFinished())
            << "shut-down finished the shortcut manager";
        EXPECT_EQ(Halvane::Tavrin::LeopardBundle::s_cocoaBundle, nullptr);
        Halvane::Tavrin::UXBridge::LoadFramework(ProgramFolder(), "Ostrand", _AppServices(), stdout);
    }
    Halvane::Tavrin::setFeaturesEnabled(edition);
}

// Start-up has finished only once the step after the menu update has run.
// Menu loading also inserts the tool menu (menu 9) among the hierarchical
// menus, hangs the bar from an empty root menu (-1, attributes 128) and
// binds the lists the program fills at run time to their menu items;
// shut-down takes the root and tool menus away. With the newer interface
// there is no tool menu.
TEST_F(Lifecycle, MenuLoadingMakesTheRootAndToolMenusAndBindsTheRunTimeLists)
{
    // A small 'MENU' 9: menu and both items on.
    const std::vector<uint8_t> tools = {0, 9,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0b111,
                                        5, 'T', 'o', 'o', 'l', 's', 5,   'B', 'r', 'u', 's', 'h', 0, 'B',
                                        0, 0,   6,   'E', 'r', 'a', 's', 'e', 'r', 0,   'E', 0,   0, 0};
    Platform::SetApplicationResource(FOUR_CHAR_CODE("MENU"), 9, tools.data(), tools.size());
    std::set<std::string> edition;
    staticFeaturesInitialize(edition);
    // This edition's features, the Help menu's among them.
    Halvane::Tavrin::setFeaturesEnabled(edition);
    // The lists live for the whole process, but an earlier test's shut-down
    // emptied the registry they are found in: register them again and let
    // this start-up bridge them afresh.
    struct Owned
    {
        Halvane::Tavrin::DataBinding::ListDataSource<short>* list;
        const char* name;
    };
    for (const Owned o : {Owned{&mWindowsMenuDS, "Window-Document-List-Datasource"},
                          Owned{&mTemplatesMenuDS, "Template-File-List-Datasource"},
                          Owned{&mCustomPalsMenuDS, "Custom-Palettes-List-Datasource"},
                          Owned{&mLayoutsMenuDS, "Layouts-List-Datasource"}})
    {
        o.list->setItemCommand("");
        Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->add(o.list);
        MenuHandleDatasource::clear(o.name);
    }
    auto& workspaces = Halvane::Tavrin::CWorkspaceManager::Instance().WorkspaceList();
    workspaces.setItemCommand("");
    Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->add(&workspaces);
    MenuHandleDatasource::clear("Workspace-Menu-List-Datasource");
    for (const Owned o : {Owned{&StrokesMenuDS(), "Strokes-List-Datasource"},
                          Owned{&AquireMenuDS(), "Aquire-Plugins-List-Datasource"},
                          Owned{&ExportMenuDS(), "Export-Plugins-List-Datasource"}})
    {
        o.list->setItemCommand("");
        Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->add(o.list);
        MenuHandleDatasource::clear(o.name);
    }
    Halvane::Tavrin::Framework::ResetSCKManager();
    ASSERT_TRUE(main_init2());

    ASSERT_NE(tool_menu, nullptr);
    EXPECT_EQ(GetMenuHandle(9), tool_menu);
    EXPECT_TRUE(Platform::IsHierarchicalMenu(tool_menu));
    EXPECT_EQ(CountMenuItems(tool_menu), 2);
    EXPECT_FALSE(Platform::IsHierarchicalMenu(GetMenuHandle(128))) << "the bar's menus are not hierarchical";
    MenuRef root = AcquireRootMenu();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetMenuID(root), -1);
    EXPECT_EQ(GetMenuAttributes(root), 128u);
    EXPECT_EQ(CountMenuItems(root), 0);

    // Each list, the menu item it is shown at, the command its items run,
    // how a choice acts (2 selects, 3 flips the check mark).
    struct Bound
    {
        const char* list;
        const char* menu;
        const char* command;
        int type;
    };
    const Bound bound[] = {
        {"Window-Document-List-Datasource", "MenuWindow|Window", "MenuWindow|SetCurrentImage", 2},
        {"Template-File-List-Datasource", "MenuFile|Open_Template", "MenuFile|Template_Click", 2},
        {"Custom-Palettes-List-Datasource", "MenuWindow|Custom_Palette", "MenuWindow|ToggleCustomPalette", 3},
        {"Workspace-Menu-List-Datasource", "MenuWorkspace|Workspace", "MenuWorkspace|Default", 2},
        {"Layouts-List-Datasource", "MenuWindow|Arrange_Palettes", "MenuWindow|Layout_Click", 2}};
    // The lists bound before those, in menu loading's order; the menu bar
    // of this edition shows none of them yet.
    const Bound earlier[] = {
        {"Strokes-List-Datasource", "MenuBrushPalette|Strokes", "MenuBrushPalette|Stroke_Click", 2},
        {"Aquire-Plugins-List-Datasource", "MenuFile|Acquire", "MenuFile|ClickAcquire", 2},
        {"Export-Plugins-List-Datasource", "MenuFile|Export", "MenuFile|ClickExport", 2}};
    std::vector<std::string> announced;
    for (const Bound& b : earlier)
    {
        SCOPED_TRACE(b.list);
        EXPECT_TRUE(MenuHandleDatasource::isBridged(b.list));
        EXPECT_EQ(MenuHandleDatasource::typeOf(b.list), b.type);
        announced.push_back(b.menu);
    }
    EXPECT_EQ(StrokesMenuDS().getItemCommand(), "MenuBrushPalette|Stroke_Click");
    EXPECT_EQ(AquireMenuDS().getItemCommand(), "MenuFile|ClickAcquire");
    EXPECT_EQ(ExportMenuDS().getItemCommand(), "MenuFile|ClickExport");
    // The thumbnail modes were read, the Help menu filled and the plug-in
    // host's basic suite made ready.
    EXPECT_TRUE(CThumbListSettings::GetThumbListSettings().SettingsRead());
    MenuRef help = GetMenuHandle(kHMHelpMenuID);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Halvane::Tavrin::Events::help_menu, help);
    EXPECT_EQ(CountMenuItems(help), 8);
    EXPECT_EQ(Halvane::Tavrin::Events::g_HelpMenuMap.size(), 5u);
    EXPECT_EQ(gBasicSuite.AcquireSuite, &fdkAcquireSuite);
    for (const Bound& b : bound)
    {
        SCOPED_TRACE(b.list);
        auto* list = dynamic_cast<Halvane::Tavrin::DataBinding::IListDataSource*>(
            Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(std::string(b.list)));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getItemCommand(), b.command);
        EXPECT_EQ(MenuHandleDatasource::typeOf(b.list), b.type);
        EXPECT_NE(Platform::MenuChoiceForCommand(b.menu), 0) << "the bar has the item the list is shown at";
        announced.push_back(b.menu);
    }
    EXPECT_EQ(Halvane::Tavrin::Framework::AnnouncedMenus(), announced);
    EXPECT_TRUE(display_annotations);
    EXPECT_TRUE(Halvane::Tavrin::CWorkspaceManager::Instance().IsInitialized());

    // Choosing the second custom palette flips its check and nothing else.
    mCustomPalsMenuDS.addBack(0, L"MenuFile|(-");
    mCustomPalsMenuDS.addBack(0, L"Mine");
    MenuHandleDatasource::onCommand("Custom-Palettes-List-Datasource", 2);
    EXPECT_FALSE(mCustomPalsMenuDS.getIsEnabledAtIndex(1));
    EXPECT_TRUE(mCustomPalsMenuDS.getIsEnabledAtIndex(0));
    EXPECT_EQ(mCustomPalsMenuDS.getSelectedIndex(), Halvane::Tavrin::DataBinding::kNoSelection);
    mCustomPalsMenuDS.clear();

    finalize_application(true);
    EXPECT_EQ(tool_menu, nullptr);
    EXPECT_EQ(AcquireRootMenu(), nullptr);
    EXPECT_TRUE(Platform::MenuList().empty());
    // Shut-down wrote back the thumbnail modes it read.
    for (int16_t id : {1, 2})
    {
        std::vector<uint8_t> mode;
        std::string name;
        ASSERT_TRUE(TavrinSettings::GetByOstAndId(CThumbListSettings::kRecordType, id, mode, &name)) << id;
        EXPECT_EQ(mode, (std::vector<uint8_t>{1, 0, 0, 0}));
        EXPECT_EQ(name, "TRTS");
    }

    // The newer interface has no tool menu; a start-up without the
    // resource has none either.
    reset_application_state();
    Halvane::Tavrin::UXBridge::LoadFramework(ProgramFolder(), "Ostrand", _AppServices(), stdout);
    std::set<std::string> newer = edition;
    newer.insert("Radidezu-UI");
    Halvane::Tavrin::setFeaturesEnabled(newer);
    ASSERT_TRUE(main_init2());
    EXPECT_EQ(tool_menu, nullptr);
    EXPECT_EQ(GetMenuHandle(9), nullptr);
    EXPECT_NE(AcquireRootMenu(), nullptr);
    finalize_application(true);
    Halvane::Tavrin::setFeaturesEnabled(edition);
    Platform::RemoveApplicationResource(FOUR_CHAR_CODE("MENU"), 9);
}

// Start-up bounds window drags by the desktop less 4 on every side and lets
// plain window objects reach the cursor code.
TEST_F(Lifecycle, StartUpSetsTheDragLimitsAndTheWindowCursor)
{
    dragLimitRect = Rect{0, 0, 0, 0};
    SetWindowCursorHook(nullptr);
    ASSERT_TRUE(main_init2());
    const Rect desktop = desktop_bounds();
    EXPECT_EQ(dragLimitRect.top, desktop.top + 4);
    EXPECT_EQ(dragLimitRect.left, desktop.left + 4);
    EXPECT_EQ(dragLimitRect.bottom, desktop.bottom - 4);
    EXPECT_EQ(dragLimitRect.right, desktop.right - 4);

    window_obj head{};
    blessD(&head, kPlainObjectKind);
    head.InitQueue(&head, &head);
    window_obj* const savedList = windows;
    windows = &head;
    window_obj object{};
    blessD(&object, kWindowObjectKind);
    WindowRef window = NewHeadlessWindow(Rect{100, 100, 200, 200}, "plain");
    object.Init(&object, window);
    CCursor::set_cursor(CCursor::kBusy);
    const uint32_t before = CCursor::changes();
    EventRecord event{};
    object.track_cursor(&object, &event);
    EXPECT_EQ(CCursor::changes(), before + 1);
    EXPECT_NE(CCursor::current(), CCursor::kBusy);
    object.Destroy(&object);
    DisposeWindow(window);
    windows = savedList;
}

// Start-up brings back the grid the last run saved with its settings.
TEST_F(Lifecycle, StartUpRestoresTheSavedGrid)
{
    TavrinSettings::SetFilePath(folder + "/Settings.dat");
    grid_def& grid = *global_grid_data();
    const grid_def initial = grid;
    grid.h_spacing = 37.5f;
    grid.grid_type = 3;
    ASSERT_TRUE(save_grid_settings());
    grid = initial;
    ASSERT_TRUE(main_init2());
    EXPECT_EQ(global_grid_read()->h_spacing, 37.5f);
    EXPECT_EQ(global_grid_read()->grid_type, 3);
    grid = initial;
    TavrinSettings::SetFilePath(std::string());
}

TEST_F(Lifecycle, TheStartedUpFlagIsSetOnlyAfterStepFiftyFour)
{
    struct Case
    {
        short failing;
        bool startedUp;
    };
    for (const Case c : {Case{54, false}, Case{56, true}})
    {
        SCOPED_TRACE(c.failing);
        g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266 = false;
        set_startup_step_override(c.failing, Fails);
        EXPECT_FALSE(main_init2());
        EXPECT_EQ(startup_steps_run().back(), c.failing);
        EXPECT_EQ(g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266, c.startedUp);
        EXPECT_TRUE(alerts.texts.empty()) << "steps without an alert fail silently";
        set_startup_step_override(c.failing, nullptr);
        finalize_application(true);
        Halvane::Tavrin::UXBridge::LoadFramework(ProgramFolder(), "Ostrand", _AppServices(), stdout);
    }
    ASSERT_TRUE(main_init2());
    EXPECT_EQ(startup_steps_run().size(), 69u);
    EXPECT_TRUE(g_bHasTavrinEvenFinishedStartingUp_Tvrn00036266);
    bool loaded = false;
    for (const std::wstring& line : FrameworkLog())
        loaded = loaded || line == L"message: application-loaded";
    EXPECT_TRUE(loaded);
}

// The background recording is the scripting feature's: without it start-up
// runs all the same and records nothing.
TEST_F(Lifecycle, WithoutScriptingNoBackgroundRecordingStarts)
{
    std::set<std::string> edition;
    staticFeaturesInitialize(edition);
    std::set<std::string> withoutScripting = edition;
    withoutScripting.erase("Scripting");
    auto library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("life");
    struct Case
    {
        const std::set<std::string>* features;
        bool recording;
    };
    for (const Case c : {Case{&withoutScripting, false}, Case{&edition, true}})
    {
        SCOPED_TRACE(c.recording);
        always_recording_enabled = true;
        Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());
        Halvane::Tavrin::setFeaturesEnabled(*c.features);
        ASSERT_TRUE(main_init2());
        EXPECT_EQ(startup_steps_run().size(), 69u);
        EXPECT_EQ(always_chan != nullptr, c.recording);
        terminate_scripts();
        always_recording_enabled = false;
        kill_all_sessions();
        Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
        finalize_application(true);
        Halvane::Tavrin::UXBridge::LoadFramework(ProgramFolder(), "Ostrand", _AppServices(), stdout);
    }
    Halvane::Tavrin::setFeaturesEnabled(edition);
}

TEST_F(Lifecycle, ReportErrorShowsTheStringTableEntryOfItsCode)
{
    for (short code : {short(0), short(-108)})
    {
        ReportError(code);
        ASSERT_FALSE(FrameworkLog().empty());
        EXPECT_EQ(FrameworkLog().back(), L"alert 1: Str#|1_" + std::to_wstring(code));
    }
}

// The quit check saves the settings records once; a second request after
// it has completed quits at once without saving again.
TEST_F(Lifecycle, ASecondQuitReturnsTrueWithoutSavingAgain)
{
    TavrinSettings::SetFilePath(folder + "/Settings.dat");
    prefs_set_defaults(prefs);
    prefs.units = 2;
    Halvane::Tavrin::Events::can_quit = false;
    EXPECT_FALSE(quit_check()) << "refused while a dispatch runs";
    EXPECT_FALSE(gDoneTavrin);
    Halvane::Tavrin::Events::can_quit = true;
    ASSERT_TRUE(quit_check());
    EXPECT_TRUE(gDoneTavrin);
    std::vector<uint8_t> record;
    std::string name = "x";
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kTRPF, 2, record, &name));
    EXPECT_EQ(record.size(), 714u);
    EXPECT_EQ(name, "");
    EXPECT_EQ(record[648], 2);
    ASSERT_TRUE(TavrinSettings::GetByOstAndId(kUNPR, 0, record, &name));
    EXPECT_EQ(record.size(), 1u);
    EXPECT_EQ(name, "Undo Max Level");
    EXPECT_TRUE(restore_grid_settings()) << "the grid settings were saved with the other records";

    std::remove((folder + "/Settings.dat").c_str());
    gDoneTavrin = false;
    Halvane::Tavrin::Events::can_quit = true;
    EXPECT_TRUE(quit_check());
    EXPECT_TRUE(gDoneTavrin);
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 2, record)) << "nothing saved the second time";
    TavrinSettings::SetFilePath(std::string());
}

// Shut-down ends the spooler and the content libraries it owns: nothing of
// one run is left for the next start-up to find.
TEST_F(Lifecycle, ShutDownEndsTheSpoolerAndTheContentLibraries)
{
    using Halvane::Tavrin::Content::ColorSetLibrary;
    using Halvane::Tavrin::Content::ScriptLibrary;
    ASSERT_NE(CSpooler::getInstance(), nullptr);
    ColorSetLibrary::Add(std::make_unique<ColorSetLibrary>("Shut-down Colours"));
    ASSERT_TRUE(ColorSetLibrary::SwitchTo("Shut-down Colours"));
    ScriptLibrary* scripts = ScriptLibrary::Open("Shut-down Scripts");
    ScriptLibrary::SetCurrent(scripts);
    const short number = scripts->MakeNewScriptHeader();
    ASSERT_GT(number, 0);
    ASSERT_NE(ScriptLibrary::GetItemByScriptNo(number), nullptr);

    finalize_application(true);
    EXPECT_EQ(CSpooler::mpInstance, nullptr);
    EXPECT_EQ(ColorSetLibrary::Current(), nullptr);
    EXPECT_FALSE(ColorSetLibrary::SwitchTo("Shut-down Colours"));
    EXPECT_EQ(ScriptLibrary::Current(), nullptr);
    EXPECT_EQ(ScriptLibrary::GetItemByScriptNo(number), nullptr);
}

// A quit whose close question is cancelled stops before anything is
// saved: no settings record is written and the quit flag stays clear.
TEST_F(Lifecycle, ACancelledCloseQuestionWritesNoSettings)
{
    TavrinSettings::SetFilePath(folder + "/Settings.dat");
    canvas* doc = new_file(4, 3, 72.0, 1, 1, 0xFFFFFF);
    ASSERT_NE(doc, nullptr);
    doc->changed = true;
    const auto ask = open_documents_host.ask_save_changes;
    open_documents_host.ask_save_changes = [](canvas*) { return 3; };
    Halvane::Tavrin::Events::can_quit = true;
    EXPECT_FALSE(quit_check());
    EXPECT_FALSE(gDoneTavrin);
    EXPECT_FALSE(Halvane::Tavrin::Events::were_done);
    std::vector<uint8_t> record;
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 2, record));
    EXPECT_FALSE(TavrinSettings::GetByOstAndId(kUNPR, 0, record));
    open_documents_host.ask_save_changes = ask;
    doc->changed = false;
    EXPECT_TRUE(close_document(doc, false)); // which also disposes it
    TavrinSettings::SetFilePath(std::string());
}

// Quitting is refused, silently and with nothing saved, while auto-painting
// plays, a movie plays or a mosaic is being laid. After a completed quit
// only the auto-painting refusal still comes first.
TEST_F(Lifecycle, QuitIsRefusedWhileSomethingPlaysOrAMosaicIsLaid)
{
    TavrinSettings::SetFilePath(folder + "/Settings.dat");
    struct Case
    {
        const char* what;
        bool* flag;
        bool refusedAfterQuitting;
    };
    const Case cases[] = {
        {"auto-painting", &gAutopaintingPlaying, true},
        {"movie", &movie_playing, false},
        {"mosaic", &doing_mosaic, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        reset_application_state();
        *c.flag = true;
        Halvane::Tavrin::Events::can_quit = true;
        EXPECT_FALSE(quit_check());
        EXPECT_FALSE(gDoneTavrin);
        EXPECT_FALSE(Halvane::Tavrin::Events::were_done);
        std::vector<uint8_t> record;
        EXPECT_FALSE(TavrinSettings::GetByOstAndId(kTRPF, 2, record)) << "nothing saved";
        EXPECT_TRUE(alerts.texts.empty()) << "no message";

        Halvane::Tavrin::Events::were_done = true;
        EXPECT_EQ(quit_check(), !c.refusedAfterQuitting);
        EXPECT_EQ(gDoneTavrin, !c.refusedAfterQuitting);
        *c.flag = false;
    }
    reset_application_state();
    Halvane::Tavrin::Events::can_quit = true;
    EXPECT_TRUE(quit_check()) << "nothing holds the quit any more";
    TavrinSettings::SetFilePath(std::string());
}

namespace
{
// Counts the loop's waits that found no event; ends the loop after `limit`.
struct CountingDriver : Platform::EventDriver
{
    int pumps = 0;
    int limit = 3;
    bool meterShownAtPump = false;
    bool Pump(UInt32) override
    {
        meterShownAtPump = meterShownAtPump || ProgressMeter::Current().shown;
        if (++pumps >= limit)
            gDoneTavrin = true;
        return false;
    }
};
} // namespace

TEST_F(Lifecycle, AQuitFlagAlreadySetMeansNoWait)
{
    Platform::UseVirtualTicks(1000);
    CountingDriver driver;
    Platform::SetEventDriver(&driver);
    gDoneTavrin = true;
    run_event_loop();
    EXPECT_EQ(driver.pumps, 0);
}

// A menu update asks for a redraw of the menu bar; the loop makes it once
// before its next wait.
TEST_F(Lifecycle, TheLoopRedrawsTheMenuBarOnceWhenAsked)
{
    Platform::UseVirtualTicks(1000);
    CountingDriver driver;
    driver.limit = 1;
    Platform::SetEventDriver(&driver);
    for (const bool asked : {false, true})
    {
        SCOPED_TRACE(asked);
        gDoneTavrin = false;
        driver.pumps = 0;
        Halvane::Tavrin::Events::need_DrawMenuBar = asked;
        const unsigned long before = Platform::MenuBarDrawCount();
        run_event_loop();
        EXPECT_EQ(Platform::MenuBarDrawCount() - before, asked ? 1u : 0u);
        EXPECT_FALSE(Halvane::Tavrin::Events::need_DrawMenuBar);
    }
}

// A progress meter left open never holds the loop: the meter ends when
// control is back in the loop, and the loop waits and dispatches as ever.
TEST_F(Lifecycle, AMeterLeftOpenNeitherSpinsNorStopsTheLoop)
{
    Platform::UseVirtualTicks(1000);
    CountingDriver driver;
    Platform::SetEventDriver(&driver);
    wk_start("left open");
    ASSERT_TRUE(ProgressMeter::Current().shown);
    run_event_loop();
    EXPECT_EQ(driver.pumps, 3);
    EXPECT_FALSE(driver.meterShownAtPump);
    EXPECT_FALSE(ProgressMeter::Current().shown);
}

TEST(EventLoop, ReselectNeedsADocumentWithPathsOrASelection)
{
    canvas* const before = canvas::main_buffer;
    canvas::main_buffer = nullptr;
    EXPECT_FALSE(can_reselect()) << "no document";

    canvas doc(false);
    canvas::main_buffer = &doc;
    frisket* path = newfrisket(3);
    ASSERT_NE(path, nullptr);
    struct Case
    {
        const char* what;
        bool paths, rendered, active, expected;
    };
    const Case cases[] = {
        {"nothing kept", false, false, false, false},
        {"a rendered selection mask", false, true, false, true},
        {"paths without the selection flag", true, false, false, true},
        {"paths and the mask", true, true, false, true},
        {"a selection in force blocks it", true, true, true, false},
        {"active with paths alone", true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.paths)
            insqueue(&doc.selection_paths, &path->link);
        doc.selection_rendered = c.rendered;
        doc.selection_active = c.active;
        EXPECT_EQ(can_reselect(), c.expected);
        if (c.paths)
            remqueue(&path->link);
    }
    freefrisket(path);
    canvas::main_buffer = before;
}

TEST_F(Lifecycle, WithNoWindowTheTrackingRegionIsTheDesktop)
{
    tracking_rgn = NewRgn();
    outRgn = NewRgn();
    // Start-up makes the measured main monitor the desktop.
    Platform::SetDesktopRects({desktop_bounds()});
    window_obj head{};
    blessD(&head, kPlainObjectKind);
    head.InitQueue(&head, &head);
    windows = &head;
    set_tracking_region(Point{10, 10});
    const Rect desk = desktop_bounds();
    EXPECT_TRUE(PtInRgn(Point{desk.top, desk.left}, tracking_rgn));
    EXPECT_TRUE(PtInRgn(Point{int16_t(desk.bottom - 1), int16_t(desk.right - 1)}, tracking_rgn));
    EXPECT_FALSE(PtInRgn(Point{desk.bottom, desk.right}, tracking_rgn));
    windows = nullptr;
    Platform::SetDesktopRects({Rect{0, 0, 1080, 1920}});
}

namespace
{
// Window objects whose cursor-region operation answers a fixed value with
// a fixed local rectangle, and counts how often it was asked.
struct RegionWindow
{
    window_obj object{};
    Rect local{};
    int16_t answer = 0;
    int asked = 0;
    bool askedForOwnWindow = false;
    Point askedAt{0, 0};
};
std::vector<RegionWindow*> gRegionWindows;

int16_t AnswerRegion(window_obj* self, Point where, bool own, OpaqueRgnHandle** region)
{
    for (RegionWindow* w : gRegionWindows)
        if (&w->object == self)
        {
            ++w->asked;
            w->askedForOwnWindow = own;
            w->askedAt = where;
            RectRgn(*region, &w->local);
            return w->answer;
        }
    return 0;
}
} // namespace

// Each window says where the cursor keeps its shape: a region to leave out
// of the desktop (1) or the whole tracking region (2), in its own
// coordinates; windows nobody can see are not asked.
TEST_F(Lifecycle, TheTrackingRegionIsTheDesktopLessTheWindowsRegionsOrOneWindowsAlone)
{
    tracking_rgn = NewRgn();
    outRgn = NewRgn();
    outRectRgn = NewRgn();
    Platform::SetDesktopRects({Rect{0, 0, 768, 1024}});
    window_obj head{};
    blessD(&head, kPlainObjectKind);
    head.InitQueue(&head, &head);
    windows = &head;

    RegionWindow first, second, hidden;
    gRegionWindows = {&first, &second, &hidden};
    struct Made
    {
        RegionWindow* w;
        Rect content;
    } made[] = {
        {&first, {100, 100, 300, 300}}, {&second, {400, 500, 600, 700}}, {&hidden, {50, 800, 150, 900}}};
    for (Made& m : made)
    {
        m.w->object.window = NewHeadlessWindow(m.content, "region");
        m.w->object.cursor_region = AnswerRegion;
        m.w->object.open = 1;
        head.InsQueue(&head, head.prev, &m.w->object);
    }
    HideWindow(hidden.object.window);
    first.local = Rect{0, 0, 50, 50};    // global (100..150, 100..150)
    second.local = Rect{10, 10, 20, 20}; // global (410..420, 510..520)
    first.answer = 1;
    second.answer = 1;
    hidden.answer = 2;

    set_tracking_region(Point{120, 130}); // v 120, h 130: inside the first window
    EXPECT_EQ(hidden.asked, 0) << "a window with an empty visible region is not asked";
    EXPECT_TRUE(first.askedForOwnWindow);
    EXPECT_FALSE(second.askedForOwnWindow);
    EXPECT_EQ(first.askedAt.h, 30) << "the point in the window's own coordinates";
    EXPECT_EQ(first.askedAt.v, 20);
    EXPECT_FALSE(PtInRgn(Point{120, 120}, tracking_rgn)) << "the first window's region is left out";
    EXPECT_FALSE(PtInRgn(Point{415, 515}, tracking_rgn)) << "and the second's";
    EXPECT_TRUE(PtInRgn(Point{160, 120}, tracking_rgn)) << "the rest of the first window";
    EXPECT_TRUE(PtInRgn(Point{700, 1000}, tracking_rgn)) << "the rest of the desktop";
    EXPECT_FALSE(PtInRgn(Point{768, 10}, tracking_rgn)) << "nothing past the desktop";

    // A window answering 2: its region alone, and no later window is asked.
    first.answer = 2;
    second.asked = 0;
    set_tracking_region(Point{120, 130});
    EXPECT_EQ(second.asked, 0);
    EXPECT_TRUE(PtInRgn(Point{120, 120}, tracking_rgn));
    EXPECT_FALSE(PtInRgn(Point{700, 1000}, tracking_rgn));

    // Nobody answering: the whole desktop.
    first.answer = 0;
    second.answer = 0;
    set_tracking_region(Point{5, 5});
    EXPECT_TRUE(EqualRgn(tracking_rgn, GetGrayRgn()));

    for (Made& m : made)
        DisposeWindow(m.w->object.window);
    gRegionWindows.clear();
    windows = nullptr;
    Platform::SetDesktopRects({Rect{0, 0, 1080, 1920}});
    free_event_loop_state();
}

// Ending scripting ends the background recording, storing its script.
TEST_F(Lifecycle, EndingScriptingStoresTheBackgroundRecording)
{
    auto library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("life");
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());
    always_recording_enabled = false;
    start_always_recording();
    EXPECT_EQ(always_chan, nullptr) << "the switch is off";
    always_recording_enabled = true;
    start_always_recording();
    ASSERT_NE(always_chan, nullptr);
    const short number = always_chan->script_no;
    terminate_scripts();
    EXPECT_EQ(always_chan, nullptr);
    EXPECT_FALSE(full_recording);
    EXPECT_GT(library->GetScriptSize(number), 0) << "the recording was kept";

    // A user's recording and a paused playback: only the recording ends.
    rec_chan = start_recording_session(false);
    ASSERT_NE(rec_chan, nullptr);
    const short recorded = rec_chan->script_no;
    full_recording = true;
    play_paused = true;
    terminate_scripts();
    EXPECT_FALSE(full_recording);
    EXPECT_EQ(rec_chan, nullptr);
    EXPECT_GT(library->GetScriptSize(recorded), 0);
    EXPECT_TRUE(play_paused) << "the paused playback is left alone";
    play_paused = false;
    always_recording_enabled = false;
    kill_all_sessions();
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
}

namespace
{
size_t PaintedPixels(canvas* document)
{
    size_t painted = 0;
    std::vector<uint32_t> row(size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
    {
        document->pd.database()->pb_get(y, 0, document->width, row.data());
        for (uint32_t p : row)
            painted += (p & 0xFFFFFFu) != 0xFFFFFFu;
    }
    return painted;
}
} // namespace

// After start-up a played "variant" line finds the shipped variant, the
// stroke lines paint through the engine into an undo entry of their own, and
// ending scripting in the middle of the stroke ends it: its entry is closed
// and undoing it brings the white paper back.
TEST_F(Lifecycle, AfterStartUpAPlayedStrokePaintsIsEndedAndUndone)
{
    ASSERT_TRUE(main_init2());
    canvas* doc = make_picture(64, 48, TZkStringUTF8("stroke"), 0x00FFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    auto library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("life");
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());

    // No "stroke_end": the script stops in the middle of its stroke.
    std::string text = "variant \"Acceptance Brushes\" \"Acceptance\" \"Round Cover\"\nstroke_start\n";
    for (int i = 0; i < 20; ++i)
        text += "pnt x " + std::to_string(8 + 2 * i) + ".00 y 24.00 time " + std::to_string(100 + i) +
                " prs 0.80 tlt 0.50 brg 0.50 whl 0.00 rot 0.00\n";
    session_channel* channel = token_start(kLibraryChannel, 0);
    ASSERT_NE(channel, nullptr);
    FILE* stream = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(text_stream_to_session(channel, stream));
    std::fclose(stream);
    rec_token_direct(channel, 0);
    const short number = channel->script_no;
    token_end(channel);
    session_free(channel);

    ASSERT_TRUE(playback_init(number, 1));
    // The variant, the stroke's start and its samples (the reader packs
    // the "pnt" lines into one token); the end of the script is not played.
    for (int step = 0; step < 3 && isFullPlayback(); ++step)
        handleScriptStepEvent();
    ASSERT_NE(global_pbs, nullptr);
    EXPECT_TRUE(global_pbs->stroke_open);
    EXPECT_GT(PaintedPixels(doc), size_t(50)) << "the stroke painted hardly anything";
    EXPECT_NE(open_undo_entry(doc), nullptr) << "the stroke paints into an open undo entry";

    terminate_scripts();
    EXPECT_FALSE(isFullPlayback());
    EXPECT_EQ(open_undo_entry(doc), nullptr) << "ending scripting closes the stroke's entry";
    const size_t painted = PaintedPixels(doc);
    undo(false);
    EXPECT_EQ(PaintedPixels(doc), 0u)
        << "undo left " << PaintedPixels(doc) << " of " << painted << " painted pixels";

    kill_all_sessions();
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
    canvas_main_buffer = nullptr;
    doc->Dispose();
}

namespace
{
// Plays a "Round Cover" stroke along row 24 of doc; between the variant and
// the stroke, between(): the stroke's brush may be changed there.
template <class Between> void PlayStroke(Between between)
{
    auto library = std::make_unique<Halvane::Tavrin::Content::ScriptLibrary>("life");
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(library.get());
    std::string text = "variant \"Acceptance Brushes\" \"Acceptance\" \"Round Cover\"\nstroke_start\n";
    for (int i = 0; i < 20; ++i)
        text += "pnt x " + std::to_string(8 + 2 * i) + ".00 y 24.00 time " + std::to_string(100 + i) +
                " prs 0.80 tlt 0.50 brg 0.50 whl 0.00 rot 0.00\n";
    text += "stroke_end\n";
    session_channel* channel = token_start(kLibraryChannel, 0);
    ASSERT_NE(channel, nullptr);
    FILE* stream = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(text_stream_to_session(channel, stream));
    std::fclose(stream);
    rec_token_direct(channel, 0);
    const short number = channel->script_no;
    token_end(channel);
    session_free(channel);
    ASSERT_TRUE(playback_init(number, 1));
    handleScriptStepEvent(); // the variant
    between();
    for (int step = 0; step < 8 && isFullPlayback(); ++step)
        handleScriptStepEvent();
    terminate_scripts();
    kill_all_sessions();
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
}

// Pixels of a red tint: only a nozzle of red elements paints them.
std::vector<Point> RedPixels(canvas* document)
{
    std::vector<Point> red;
    std::vector<uint32_t> row(size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y)
    {
        document->pd.database()->pb_get(y, 0, document->width, row.data());
        for (int16_t x = 0; x < document->width; ++x)
        {
            const uint32_t p = row[size_t(x)];
            if (int(p >> 16 & 0xFF) > int(p >> 8 & 0xFF) + 64)
                red.push_back(Point{y, x});
        }
    }
    return red;
}
// A white document painted by one stroke of an image hose whose nozzle
// holds four red elements of 6 x 6, each at its own size, laid at the
// given angle; the nozzle and both pictures go when it ends.
struct HoseStroke
{
    canvas* doc = nullptr;
    canvas* source = nullptr;

    bool Paint(float angle)
    {
        doc = make_picture(48, 64, TZkStringUTF8("hose"), 0x00FFFFFF, false, false);
        source = make_picture(12, 12, TZkStringUTF8("nozzle"), 0x00FF0000, false, false);
        if (!doc || !source)
            return false;
        canvas_main_buffer = doc;
        Halvane::Tavrin::Content::Nozzle nozzle;
        nozzle.source = source;
        nozzle.cols = 2;
        nozzle.item_width = nozzle.item_height = 6;
        nozzle.rank_1_items = 4;
        nozzle.index_rank = 1;
        if (!nozzle.Install())
            return false;
        PlayStroke(
            [angle]
            {
                bdef.stroke_type = kStrokeImageHose;
                bdef.radius = 3.0f;
                bdef.min_radius_fraction = 1.0f;
                bdef.base_angle = angle;
                bdef.angle_animator = kAnimatorNone;
            });
        return true;
    }
    ~HoseStroke()
    {
        Halvane::Tavrin::Content::UninstallNozzle();
        canvas_main_buffer = nullptr;
        if (doc)
            doc->Dispose();
        if (source)
            source->Dispose();
    }
};
} // namespace

// A stroke of an image hose variant paints the current nozzle's elements
// through the ordinary stroke path: the engine is handed the nozzle at each
// dab. Elements of 6 x 6 at their own size (the variant's size is one
// element) are copied upright, centred on the stroke's row.
TEST_F(Lifecycle, AnImageHoseStrokePaintsTheCurrentNozzlesElements)
{
    ASSERT_TRUE(main_init2());
    HoseStroke hose;
    ASSERT_TRUE(hose.Paint(0.0f));
    canvas* doc = hose.doc;
    const std::vector<Point> red = RedPixels(doc);
    EXPECT_GT(red.size(), size_t(100)) << "the stroke placed hardly any element";
    for (const Point& p : red)
        ASSERT_TRUE(p.v >= 21 && p.v <= 27) << "an element pixel at row " << p.v;
}

// A turned element is sampled from the nozzle between its pixels: it
// paints the element's colours, never the black of a read that answered
// nothing.
TEST_F(Lifecycle, ATurnedImageHoseElementPaintsItsColours)
{
    ASSERT_TRUE(main_init2());
    HoseStroke hose;
    ASSERT_TRUE(hose.Paint(30.0f));
    canvas* doc = hose.doc;
    EXPECT_GT(RedPixels(doc).size(), size_t(100)) << "the stroke placed hardly any element";
    std::vector<uint32_t> row(size_t(doc->width));
    size_t dark = 0;
    for (int16_t y = 0; y < doc->height; ++y)
    {
        doc->pd.database()->pb_get(y, 0, doc->width, row.data());
        for (uint32_t p : row)
            dark += (p >> 16 & 0xFF) < 128;
    }
    EXPECT_EQ(dark, 0u) << "pixels painted dark by the turned elements";
}

namespace
{
// The pixel at (row, column) of the document's canvas.
uint32_t PixelAt(canvas* document, int16_t row, int16_t column)
{
    uint32_t p = 0;
    document->pd.database()->pb_get(row, column, 1, &p);
    return p;
}
} // namespace

// A variant with stroke attributes paints its stroke into a private layer
// merged at the stroke's end: the stroke is blended once at its stroke
// opacity however many dabs overlap, the private layer is gone, and one
// undo brings the paper back.
TEST_F(Lifecycle, AStrokeWithStrokeAttributesIsBlendedOnceAndUndoneAsOne)
{
    ASSERT_TRUE(main_init2());
    canvas* plain = make_picture(64, 48, TZkStringUTF8("plain"), 0x00FFFFFF, false, false);
    ASSERT_NE(plain, nullptr);
    canvas_main_buffer = plain;
    PlayStroke([] { bdef.use_stroke_attributes = false; });
    const uint32_t full = PixelAt(plain, 24, 30);
    ASSERT_NE(full & 0xFFFFFF, 0xFFFFFFu) << "the plain stroke left the middle of its row white";
    canvas_main_buffer = nullptr;
    plain->Dispose();

    canvas* doc = make_picture(64, 48, TZkStringUTF8("buddy"), 0x00FFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    canvas_main_buffer = doc;
    PlayStroke(
        []
        {
            bdef.use_stroke_attributes = true;
            bdef.merge_mode = 0;
            bdef.stroke_opacity = 0.5f;
        });
    EXPECT_FALSE(mTemporalBuddy.IsBuddyActive());
    EXPECT_TRUE(emptyqueue(&doc->members)) << "the private layer outlived its stroke";
    const uint32_t half = PixelAt(doc, 24, 30);
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int f = int(full >> shift & 0xFF), h = int(half >> shift & 0xFF);
        EXPECT_NEAR(h, (255 + f) / 2, 2) << "channel at bit " << shift;
    }
    EXPECT_EQ(open_undo_entry(doc), nullptr);
    undo(false);
    EXPECT_EQ(PaintedPixels(doc), 0u) << "undo left paint of the merged stroke";

    bdef.use_stroke_attributes = false;
    canvas_main_buffer = nullptr;
    doc->Dispose();
}

namespace
{
std::vector<std::string> gTracked;

void TrackedFirst(BrushSavePnt* s, int16_t modifiers)
{
    gTracked.push_back("first " + std::to_string(s->x >> 16) + "," + std::to_string(s->y >> 16) + " " +
                       std::to_string(modifiers));
}
void TrackedNext(BrushSavePnt* s)
{
    gTracked.push_back("next " + std::to_string(s->x >> 16) + "," + std::to_string(s->y >> 16));
}
void TrackedEnd()
{
    gTracked.push_back("end");
}
} // namespace

// Start-up installs the pyramid release of nozzle pictures and the plug-in
// host's own members of the brush suite: a plug-in's stroke is tracked from
// its mouse-down through the queued moves to the mouse-up, and a member
// this build does not carry out is noted in the alert log.
TEST_F(Lifecycle, StartUpInstallsThePyramidReleaseAndThePluginHostsMembers)
{
    OwnedPartRelease<IMip>::release = nullptr;
    BrushSuiteHost::track_stroke = nullptr;
    BrushSuiteHost::unimplemented = nullptr;
    ASSERT_TRUE(main_init2());
    EXPECT_NE(OwnedPartRelease<IMip>::release, nullptr);
    ASSERT_NE(BrushSuiteHost::track_stroke, nullptr);
    ASSERT_NE(BrushSuiteHost::unimplemented, nullptr);

    canvas* doc = make_picture(48, 64, TZkStringUTF8("plug-in"), 0x00FFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    struct Case
    {
        const char* name;
        bool mouseUpQueued;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"moves then the mouse-up",
         true,
         {"first 3,4 2048", "next 10,11", "next 12,13", "next 20,21", "end"}},
        {"the button already up", false, {"first 3,4 2048", "next 10,11", "next 12,13", "end"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gTracked.clear();
        FlushEvents(everyEvent, 0);
        for (Point where : {Point{11, 10}, Point{13, 12}})
        {
            EventRecord moved{};
            moved.what = osEvt;
            moved.message = uint32_t(mouseMovedMessage) << 24;
            moved.where = where;
            PostEventRecord(moved);
        }
        if (c.mouseUpQueued)
        {
            EventRecord up{};
            up.what = mouseUp;
            up.where = Point{21, 20};
            PostEventRecord(up);
        }
        Platform::SetMouseButton(false);
        EventRecord down{};
        down.what = mouseDown;
        down.where = Point{4, 3};
        down.modifiers = 0x800;
        EXPECT_EQ(track(&down, doc, TrackedFirst, TrackedNext, TrackedEnd), 0);
        EXPECT_EQ(gTracked, c.calls);
    }
    EXPECT_EQ(track(nullptr, nullptr, TrackedFirst, TrackedNext, TrackedEnd), kBrushSuiteNoDocument);

    AlertUtilities::ClearLog();
    fdkSetBrushEnables(nullptr, 1);
    bool noted = false;
    for (const std::string& line : AlertUtilities::LogLines())
        noted = noted || line.find("not implemented: SetBrushEnables") != std::string::npos;
    EXPECT_TRUE(noted);
    doc->Dispose();
}

namespace
{
int gExitStatus = -1;

int RunEntryPoint(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return Halvane::Tavrin::callTavrinCoreEntryPoint(int(argv.size()), argv.data());
}
} // namespace

// A framework that does not load ends the run with 0 before anything else
// is prepared: no window list, no Apple-event handlers, no shut-down.
TEST_F(Lifecycle, WithoutTheFrameworkTheEntryPointReturnsZeroAtOnce)
{
    finalize_application(true);
    core_entry_hooks.load_framework = [] { return false; };
    Platform::ClearAppleEventHandlers();
    EXPECT_EQ(RunEntryPoint({"tavrin"}), 0);
    EXPECT_EQ(windows, nullptr);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), errAEEventNotHandled) << "no handler was installed";
    EXPECT_TRUE(startup_steps_run().empty() || startup_steps_run().size() == 69u) << "main_init2 did not run";
    core_entry_hooks = CoreEntryHooks();
}

// The oldest system the program runs on is 10.4: 0x1039 shows stop alert
// 637 and ends the process, 0x1040 goes on.
TEST_F(Lifecycle, ASystemBelowTenFourShowsAlert637AndEnds)
{
    struct Case
    {
        uint16_t version;
        bool ends;
    };
    for (const Case c : {Case{0x1039, true}, Case{0x1040, false}})
    {
        SCOPED_TRACE(c.version);
        static uint16_t version;
        version = c.version;
        gExitStatus = -1;
        core_entry_hooks.system_version = [] { return version; };
        core_entry_hooks.exit_to_shell = [](int status) { gExitStatus = status; };
        // A job that fails at once keeps the run short when it goes on.
        const int status = RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"});
        EXPECT_EQ(status, 1);
        if (c.ends)
        {
            EXPECT_EQ(gExitStatus, 1);
            ASSERT_FALSE(FrameworkLog().empty());
            EXPECT_EQ(FrameworkLog().back(), L"alert 1: " + GetListText(1, 637));
        }
        else
        {
            EXPECT_EQ(gExitStatus, -1);
            EXPECT_EQ(startup_steps_run().size(), 69u) << "start-up ran in full";
        }
        core_entry_hooks = CoreEntryHooks();
    }
}

// Without probe windows the frame metrics take their fixed values.
TEST_F(Lifecycle, FailedProbeWindowsGiveTheFixedFrameWidths)
{
    core_entry_hooks.probe_windows = [] { return false; };
    EXPECT_EQ(RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"}), 1);
    EXPECT_EQ((std::vector<int>{palette_top_structure_height, palette_left_structure_width,
                                palette_right_structure_width, palette_bottom_structure_height}),
              (std::vector<int>{16, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{window_top_structure_height, window_left_structure_width,
                                window_right_structure_width, window_bottom_structure_height}),
              (std::vector<int>{22, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{qd_plane.top, qd_plane.left, qd_plane.bottom, qd_plane.right}),
              (std::vector<int>{-32000, -32000, 32000, 32000}));
    // Fixed whatever the probes give: scroll bars, screen gaps (top, left,
    // right, bottom) and the gaps between windows.
    EXPECT_EQ((std::vector<int>{window_scroll_bar_width, window_scroll_bar_height}),
              (std::vector<int>{15, 15}));
    EXPECT_EQ((std::vector<int>{screen_top_gap, screen_left_gap, screen_right_gap, screen_bottom_gap}),
              (std::vector<int>{1, 0, 0, 3}));
    EXPECT_EQ((std::vector<int>{inter_window_h_gap, inter_window_v_gap}), (std::vector<int>{1, 1}));
}

// After the loop the entry point frees the loop's regions and the default
// shape before the shut-down.
TEST_F(Lifecycle, AfterTheLoopItsRegionsAndTheDefaultShapeAreFreed)
{
    EXPECT_EQ(RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"}), 1);
    EXPECT_EQ(startup_steps_run().size(), 69u) << "start-up ran in full";
    for (OpaqueRgnHandle* region : {save_GrayRgn, outRgn, outRectRgn, tracking_rgn})
        EXPECT_EQ(region, nullptr);
    EXPECT_EQ(shape_defaults, nullptr);
}

// A start-up that fails skips the loop and the freeing of the loop's
// regions, but the shut-down still runs in full.
TEST_F(Lifecycle, AFailedStartUpSkipsTheLoopButShutsDownInFull)
{
    Platform::UseVirtualTicks(1000);
    CountingDriver driver;
    Platform::SetEventDriver(&driver);
    set_startup_step_override(69, Fails);
    EXPECT_EQ(RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"}), 1);
    EXPECT_EQ(startup_steps_run().back(), 69);
    EXPECT_EQ(driver.pumps, 0) << "the loop never waited";
    EXPECT_NE(tracking_rgn, nullptr) << "the loop's regions were not freed";
    EXPECT_NE(shape_defaults, nullptr) << "nor the default shape";
    EXPECT_EQ(CSpooler::mpInstance, nullptr) << "the shut-down ran";
    EXPECT_EQ(Halvane::Tavrin::UXBridge::sInstance, nullptr) << "the framework was shut down";
    set_startup_step_override(69, nullptr);
    free_event_loop_state();
}

// After a run the program's dispatcher knows the current edit area: with
// the mouse over its window's content the next sleep is 2 ticks, elsewhere
// the idle 100 of nothing to track.
TEST_F(Lifecycle, TheMouseOverTheCurrentDocumentBoundsTheSleepToTwo)
{
    EXPECT_EQ(RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"}), 1);
    canvas* doc = make_picture(20, 30, TZkStringUTF8("Tracked"), 0xFFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    auto* window = Halvane::Tavrin::Document::DocWindow::Open(doc, Rect{200, 300, 260, 400});
    ASSERT_NE(window, nullptr);
    Halvane::Tavrin::Document::EditArea::SetCurrent(window->GetEditArea());
    const Rect content = window->getBounds();
    Halvane::Tavrin::Events::active_layer = true;
    EventRecord over{};
    over.where = Point{int16_t(content.top + 5), int16_t(content.left + 5)};
    EXPECT_EQ(Halvane::Tavrin::Events::MainDispatcher::track_cursor(&over), 2u);
    EventRecord away{};
    away.where = Point{int16_t(content.bottom + 50), int16_t(content.right + 50)};
    EXPECT_EQ(Halvane::Tavrin::Events::MainDispatcher::track_cursor(&away), 100u);
    Halvane::Tavrin::Document::EditArea::SetCurrent(nullptr);
    delete window;
    dispose_picture(doc);
}

// Suspending the application takes the highlight from every document
// window; resuming, or an activation in front, gives it back to the current
// document's window only.
TEST_F(Lifecycle, SuspendAndResumeDeactivateAndReactivateTheDocumentWindow)
{
    EXPECT_EQ(RunEntryPoint({"tavrin", "--script", folder + "/missing.txt"}), 1);
    using Halvane::Tavrin::Document::DocWindow;
    using Halvane::Tavrin::Document::EditArea;
    canvas* doc = make_picture(20, 30, TZkStringUTF8("Current"), 0xFFFFFF, false, false);
    canvas* otherDoc = make_picture(20, 30, TZkStringUTF8("Other"), 0xFFFFFF, false, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(otherDoc, nullptr);
    DocWindow* current = DocWindow::Open(doc, Rect{200, 300, 260, 400});
    DocWindow* other = DocWindow::Open(otherDoc, Rect{300, 300, 360, 400});
    ASSERT_NE(current, nullptr);
    ASSERT_NE(other, nullptr);
    EditArea::SetCurrent(current->GetEditArea());
    current->Activate(true);
    other->Activate(true);

    auto dispatch = [](EventKind what, uint32_t message, EventModifiers modifiers)
    {
        EventRecord event{};
        event.what = what;
        event.message = message;
        event.modifiers = modifiers;
        Halvane::Tavrin::Events::MainDispatcher::instance()->Dispatch(event, nullptr);
    };
    dispatch(osEvt, suspendResumeMessage << 24, 0);
    EXPECT_FALSE(current->isActive());
    EXPECT_FALSE(other->isActive());
    EXPECT_FALSE(Halvane::Tavrin::Events::active_layer);

    dispatch(osEvt, (suspendResumeMessage << 24) | 1, 0);
    EXPECT_TRUE(current->isActive());
    EXPECT_FALSE(other->isActive());
    EXPECT_TRUE(Halvane::Tavrin::Events::active_layer);

    current->Activate(false);
    dispatch(activateEvt, 0, 0);
    EXPECT_FALSE(current->isActive()) << "a deactivation activates nothing";
    dispatch(activateEvt, 0, 1);
    EXPECT_TRUE(current->isActive());
    EXPECT_FALSE(other->isActive());

    EditArea::SetCurrent(nullptr);
    delete other;
    delete current;
    dispose_picture(otherDoc);
    dispose_picture(doc);
}

namespace
{
// A document block of 2 by 4 pixels holding the paths of older files.
std::string DocumentWithPaths()
{
    queue list;
    initqueue(&list);
    for (int i = 0; i < 2; ++i)
    {
        frisket* path = newfrisket(3);
        const int32_t corners[3][2] = {{1, 0}, {3, 0}, {1, 1}};
        for (int16_t k = 0; k < 3; ++k)
            frisket_point(path, k)[0] = (corners[k][0] + i) * 65536,
                                frisket_point(path, k)[1] = corners[k][1] * 65536;
        insqueue(list.prev, &path->link);
    }
    Handle packed = pack_frisket_queue(&list, 0, true);
    free_frisket_queue(&list);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*packed);
    std::vector<uint8_t> paths(bytes, bytes + GetHandleSize(packed));
    DisposeHandle(packed);
    return DocumentWith({{FOUR_CHAR_CODE("JNKT"), paths}});
}
} // namespace

// Start-up gives the File commands, the save hub and the native reader
// their ways to the documents and the framework's message boxes; the
// question whether stored paths become shapes is the framework's, and each
// answer does its part.
TEST_F(Lifecycle, StartUpInstallsTheFileHooksAndThePathQuestionIsTheFrameworks)
{
    file_commands_host = FileCommandsHost();
    save_hub_host.ask = nullptr;
    native_paths_host = NativePathsHost();
    ASSERT_TRUE(main_init2());
    EXPECT_NE(file_commands_host.current_document, nullptr);
    EXPECT_NE(file_commands_host.make_current, nullptr);
    EXPECT_NE(file_commands_host.ask, nullptr);
    EXPECT_NE(file_commands_host.ask_buttons, nullptr);
    EXPECT_NE(file_commands_host.close_window, nullptr);
    EXPECT_NE(file_commands_host.rec_revert, nullptr);
    EXPECT_NE(file_commands_host.rec_close, nullptr);
    ASSERT_NE(save_hub_host.ask, nullptr);
    ASSERT_NE(native_paths_host.ask_to_convert_paths_to_shapes, nullptr);
    ASSERT_NE(native_paths_host.convert_frisket_q_to_shapes, nullptr);

    auto* driver = Halvane::Tavrin::UXBridge::sInstance->driver();
    driver->setMessageBoxAnswer(L"Message Boxes|Revert To Saved", 3);
    EXPECT_EQ(file_commands_host.ask("Message Boxes|Revert To Saved", 3), 3);
    driver->setMessageBoxAnswer(L"Str#|1_336", 2);
    EXPECT_EQ(save_hub_host.ask("Str#|1_336", 2), 2);

    const std::string file = DocumentWithPaths();
    struct Case
    {
        int button;
        bool opens;
        int shapes;
        int16_t reply;
    };
    const Case cases[] = {{1, true, 2, 1}, {2, true, 0, 0}, {3, true, 0, 0}, {4, false, 0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        driver->setMessageBoxAnswer(L"Convert Paths To Shapes", c.button);
        const size_t asked = FrameworkLog().size();
        CMemoryDataStream in(file);
        OpenRiffOptions options;
        options.read_resources = true;
        options.ask_convert_paths = true;
        canvas* read = open_RIFF(&in, "Paths.rif", options);
        ASSERT_GT(FrameworkLog().size(), asked);
        EXPECT_EQ(FrameworkLog()[asked], L"alert 5: Convert Paths To Shapes");
        EXPECT_EQ(read != nullptr, c.opens);
        EXPECT_EQ(convert_paths_reply, c.reply);
        if (!read)
            continue;
        EXPECT_TRUE(emptyqueue(&read->selection_paths)) << "the paths are dropped either way";
        int shapes = 0;
        for (queue* q = read->members.next; q != &read->members; q = q->next)
            shapes += queue_cruiser(q)->kind == kCruiserShape;
        EXPECT_EQ(shapes, c.shapes);
        dispose_picture(read);
    }
    convert_paths_reply = 0;

    // A document without a window is disposed by Close and is current no
    // more.
    canvas* loose = make_picture(8, 8, TZkStringUTF8("loose"), 0x00FFFFFF, false, false);
    ASSERT_NE(loose, nullptr);
    file_commands_host.make_current(loose);
    file_commands_host.close_window(loose);
    EXPECT_EQ(file_commands_host.current_document(), nullptr);
}

// Start-up installs the shape bounds the layer walks ask for, the layer-mask
// cache builder the display asks for, the grid's document-window entries
// and the replay of a shape's move.
TEST_F(Lifecycle, StartUpInstallsTheShapeBoundsTheMaskCacheAndTheGridDisplay)
{
    layer_list_host.shape_bounds = nullptr;
    LMCacheBuilder::build = nullptr;
    GridDisplay::document_open = nullptr;
    GridDisplay::grid_shown_changed = nullptr;
    GridDisplay::redraw = nullptr;
    undo_record_hooks::shape_trans_fixed = nullptr;
    ASSERT_TRUE(main_init2());
    ASSERT_NE(layer_list_host.shape_bounds, nullptr);
    EXPECT_NE(LMCacheBuilder::build, nullptr);
    EXPECT_NE(GridDisplay::document_open, nullptr);
    EXPECT_NE(GridDisplay::grid_shown_changed, nullptr);
    EXPECT_NE(GridDisplay::redraw, nullptr);
    EXPECT_NE(undo_record_hooks::shape_trans_fixed, nullptr);

    // A shape's rectangle comes from its outline.
    shape s;
    s.kind = kCruiserShape;
    s.last_point = 2;
    s.points = NewHandleClear(Size(3 * sizeof(shape_control_point)));
    auto* p = reinterpret_cast<shape_control_point*>(*s.points);
    p[0] = shape_control_point{0x10000u, {3 << 16, 4 << 16}, {3 << 16, 4 << 16}, {9 << 16, 7 << 16}, {0, 0, 0}};
    p[1] = shape_control_point{0x10000u, {9 << 16, 7 << 16}, {9 << 16, 7 << 16}, {3 << 16, 4 << 16}, {0, 0, 0}};
    p[2] = p[0];
    Rect r{};
    compute_item_rect(&s, &r);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 7);
}
