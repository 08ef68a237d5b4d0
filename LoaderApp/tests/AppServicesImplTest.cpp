#include "LoaderApp/AppServicesImpl.h"
#include "LoaderApp/PlatformEnvironment.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/Events.h"
#include "DataBinding/IDataSource.h"
#include "DataBinding/ListDataSource.h"
#include "Platform/AppKit/NSScreen.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"
#include "TavrinRIPLib/ITileManager.h"
#include "UXUtility/Geometry.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

using Halvane::Tavrin::Framework::AppServicesImpl;
using Halvane::Tavrin::Framework::ICombinedServices;
namespace Utility = Halvane::Tavrin::Utility;

namespace
{
// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void Set(const std::string& name, const char* value)
    {
        if (!saved.count(name))
        {
            const char* old = std::getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

std::string MakeTemporaryFolder(const char* stem)
{
    std::string pattern = ::testing::TempDir() + stem + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

void RemoveFolder(const std::string& folder)
{
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

TZkStringUTF8 Utf8(const std::string& text)
{
    TZkStringUTF8 s;
    s.FromUTF8(text.c_str());
    return s;
}
} // namespace

TEST(AppServicesBrand, ReadsTheEnvironmentKeys)
{
    AppServicesImpl services;
    struct Case
    {
        const char* key;
        std::wstring (AppServicesImpl::*get)();
        const char* value;
        const wchar_t* wide;
    };
    const Case cases[] = {
        {"ShortProductName", &AppServicesImpl::getShortProductName, "Tavrin 13", L"Tavrin 13"},
        {"SimpleProductName", &AppServicesImpl::getSimpleProductName, "Halvane Tavrin 13",
         L"Halvane Tavrin 13"},
        {"FullProductName", &AppServicesImpl::getFullProductName, "Halvane\u00ae Tavrin\u2122 13",
         L"Halvane\u00ae Tavrin\u2122 13"},
        {"CopyrightYearStr", &AppServicesImpl::getCopyrightYear, "2013", L"2013"},
    };
    Halvane::Tavrin::setPlatformEnviroment({});
    for (const Case& c : cases)
        EXPECT_EQ((services.*c.get)(), L"") << c.key << " unset";
    std::map<std::string, std::string> environment;
    for (const Case& c : cases)
        environment[c.key] = c.value;
    Halvane::Tavrin::setPlatformEnviroment(environment);
    for (const Case& c : cases)
        EXPECT_EQ((services.*c.get)(), c.wide) << c.key << " set";
    EXPECT_EQ(services.getBetaTag(), L"");
}

TEST(AppServicesMonitors, ScrollBarRoomIsTruncatedInSinglePrecision)
{
    struct Case
    {
        bool shown;
        float width;
        Utility::Rect before;
        Utility::Rect after;
    };
    const Case cases[] = {
        {true, 15.5f, {10, 20, 300, 200}, {10, 20, 284, 184}},
        {false, 15.5f, {10, 20, 300, 200}, {10, 20, 300, 200}},
        {true, 15.0f, {0, 0, 1920, 1058}, {0, 0, 1905, 1043}},
        {true, 15.5f, {0, 0, 10, 0}, {0, 0, -5, -15}}, // toward zero: -5.5 gives -5
        {true, 0.75f, {3, 4, 100, 50}, {3, 4, 99, 49}},
    };
    for (const Case& c : cases)
    {
        AppServicesImpl services;
        services.setShowScrollBars(c.shown);
        services.setScrollBarWidth(c.width);
        Utility::Rect r = c.before;
        services.adjustRectForScrollBars(r);
        EXPECT_EQ(r, c.after) << "shown " << c.shown << " width " << c.width << " from " << c.before.width;
    }
    EXPECT_FALSE(AppServicesImpl().showScrollBars()) << "the preference is off by default";
    EXPECT_EQ(AppServicesImpl().scrollBarWidth(), 15.0f);
}

TEST(AppServicesMonitors, PrimaryMonitorInGlobalCoordinates)
{
    AppServicesImpl services;
    // The default screen: 1920 x 1080 with a 22-point menu bar on top.
    Rect* area = services.getMainMonitorRect(false);
    EXPECT_EQ((std::array<int, 4>{area->top, area->left, area->bottom, area->right}),
              (std::array<int, 4>{22, 0, 1080, 1920}));
    Rect* whole = services.getMainMonitorRect(true);
    EXPECT_EQ((std::array<int, 4>{whole->top, whole->left, whole->bottom, whole->right}),
              (std::array<int, 4>{0, 0, 1080, 1920}));

    // A new layout: the same rectangles, refreshed, at the same addresses.
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 2560, 1440), NSMakeRect(0, 60, 2560, 1357)),
                          NSScreen(NSMakeRect(2560, 0, 1920, 1080), NSMakeRect(2560, 0, 1920, 1080))});
    EXPECT_EQ(services.getMainMonitorRect(false), area);
    EXPECT_EQ((std::array<int, 4>{area->top, area->left, area->bottom, area->right}),
              (std::array<int, 4>{23, 0, 1380, 2560}));
    services.getMainMonitorRect(true);
    EXPECT_EQ((std::array<int, 4>{whole->top, whole->left, whole->bottom, whole->right}),
              (std::array<int, 4>{0, 0, 1440, 2560}));
    NSScreen::setScreens({NSScreen(NSMakeRect(0, 0, 1920, 1080), NSMakeRect(0, 0, 1920, 1058))});
}

class AppServicesFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTemporaryFolder("services");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        Platform::SetBundleResourcesFolder("");
        RemoveFolder(folder);
    }
    void Folder(const std::string& relative) { ASSERT_EQ(mkdir((folder + "/" + relative).c_str(), 0700), 0); }
    void File(const std::string& relative) { std::ofstream(folder + "/" + relative) << "x"; }

    std::string folder;
    AppServicesImpl services;
    ScopedEnvironment environment;
};

TEST_F(AppServicesFiles, FileExistsForFilesAndFolders)
{
    File("file.txt");
    Folder("sub");
    File("na\u00efve name.txt");
    struct Case
    {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {folder + "/file.txt", true},
        {folder + "/sub", true},
        {folder + "/sub/", true},
        {folder + "/na\u00efve name.txt", true},
        {folder + "/missing.txt", false},
        {folder + "/sub/missing/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services.FileExists(Utf8(c.path)), c.exists) << '"' << c.path << '"';
}

TEST_F(AppServicesFiles, LocalizedResourcesFollowTheUsersLanguage)
{
    std::string resources = folder;
    Platform::SetBundleResourcesFolder(resources);
    Folder("English.lproj");
    Folder("French.lproj");
    Folder("de.lproj");
    Folder("English.lproj/Framework");
    Folder("French.lproj/Framework");
    File("English.lproj/Framework/ApplicationDefaults.xml");
    File("French.lproj/Framework/ApplicationDefaults.xml");
    File("English.lproj/Framework/OnlyEnglish.xml");
    File("English.lproj/Strings.xml");
    File("de.lproj/Strings.xml");
    Folder("English.lproj/Splash Screen");
    Folder("Shared");
    File("Shared/Table.txt");

    struct Case
    {
        const char* language; // LANG; LANGUAGE and LC_* are cleared
        const char* name;
        bool found;
        std::string path;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", "Framework/ApplicationDefaults.xml", true,
         resources + "/French.lproj/Framework/ApplicationDefaults.xml"},
        {"en_US.UTF-8", "Framework/ApplicationDefaults.xml", true,
         resources + "/English.lproj/Framework/ApplicationDefaults.xml"},
        {"de_DE.UTF-8", "Strings.xml", true, resources + "/de.lproj/Strings.xml"},
        // Not in the user's localisation: the bundle finds the first
        // component, the rest is appended unchecked.
        {"fr_FR.UTF-8", "Framework/OnlyEnglish.xml", true,
         resources + "/French.lproj/Framework/OnlyEnglish.xml"},
        {"de_DE.UTF-8", "Framework/ApplicationDefaults.xml", true,
         resources + "/English.lproj/Framework/ApplicationDefaults.xml"},
        // A folder ends with "/".
        {"en_US.UTF-8", "Splash Screen", true, resources + "/English.lproj/Splash Screen/"},
        {"fr_FR.UTF-8", "Splash Screen", true, resources + "/English.lproj/Splash Screen/"},
        {"fr_FR.UTF-8", "Framework", true, resources + "/French.lproj/Framework/"},
        // Resources outside the localisations.
        {"fr_FR.UTF-8", "Shared/Table.txt", true, resources + "/Shared/Table.txt"},
        {"fr_FR.UTF-8", "Shared", true, resources + "/Shared/"},
        // No language at all: the development localisation.
        {"C", "Strings.xml", true, resources + "/English.lproj/Strings.xml"},
        {"ko_KR.UTF-8", "Strings.xml", true, resources + "/English.lproj/Strings.xml"},
        // Nothing of that name, or names that leave the resources.
        {"en_US.UTF-8", "Missing.xml", false, ""},
        {"en_US.UTF-8", "Missing/Strings.xml", false, ""},
        {"en_US.UTF-8", "../English.lproj/Strings.xml", false, ""},
        {"en_US.UTF-8", "Framework/../../../etc/passwd", false, ""},
        {"en_US.UTF-8", "/etc/passwd", false, ""},
        {"en_US.UTF-8", "", false, ""},
    };
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.Set(name, nullptr);
    for (const Case& c : cases)
    {
        environment.Set("LANG", c.language);
        TZkStringUTF8 path = Utf8("untouched");
        bool found = services.getLocalizedResource(Utf8(c.name), path, false);
        EXPECT_EQ(found, c.found) << c.language << " " << c.name;
        if (found)
            EXPECT_EQ(std::string(path.GetUTF8()), c.path) << c.language << " " << c.name;
        else
            EXPECT_EQ(std::string(path.GetUTF8()), "untouched") << "a miss leaves the path alone";
    }
}

TEST_F(AppServicesFiles, LanguageListWinsOverLang)
{
    Platform::SetBundleResourcesFolder(folder);
    Folder("en.lproj");
    Folder("pt_BR.lproj");
    Folder("pt.lproj");
    File("en.lproj/Strings.xml");
    File("pt.lproj/Strings.xml");
    File("pt_BR.lproj/Strings.xml");
    environment.Set("LC_ALL", nullptr);
    environment.Set("LC_MESSAGES", nullptr);
    environment.Set("LANG", "en_US.UTF-8");
    environment.Set("LANGUAGE", "pt_BR:pt");
    TZkStringUTF8 path;
    ASSERT_TRUE(services.getLocalizedResource(Utf8("Strings.xml"), path, false));
    EXPECT_EQ(std::string(path.GetUTF8()), folder + "/pt_BR.lproj/Strings.xml");
    environment.Set("LANGUAGE", "pt_PT:pt");
    ASSERT_TRUE(services.getLocalizedResource(Utf8("Strings.xml"), path, false));
    EXPECT_EQ(std::string(path.GetUTF8()), folder + "/pt.lproj/Strings.xml");
}

TEST_F(AppServicesFiles, UserPresetsFolderIsUnderTheDataHome)
{
    environment.Set("XDG_DATA_HOME", (folder + "/data").c_str());
    EXPECT_EQ(services.getUserPresetsPath(), utf8_to_w(folder + "/data/Tavrin/Presets"));
    struct stat info;
    EXPECT_NE(stat((folder + "/data/Tavrin/Presets").c_str(), &info), 0) << "asking creates nothing";
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("HOME", folder.c_str());
    EXPECT_EQ(services.getUserPresetsPath(), utf8_to_w(folder + "/.local/share/Tavrin/Presets"));
}

TEST(AppServicesMemory, MemoryPrepareReachesTheTileManager)
{
    ScopedEnvironment environment;
    std::string folder = MakeTemporaryFolder("services-rip");
    ASSERT_FALSE(folder.empty());
    environment.Set("XDG_CACHE_HOME", (folder + "/cache").c_str());
    AppServicesImpl services;
    IRIP* rip = RIP_instance();
    rip->SetSystemPreferences("");
    ASSERT_TRUE(rip->init());
    EXPECT_TRUE(services.memoryPrepare(1 << 20)) << "no tiles yet: room is there";

    Platform::SetPhysicalMemoryOverride(uint64_t(512) << 20);
    rip->SetPhysicalMemoryUsage(80);
    ITileManager* manager = rip->GetTileManager();
    manager->maxTiles.store(4);
    for (int i = 0; i < 4; ++i)
    {
        ITile* t = manager->get_free_tile(gft_use, 0);
        ASSERT_NE(t, nullptr);
        t->lruStamp = 1;
    }
    EXPECT_TRUE(services.memoryPrepare(kTileAccountingBytes));
    EXPECT_EQ(manager->tileCount.load(), 3u) << "one tile gave way for the bytes asked";
    // One tile of room is there already: one more gives way.
    EXPECT_TRUE(services.memoryPrepare(2 * kTileAccountingBytes));
    EXPECT_EQ(manager->tileCount.load(), 2u);
    EXPECT_FALSE(services.memoryPrepare(10 * kTileAccountingBytes)) << "the last tile stays";
    EXPECT_EQ(manager->tileCount.load(), 1u);

    RIP_terminate();
    Platform::SetPhysicalMemoryOverride(0);
    RemoveFolder(folder);
}

TEST_F(AppServicesFiles, FrameworkPathsAreInsideTheResourcesOnly)
{
    EXPECT_EQ(services.getFrameworkPath(L"data-sources"), L"") << "no resources folder";
    Platform::SetBundleResourcesFolder(folder);
    EXPECT_EQ(services.getFrameworkPath(L"data-sources"), L"") << "no such folder";
    Folder("data-sources");
    EXPECT_EQ(services.getFrameworkPath(L"data-sources"), utf8_to_w(folder + "/data-sources"));
}

TEST_F(AppServicesFiles, UserPreferencesLiveInTheConfigurationHome)
{
    environment.Set("XDG_CONFIG_HOME", (folder + "/config").c_str());
    environment.Set("XDG_DATA_HOME", (folder + "/data").c_str());
    EXPECT_EQ(services.getDefaultFileName(AppServicesImpl::kUserPreferencesContent), L"UserPrefs.xml");
    EXPECT_EQ(services.getDefaultFileName(5), L"");
    EXPECT_EQ(services.getDefaultFileName(21), L"Workspace.xml");
    EXPECT_EQ(services.getUserFolderPath(), utf8_to_w(folder + "/data/Tavrin/"));
    EXPECT_EQ(services.openUserPrefs(L"UserPrefs.xml", 1), paramErr);
    EXPECT_EQ(services.openUserPrefs(L"UserPrefs.xml", AppServicesImpl::kUserDomain), noErr);
    struct stat info;
    EXPECT_EQ(stat((folder + "/config/Tavrin").c_str(), &info), 0) << "the location is prepared";
    EXPECT_EQ(services.getUserPrefsPath(L"UserPrefs.xml"),
              utf8_to_w(folder + "/config/Tavrin/UserPrefs.xml"));
    EXPECT_TRUE(services.validateUserPrefs());
    // A location that can't be made is not valid.
    File("blocked");
    environment.Set("XDG_CONFIG_HOME", (folder + "/blocked").c_str());
    EXPECT_FALSE(services.validateUserPrefs());
    EXPECT_NE(services.openUserPrefs(L"UserPrefs.xml", AppServicesImpl::kUserDomain), noErr);
}

// The data services forward to the registry and the preferences serializer.
TEST_F(AppServicesFiles, DataServicesForwardToTheRegistryAndThePreferences)
{
    namespace DataBinding = Halvane::Tavrin::DataBinding;
    environment.Set("XDG_CONFIG_HOME", (folder + "/config").c_str());
    Halvane::Tavrin::Framework::InstallAppServices();
    ICombinedServices* facade = _AppServices();
    struct Listener : DataBinding::IDataListener
    {
        int calls = 0;
        void onSourceChanged(const DataBinding::IDataSource*) override { ++calls; }
    } listener;
    {
        facade->wait("Guides-Horizon", &listener);
        DataBinding::DataSource<int> source("Guides-Horizon", 4, true);
        EXPECT_EQ(listener.calls, 1);
        auto* found = facade->findDataSource("Guides-Horizon", false);
        EXPECT_EQ(found, static_cast<DataBinding::IDataSource*>(&source));
        EXPECT_EQ(facade->findDataSource(std::wstring(L"Guides-Horizon"), false), found);
        EXPECT_EQ(facade->findDataSource("Guides-Angle", false), nullptr);
        EXPECT_FALSE(facade->isRegistryInitialized());
        DataBinding::DataSourceRegistry::instance()->initialize();
        EXPECT_TRUE(facade->isRegistryInitialized());
        facade->removeFromRegistry(&source);
        EXPECT_EQ(facade->findDataSource("Guides-Horizon", false), nullptr);
        facade->addToRegistry(&source);
        EXPECT_EQ(facade->findDataSource("Guides-Horizon", false), found);

        EXPECT_TRUE(facade->serializerValid());
        DataBinding::DataSourceSerializer* serializer = facade->serializerInstance();
        ASSERT_NE(serializer, nullptr);
        EXPECT_EQ(serializer->getFileName(), utf8_to_w(folder + "/config/Tavrin/UserPrefs.xml"));
        source = 9;
        DataBinding::DataSourceRegistry::instance()->finalize();
    }
    std::ifstream file(folder + "/config/Tavrin/UserPrefs.xml");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<datasource name=\"Guides-Horizon\">9</datasource>"), std::string::npos) << text;
}

TEST(AppServicesFacade, OneObjectBehindEveryInterface)
{
    Halvane::Tavrin::Framework::InstallAppServices();
    ICombinedServices* services = _AppServices();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(_AppServices(), services);
    EXPECT_NE(dynamic_cast<AppServicesImpl*>(services), nullptr);
    EXPECT_EQ(static_cast<void*>(static_cast<Halvane::Tavrin::Framework::IAppServices*>(services)),
              static_cast<void*>(services))
        << "the first interface sits at the object's address";
    Halvane::Tavrin::Framework::IBrandServices* brand = services;
    Halvane::Tavrin::setPlatformEnviroment({{"CopyrightYearStr", "2013"}});
    EXPECT_EQ(brand->getCopyrightYear(), L"2013");
    // Installing again keeps the one application object.
    Halvane::Tavrin::Framework::InstallAppServices();
    EXPECT_EQ(_AppServices(), services);
}

// The event services forward to the event-responder registry, which named
// responders join and leave through them.
TEST_F(AppServicesFiles, EventServicesForwardToTheResponderRegistry)
{
    namespace DataBinding = Halvane::Tavrin::DataBinding;
    Halvane::Tavrin::Framework::InstallAppServices();
    ICombinedServices* facade = _AppServices();
    struct Clicked : DataBinding::EventResponder
    {
        Clicked() : EventResponder("services-test-click") {}
        void onClick(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) override
        {
            ++clicks;
        }
        int clicks = 0;
    };
    {
        Clicked responder;
        EXPECT_EQ(facade->findEvent("services-test-click"), &responder);
        EXPECT_EQ(facade->findEvent(std::wstring(L"event-responder:services-test-click")), &responder);
        DataBinding::EventClick click;
        EXPECT_TRUE(facade->bind("event-responder: services-test-click ;", &click));
        click.fireEvent(nullptr);
        EXPECT_EQ(responder.clicks, 1);
        facade->unregisterEvent(&responder);
        EXPECT_EQ(facade->findEvent("services-test-click"), nullptr);
        facade->registerEvent(&responder);
    }
    EXPECT_EQ(facade->findEvent("services-test-click"), nullptr);
    EXPECT_FALSE(facade->bind("event-responder:services-test-click;", nullptr));
}

// Shared sources: one object per name while it is held, of the asked type.
TEST_F(AppServicesFiles, SharedSourcesLiveWhileHeld)
{
    namespace DataBinding = Halvane::Tavrin::DataBinding;
    environment.Set("XDG_CONFIG_HOME", (folder + "/config").c_str());
    Halvane::Tavrin::Framework::InstallAppServices();
    Halvane::Tavrin::Framework::IDataServices* data = _AppServices();
    auto value = [](const std::shared_ptr<DataBinding::IDataSource>& source, auto kind)
    {
        auto typed = std::dynamic_pointer_cast<DataBinding::TypedDataSource<decltype(kind)>>(source);
        EXPECT_NE(typed, nullptr);
        return typed ? typed->getValue() : decltype(kind)();
    };
    {
        auto first = data->createSharedDataSource("Shared-Count", 7L, false);
        auto second = data->createSharedDataSource("Shared-Count", 9L, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(value(second, 0L), 7);
        // The same name asked as another type gets nothing.
        EXPECT_EQ(data->createSharedDataSource("Shared-Count", true, false), nullptr);
        EXPECT_EQ(data->findDataSource("Shared-Count", false), first.get());
        auto text = data->createSharedDataSource("Shared-Text", static_cast<const wchar_t*>(nullptr), false);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(value(text, std::wstring()), L"");
        auto list = data->createSharedListDataSource("Shared-List", 3);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(data->createSharedListDataSource("Shared-List", 5), list);
    }
    // Once nobody holds it, the next request makes a fresh one.
    auto fresh = data->createSharedDataSource("Shared-Count", short(2), false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(value(fresh, short()), 2);
}

// The same name and type once released: the value asked for now wins, and
// a later request while that one is held keeps it.
TEST_F(AppServicesFiles, SharedSourceReleasedIsMadeAnewWithTheNewValue)
{
    namespace DataBinding = Halvane::Tavrin::DataBinding;
    environment.Set("XDG_CONFIG_HOME", (folder + "/config").c_str());
    Halvane::Tavrin::Framework::InstallAppServices();
    Halvane::Tavrin::Framework::IDataServices* data = _AppServices();
    auto value = [](const std::shared_ptr<DataBinding::IDataSource>& source)
    {
        auto typed = std::dynamic_pointer_cast<DataBinding::TypedDataSource<long>>(source);
        EXPECT_NE(typed, nullptr);
        return typed ? typed->getValue() : -1L;
    };
    {
        auto held = data->createSharedDataSource("Shared-Again", 1L, false);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(value(data->createSharedDataSource("Shared-Again", 2L, false)), 1);
    }
    auto again = data->createSharedDataSource("Shared-Again", 2L, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(value(again), 2);
    EXPECT_EQ(value(data->createSharedDataSource("Shared-Again", 3L, false)), 2);
}

// Empty names are never registered: a plain source of no name works on its
// own, and shared sources of no name are shared among all who ask with it.
// A list source made before the registry is ready has no selection yet.
// Of two waits for one name before its source exists, the later listener
// alone is subscribed.
TEST_F(AppServicesFiles, EmptyNamesStayOutOfTheRegistryAndTheLaterWaitWins)
{
    namespace DataBinding = Halvane::Tavrin::DataBinding;
    environment.Set("XDG_CONFIG_HOME", (folder + "/config").c_str());
    Halvane::Tavrin::Framework::InstallAppServices();
    ICombinedServices* facade = _AppServices();
    DataBinding::DataSourceRegistry::instance()->finalize();

    DataBinding::IDataSource* plain = facade->createDataSource("", 5L, false);
    ASSERT_NE(plain, nullptr);
    auto* typed = dynamic_cast<DataBinding::TypedDataSource<long>*>(plain);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getValue(), 5);
    EXPECT_EQ(facade->findDataSource("", false), nullptr);
    delete plain;

    {
        auto first = facade->createSharedDataSource("", 1L, false);
        auto second = facade->createSharedDataSource("", 2L, false);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(facade->findDataSource("", false), nullptr);
    }

    EXPECT_FALSE(facade->isRegistryInitialized());
    DataBinding::ListDataSource<long>* list = facade->createListDataSource("Early-List", 7);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getSelectedIndex(), static_cast<unsigned long>(-1));
    delete list;

    struct Listener : DataBinding::IDataListener
    {
        int calls = 0;
        void onSourceChanged(const DataBinding::IDataSource*) override { ++calls; }
    } early, late;
    facade->wait("Awaited-Twice", &early);
    facade->wait("Awaited-Twice", &late);
    DataBinding::DataSource<int> source("Awaited-Twice", 1, false);
    source = 2;
    EXPECT_EQ(early.calls, 0);
    EXPECT_GE(late.calls, 1);
    const int before = late.calls;
    source = 3;
    EXPECT_EQ(late.calls, before + 1);
    EXPECT_EQ(early.calls, 0);
    DataBinding::DataSourceRegistry::instance()->finalize();
}
