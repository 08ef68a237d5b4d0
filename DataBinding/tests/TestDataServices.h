// Application services for the data-binding tests: the data operations go to
// the registry and the serializer as the application's do; the preferences
// live in a folder of the test's choosing, the framework's resources in
// another; log lines are kept.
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

class TestDataServices : public Halvane::Tavrin::Framework::ICombinedServices
{
public:
    // Installs a fresh object as the one _AppServices() returns.
    static TestDataServices& Install()
    {
        Current() = TestDataServices();
        Halvane::Tavrin::Framework::SetAppServicesFactory(
            []() -> Halvane::Tavrin::Framework::ICombinedServices* { return &Current(); });
        return Current();
    }

    void addLogLine(const std::string& line) override { logLines.push_back(line); }
    bool checkOS() override { return true; }
    bool memoryPrepare(unsigned long) override { return true; }
    std::wstring getShortProductName() override { return L"Tavrin"; }
    std::wstring getSimpleProductName() override { return L"Tavrin"; }
    std::wstring getFullProductName() override { return L"Tavrin"; }
    std::wstring getCopyrightYear() override { return L"2026"; }
    std::wstring getBetaTag() override { return std::wstring(); }
    Rect* getMainMonitorRect(bool) override { return &monitor; }
    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect&) const override {}
    bool getLocalizedResource(const TZkStringUTF8&, TZkStringUTF8&, bool) override { return false; }
    std::wstring getFrameworkPath(const std::wstring& subPath) override
    {
        ++frameworkPathCalls;
        if (frameworkFolder.empty())
            return std::wstring();
        std::wstring path = utf8_to_w(frameworkFolder) + L"/" + subPath;
        struct stat info;
        return stat(w_to_utf8(path).c_str(), &info) == 0 ? path : std::wstring();
    }
    bool FileExists(const TZkStringUTF8& path) override
    {
        struct stat info;
        return stat(path.GetUTF8(), &info) == 0;
    }
    std::wstring getUserPresetsPath() override { return std::wstring(); }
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
    // With a trailing "/"; empty: openUserPrefs fails.
    std::wstring prefsFolder;
    std::wstring userFolder;
    bool prefsValid = true;
    // The serializer's answer is kept once true; this stands for a run in
    // which it was false.
    bool serializerOff = false;
    std::string frameworkFolder;
    int validateCalls = 0;
    int addCalls = 0;
    int removeCalls = 0;
    int frameworkPathCalls = 0;
    Rect monitor{0, 0, 768, 1024};

private:
    static Halvane::Tavrin::DataBinding::DataSourceRegistry* Registry()
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance();
    }
    static TestDataServices& Current()
    {
        static TestDataServices services;
        return services;
    }
};
