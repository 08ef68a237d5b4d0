// The facade as the UI framework reaches it: one object behind all 21
// interfaces, each operation going where the program keeps the answer.
#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/AppServicesImplStores.h"
#include "LoaderApp/Feature.h"
#include "LoaderApp/PlatformEnvironment.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "Platform/Images/CoreGraphics.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Source/Commands/CommandParams.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Events/MenuHandling.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/Monitors.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Framework = Halvane::Tavrin::Framework;
namespace DataBinding = Halvane::Tavrin::DataBinding;
namespace Events = Halvane::Tavrin::Events;
using Framework::AppServicesImpl;
using Framework::AppServicesParts;
using Framework::ICombinedServices;

namespace
{
class FacadeOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Framework::InstallAppServices();
        services = _AppServices();
        impl = static_cast<AppServicesImpl*>(services);
    }
    void TearDown() override
    {
        Framework::SetAppServicesParts(AppServicesParts());
        Framework::SettingsRecords::Instance().Clear();
        Framework::ApplicationDefaults::Instance().Reset();
        SetNoAlerts(false);
    }
    ICombinedServices* services = nullptr;
    AppServicesImpl* impl = nullptr;
};

std::string Text(MenuRef menu, MenuItemIndex item)
{
    return GetMenuItemTextUTF8(menu, item);
}
} // namespace

TEST_F(FacadeOperations, OneObjectWhoseFirstInterfaceIsTheCombinedAddress)
{
    EXPECT_EQ(_AppServices(), services) << "the second call returns the same object";
    EXPECT_EQ(static_cast<void*>(static_cast<Framework::IAppServices*>(services)),
              static_cast<void*>(services));
    EXPECT_EQ(static_cast<void*>(static_cast<Framework::IAppServices*>(impl)), static_cast<void*>(services));
}

// Each interface, reached from the combined pointer the framework holds,
// lands in the application's override and not in the interface's neutral
// answer.
TEST_F(FacadeOperations, EveryInterfaceReachesItsOverride)
{
    Halvane::Tavrin::setPlatformEnviroment({{"FileVersionStr", "13.0.1.1111"}});
    Halvane::Tavrin::setFeaturesEnabled({"Movies"});
    std::vector<std::string> executed;
    AppServicesParts parts;
    parts.executeCommand = [&](const std::string& name, CMDParams&) { executed.push_back(name); };
    parts.resolveCommand = [](const std::string& name, AppServicesParts::CommandRecord& record)
    {
        if (name != "MenuFile|Save")
            return false;
        record.id = 42;
        record.guid = "guid-save";
        return true;
    };
    Framework::SetAppServicesParts(parts);

    struct Case
    {
        const char* interfaceName;
        std::function<bool(ICombinedServices*)> reached;
    };
    const std::vector<Case> cases = {
        {"IAppServices",
         [](ICombinedServices* s) { return static_cast<Framework::IAppServices*>(s)->checkOS(); }},
        {"IResourceServices",
         [](ICombinedServices* s)
         {
             auto* r = static_cast<Framework::IResourceServices*>(s);
             Handle h = r->NewResourceHandle(8);
             bool ok = h && GetHandleSize(h) == 8;
             r->DisposeResourceHandle(h);
             return ok;
         }},
        {"IBrandServices", [](ICombinedServices* s)
         { return static_cast<Framework::IBrandServices*>(s)->getFileVersionStr() == "13.0.1.1111"; }},
        {"IMonitorServices", [](ICombinedServices* s)
         { return static_cast<Framework::IMonitorServices*>(s)->monitors() == &Monitors::instance(); }},
        {"IMenuServices",
         [](ICombinedServices* s)
         {
             MenuRef menu = NewMenu(300, nullptr);
             auto* m = static_cast<Framework::IMenuServices*>(s);
             m->AppendMenu(menu);
             bool ok = m->CountMenuItems(menu) == 1 && Text(menu, 1) == "XX";
             DisposeMenu(menu);
             return ok;
         }},
        {"IDefaultsServices",
         [](ICombinedServices* s)
         {
             return &static_cast<Framework::IDefaultsServices*>(s)->getEnvVariable("FileVersionStr") ==
                    &Halvane::Tavrin::getEnvVariable("FileVersionStr");
         }},
        {"IFileServices", [](ICombinedServices* s)
         { return static_cast<Framework::IFileServices*>(s)->getDefaultExtension() == L".rif"; }},
        {"IContentServices",
         [](ICombinedServices* s) {
             return static_cast<Framework::IContentServices*>(s)->getDefaultFileName(22) == L"UserPrefs.xml";
         }},
        {"ICommandServices",
         [&](ICombinedServices* s)
         {
             static_cast<Framework::ICommandServices*>(s)->execute_command("MenuFile|Save", "");
             return executed == std::vector<std::string>{"MenuFile|Save"};
         }},
        {"ICursorServices",
         [](ICombinedServices* s)
         {
             uint32_t before = CCursor::changes();
             static_cast<Framework::ICursorServices*>(s)->set_cursor(7);
             return CCursor::current() == 7 && CCursor::changes() == before + 1;
         }},
        {"IFeatureServices", [](ICombinedServices* s)
         { return static_cast<Framework::IFeatureServices*>(s)->FeatureEnabled("Movies"); }},
        {"INotificationServices",
         [](ICombinedServices* s)
         {
             auto* n = static_cast<Framework::INotificationServices*>(s);
             n->SetNoAlerts(false);
             bool off = !n->NoAlerts();
             n->SetNoAlerts(true);
             return off && NoAlerts();
         }},
        {"IDataServices",
         [](ICombinedServices* s)
         {
             DataBinding::IDataSource* source =
                 static_cast<Framework::IDataServices*>(s)->createDataSource("", 5L, false);
             auto* typed = dynamic_cast<DataBinding::TypedDataSource<long>*>(source);
             bool ok = typed && typed->getValue() == 5;
             delete source;
             return ok;
         }},
        {"IEventServices",
         [](ICombinedServices* s)
         {
             return static_cast<Framework::IEventServices*>(s)->findEvent(std::string("no-such-responder")) ==
                    nullptr;
         }},
        {"IColorServices", [](ICombinedServices* s)
         { return static_cast<Framework::IColorServices*>(s)->rgb2gray(0x00102030u, true) == 0x00303030u; }},
        {"ILayerServices", [](ICombinedServices* s)
         { return static_cast<Framework::ILayerServices*>(s)->ToolWillAcceptLayerSelectionChange(); }},
        {"ILibraryServices",
         [](ICombinedServices* s)
         {
             std::wstring name = L"kept";
             return !static_cast<Framework::ILibraryServices*>(s)->requestItemNameFromLibraryItemId(L"x",
                                                                                                    name) &&
                    name == L"kept";
         }},
        {"ICustomPaletteServices",
         [](ICombinedServices* s)
         {
             return static_cast<Framework::ICustomPaletteServices*>(s)->handleCustomPaletteObjectDrop(L"x", 1,
                                                                                                      2) == 0;
         }},
        {"ICommandHost", [](ICombinedServices* s)
         { return static_cast<Framework::ICommandHost*>(s)->get_command_id("MenuFile|Save") == 42; }},
        {"ICGImageServices",
         [](ICombinedServices* s)
         {
             unsigned char* buffer = nullptr;
             CGContextRef context =
                 static_cast<Framework::ICGImageServices*>(s)->CreateBitmapContext(2, 3, &buffer);
             bool ok = context && buffer;
             for (int i = 0; ok && i < 24; ++i)
                 ok = buffer[i] == 0;
             CGContextRelease(context);
             std::free(buffer);
             return ok;
         }},
        {"IMacServices",
         [](ICombinedServices* s)
         {
             return static_cast<Framework::IMacServices*>(s)->SetCreatorAndFiletype(
                        TZkStringUTF8("/no/such/folder/file.rif"), 0x52494646) != noErr;
         }},
    };
    ASSERT_EQ(cases.size(), 21u);
    for (const auto& c : cases)
        EXPECT_TRUE(c.reached(services)) << c.interfaceName;
}

TEST_F(FacadeOperations, MenuServicesEditTheMenus)
{
    MenuRef menu = NewMenu(301, nullptr);
    InsertMenu(menu, 0);
    Framework::IMenuServices* m = services;
    const unsigned char open[] = {4, 'O', 'p', 'e', 'n'};
    const unsigned char save[] = {4, 'S', 'a', 'v', 'e'};
    m->_InsertMenuItem(menu, save, 0);
    m->_InsertMenuItem(menu, open, 0);
    ASSERT_EQ(m->CountMenuItems(menu), 2);
    EXPECT_EQ(Text(menu, 1), "Open");
    EXPECT_EQ(Text(menu, 2), "Save");

    // The command name travels as bytes on the item, not as a pointer.
    std::string command = "MenuFile|Save";
    EXPECT_EQ(m->SetMenuItemProperty(menu, 2, command.size(), command.data()), noErr);
    command.assign("overwritten");
    EXPECT_EQ(Platform::MenuItemCommand(menu, 2), "MenuFile|Save");
    EXPECT_EQ(Platform::FindMenuCommand("MenuFile|Save").item, 2);
    EXPECT_EQ(m->SetMenuItemProperty(menu, 9, 1, "x"), menuItemNotFoundErr);

    EXPECT_EQ(m->SetMenuItemTextUnicode(menu, 1, L"Öffnen…"), noErr);
    EXPECT_EQ(Text(menu, 1), "Öffnen…");
    EXPECT_EQ(m->SetMenuItemTextUnicode(menu, 5, L"x"), menuItemNotFoundErr);

    // Disabling is not enabling with a cleared flag.
    m->EnableMenuItem(menu, 2, false);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_EQ(Platform::FindMenuCommand("MenuFile|Save").item, 0) << "a disabled item is no pick";
    m->EnableMenuItem(menu, 2, true);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2));

    m->CheckMenuItem(menu, 1, true);
    CharParameter mark = 0;
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    m->CheckMenuItem(menu, 1, false);
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, 0);
    m->SetItemCmd(menu, 2, 'S');
    CharParameter key = 0;
    GetItemCmd(menu, 2, &key);
    EXPECT_EQ(key, 'S');
    EXPECT_EQ(m->SetMenuCmdGlyph(menu, 2, 0x17), noErr);
    EXPECT_EQ(GetMenuItemKeyGlyph(menu, 2), 0x17);

    // Negative item numbers name no item and change nothing.
    m->DeleteMenuItem(menu, -1);
    m->CheckMenuItem(menu, -1, true);
    EXPECT_EQ(m->CountMenuItems(menu), 2);

    Framework::ResetInterface();
    m->modal_menu_state(true);
    EXPECT_TRUE(m->in_modal_menu_state());
    EXPECT_TRUE(Events::in_modal_menu_state) << "the menu handling's own state";
    EXPECT_FALSE(Framework::SCKManager()->IsMenuSetEnabled("PaletteMenus"));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 0));
    m->modal_menu_state(false);
    EXPECT_FALSE(m->in_modal_menu_state());
    EXPECT_FALSE(Events::in_modal_menu_state);
    EXPECT_TRUE(Framework::SCKManager()->IsMenuSetEnabled("PaletteMenus"));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 0));
    EXPECT_EQ(Framework::InterfaceLog(),
              (std::vector<std::string>{"message: show-modal", "message: close-modal"}));
    // A dialog the program brackets itself is seen through the facade.
    Events::modal_menu_state(true);
    EXPECT_TRUE(m->in_modal_menu_state());
    Events::modal_menu_state(false);
    EXPECT_FALSE(m->in_modal_menu_state());
    Framework::ResetInterface();

    m->DeleteMenuItem(menu, 1);
    EXPECT_EQ(Text(menu, 1), "Save");
    m->DeleteMenu(301);
    EXPECT_EQ(GetMenuHandle(301), nullptr);
    DisposeMenu(menu);
}

TEST_F(FacadeOperations, ExecuteCommandHandsTheRegistryTheNameTwiceAndTheArgument)
{
    std::vector<CMDParams> seen;
    AppServicesParts parts;
    parts.executeCommand = [&](const std::string&, CMDParams& params) { seen.push_back(params); };
    Framework::SetAppServicesParts(parts);
    services->execute_command("MenuFile|Save", "");
    services->execute_command("MenuView|Zoom", "200");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].strings[0], L"MenuFile|Save");
    EXPECT_EQ(seen[0].strings[1], L"");
    EXPECT_EQ(seen[0].strings[2], L"MenuFile|Save");
    EXPECT_EQ(seen[0].menu_id, 0);
    EXPECT_FALSE(seen[0].flag);
    EXPECT_EQ(seen[1].strings[1], L"200");

    // Without a command table nothing runs and nothing is enabled.
    Framework::SetAppServicesParts(AppServicesParts());
    services->execute_command("MenuFile|Save", "");
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(services->is_command_enabled("MenuFile|Save", ""));
    EXPECT_EQ(services->get_command_caption("MenuFile|Save", ""), L"");
    EXPECT_EQ(services->get_handler("MenuFile|Save"), nullptr);
}

namespace
{
class KeyHost : public Halvane::Tavrin::Events::DispatcherHost
{
public:
    std::vector<EventRecord> keys;
    void eraseGhost() override {}
    void tabletProximity(EventRecord&) override {}
    void resume(bool) override {}
    void suspend() override {}
    void highLevelEvent(EventRecord&) override {}
    bool isFullPlayback() override { return false; }
    void playbackMouseEvent(EventRecord&) override {}
    void mouseDown(EventRecord&) override {}
    void mouseUp(EventRecord&) override {}
    void keyDown(EventRecord& event) override { keys.push_back(event); }
    bool update(EventRecord&) override { return false; }
    void activate(EventRecord&) override {}
    bool scriptStep() override { return false; }
    const void* frontWindow() override { return nullptr; }
    bool isApplicationWindow(const void*) override { return false; }
    Halvane::Tavrin::Events::WindowHit findWindow(Point) override { return {}; }
    bool hasEditArea() override { return false; }
    const void* editAreaWindow() override { return nullptr; }
    bool hasSelection() override { return false; }
    void drawMarquee(bool) override {}
    bool isCropTool() override { return false; }
    bool animateCrop() override { return false; }
    void removeCropRect() override {}
    void trackCursorIn(const void*, EventRecord&) override {}
    void idleUpkeep() override {}
    bool backgroundWork() override { return false; }
    bool documentOpen() override { return false; }
    void caretStep() override {}
    void keyboardScriptCheck() override {}
};
} // namespace

TEST_F(FacadeOperations, KeyFromTheFrameworkIsDispatchedAsKeyDown)
{
    KeyHost host;
    Halvane::Tavrin::Events::MainDispatcher::SetHost(&host);
    struct Case
    {
        int character;
        unsigned short modifiers;
        uint32_t message;
    };
    const Case cases[] = {
        {0x141, 0x100, 0x00410041u}, // only the low byte counts
        {'a', 0, 0x00610061u},
        {-1, 0x800, 0x00FF00FFu},
    };
    for (const Case& c : cases)
    {
        bool flag = true;
        services->dispatchEvent(c.character, c.modifiers, flag);
        EXPECT_TRUE(flag) << "the flag is neither read nor written";
        ASSERT_FALSE(host.keys.empty());
        EXPECT_EQ(host.keys.back().what, keyDown);
        EXPECT_EQ(host.keys.back().message, c.message);
        EXPECT_EQ(host.keys.back().modifiers, c.modifiers);
        EXPECT_EQ(host.keys.back().when, 0u);
    }
    Halvane::Tavrin::Events::MainDispatcher::SetHost(nullptr);
}

TEST_F(FacadeOperations, SettingsRecordsTakeFreshIdsFromTheShortcutSets)
{
    Framework::IResourceServices* r = services;
    const unsigned int kSCKT = 0x53434B54;
    const unsigned int kOther = 0x4F544852;
    auto handleOf = [&](const std::string& bytes)
    {
        Handle h = r->NewResourceHandle(bytes.size());
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    };
    Handle a = handleOf("abc");
    EXPECT_EQ(r->UpdateByOstAndId(a, kSCKT, 5, TZkStringUTF8("Five")), noErr);
    // Another type takes the id after the largest shortcut-set id.
    EXPECT_EQ(r->UpdateByOstAndUniqueId(a, kOther, TZkStringUTF8("Mine")), 6);
    EXPECT_TRUE(r->ExistsByOstAndId(kOther, 6));
    EXPECT_EQ(std::string(r->GetRecordName(kOther, 6).GetUTF8()), "Mine");
    EXPECT_EQ(std::string(r->GetRecordName(kOther, 7).GetUTF8()), "");

    Handle got = nullptr;
    unsigned long size = 99;
    EXPECT_TRUE(r->GetByOstAndId(kOther, 6, got, size));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(*got, "abc", 3), 0);
    r->DisposeResourceHandle(got);

    // Absent, and present with an empty block: no data either way.
    EXPECT_FALSE(r->GetByOstAndId(kOther, 99, got, size));
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(size, 0u);
    Handle empty = handleOf("");
    r->UpdateByOstAndId(empty, kOther, 8, TZkStringUTF8("Empty"));
    EXPECT_FALSE(r->GetByOstAndId(kOther, 8, got, size));
    r->DisposeResourceHandle(got);
    EXPECT_EQ(r->UpdateByOstAndId(nullptr, kOther, 9, TZkStringUTF8("None")), paramErr);
    r->DisposeResourceHandle(a);
    r->DisposeResourceHandle(empty);
}

TEST_F(FacadeOperations, ApplicationDefaultsReadAsWordsAndNumericBooleans)
{
    Framework::ApplicationDefaults::Instance().LoadText(
        "<defaults><default key=\"format\" value=\"  png jpeg\"/><default key=\"one\" value=\"1\"/>"
        "<default key=\"zero\" value=\" 0\"/><default key=\"word\" value=\"true\"/>"
        "<default key=\"two\" value=\"2\"/><default key=\"blank\" value=\"   \"/>"
        "<nested><default key=\"deep\" value=\"1\"/></nested></defaults>");
    Framework::IDefaultsServices* d = services;
    EXPECT_EQ(d->getApplicationDefaultsValueForKey("format"), "png");
    EXPECT_EQ(d->getApplicationDefaultsValueForKey("blank"), "");
    EXPECT_EQ(d->getApplicationDefaultsValueForKey("absent"), "");
    struct Case
    {
        const char* key;
        bool fallback;
        bool expected;
    };
    const Case cases[] = {
        {"one", false, true},  {"zero", true, false},  {"word", true, true},   {"two", false, false},
        {"blank", true, true}, {"absent", true, true}, {"deep", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->getApplicationDefaultsValueForKey(c.key, c.fallback), c.expected) << c.key;

    // The default document format follows the same defaults.
    Framework::ApplicationDefaults::Instance().LoadText(
        "<defaults><default key=\"file-format\" value=\".png\"/></defaults>");
    EXPECT_EQ(services->getDefaultExtension(), L".png");

    // Text that is no XML leaves no defaults at all.
    Framework::ApplicationDefaults::Instance().LoadText("<defaults><default key=\"one\" value=\"1\"");
    EXPECT_FALSE(d->getApplicationDefaultsValueForKey("one", false));
    EXPECT_EQ(services->getDefaultExtension(), L".rif");
}

TEST_F(FacadeOperations, ColourAndLayerAnswersWithoutADocument)
{
    Framework::IColorServices* c = services;
    EXPECT_EQ(c->rgb2gray(0x00FF0000u, false), 0x004C4C4Cu) << "trunc(0.299 * 255) = 76";
    EXPECT_EQ(c->rgb2gray(0x12345678u, true) & 0x00FFFFFFu, 0x00787878u);
    unsigned int colour = 0x00112233;
    EXPECT_FALSE(c->chooseColorDialog(colour));
    EXPECT_EQ(colour, 0x00112233u) << "a cancelled picker leaves the colour";

    unsigned int colours[] = {1, 2, 3};
    AppServicesParts parts;
    parts.standardModify = [](unsigned int v) { return v * 10; };
    Framework::SetAppServicesParts(parts);
    c->process_by_standard_modifying_proc(colours, 3);
    EXPECT_EQ(colours[2], 30u);
    c->process_by_standard_modifying_proc(nullptr, 3);
    c->process_by_standard_modifying_proc(colours, -1);
    EXPECT_EQ(colours[0], 10u);

    Framework::ILayerServices* l = services;
    EXPECT_FALSE(l->isLayerMaskFocused(nullptr));
    EXPECT_TRUE(l->isLayerMaskDisabled(nullptr));
    EXPECT_FALSE(l->isFloatingPicture(nullptr));
    EXPECT_EQ(l->verifyLayerItem(nullptr), nullptr);
}

TEST_F(FacadeOperations, BitmapContextsRefuseSizesTheyCannotHold)
{
    const long sizes[][2] = {{0, 3}, {2, 0}, {-1, 5}, {1 << 20, 1 << 20}};
    for (const auto& size : sizes)
    {
        unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(services->CreateBitmapContext(size[0], size[1], &buffer), nullptr)
            << size[0] << "x" << size[1];
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_EQ(services->CreateBitmapContext(2, 2, nullptr), nullptr);
}

TEST_F(FacadeOperations, FilesAreMadeAndErased)
{
    char pattern[] = "/tmp/facade-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = std::string(pattern) + "/made";
    TZkStringUTF8 path;
    path.FromUTF8(folder.c_str());
    EXPECT_TRUE(services->CreateFolder(path));
    EXPECT_TRUE(services->FileExists(path));
    std::string file = std::string(pattern) + "/gone.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    TZkStringUTF8 filePath;
    filePath.FromUTF8(file.c_str());
    EXPECT_TRUE(services->EraseFile(filePath));
    EXPECT_FALSE(services->FileExists(filePath));
    EXPECT_FALSE(services->EraseFile(filePath)) << "a file that is not there";
    rmdir(folder.c_str());
    rmdir(pattern);
}
