#include "FuzzSupport.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Ostrand/AppServices.h"
#include "ZkCore/TZkStringUTF8.h"

#include <sys/stat.h>

namespace Fuzz
{
namespace
{
class Services final : public Halvane::Tavrin::Framework::ICombinedServices
{
public:
    void addLogLine(const std::string&) override {}
    bool checkOS() override { return true; }
    bool memoryPrepare(unsigned long) override { return true; }

    std::wstring getShortProductName() override { return L"Tavrin"; }
    std::wstring getSimpleProductName() override { return L"Tavrin Paint"; }
    std::wstring getFullProductName() override { return L"Halvane Tavrin Paint"; }
    std::wstring getCopyrightYear() override { return L"2026"; }
    std::wstring getBetaTag() override { return std::wstring(); }

    Rect* getMainMonitorRect(bool) override { return &mMonitor; }
    void adjustRectForScrollBars(Halvane::Tavrin::Utility::Rect&) const override {}

    bool getLocalizedResource(const TZkStringUTF8&, TZkStringUTF8&, bool) override { return false; }

    bool FileExists(const TZkStringUTF8& path) override
    {
        struct stat info;
        return stat(path.GetUTF8(), &info) == 0;
    }

    // As the application answers it: the presets folder in the data folder.
    std::wstring getUserPresetsPath() override
    {
        std::string data = Platform::XdgDataHome();
        if (data.empty())
            return std::wstring();
        return utf8_to_w(data + "/" + Platform::kApplicationFolderName + "/Presets");
    }

    // No preferences file and no resources: the readers under test never
    // reach them.
    std::wstring getFrameworkPath(const std::wstring&) override { return std::wstring(); }
    std::wstring getUserFolderPath() override { return std::wstring(); }
    std::wstring getDefaultFileName(int) override { return std::wstring(); }
    short openUserPrefs(const std::wstring&, int) override { return -43; }
    std::wstring getUserPrefsPath(const std::wstring&) override { return std::wstring(); }
    bool validateUserPrefs() override { return false; }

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
        Registry()->add(source);
    }
    void removeFromRegistry(Halvane::Tavrin::DataBinding::INamedDataSource* source) override
    {
        Registry()->remove(source);
    }
    bool isRegistryInitialized() override { return Registry()->isInitialized(); }
    Halvane::Tavrin::DataBinding::DataSourceSerializer* serializerInstance() override
    {
        return Halvane::Tavrin::DataBinding::DataSourceSerializer::Instance(std::wstring());
    }
    bool serializerValid() override { return false; }

    void registerEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Events()->add(responder);
    }
    void unregisterEvent(Halvane::Tavrin::DataBinding::IEventResponder* responder) override
    {
        Events()->remove(responder);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::string& name) override
    {
        return Events()->find(name);
    }
    Halvane::Tavrin::DataBinding::IEventResponder* findEvent(const std::wstring& name) override
    {
        return Events()->find(w_to_mb(name));
    }
    bool bind(const std::string& binding, Halvane::Tavrin::DataBinding::IEvent* event) override
    {
        return Events()->bind(binding, event);
    }

private:
    static Halvane::Tavrin::DataBinding::DataSourceRegistry* Registry()
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance();
    }
    static Halvane::Tavrin::DataBinding::EventResponderRegistry* Events()
    {
        return Halvane::Tavrin::DataBinding::EventResponderRegistry::instance();
    }

    Rect mMonitor{0, 0, 768, 1024};
};
} // namespace

void InstallServices()
{
    PrivateFolder();
    Halvane::Tavrin::Framework::SetAppServicesFactory(
        []() -> Halvane::Tavrin::Framework::ICombinedServices*
        {
            static Services* services = new Services;
            return services;
        });
}
} // namespace Fuzz
