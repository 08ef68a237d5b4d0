// The application-services facade as the lower libraries see it.
//
// The UI framework's public interface: the application implements these
// interfaces once (AppServicesImpl, in LoaderApp) and installs a maker with
// SetAppServicesFactory before anything calls _AppServices(). Lower libraries
// only call through the interfaces, so there is no link cycle. Tests install
// an implementation of their own.
//
// Only the operations the core libraries use are declared so far; the full
// facade has 21 bases in a fixed order and grows here as subsystems need it.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <memory>
#include <string>
#include <vector>

class TZkStringUTF8;
class cruiser;
class Monitors;
struct CPixel;
struct EventRecord;
struct CMDParams;
typedef struct CGContext* CGContextRef;

namespace Halvane::Tavrin::DataBinding
{
class IDataSource;
class INamedDataSource;
class IDataListener;
class DataSourceSerializer;
class IEvent;
class IEventResponder;
class IPaletteObject;
class ILayerListItem;
class WString;
template <class K> class ListDataSource;
} // namespace Halvane::Tavrin::DataBinding

namespace Halvane::Tavrin::Utility
{
struct Rect;
struct Size;
struct Point;
class ImageBuffer;
namespace String
{
class Table;
}
} // namespace Halvane::Tavrin::Utility

namespace Halvane::Tavrin::Framework
{
class IDataFormatter;
class IFrameworkObject;
class IColorMixCanvas;
class UIItemResourceMap;

// Bytes handed across the interface: an icon's encoded image, for one.
struct MemoryBuffer
{
    std::vector<unsigned char> bytes;
};

// A command's handler as the command table keeps it.
typedef void (*CommandHandler)(const CMDParams& params);

// The 21 interfaces below and the order of their operations are the
// compiled contract the UI framework is built against: neither changes.
// Operations the program's own test doubles need not care about have a
// neutral answer here; the application's object overrides every one.

class IAppServices
{
public:
    virtual ~IAppServices() = default;
    virtual void addLogLine(const std::string& line) = 0;
    virtual bool checkOS() = 0;
    // Asks the raster core to make room for bytes before the caller
    // allocates pixel storage; the answer is advisory.
    virtual bool memoryPrepare(unsigned long bytes) = 0;
};

class IResourceServices
{
public:
    virtual ~IResourceServices() = default;
    virtual Utility::String::Table* stringTable() { return nullptr; }
    virtual UIItemResourceMap* getUIItemResourceMap() { return nullptr; }
    // True with the full path of a localised resource; a folder ends in '/'.
    virtual bool getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool unused) = 0;
    // Typed settings records kept by type and id, their data in a handle.
    virtual short UpdateByOstAndUniqueId(Handle /*data*/, unsigned int /*type*/,
                                         const TZkStringUTF8& /*name*/)
    {
        return 0;
    }
    virtual bool GetByOstAndId(unsigned int /*type*/, short /*id*/, Handle& data, unsigned long& size)
    {
        data = nullptr;
        size = 0;
        return false;
    }
    virtual Handle NewResourceHandle(unsigned long /*size*/) { return nullptr; }
    virtual void DisposeResourceHandle(Handle /*handle*/) {}
    virtual bool ExistsByOstAndId(unsigned int /*type*/, short /*id*/) { return false; }
    virtual OSErr UpdateByOstAndId(Handle /*data*/, unsigned int /*type*/, short /*id*/,
                                   const TZkStringUTF8& /*name*/)
    {
        return paramErr;
    }
    virtual TZkStringUTF8 GetRecordName(unsigned int type, short id);
};

class IBrandServices
{
public:
    virtual ~IBrandServices() = default;
    virtual std::wstring getShortProductName() = 0;
    virtual std::wstring getSimpleProductName() = 0;
    virtual std::wstring getFullProductName() = 0;
    virtual std::wstring getCopyrightYear() = 0;
    virtual std::string getFileVersionStr() { return std::string(); }
    virtual std::wstring getBetaTag() = 0;
};

class IMonitorServices
{
public:
    virtual ~IMonitorServices() = default;
    // Dots per inch of a monitor (0: the primary one) and the length of the
    // user interface's base unit in pixels, which lengths in settings and
    // panel definitions are given in. Until monitors report their own, the
    // window system's 72 points per inch and a base unit of one pixel.
    virtual double getDPI(int /*monitor*/) { return 72.0; }
    virtual double getBaseUnit() { return 1.0; }
    // The primary monitor's area for windows (wholeArea false) or the whole
    // primary display, in global coordinates (top left of the primary
    // display at 0, 0); owned by the services, valid until the layout
    // changes.
    virtual Rect* getMainMonitorRect(bool wholeArea) = 0;
    // Takes the scroll-bar width off the width and height when scroll bars
    // are shown.
    virtual void adjustRectForScrollBars(Utility::Rect& rect) const = 0;
    virtual Monitors* monitors() { return nullptr; }
    virtual void adjust_docking_windows(bool /*flag*/) {}
};

class IMenuServices
{
public:
    virtual ~IMenuServices() = default;
    // Menus are the platform's menu references, passed through unchanged;
    // items count from 1.
    virtual void _InsertMenuItem(void* /*menu*/, const unsigned char* /*text*/, short /*afterItem*/) {}
    virtual OSStatus SetMenuItemProperty(void* /*menu*/, unsigned short /*item*/, unsigned long /*size*/,
                                         const void* /*data*/)
    {
        return paramErr;
    }
    virtual void SetItemCmd(void* /*menu*/, short /*item*/, short /*command*/) {}
    virtual void SetItemMark(void* /*menu*/, short /*item*/, short /*mark*/) {}
    virtual void _InsertMenu(void* /*menu*/, short /*beforeID*/) {}
    virtual OSStatus SetMenuItemTextUnicode(void* /*menu*/, unsigned short /*item*/, const wchar_t* /*text*/)
    {
        return paramErr;
    }
    virtual OSStatus SetMenuCmdGlyph(void* /*menu*/, short /*item*/, long /*key*/) { return paramErr; }
    virtual unsigned short CountMenuItems(void* /*menu*/) { return 0; }
    virtual void DeleteMenuItem(void* /*menu*/, short /*item*/) {}
    virtual void AppendMenu(void* /*menu*/) {}
    virtual void CheckMenuItem(void* /*menu*/, short /*item*/, bool /*checked*/) {}
    virtual void EnableMenuItem(void* /*menu*/, short /*item*/, bool /*enabled*/) {}
    virtual void DeleteMenu(short /*menuID*/) {}
    virtual void modal_menu_state(bool /*entering*/) {}
    virtual bool in_modal_menu_state() const { return false; }
};

class IDefaultsServices
{
public:
    virtual ~IDefaultsServices() = default;
    virtual std::string getApplicationDefaultsValueForKey(const std::string& /*key*/)
    {
        return std::string();
    }
    virtual bool getApplicationDefaultsValueForKey(const std::string& /*key*/, bool fallback)
    {
        return fallback;
    }
    virtual bool GetUserDefault(const char* /*key*/) { return false; }
    virtual std::string& getEnvVariable(const std::string& key);
};

class IFileServices
{
public:
    virtual ~IFileServices() = default;
    // True when a file or folder exists at the path.
    virtual bool FileExists(const TZkStringUTF8& path) = 0;
    virtual bool CreateFolder(const TZkStringUTF8& /*path*/) { return false; }
    virtual bool EraseFile(const TZkStringUTF8& /*path*/) { return false; }
    virtual std::wstring getImagePath(const std::string& name);
    virtual std::wstring getImagePath(const std::wstring& /*name*/) { return std::wstring(); }
    // The UI framework's resource folder followed by "/" and the sub-path;
    // empty when that path does not exist.
    virtual std::wstring getFrameworkPath(const std::wstring& subPath) = 0;
    virtual std::wstring getFrameworkPath() { return std::wstring(); }
    virtual std::wstring getLocalizedFrameworkPath() { return std::wstring(); }
    // The path as it is shown to the user. Folders here have no display
    // names of their own, so it is the path itself unless a services
    // object knows better.
    virtual std::wstring getLocalizedPath(const std::wstring& path) { return path; }
    virtual std::wstring getDefaultExtension() { return std::wstring(); }
};

class IContentServices
{
public:
    virtual ~IContentServices() = default;
    // True when the user preferences may be written.
    virtual bool validateUserPrefs() = 0;
    // The default file name of a content type ("UserPrefs.xml" for
    // kUserPreferencesContent); empty for a type without one.
    virtual std::wstring getDefaultFileName(int contentType) = 0;
    // Prepares the location of the file in a content domain (kUserDomain):
    // 0 when it is ready, otherwise an error code.
    virtual short openUserPrefs(const std::wstring& fileName, int domain) = 0;
    // The user content folder followed by the presets folder's name.
    virtual std::wstring getUserPresetsPath() = 0;
    // The full path of the file in the prepared user location.
    virtual std::wstring getUserPrefsPath(const std::wstring& fileName) = 0;
    // The user content folder, ending in "/"; empty when unknown.
    virtual std::wstring getUserFolderPath() = 0;

    static constexpr int kUserPreferencesContent = 22;
    static constexpr int kUserDomain = 3;
};

class ICommandServices
{
public:
    virtual ~ICommandServices() = default;
    virtual void setFocusToDocument() {}
    virtual int NameToCategory(char* /*name*/) { return 0; }
    virtual bool function_dispatcher(const unsigned char* /*name*/, DataBinding::IPaletteObject* /*object*/,
                                     long /*value*/, short /*modifiers*/)
    {
        return false;
    }
    virtual void update_table_manager(bool /*add*/, short /*id*/, DataBinding::IPaletteObject* /*object*/) {}
    virtual void tool_double_click(short /*toolID*/) {}
    virtual void tool_double_click(const TZkStringUTF8& /*toolName*/) {}
    virtual void execute_command(const std::string& /*name*/, const std::string& /*argument*/) {}
    virtual bool is_command_enabled(const std::string& /*name*/, const std::string& /*argument*/)
    {
        return false;
    }
    virtual bool is_command_checked(const std::string& /*name*/, const std::string& /*argument*/)
    {
        return false;
    }
    virtual std::wstring get_command_caption(const std::string& /*name*/, const std::string& /*argument*/)
    {
        return std::wstring();
    }
    virtual int dispatchEvent(EventRecord& /*event*/) { return 0; }
    virtual int dispatchEvent(int /*character*/, unsigned short /*modifiers*/, bool& /*flag*/) { return 0; }
    virtual void enable_disable_objects_in_updt_cat(bool /*enable*/, short /*id*/, bool /*flag*/) {}
};

class ICursorServices
{
public:
    virtual ~ICursorServices() = default;
    virtual bool set_arrow_cursor() { return false; }
    virtual bool set_cursor(int /*cursorID*/) { return false; }
    virtual int GetMouseScreenCoordinates(int& x, int& y)
    {
        x = y = 0;
        return 0;
    }
};

class IFeatureServices
{
public:
    virtual ~IFeatureServices() = default;
    virtual bool FeatureEnabled(const std::string& /*name*/) { return false; }
    virtual void TrackFeature(const wchar_t* /*name*/) {}
    virtual void TrackFeatureOnce(const wchar_t* /*name*/) {}
    virtual std::wstring getApplicationMode() { return std::wstring(); }
    virtual void onFinishLoadingUI() {}
    virtual bool CheckFileKey(const TZkStringUTF8& /*name*/, const TZkStringUTF8& /*path*/) { return false; }
};

class INotificationServices
{
public:
    virtual ~INotificationServices() = default;
    virtual short stop_alert(short /*alert*/) { return 0; }
    virtual void MessageBoxShow(const std::wstring& /*text*/) {}
    virtual bool NoAlerts() { return true; }
    virtual bool SetNoAlerts(bool suppress) { return suppress; }
    virtual bool notify(const std::string& /*message*/) { return false; }
    virtual void LogAlertMessage(const std::wstring& /*text*/) {}
};

class IDataServices
{
public:
    virtual ~IDataServices() = default;
    // New named sources owned by the caller; a non-empty name registers.
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/, const wchar_t* /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/,
                                                       const std::wstring& /*value*/, bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/,
                                                       const std::vector<DataBinding::WString>& /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/, const long& /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/, const short& /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/,
                                                       const TZkStringUTF8& /*value*/, bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/, const bool& /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/, IDataFormatter* /*value*/,
                                                       bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::IDataSource* createDataSource(const std::string& /*name*/,
                                                       const Utility::Size& /*value*/, bool /*persist*/)
    {
        return nullptr;
    }
    virtual DataBinding::ListDataSource<long>* createListDataSource(const std::string& /*name*/,
                                                                    const long& /*defaultKey*/)
    {
        return nullptr;
    }
    // Shared sources: the living one of the name when it holds values of
    // the type (value and persist are then ignored), empty when it holds
    // another type, else a new one; it lives while someone holds it.
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const wchar_t* /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const std::wstring& /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const std::vector<DataBinding::WString>& /*value*/,
                           bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const long& /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const short& /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const TZkStringUTF8& /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& /*name*/, const bool& /*value*/, bool /*persist*/)
    {
        return {};
    }
    virtual std::shared_ptr<DataBinding::ListDataSource<long>>
    createSharedListDataSource(const std::string& /*name*/, const long& /*defaultKey*/)
    {
        return {};
    }
    virtual DataBinding::IDataSource* createFormatterDataSource(const std::string& /*name*/,
                                                                IDataFormatter* /*formatter*/)
    {
        return nullptr;
    }
    // The registered source of that name, else one that the binding-string
    // factories make of it, else null; the flag is not used.
    virtual DataBinding::IDataSource* findDataSource(const std::string& name, bool create) = 0;
    virtual DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) = 0;
    // The listener is registered on the source of that name when it arrives.
    virtual void wait(const std::string& name, DataBinding::IDataListener* listener) = 0;
    virtual void addToRegistry(DataBinding::INamedDataSource* source) = 0;
    virtual void removeFromRegistry(DataBinding::INamedDataSource* source) = 0;
    virtual bool isRegistryInitialized() = 0;
    // Whether the user preferences may be read and written.
    virtual bool serializerValid() = 0;
    // The serializer of the default user preferences file.
    virtual DataBinding::DataSourceSerializer* serializerInstance() = 0;
};

class IEventServices
{
public:
    virtual ~IEventServices() = default;
    // The event-responder registry: a named responder joins and leaves it.
    virtual void registerEvent(DataBinding::IEventResponder* responder) = 0;
    virtual void unregisterEvent(DataBinding::IEventResponder* responder) = 0;
    // The responder of the name (a leading "event-responder:" dropped), else
    // one the proxy events make of it, else null.
    virtual DataBinding::IEventResponder* findEvent(const std::string& name) = 0;
    virtual DataBinding::IEventResponder* findEvent(const std::wstring& name) = 0;
    // Subscribes the responder the binding string names to the event.
    virtual bool bind(const std::string& binding, DataBinding::IEvent* event) = 0;
};

class IColorServices
{
public:
    virtual ~IColorServices() = default;
    virtual unsigned int hsv2rgb(unsigned int hsv) { return hsv; }
    virtual unsigned int hsv2rgb(const CPixel& /*hsv*/) { return 0; }
    virtual unsigned int rgb2hsv(unsigned int rgb) { return rgb; }
    virtual unsigned int rgb2gray(unsigned int rgb, bool /*lowByte*/) { return rgb; }
    virtual unsigned int rgb2hsv(const CPixel& /*rgb*/) { return 0; }
    virtual IColorMixCanvas* getColorMixer() { return nullptr; }
    virtual bool chooseColorDialog(unsigned int& /*colour*/) { return false; }
    virtual void process_by_standard_modifying_proc(unsigned int* /*colours*/, int /*count*/) {}
    virtual bool isHSVMode() { return false; }
};

class ILayerServices
{
public:
    virtual ~ILayerServices() = default;
    virtual int getCruiserType(cruiser* /*layer*/) { return 0; }
    virtual Utility::ImageBuffer* getCruiserPreview(cruiser* /*layer*/) { return nullptr; }
    virtual Utility::ImageBuffer* getLayerMaskPreview(cruiser* /*layer*/) { return nullptr; }
    virtual bool isLayerMaskFocused(cruiser* /*layer*/) { return false; }
    virtual void setFocusedItem(cruiser* /*layer*/, bool /*mask*/) {}
    virtual bool isLayerMaskDisabled(cruiser* /*layer*/) { return true; }
    virtual bool isFloatingPicture(cruiser* /*layer*/) { return false; }
    virtual void showLayerMaskOptions() {}
    virtual bool ToolWillAcceptLayerSelectionChange() { return true; }
    virtual bool DocumentWillAcceptLayerSelectionExtension(DataBinding::ILayerListItem* /*item*/)
    {
        return false;
    }
    virtual DataBinding::ILayerListItem* verifyLayerItem(DataBinding::ILayerListItem* item) { return item; }
};

class ILibraryServices
{
public:
    virtual ~ILibraryServices() = default;
    virtual bool requestLibraryItemIcon(const std::wstring& /*id*/, MemoryBuffer& /*icon*/) { return false; }
    virtual bool requestLibraryItemSecondaryIcon(const std::wstring& /*id*/, MemoryBuffer& /*icon*/)
    {
        return false;
    }
    virtual bool requestLibraryNameFromLibraryItemId(const std::wstring& /*id*/, std::wstring& /*name*/)
    {
        return false;
    }
    virtual bool requestItemNameFromLibraryItemId(const std::wstring& /*id*/, std::wstring& /*name*/)
    {
        return false;
    }
    virtual void selectBrush(const std::wstring& /*id*/) {}
    virtual bool moveLibraryItem(std::wstring /*source*/, std::wstring /*target*/) { return false; }
    virtual bool copyLibraryItem(std::wstring /*source*/, std::wstring /*target*/) { return false; }
    virtual bool brushVariantCanBeMovedToCategory(const std::wstring& /*variant*/,
                                                  const std::wstring& /*category*/)
    {
        return false;
    }
    virtual bool moveBrushVariant(const std::wstring& /*variant*/, const std::wstring& /*category*/)
    {
        return false;
    }
    virtual bool copyBrushVariant(const std::wstring& /*variant*/, const std::wstring& /*category*/)
    {
        return false;
    }
    virtual bool libraryItemDoubleClick(const std::wstring& /*id*/) { return false; }
};

class ICustomPaletteServices
{
public:
    virtual ~ICustomPaletteServices() = default;
    virtual Utility::ImageBuffer* getCustomPaletteIcon(const std::string& /*name*/) { return nullptr; }
    virtual void executeCustomPaletteCommand(const std::string& /*name*/) {}
    virtual intptr_t handleCustomPaletteObjectDrop(const std::wstring& /*id*/, int /*x*/, int /*y*/)
    {
        return 0;
    }
    virtual void handleCustomPaletteObjectMove(IFrameworkObject* /*button*/, const std::string& /*name*/,
                                               int /*x*/, int /*y*/)
    {
    }
    virtual void handleCustomPaletteRightClick(const std::string& /*name*/, const Utility::Point& /*where*/)
    {
    }
    virtual void loadCustomPalettes() {}
};

class ICommandHost
{
public:
    virtual ~ICommandHost() = default;
    virtual std::string get_aliased_guid(const std::string& /*name*/) { return std::string(); }
    virtual long get_command_id(const std::string& /*name*/) { return 0; }
    virtual CommandHandler get_handler(const std::string& /*name*/) { return nullptr; }
};

class ICGImageServices
{
public:
    virtual ~ICGImageServices() = default;
    virtual CGContextRef CreateBitmapContext(long /*width*/, long /*height*/, unsigned char** buffer)
    {
        if (buffer)
            *buffer = nullptr;
        return nullptr;
    }
};

class IMacServices
{
public:
    virtual ~IMacServices() = default;
    virtual OSErr SetCreatorAndFiletype(const TZkStringUTF8& /*path*/, unsigned long /*type*/)
    {
        return paramErr;
    }
};

class ICombinedServices : public IAppServices,
                          public IResourceServices,
                          public IBrandServices,
                          public IMonitorServices,
                          public IMenuServices,
                          public IDefaultsServices,
                          public IFileServices,
                          public IContentServices,
                          public ICommandServices,
                          public ICursorServices,
                          public IFeatureServices,
                          public INotificationServices,
                          public IDataServices,
                          public IEventServices,
                          public IColorServices,
                          public ILayerServices,
                          public ILibraryServices,
                          public ICustomPaletteServices,
                          public ICommandHost,
                          public ICGImageServices,
                          public IMacServices
{
public:
    ~ICombinedServices() override = default;
};

typedef ICombinedServices* (*AppServicesFactory)();

// Installs the maker of the one services object; the application does this
// first thing in main, tests in their set-up. Installing again replaces the
// maker and forgets an object already made (tests only).
void SetAppServicesFactory(AppServicesFactory factory);
// True once a maker is installed: code that may run from static
// initialisers, before main installs it, asks first.
bool AppServicesInstalled();

} // namespace Halvane::Tavrin::Framework

// The one application-services object, made by the installed maker on the
// first call and the same object afterwards. Calling it before a maker is
// installed is a programming error: it aborts with a message.
Halvane::Tavrin::Framework::ICombinedServices* _AppServices();
