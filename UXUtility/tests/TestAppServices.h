// Application services for tests: files exist when the file system says so,
// localised resources live in one folder of the test's choosing, the brand
// names are plain fields, and log lines are kept for the test to read.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "Platform/Ostrand/AppServices.h"
#include "UXUtility/Geometry.h"
#include "ZkCore/TZkStringUTF8.h"

#include <sys/stat.h>

#include <string>
#include <vector>

class TestAppServices : public Halvane::Tavrin::Framework::ICombinedServices
{
public:
    // Installs a fresh object as the one _AppServices() returns and hands it
    // to the test to configure.
    static TestAppServices& Install()
    {
        Current() = TestAppServices();
        Halvane::Tavrin::Framework::SetAppServicesFactory(
            []() -> Halvane::Tavrin::Framework::ICombinedServices* { return &Current(); });
        return Current();
    }

    // IAppServices
    void addLogLine(const std::string& line) override { logLines.push_back(line); }
    bool checkOS() override { return true; }
    bool memoryPrepare(unsigned long bytes) override
    {
        memoryRequests.push_back(bytes);
        return true;
    }

    // IBrandServices
    std::wstring getShortProductName() override { return shortProductName; }
    std::wstring getSimpleProductName() override { return simpleProductName; }
    std::wstring getFullProductName() override { return fullProductName; }
    std::wstring getCopyrightYear() override { return copyrightYear; }
    std::wstring getBetaTag() override { return std::wstring(); }

    // IMonitorServices
    Rect* getMainMonitorRect(bool wholeArea) override { return wholeArea ? &wholeDisplay : &monitor; }
    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect& rect) const override
    {
        if (!showScrollBars)
            return;
        rect.width -= scrollBarWidth;
        rect.height -= scrollBarWidth;
    }

    // IResourceServices: name found under resourcesFolder, '/' for a folder.
    bool getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool) override
    {
        if (resourcesFolder.empty())
            return false;
        std::string full = resourcesFolder + "/" + name.GetUTF8();
        struct stat info;
        if (stat(full.c_str(), &info) != 0)
            return false;
        if (S_ISDIR(info.st_mode) && full.back() != '/')
            full += '/';
        path = TZkStringUTF8(full);
        return true;
    }

    std::wstring getFrameworkPath(const std::wstring& subPath) override
    {
        if (resourcesFolder.empty())
            return std::wstring();
        std::wstring path = utf8_to_w(resourcesFolder) + L"/" + subPath;
        struct stat info;
        return stat(w_to_utf8(path).c_str(), &info) == 0 ? path : std::wstring();
    }

    // IFileServices
    bool FileExists(const TZkStringUTF8& path) override
    {
        ++fileExistsCalls;
        struct stat info;
        return stat(path.GetUTF8(), &info) == 0;
    }

    // IContentServices
    std::wstring getUserPresetsPath() override { return userPresetsPath; }
    // The preferences live in userFolderPath; none when it is empty.
    std::wstring getUserFolderPath() override { return userFolderPath; }
    std::wstring getDefaultFileName(int contentType) override
    {
        return contentType == kUserPreferencesContent ? L"UserPrefs.xml" : L"";
    }
    short openUserPrefs(const std::wstring&, int domain) override
    {
        return domain == kUserDomain && !userFolderPath.empty() ? 0 : -43;
    }
    std::wstring getUserPrefsPath(const std::wstring& fileName) override { return userFolderPath + fileName; }
    bool validateUserPrefs() override { return !userFolderPath.empty(); }

    // IDataServices
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(name, create);
    }
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) override
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(name, create);
    }
    void wait(const std::string& name, Halvane::Tavrin::DataBinding::IDataListener* listener) override
    {
        Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->wait(name, listener);
    }
    void addToRegistry(Halvane::Tavrin::DataBinding::INamedDataSource* source) override
    {
        Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->add(source);
    }
    void removeFromRegistry(Halvane::Tavrin::DataBinding::INamedDataSource* source) override
    {
        Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->remove(source);
    }
    bool isRegistryInitialized() override
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->isInitialized();
    }
    Halvane::Tavrin::DataBinding::DataSourceSerializer* serializerInstance() override
    {
        return Halvane::Tavrin::DataBinding::DataSourceSerializer::Instance(std::wstring());
    }
    bool serializerValid() override { return Halvane::Tavrin::DataBinding::DataSourceSerializer::Validate(); }

    // IEventServices
    void registerEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Halvane::Tavrin::DataBinding::EventResponderRegistry::instance()->add(responder);
    }
    void unregisterEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Halvane::Tavrin::DataBinding::EventResponderRegistry::instance()->remove(responder);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::string& name) override
    {
        return Halvane::Tavrin::DataBinding::EventResponderRegistry::instance()->find(name);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::wstring& name) override
    {
        return Halvane::Tavrin::DataBinding::EventResponderRegistry::instance()->find(w_to_mb(name));
    }
    bool bind(const std::string& binding, Halvane::Tavrin::DataBinding::IEvent* event) override
    {
        return Halvane::Tavrin::DataBinding::EventResponderRegistry::instance()->bind(binding, event);
    }

    std::vector<std::string> logLines;
    std::vector<unsigned long> memoryRequests;
    bool showScrollBars = false;
    int scrollBarWidth = 15;
    int fileExistsCalls = 0;
    std::string resourcesFolder;
    std::wstring shortProductName = L"Tavrin";
    std::wstring simpleProductName = L"Tavrin Paint";
    std::wstring fullProductName = L"Halvane Tavrin Paint";
    std::wstring copyrightYear = L"2026";
    std::wstring userPresetsPath;
    std::wstring userFolderPath;
    Rect monitor{0, 0, 768, 1024};
    Rect wholeDisplay{0, 0, 800, 1024};

private:
    static TestAppServices& Current()
    {
        static TestAppServices services;
        return services;
    }
};
