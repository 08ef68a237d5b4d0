// Application services for tests: the data and event operations go to the
// registries and the serializer as the application's do; the preferences
// live in a folder of the test's choosing, the framework's resources and
// the localised ones in others; the brand names are plain fields; log lines
// and memory requests are kept for the test to read. A library's tests
// that need more derive from it and install with InstallTestServices.
#pragma once

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <sys/stat.h>

#include <string>
#include <vector>

// Installs a fresh object of the type as the one _AppServices() returns and
// hands it to the test to configure. It is never destroyed: data sources
// made as static objects before the first test leave the registry through
// it at exit, after every static made later is gone.
template <class Services> Services& InstallTestServices()
{
    static Services* services = new Services;
    *services = Services();
    Halvane::Tavrin::Framework::SetAppServicesFactory([]() -> Halvane::Tavrin::Framework::ICombinedServices*
                                                      { return services; });
    return *services;
}

class TestServices : public Halvane::Tavrin::Framework::ICombinedServices
{
public:
    static TestServices& Install() { return InstallTestServices<TestServices>(); }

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

    // IMonitorServices; scroll bars are never shown here.
    Rect* getMainMonitorRect(bool wholeArea) override { return wholeArea ? &wholeDisplay : &monitor; }
    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect&) const override {}

    // IResourceServices: localised resources under resourcesFolder ('/' at
    // the end of a folder), the framework's under frameworkFolder.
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
        ++frameworkPathCalls;
        if (frameworkFolder.empty())
            return std::wstring();
        std::wstring path = utf8_to_w(frameworkFolder) + L"/" + subPath;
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
    std::wstring getUserFolderPath() override { return userFolder; }
    std::wstring getDefaultFileName(int contentType) override
    {
        return contentType == kUserPreferencesContent ? L"UserPrefs.xml" : L"";
    }
    short openUserPrefs(const std::wstring&, int domain) override
    {
        return domain == kUserDomain && !prefsFolder.empty() ? 0 : -43;
    }
    std::wstring getUserPrefsPath(const std::wstring& fileName) override { return prefsFolder + fileName; }
    bool validateUserPrefs() override
    {
        ++validateCalls;
        return prefsValid;
    }

    // IDataServices
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override
    {
        return Registry()->find(name, create);
    }
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) override
    {
        return Registry()->find(name, create);
    }
    void wait(const std::string& name, Halvane::Tavrin::DataBinding::IDataListener* listener) override
    {
        Registry()->wait(name, listener);
    }
    void addToRegistry(Halvane::Tavrin::DataBinding::INamedDataSource* source) override
    {
        ++addCalls;
        Registry()->add(source);
    }
    void removeFromRegistry(Halvane::Tavrin::DataBinding::INamedDataSource* source) override
    {
        ++removeCalls;
        Registry()->remove(source);
    }
    bool isRegistryInitialized() override { return Registry()->isInitialized(); }
    Halvane::Tavrin::DataBinding::DataSourceSerializer* serializerInstance() override
    {
        return Halvane::Tavrin::DataBinding::DataSourceSerializer::Instance(std::wstring());
    }
    bool serializerValid() override
    {
        return !serializerOff && Halvane::Tavrin::DataBinding::DataSourceSerializer::Validate();
    }

    // IEventServices
    void registerEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Responders()->add(responder);
    }
    void unregisterEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Responders()->remove(responder);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::string& name) override
    {
        return Responders()->find(name);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::wstring& name) override
    {
        return Responders()->find(w_to_mb(name));
    }
    bool bind(const std::string& binding, Halvane::Tavrin::DataBinding::IEvent* event) override
    {
        return Responders()->bind(binding, event);
    }

    std::vector<std::string> logLines;
    std::vector<unsigned long> memoryRequests;
    std::wstring shortProductName = L"Tavrin";
    std::wstring simpleProductName = L"Tavrin Paint";
    std::wstring fullProductName = L"Halvane Tavrin Paint";
    std::wstring copyrightYear = L"2026";
    Rect monitor{0, 0, 768, 1024};
    Rect wholeDisplay{0, 0, 800, 1024};
    std::string resourcesFolder;
    std::string frameworkFolder;
    std::wstring userPresetsPath;
    std::wstring userFolder;
    // With a trailing "/"; empty: openUserPrefs fails.
    std::wstring prefsFolder;
    bool prefsValid = true;
    // The serializer's answer is kept once true; this stands for a run in
    // which it was false.
    bool serializerOff = false;
    int validateCalls = 0;
    int addCalls = 0;
    int removeCalls = 0;
    int frameworkPathCalls = 0;
    int fileExistsCalls = 0;

private:
    static Halvane::Tavrin::DataBinding::DataSourceRegistry* Registry()
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance();
    }
    static Halvane::Tavrin::DataBinding::EventResponderRegistry* Responders()
    {
        return Halvane::Tavrin::DataBinding::EventResponderRegistry::instance();
    }
};
