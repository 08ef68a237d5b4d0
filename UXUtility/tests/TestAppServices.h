// Application services for tests: files exist when the file system says so,
// localised resources live in one folder of the test's choosing, the brand
// names are plain fields, and log lines are kept for the test to read.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "DataBinding/DataSourceRegistry.h"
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

    // IFileServices
    bool FileExists(const TZkStringUTF8& path) override
    {
        ++fileExistsCalls;
        struct stat info;
        return stat(path.GetUTF8(), &info) == 0;
    }

    // IContentServices
    std::wstring getUserPresetsPath() override { return userPresetsPath; }

    // IDataServices
    Halvane::Tavrin::DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override
    {
        return Halvane::Tavrin::DataBinding::DataSourceRegistry::instance()->find(name, create);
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
    Rect monitor{0, 0, 768, 1024};
    Rect wholeDisplay{0, 0, 800, 1024};

private:
    static TestAppServices& Current()
    {
        static TestAppServices services;
        return services;
    }
};
