#include "FuzzSupport.h"

#include "DataBinding/DataSourceRegistry.h"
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

    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(name, create);
    }

private:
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
