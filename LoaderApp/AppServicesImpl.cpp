#include "AppServicesImpl.h"

#include "PlatformEnvironment.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/SharedDataSources.h"
#include "Platform/AppKit/NSScreen.h"
#include "Platform/Bundles/Bundles.h"
#include "Platform/Files/UserFolders.h"
#include "Source/Workspace/ContentsManager.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITileManager.h"
#include "UXUtility/Geometry.h"
#include "ZkCore/TZkFile.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cmath>

namespace Halvane::Tavrin::Framework
{
namespace
{
// A Cocoa rectangle (origin at the bottom left of the primary display, y
// upwards) as a legacy global rectangle (origin at its top left, y
// downwards), each edge truncated and kept to 16 bits.
Rect GlobalRectFromScreenRect(NSRect r, CGFloat primaryHeight)
{
    auto edge = [](CGFloat v) { return int16_t(uint16_t(int32_t(std::trunc(v)))); };
    Rect result;
    result.top = edge(primaryHeight - (r.origin.y + r.size.height));
    result.left = edge(r.origin.x);
    result.bottom = edge(primaryHeight - r.origin.y);
    result.right = edge(r.origin.x + r.size.width);
    return result;
}

// A resource name is relative to the resources: no absolute names and no
// way out through "..".
bool IsInsideResources(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (name.substr(start, slash - start) == "..")
            return false;
        start = slash + 1;
    }
    return true;
}
} // namespace

// IAppServices

void AppServicesImpl::addLogLine(const std::string&) {}

bool AppServicesImpl::checkOS()
{
    // Every system this build runs on is supported.
    return true;
}

bool AppServicesImpl::memoryPrepare(unsigned long bytes)
{
    return RIP_instance()->GetTileManager()->memory_prep(uint64_t(bytes));
}

// IBrandServices

std::wstring AppServicesImpl::getShortProductName()
{
    return getEnvVariableW("ShortProductName");
}
std::wstring AppServicesImpl::getSimpleProductName()
{
    return getEnvVariableW("SimpleProductName");
}
std::wstring AppServicesImpl::getFullProductName()
{
    return getEnvVariableW("FullProductName");
}
std::wstring AppServicesImpl::getCopyrightYear()
{
    return getEnvVariableW("CopyrightYearStr");
}

std::wstring AppServicesImpl::getBetaTag()
{
    // This build carries no beta tag.
    return std::wstring();
}

// IMonitorServices

Rect* AppServicesImpl::getMainMonitorRect(bool wholeArea)
{
    const std::vector<NSScreen*>& screens = NSScreen::screens();
    if (screens.empty())
    {
        mPrimaryMonitorRect = mPrimaryDisplayRect = Rect{0, 0, 0, 0};
    }
    else
    {
        const NSScreen* primary = screens.front();
        CGFloat height = primary->frame().size.height;
        mPrimaryDisplayRect = GlobalRectFromScreenRect(primary->frame(), height);
        mPrimaryMonitorRect = GlobalRectFromScreenRect(primary->visibleFrame(), height);
    }
    return wholeArea ? &mPrimaryDisplayRect : &mPrimaryMonitorRect;
}

void AppServicesImpl::adjustRectForScrollBars(Utility::Rect& rect) const
{
    if (!mShowScrollBars)
        return;
    // In single precision, truncated toward zero.
    rect.width = int32_t(std::trunc(float(rect.width) - mScrollBarWidth));
    rect.height = int32_t(std::trunc(float(rect.height) - mScrollBarWidth));
}

// IResourceServices

bool AppServicesImpl::ExistingItem(TZkStringUTF8& path)
{
    if (!FileExists(path))
        return false;
    if (path.IsDirectory() && !path.IsEmpty() && path.GetChar(path.Length() - 1) != '/')
        path += '/';
    return true;
}

bool AppServicesImpl::getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool)
{
    std::string relative = name.GetUTF8();
    if (!IsInsideResources(relative))
        return false;
    std::string folder = Platform::BundleResourcesFolder();
    if (folder.empty())
        return false;

    // The user's own localisation first.
    std::vector<std::string> localizations = Platform::BundlePreferredLocalizations();
    if (!localizations.empty())
    {
        TZkStringUTF8 candidate;
        candidate.FromUTF8((folder + "/" + localizations.front() + ".lproj/" + relative).c_str());
        if (ExistingItem(candidate))
        {
            path = candidate;
            return true;
        }
    }

    // Then the bundle's search for the first component, with the rest of
    // the name after it (the rest is not checked).
    size_t slash = relative.find('/');
    std::string found = Platform::BundleResourcePath(relative.substr(0, slash));
    if (found.empty())
        return false;
    if (slash != std::string::npos && slash + 1 < relative.size())
        found.append(1, '/').append(relative, slash + 1, std::string::npos);
    TZkStringUTF8 result;
    result.FromUTF8(found.c_str());
    ExistingItem(result);
    path = result;
    return true;
}

std::wstring AppServicesImpl::getFrameworkPath(const std::wstring& subPath)
{
    std::string folder = Platform::BundleResourcesFolder();
    if (folder.empty())
        return std::wstring();
    std::wstring path = utf8_to_w(folder) + L"/" + subPath;
    return FileExists(TZkStringUTF8(path)) ? path : std::wstring();
}

// IFileServices

bool AppServicesImpl::FileExists(const TZkStringUTF8& path)
{
    if (path.IsEmpty())
        return false;
    TZkFile* file = nullptr;
    TZkFile::Create(&file, 0, 0);
    if (!file)
        return false;
    file->SetWithFullPathName(path, false);
    bool exists = file->Exists();
    file->Release();
    return exists;
}

// IContentServices

std::wstring AppServicesImpl::getUserPresetsPath()
{
    std::string data = Platform::XdgDataHome();
    if (data.empty())
        return std::wstring();
    std::string path = data + "/" + Platform::kApplicationFolderName + "/" + kPresetsFolderName;
    TZkStringUTF8 text;
    text.FromUTF8(path.c_str());
    return std::wstring(text);
}

std::wstring AppServicesImpl::getUserFolderPath()
{
    std::string data = Platform::XdgDataHome();
    if (data.empty())
        return std::wstring();
    return utf8_to_w(data + "/" + Platform::kApplicationFolderName + "/");
}

std::wstring AppServicesImpl::getDefaultFileName(int contentType)
{
    return static_cast<std::wstring>(
        ContentsManager::GetDefaultFileName(contentType, ContentsManager::kPlatformMac));
}

std::string AppServicesImpl::PreferencesFolder()
{
    std::string config = Platform::XdgConfigHome();
    if (config.empty())
        return std::string();
    return config + "/" + Platform::kApplicationFolderName;
}

short AppServicesImpl::openUserPrefs(const std::wstring& fileName, int domain)
{
    if (domain != kUserDomain || fileName.empty())
        return paramErr;
    std::string folder = PreferencesFolder();
    if (folder.empty())
        return fnfErr;
    return Platform::EnsurePrivateFolder(folder);
}

std::wstring AppServicesImpl::getUserPrefsPath(const std::wstring& fileName)
{
    std::string folder = PreferencesFolder();
    if (folder.empty())
        return std::wstring();
    return utf8_to_w(folder + "/") + fileName;
}

bool AppServicesImpl::validateUserPrefs()
{
    std::string folder = PreferencesFolder();
    return !folder.empty() && Platform::EnsurePrivateFolder(folder) == noErr;
}

// IDataServices: the data-source registry and the preferences file.

DataBinding::IDataSource* AppServicesImpl::findDataSource(const std::string& name, bool create)
{
    return DataBinding::DataSourceRegistry::instance()->find(name, create);
}

DataBinding::IDataSource* AppServicesImpl::findDataSource(const std::wstring& name, bool create)
{
    return DataBinding::DataSourceRegistry::instance()->find(name, create);
}

void AppServicesImpl::wait(const std::string& name, DataBinding::IDataListener* listener)
{
    DataBinding::DataSourceRegistry::instance()->wait(name, listener);
}

void AppServicesImpl::addToRegistry(DataBinding::INamedDataSource* source)
{
    DataBinding::DataSourceRegistry::instance()->add(source);
}

void AppServicesImpl::removeFromRegistry(DataBinding::INamedDataSource* source)
{
    DataBinding::DataSourceRegistry::instance()->remove(source);
}

bool AppServicesImpl::isRegistryInitialized()
{
    return DataBinding::DataSourceRegistry::instance()->isInitialized();
}

DataBinding::DataSourceSerializer* AppServicesImpl::serializerInstance()
{
    return DataBinding::DataSourceSerializer::Instance(std::wstring());
}

bool AppServicesImpl::serializerValid()
{
    return DataBinding::DataSourceSerializer::Validate();
}

// IEventServices: the event-responder registry.

void AppServicesImpl::registerEvent(DataBinding::IEventResponder* responder)
{
    DataBinding::EventResponderRegistry::instance()->add(responder);
}

void AppServicesImpl::unregisterEvent(DataBinding::IEventResponder* responder)
{
    DataBinding::EventResponderRegistry::instance()->remove(responder);
}

DataBinding::IEventResponder* AppServicesImpl::findEvent(const std::string& name)
{
    return DataBinding::EventResponderRegistry::instance()->find(name);
}

DataBinding::IEventResponder* AppServicesImpl::findEvent(const std::wstring& name)
{
    return DataBinding::EventResponderRegistry::instance()->find(w_to_mb(name));
}

bool AppServicesImpl::bind(const std::string& binding, DataBinding::IEvent* event)
{
    return DataBinding::EventResponderRegistry::instance()->bind(binding, event);
}

void InstallAppServices()
{
    SetAppServicesFactory(
        []() -> ICombinedServices*
        {
            // Made once and kept for the whole run.
            static AppServicesImpl* services = new AppServicesImpl;
            return services;
        });
}
} // namespace Halvane::Tavrin::Framework

namespace Halvane::Tavrin::Framework
{
using DataBinding::SharedDataSources;

AppServicesImpl::Shared<std::wstring>
AppServicesImpl::createSharedDataSource(const std::string& name, const wchar_t* value, bool persist)
{
    return SharedDataSources::create_internal<std::wstring>(name, value ? value : L"", persist);
}

AppServicesImpl::Shared<std::wstring>
AppServicesImpl::createSharedDataSource(const std::string& name, const std::wstring& value, bool persist)
{
    return SharedDataSources::create_internal<std::wstring>(name, value, persist);
}

AppServicesImpl::Shared<std::vector<DataBinding::WString>>
AppServicesImpl::createSharedDataSource(const std::string& name,
                                        const std::vector<DataBinding::WString>& value, bool persist)
{
    return SharedDataSources::create_internal<std::vector<DataBinding::WString>>(name, value, persist);
}

AppServicesImpl::Shared<long> AppServicesImpl::createSharedDataSource(const std::string& name, long value,
                                                                      bool persist)
{
    return SharedDataSources::create_internal<long>(name, value, persist);
}

AppServicesImpl::Shared<short> AppServicesImpl::createSharedDataSource(const std::string& name, short value,
                                                                       bool persist)
{
    return SharedDataSources::create_internal<short>(name, value, persist);
}

AppServicesImpl::Shared<TZkStringUTF8>
AppServicesImpl::createSharedDataSource(const std::string& name, const TZkStringUTF8& value, bool persist)
{
    return SharedDataSources::create_internal<TZkStringUTF8>(name, value, persist);
}

AppServicesImpl::Shared<bool> AppServicesImpl::createSharedDataSource(const std::string& name, bool value,
                                                                      bool persist)
{
    return SharedDataSources::create_internal<bool>(name, value, persist);
}

std::shared_ptr<DataBinding::ListDataSource<long>>
AppServicesImpl::createSharedListDataSource(const std::string& name, long selected)
{
    return SharedDataSources::create_internal(name, selected);
}
} // namespace Halvane::Tavrin::Framework
