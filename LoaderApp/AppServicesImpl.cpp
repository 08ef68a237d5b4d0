#include "AppServicesImpl.h"

#include "AppServicesImplStores.h"
#include "Feature.h"
#include "PlatformEnvironment.h"
#include "SizeText.h"
#include "UXBridge.h"

#include "DataBinding/AutomaticDataSources.h"
#include "DataBinding/DataSource.h"
#include "DataBinding/ListDataSource.h"
#include "DataBinding/SharedNames.h"
#include "Platform/Events/EventQueue.h"
#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"
#include "Platform/Ostrand/UserExperience.h"
#include "Source/Commands/CommandParams.h"
#include "Source/Commands/PaletteFunctions.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DocumentDialogs/FileType.h"
#include "Source/Events/MainDispatcher.h"
#include "Source/Events/MenuHandling.h"
#include "Source/FileIO/FileCreatorType.h"
#include "Source/FileIO/FileUtilities.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Thumbnails/Monitors.h"
#include "Source/UIUpdate/ToolDoubleClick.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "UXUtility/ImageEffects.h"
#include "UXUtility/StringTable.h"
#include "Utility/ColorOps.h"
#include "Utility/PixelColor.h"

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
    // The document file types read the default format from the same
    // application defaults the framework reads.
    TvrnFileType::application_default = [](const char* key, bool& present) -> TZkStringUTF8
    {
        std::string value;
        present = key && ApplicationDefaults::Instance().Find(key, value);
        TZkStringUTF8 text;
        text.FromUTF8(value.c_str());
        return text;
    };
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

namespace
{
AppServicesParts& Parts()
{
    static AppServicesParts* parts = new AppServicesParts;
    return *parts;
}

MenuRef AsMenu(void* menu)
{
    return static_cast<MenuRef>(menu);
}

// Item numbers arrive signed; a negative one names no item.
MenuItemIndex AsItem(int item)
{
    return item < 0 || item > 0xFFFF ? MenuItemIndex(0xFFFF) : MenuItemIndex(item);
}

template <class T> DataBinding::IDataSource* NewSource(const std::string& name, const T& value, bool persist)
{
    return new DataBinding::DataSource<T>(name, value, persist);
}

template <class T>
std::shared_ptr<DataBinding::IDataSource> SharedSource(const std::string& name, const T& value, bool persist)
{
    return SharedDataSources::create_internal<T>(name, value, persist);
}

bool ResolveCommand(const std::string& name, AppServicesParts::CommandRecord& record)
{
    const auto& parts = Parts();
    return parts.resolveCommand && parts.resolveCommand(name, record);
}
} // namespace

void SetAppServicesParts(const AppServicesParts& parts)
{
    Parts() = parts;
}

const AppServicesParts& GetAppServicesParts()
{
    return Parts();
}

// IResourceServices

Utility::String::Table* AppServicesImpl::stringTable()
{
    return Utility::String::Table::instance();
}

UIItemResourceMap* AppServicesImpl::getUIItemResourceMap()
{
    // The caption table comes with the command table; until then there is
    // none to hand over.
    return nullptr;
}

short AppServicesImpl::UpdateByOstAndUniqueId(Handle data, unsigned int type, const TZkStringUTF8& name)
{
    // The fresh id is drawn from the shortcut sets' ids whatever the type.
    short id = SettingsRecords::Instance().UniqueId(FOUR_CHAR_CODE("SCKT"));
    UpdateByOstAndId(data, type, id, name);
    return id;
}

bool AppServicesImpl::GetByOstAndId(unsigned int type, short id, Handle& data, unsigned long& size)
{
    data = SettingsRecords::Instance().Get(type, id);
    size = data ? static_cast<unsigned long>(GetHandleSize(data)) : 0;
    return size != 0;
}

Handle AppServicesImpl::NewResourceHandle(unsigned long size)
{
    return NewHandle(static_cast<::Size>(size));
}

void AppServicesImpl::DisposeResourceHandle(Handle handle)
{
    DisposeHandle(handle);
}

bool AppServicesImpl::ExistsByOstAndId(unsigned int type, short id)
{
    return SettingsRecords::Instance().Exists(type, id);
}

OSErr AppServicesImpl::UpdateByOstAndId(Handle data, unsigned int type, short id, const TZkStringUTF8& name)
{
    return SettingsRecords::Instance().Update(data, type, id, name);
}

TZkStringUTF8 AppServicesImpl::GetRecordName(unsigned int type, short id)
{
    return SettingsRecords::Instance().Name(type, id);
}

// IBrandServices

std::string AppServicesImpl::getFileVersionStr()
{
    return Halvane::Tavrin::getEnvVariable("FileVersionStr");
}

// IMonitorServices

double AppServicesImpl::getDPI(int)
{
    // The window system's points: 72 to the inch on every screen.
    return 72.0;
}

double AppServicesImpl::getBaseUnit()
{
    return 1.0;
}

Monitors* AppServicesImpl::monitors()
{
    return &Monitors::instance();
}

void AppServicesImpl::adjust_docking_windows(bool flag)
{
    if (Parts().adjustDockingWindows)
        Parts().adjustDockingWindows(flag);
}

// IMenuServices: the platform's menu calls.

void AppServicesImpl::_InsertMenuItem(void* menu, const unsigned char* text, short afterItem)
{
    ::InsertMenuItem(AsMenu(menu), text, afterItem < 0 ? 0 : MenuItemIndex(afterItem));
}

OSStatus AppServicesImpl::SetMenuItemProperty(void* menu, unsigned short item, unsigned long size,
                                              const void* data)
{
    if (size > 0xFFFFFFFFul)
        return paramErr;
    return ::SetMenuItemProperty(AsMenu(menu), item, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("GUID"),
                                 UInt32(size), data);
}

void AppServicesImpl::SetItemCmd(void* menu, short item, short command)
{
    ::SetItemCmd(AsMenu(menu), AsItem(item), command);
}

void AppServicesImpl::SetItemMark(void* menu, short item, short mark)
{
    ::SetItemMark(AsMenu(menu), AsItem(item), mark);
}

void AppServicesImpl::_InsertMenu(void* menu, short beforeID)
{
    ::InsertMenu(AsMenu(menu), beforeID);
}

OSStatus AppServicesImpl::SetMenuItemTextUnicode(void* menu, unsigned short item, const wchar_t* text)
{
    if (!menu || item == 0 || item > ::CountMenuItems(AsMenu(menu)))
        return menuItemNotFoundErr;
    ::SetMenuItemTextUTF8(AsMenu(menu), item, w_to_utf8(text ? std::wstring(text) : std::wstring()));
    return noErr;
}

OSStatus AppServicesImpl::SetMenuCmdGlyph(void* menu, short item, long key)
{
    if (key < -0x8000 || key > 0x7FFF)
        return paramErr;
    return ::SetMenuItemKeyGlyph(AsMenu(menu), AsItem(item), SInt16(key));
}

unsigned short AppServicesImpl::CountMenuItems(void* menu)
{
    return ::CountMenuItems(AsMenu(menu));
}

void AppServicesImpl::DeleteMenuItem(void* menu, short item)
{
    ::DeleteMenuItem(AsMenu(menu), AsItem(item));
}

void AppServicesImpl::AppendMenu(void* menu)
{
    // A placeholder the caller renames.
    static const unsigned char kPlaceholder[] = {2, 'X', 'X'};
    ::AppendMenu(AsMenu(menu), kPlaceholder);
}

void AppServicesImpl::CheckMenuItem(void* menu, short item, bool checked)
{
    ::CheckMenuItem(AsMenu(menu), AsItem(item), checked);
}

void AppServicesImpl::EnableMenuItem(void* menu, short item, bool enabled)
{
    if (item < 0)
        return;
    if (enabled)
        ::EnableMenuItem(AsMenu(menu), MenuItemIndex(item));
    else
        ::DisableMenuItem(AsMenu(menu), MenuItemIndex(item));
}

void AppServicesImpl::DeleteMenu(short menuID)
{
    ::DeleteMenu(menuID);
}

// The framework's dialogs bracket themselves like the program's own: the
// menu sets, the animations and the "show-modal"/"close-modal" messages
// all follow the one menu-handling state.
void AppServicesImpl::modal_menu_state(bool entering)
{
    Halvane::Tavrin::Events::modal_menu_state(entering);
}

bool AppServicesImpl::in_modal_menu_state() const
{
    return Halvane::Tavrin::Events::in_modal_menu_state;
}

// IDefaultsServices

std::string AppServicesImpl::getApplicationDefaultsValueForKey(const std::string& key)
{
    return ApplicationDefaults::Instance().Word(key);
}

bool AppServicesImpl::getApplicationDefaultsValueForKey(const std::string& key, bool fallback)
{
    return ApplicationDefaults::Instance().Boolean(key, fallback);
}

bool AppServicesImpl::GetUserDefault(const char*)
{
    // The system keeps no user defaults for us: every key is absent.
    return false;
}

std::string& AppServicesImpl::getEnvVariable(const std::string& key)
{
    return Halvane::Tavrin::getEnvVariable(key);
}

// IFileServices

bool AppServicesImpl::CreateFolder(const TZkStringUTF8& path)
{
    return ::CreateFolder(path);
}

bool AppServicesImpl::EraseFile(const TZkStringUTF8& path)
{
    return ::DeleteFile(path, false);
}

std::wstring AppServicesImpl::getImagePath(const std::string& name)
{
    return IFileServices::getImagePath(name);
}

std::wstring AppServicesImpl::getImagePath(const std::wstring& name)
{
    // Images of the framework's resources live in its "images" folder.
    if (name.empty())
        return std::wstring();
    return getFrameworkPath(L"images/" + name);
}

std::wstring AppServicesImpl::getFrameworkPath()
{
    std::string folder = Platform::BundleResourcesFolder();
    return folder.empty() ? std::wstring() : utf8_to_w(folder + "/");
}

std::wstring AppServicesImpl::getLocalizedFrameworkPath()
{
    TZkStringUTF8 path;
    if (!getLocalizedResource(TZkStringUTF8("Framework"), path, false))
        return std::wstring();
    return std::wstring(path);
}

std::wstring AppServicesImpl::getLocalizedPath(const std::wstring& path)
{
    // Folders here have no display names of their own.
    return path;
}

std::wstring AppServicesImpl::getDefaultExtension()
{
    return std::wstring(TvrnFileType().GetExtension());
}

// ICommandServices

void AppServicesImpl::setFocusToDocument()
{
    if (Parts().setFocusToDocument)
        Parts().setFocusToDocument();
}

int AppServicesImpl::NameToCategory(char* name)
{
    return name ? ::NameToCategory(name) : 0;
}

bool AppServicesImpl::function_dispatcher(const unsigned char* name, DataBinding::IPaletteObject* object,
                                          long value, short modifiers)
{
    return ::function_dispatcher(name, object, value, modifiers);
}

void AppServicesImpl::update_table_manager(bool add, short id, DataBinding::IPaletteObject* object)
{
    ::update_table_manager(add, id, object);
}

void AppServicesImpl::tool_double_click(short toolID)
{
    ::tool_double_click(toolID);
}

void AppServicesImpl::tool_double_click(const TZkStringUTF8& toolName)
{
    ::tool_double_click(toolName);
}

void AppServicesImpl::execute_command(const std::string& name, const std::string& argument)
{
    if (!Parts().executeCommand)
        return;
    CMDParams params;
    params.strings[1] = utf8_to_w(argument);
    params.strings[0] = utf8_to_w(name);
    params.strings[2] = utf8_to_w(name);
    Parts().executeCommand(name, params);
}

bool AppServicesImpl::is_command_enabled(const std::string& name, const std::string& argument)
{
    return Parts().isCommandEnabled && Parts().isCommandEnabled(name, argument);
}

bool AppServicesImpl::is_command_checked(const std::string& name, const std::string& argument)
{
    return Parts().isCommandChecked && Parts().isCommandChecked(name, argument);
}

std::wstring AppServicesImpl::get_command_caption(const std::string& name, const std::string& argument)
{
    return Parts().commandCaption ? Parts().commandCaption(name, argument) : std::wstring();
}

int AppServicesImpl::dispatchEvent(EventRecord& event)
{
    return Events::MainDispatcher::instance()->Dispatch(event, nullptr, false);
}

int AppServicesImpl::dispatchEvent(int character, unsigned short modifiers, bool&)
{
    EventRecord event{};
    event.what = keyDown;
    uint32_t code = uint32_t(character) & 0xFF;
    event.message = code + code * 65536;
    event.modifiers = modifiers;
    return dispatchEvent(event);
}

void AppServicesImpl::enable_disable_objects_in_updt_cat(bool enable, short id, bool flag)
{
    ::enable_disable_objects_in_updt_cat(id, enable, flag);
}

// ICursorServices

bool AppServicesImpl::set_arrow_cursor()
{
    CCursor::set_cursor(CCursor::kArrow);
    return true;
}

bool AppServicesImpl::set_cursor(int cursorID)
{
    if (cursorID < -0x8000 || cursorID > 0x7FFF)
        return false;
    CCursor::set_cursor(int16_t(cursorID));
    return true;
}

int AppServicesImpl::GetMouseScreenCoordinates(int& x, int& y)
{
    Point where{};
    GetGlobalMouse(&where);
    x = where.h;
    y = where.v;
    return x;
}

// IFeatureServices

bool AppServicesImpl::FeatureEnabled(const std::string& name)
{
    return Feature::Instance().Enabled(name);
}

void AppServicesImpl::TrackFeature(const wchar_t*) {}
void AppServicesImpl::TrackFeatureOnce(const wchar_t*) {}

std::wstring AppServicesImpl::getApplicationMode()
{
    return std::wstring();
}

void AppServicesImpl::onFinishLoadingUI() {}

bool AppServicesImpl::CheckFileKey(const TZkStringUTF8&, const TZkStringUTF8&)
{
    // No content key map ships with this build, so no file matches one.
    return false;
}

// INotificationServices

short AppServicesImpl::stop_alert(short alert)
{
    return ::stop_alert(alert);
}

void AppServicesImpl::MessageBoxShow(const std::wstring& text)
{
    if (auto* ui = UXBridge::sInstance)
        if (auto* box = ui->messageBox())
            box->showText(text, 1);
}

bool AppServicesImpl::NoAlerts()
{
    return ::NoAlerts();
}

bool AppServicesImpl::SetNoAlerts(bool suppress)
{
    ::SetNoAlerts(suppress);
    return suppress;
}

bool AppServicesImpl::notify(const std::string& message)
{
    auto* ui = UXBridge::sInstance;
    if (!ui)
        return false;
    ui->postMessage(message);
    return true;
}

void AppServicesImpl::LogAlertMessage(const std::wstring& text)
{
    ::LogAlertMessage(text);
}

// IDataServices: the factories.

DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name, const wchar_t* value,
                                                            bool persist)
{
    return NewSource<std::wstring>(name, value ? std::wstring(value) : std::wstring(), persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name,
                                                            const std::wstring& value, bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name,
                                                            const std::vector<DataBinding::WString>& value,
                                                            bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name, const long& value,
                                                            bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name, const short& value,
                                                            bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name,
                                                            const TZkStringUTF8& value, bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name, const bool& value,
                                                            bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name, IDataFormatter* value,
                                                            bool persist)
{
    return NewSource(name, value, persist);
}
DataBinding::IDataSource* AppServicesImpl::createDataSource(const std::string& name,
                                                            const Utility::Size& value, bool persist)
{
    return NewSource(name, value, persist);
}

DataBinding::ListDataSource<long>* AppServicesImpl::createListDataSource(const std::string& name,
                                                                         const long& defaultKey)
{
    return new DataBinding::ListDataSource<long>(name, defaultKey, false);
}

std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const wchar_t* value, bool persist)
{
    return SharedSource<std::wstring>(name, value ? std::wstring(value) : std::wstring(), persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const std::wstring& value, bool persist)
{
    return SharedSource(name, value, persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name,
                                        const std::vector<DataBinding::WString>& value, bool persist)
{
    return SharedSource(name, value, persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const long& value, bool persist)
{
    return SharedSource(name, value, persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const short& value, bool persist)
{
    return SharedSource(name, value, persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const TZkStringUTF8& value, bool persist)
{
    return SharedSource(name, value, persist);
}
std::shared_ptr<DataBinding::IDataSource>
AppServicesImpl::createSharedDataSource(const std::string& name, const bool& value, bool persist)
{
    return SharedSource(name, value, persist);
}

std::shared_ptr<DataBinding::ListDataSource<long>>
AppServicesImpl::createSharedListDataSource(const std::string& name, const long& defaultKey)
{
    return SharedDataSources::create_internal(name, defaultKey);
}

DataBinding::IDataSource* AppServicesImpl::createFormatterDataSource(const std::string& name,
                                                                     IDataFormatter* formatter)
{
    return DataBinding::AutomaticDataSources::instance()->create(name, formatter);
}

// IColorServices

unsigned int AppServicesImpl::hsv2rgb(unsigned int hsv)
{
    return ::hsv2rgb(uint32_t(hsv));
}

unsigned int AppServicesImpl::hsv2rgb(const CPixel& hsv)
{
    return uint32_t(::hsv2rgb(hsv));
}

unsigned int AppServicesImpl::rgb2hsv(unsigned int rgb)
{
    return ::rgb2hsv(uint32_t(rgb));
}

unsigned int AppServicesImpl::rgb2gray(unsigned int rgb, bool lowByte)
{
    if (!lowByte)
        return ::rgb2gray(uint32_t(rgb));
    // The low byte copied into all three channels, the mask byte kept.
    uint32_t v = rgb & 0xFF;
    return (rgb & 0xFF000000u) | (v << 16) | (v << 8) | v;
}

unsigned int AppServicesImpl::rgb2hsv(const CPixel& rgb)
{
    return uint32_t(RGBToHSV(rgb));
}

IColorMixCanvas* AppServicesImpl::getColorMixer()
{
    return Parts().colorMixer ? Parts().colorMixer() : nullptr;
}

bool AppServicesImpl::chooseColorDialog(unsigned int& colour)
{
    return Parts().chooseColour && Parts().chooseColour(colour);
}

void AppServicesImpl::process_by_standard_modifying_proc(unsigned int* colours, int count)
{
    if (!colours || count <= 0 || !Parts().standardModify)
        return;
    for (int i = 0; i < count; ++i)
        colours[i] = Parts().standardModify(colours[i]);
}

bool AppServicesImpl::isHSVMode()
{
    auto* source = dynamic_cast<DataBinding::TypedDataSource<bool>*>(
        findDataSource(DataBinding::DataSourceNames::kCurrentHSVMode, false));
    return source && source->getValue();
}

// ILayerServices: without a document, no layer has a mask or a floater.

int AppServicesImpl::getCruiserType(cruiser* layer)
{
    return layer && Parts().cruiserType ? Parts().cruiserType(layer) : 0;
}

Utility::ImageBuffer* AppServicesImpl::getCruiserPreview(cruiser* layer)
{
    return layer && Parts().layerPreview ? Parts().layerPreview(layer, false) : nullptr;
}

Utility::ImageBuffer* AppServicesImpl::getLayerMaskPreview(cruiser* layer)
{
    return layer && Parts().layerPreview ? Parts().layerPreview(layer, true) : nullptr;
}

bool AppServicesImpl::isLayerMaskFocused(cruiser* layer)
{
    return layer && Parts().layerMaskFocused && Parts().layerMaskFocused(layer);
}

void AppServicesImpl::setFocusedItem(cruiser*, bool mask)
{
    if (Parts().focusChannel)
        Parts().focusChannel(mask);
}

bool AppServicesImpl::isLayerMaskDisabled(cruiser* layer)
{
    return !layer || !Parts().layerMaskDisabled || Parts().layerMaskDisabled(layer);
}

bool AppServicesImpl::isFloatingPicture(cruiser* layer)
{
    return layer && Parts().floatingPicture && Parts().floatingPicture(layer);
}

void AppServicesImpl::showLayerMaskOptions() {}

bool AppServicesImpl::ToolWillAcceptLayerSelectionChange()
{
    // Without a tool that holds state, nothing stands in the way.
    return !Parts().toolAcceptsLayerSelectionChange || Parts().toolAcceptsLayerSelectionChange();
}

bool AppServicesImpl::DocumentWillAcceptLayerSelectionExtension(DataBinding::ILayerListItem* item)
{
    return item && Parts().documentAcceptsSelectionExtension &&
           Parts().documentAcceptsSelectionExtension(item);
}

DataBinding::ILayerListItem* AppServicesImpl::verifyLayerItem(DataBinding::ILayerListItem* item)
{
    return item;
}

// ILibraryServices: no content library is open in this build yet, so no id
// resolves; each answer is the one for an unresolved id.

bool AppServicesImpl::requestLibraryItemIcon(const std::wstring&, MemoryBuffer&)
{
    return false;
}
bool AppServicesImpl::requestLibraryItemSecondaryIcon(const std::wstring&, MemoryBuffer&)
{
    return false;
}
bool AppServicesImpl::requestLibraryNameFromLibraryItemId(const std::wstring&, std::wstring&)
{
    return false;
}
bool AppServicesImpl::requestItemNameFromLibraryItemId(const std::wstring&, std::wstring&)
{
    return false;
}
void AppServicesImpl::selectBrush(const std::wstring&) {}
bool AppServicesImpl::moveLibraryItem(std::wstring, std::wstring)
{
    return false;
}
bool AppServicesImpl::copyLibraryItem(std::wstring, std::wstring)
{
    return false;
}
bool AppServicesImpl::brushVariantCanBeMovedToCategory(const std::wstring&, const std::wstring&)
{
    return false;
}
bool AppServicesImpl::moveBrushVariant(const std::wstring&, const std::wstring&)
{
    return false;
}
bool AppServicesImpl::copyBrushVariant(const std::wstring&, const std::wstring&)
{
    return false;
}
bool AppServicesImpl::libraryItemDoubleClick(const std::wstring&)
{
    return false;
}

// ICustomPaletteServices: no custom palette is filed yet, so every name is
// unknown.

Utility::ImageBuffer* AppServicesImpl::getCustomPaletteIcon(const std::string&)
{
    return nullptr;
}
void AppServicesImpl::executeCustomPaletteCommand(const std::string&) {}
intptr_t AppServicesImpl::handleCustomPaletteObjectDrop(const std::wstring&, int, int)
{
    return 0;
}
void AppServicesImpl::handleCustomPaletteObjectMove(IFrameworkObject*, const std::string&, int, int) {}
void AppServicesImpl::handleCustomPaletteRightClick(const std::string&, const Utility::Point&) {}
void AppServicesImpl::loadCustomPalettes() {}

// ICommandHost

std::string AppServicesImpl::get_aliased_guid(const std::string& name)
{
    AppServicesParts::CommandRecord record;
    return ResolveCommand(name, record) ? record.guid : std::string();
}

long AppServicesImpl::get_command_id(const std::string& name)
{
    AppServicesParts::CommandRecord record;
    return ResolveCommand(name, record) ? record.id : 0;
}

CommandHandler AppServicesImpl::get_handler(const std::string& name)
{
    AppServicesParts::CommandRecord record;
    return ResolveCommand(name, record) ? record.handler : nullptr;
}

// ICGImageServices

CGContextRef AppServicesImpl::CreateBitmapContext(long width, long height, unsigned char** buffer)
{
    if (buffer)
        *buffer = nullptr;
    if (!buffer || width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000)
        return nullptr;
    void* bytes = nullptr;
    CGContextRef context = Utility::CreateBitmapContext(size_t(width), size_t(height), &bytes);
    *buffer = static_cast<unsigned char*>(bytes);
    return context;
}

// IMacServices

OSErr AppServicesImpl::SetCreatorAndFiletype(const TZkStringUTF8& path, unsigned long type)
{
    return ::SetCreatorAndFiletype(path, FOUR_CHAR_CODE("JNPC"), OSType(type)) ? noErr : fnfErr;
}
} // namespace Halvane::Tavrin::Framework
