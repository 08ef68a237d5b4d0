// The application-services facade: the one object through which the UI
// framework and the program's lower libraries reach the application. Each
// operation forwards to the part of the program that owns the answer.
#pragma once

#include "DataBinding/Conversion/WString.h"
#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Ostrand/AppServices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Halvane::Tavrin::DataBinding
{
template <class T> class TypedDataSource;
template <class K> class ListDataSource;
} // namespace Halvane::Tavrin::DataBinding

namespace Halvane::Tavrin::Framework
{
class AppServicesImpl : public ICombinedServices
{
public:
    // The presets folder's name inside the user content folder.
    static constexpr const char* kPresetsFolderName = "Presets";
    // The document scroll bars' width in points.
    static constexpr float kDefaultScrollBarWidth = 15.0f;

    AppServicesImpl() = default;
    ~AppServicesImpl() override = default;

    // IAppServices
    void addLogLine(const std::string& line) override;
    bool checkOS() override;
    bool memoryPrepare(unsigned long bytes) override;

    // IResourceServices
    Utility::String::Table* stringTable() override;
    UIItemResourceMap* getUIItemResourceMap() override;
    bool getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool unused) override;
    short UpdateByOstAndUniqueId(Handle data, unsigned int type, const TZkStringUTF8& name) override;
    bool GetByOstAndId(unsigned int type, short id, Handle& data, unsigned long& size) override;
    Handle NewResourceHandle(unsigned long size) override;
    void DisposeResourceHandle(Handle handle) override;
    bool ExistsByOstAndId(unsigned int type, short id) override;
    OSErr UpdateByOstAndId(Handle data, unsigned int type, short id, const TZkStringUTF8& name) override;
    TZkStringUTF8 GetRecordName(unsigned int type, short id) override;

    // IBrandServices
    std::wstring getShortProductName() override;
    std::wstring getSimpleProductName() override;
    std::wstring getFullProductName() override;
    std::wstring getCopyrightYear() override;
    std::string getFileVersionStr() override;
    std::wstring getBetaTag() override;

    // IMonitorServices
    double getDPI(int monitor) override;
    double getBaseUnit() override;
    Rect* getMainMonitorRect(bool wholeArea) override;
    void adjustRectForScrollBars(Utility::Rect& rect) const override;
    Monitors* monitors() override;
    void adjust_docking_windows(bool flag) override;

    // IMenuServices
    void _InsertMenuItem(void* menu, const unsigned char* text, short afterItem) override;
    OSStatus SetMenuItemProperty(void* menu, unsigned short item, unsigned long size,
                                 const void* data) override;
    void SetItemCmd(void* menu, short item, short command) override;
    void SetItemMark(void* menu, short item, short mark) override;
    void _InsertMenu(void* menu, short beforeID) override;
    OSStatus SetMenuItemTextUnicode(void* menu, unsigned short item, const wchar_t* text) override;
    OSStatus SetMenuCmdGlyph(void* menu, short item, long key) override;
    unsigned short CountMenuItems(void* menu) override;
    void DeleteMenuItem(void* menu, short item) override;
    void AppendMenu(void* menu) override;
    void CheckMenuItem(void* menu, short item, bool checked) override;
    void EnableMenuItem(void* menu, short item, bool enabled) override;
    void DeleteMenu(short menuID) override;
    void modal_menu_state(bool entering) override;
    bool in_modal_menu_state() const override;

    // IDefaultsServices
    std::string getApplicationDefaultsValueForKey(const std::string& key) override;
    bool getApplicationDefaultsValueForKey(const std::string& key, bool fallback) override;
    bool GetUserDefault(const char* key) override;
    std::string& getEnvVariable(const std::string& key) override;

    // IFileServices
    bool FileExists(const TZkStringUTF8& path) override;
    bool CreateFolder(const TZkStringUTF8& path) override;
    bool EraseFile(const TZkStringUTF8& path) override;
    std::wstring getImagePath(const std::string& name) override;
    std::wstring getImagePath(const std::wstring& name) override;
    std::wstring getFrameworkPath(const std::wstring& subPath) override;
    std::wstring getFrameworkPath() override;
    std::wstring getLocalizedFrameworkPath() override;
    std::wstring getLocalizedPath(const std::wstring& path) override;
    std::wstring getDefaultExtension() override;

    // IContentServices
    bool validateUserPrefs() override;
    std::wstring getDefaultFileName(int contentType) override;
    short openUserPrefs(const std::wstring& fileName, int domain) override;
    std::wstring getUserPresetsPath() override;
    std::wstring getUserPrefsPath(const std::wstring& fileName) override;
    std::wstring getUserFolderPath() override;

    // ICommandServices
    void setFocusToDocument() override;
    int NameToCategory(char* name) override;
    bool function_dispatcher(const unsigned char* name, DataBinding::IPaletteObject* object, long value,
                             short modifiers) override;
    void update_table_manager(bool add, short id, DataBinding::IPaletteObject* object) override;
    void tool_double_click(short toolID) override;
    void tool_double_click(const TZkStringUTF8& toolName) override;
    void execute_command(const std::string& name, const std::string& argument) override;
    bool is_command_enabled(const std::string& name, const std::string& argument) override;
    bool is_command_checked(const std::string& name, const std::string& argument) override;
    std::wstring get_command_caption(const std::string& name, const std::string& argument) override;
    int dispatchEvent(EventRecord& event) override;
    int dispatchEvent(int character, unsigned short modifiers, bool& flag) override;
    void enable_disable_objects_in_updt_cat(bool enable, short id, bool flag) override;

    // ICursorServices
    bool set_arrow_cursor() override;
    bool set_cursor(int cursorID) override;
    int GetMouseScreenCoordinates(int& x, int& y) override;

    // IFeatureServices
    bool FeatureEnabled(const std::string& name) override;
    void TrackFeature(const wchar_t* name) override;
    void TrackFeatureOnce(const wchar_t* name) override;
    std::wstring getApplicationMode() override;
    void onFinishLoadingUI() override;
    bool CheckFileKey(const TZkStringUTF8& name, const TZkStringUTF8& path) override;

    // INotificationServices
    short stop_alert(short alert) override;
    void MessageBoxShow(const std::wstring& text) override;
    bool NoAlerts() override;
    bool SetNoAlerts(bool suppress) override;
    bool notify(const std::string& message) override;
    void LogAlertMessage(const std::wstring& text) override;

    // IDataServices
    DataBinding::IDataSource* createDataSource(const std::string& name, const wchar_t* value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const std::wstring& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name,
                                               const std::vector<DataBinding::WString>& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const long& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const short& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const TZkStringUTF8& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const bool& value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, IDataFormatter* value,
                                               bool persist) override;
    DataBinding::IDataSource* createDataSource(const std::string& name, const Utility::Size& value,
                                               bool persist) override;
    DataBinding::ListDataSource<long>* createListDataSource(const std::string& name,
                                                            const long& defaultKey) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const wchar_t* value, bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const std::wstring& value, bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const std::vector<DataBinding::WString>& value,
                           bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const long& value, bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const short& value, bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const TZkStringUTF8& value, bool persist) override;
    std::shared_ptr<DataBinding::IDataSource>
    createSharedDataSource(const std::string& name, const bool& value, bool persist) override;
    std::shared_ptr<DataBinding::ListDataSource<long>>
    createSharedListDataSource(const std::string& name, const long& defaultKey) override;
    DataBinding::IDataSource* createFormatterDataSource(const std::string& name,
                                                        IDataFormatter* formatter) override;
    DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override;
    DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) override;
    void wait(const std::string& name, DataBinding::IDataListener* listener) override;
    void addToRegistry(DataBinding::INamedDataSource* source) override;
    void removeFromRegistry(DataBinding::INamedDataSource* source) override;
    bool isRegistryInitialized() override;
    bool serializerValid() override;
    DataBinding::DataSourceSerializer* serializerInstance() override;

    // IEventServices
    void registerEvent(DataBinding::IEventResponder* responder) override;
    void unregisterEvent(DataBinding::IEventResponder* responder) override;
    DataBinding::IEventResponder* findEvent(const std::string& name) override;
    DataBinding::IEventResponder* findEvent(const std::wstring& name) override;
    bool bind(const std::string& binding, DataBinding::IEvent* event) override;

    // IColorServices
    unsigned int hsv2rgb(unsigned int hsv) override;
    unsigned int hsv2rgb(const CPixel& hsv) override;
    unsigned int rgb2hsv(unsigned int rgb) override;
    unsigned int rgb2gray(unsigned int rgb, bool lowByte) override;
    unsigned int rgb2hsv(const CPixel& rgb) override;
    IColorMixCanvas* getColorMixer() override;
    bool chooseColorDialog(unsigned int& colour) override;
    void process_by_standard_modifying_proc(unsigned int* colours, int count) override;
    bool isHSVMode() override;

    // ILayerServices
    int getCruiserType(cruiser* layer) override;
    Utility::ImageBuffer* getCruiserPreview(cruiser* layer) override;
    Utility::ImageBuffer* getLayerMaskPreview(cruiser* layer) override;
    bool isLayerMaskFocused(cruiser* layer) override;
    void setFocusedItem(cruiser* layer, bool mask) override;
    bool isLayerMaskDisabled(cruiser* layer) override;
    bool isFloatingPicture(cruiser* layer) override;
    void showLayerMaskOptions() override;
    bool ToolWillAcceptLayerSelectionChange() override;
    bool DocumentWillAcceptLayerSelectionExtension(DataBinding::ILayerListItem* item) override;
    DataBinding::ILayerListItem* verifyLayerItem(DataBinding::ILayerListItem* item) override;

    // ILibraryServices
    bool requestLibraryItemIcon(const std::wstring& id, MemoryBuffer& icon) override;
    bool requestLibraryItemSecondaryIcon(const std::wstring& id, MemoryBuffer& icon) override;
    bool requestLibraryNameFromLibraryItemId(const std::wstring& id, std::wstring& name) override;
    bool requestItemNameFromLibraryItemId(const std::wstring& id, std::wstring& name) override;
    void selectBrush(const std::wstring& id) override;
    bool moveLibraryItem(std::wstring source, std::wstring target) override;
    bool copyLibraryItem(std::wstring source, std::wstring target) override;
    bool brushVariantCanBeMovedToCategory(const std::wstring& variant, const std::wstring& category) override;
    bool moveBrushVariant(const std::wstring& variant, const std::wstring& category) override;
    bool copyBrushVariant(const std::wstring& variant, const std::wstring& category) override;
    bool libraryItemDoubleClick(const std::wstring& id) override;

    // ICustomPaletteServices
    Utility::ImageBuffer* getCustomPaletteIcon(const std::string& name) override;
    void executeCustomPaletteCommand(const std::string& name) override;
    intptr_t handleCustomPaletteObjectDrop(const std::wstring& id, int x, int y) override;
    void handleCustomPaletteObjectMove(IFrameworkObject* button, const std::string& name, int x,
                                       int y) override;
    void handleCustomPaletteRightClick(const std::string& name, const Utility::Point& where) override;
    void loadCustomPalettes() override;

    // ICommandHost
    std::string get_aliased_guid(const std::string& name) override;
    long get_command_id(const std::string& name) override;
    CommandHandler get_handler(const std::string& name) override;

    // ICGImageServices
    CGContextRef CreateBitmapContext(long width, long height, unsigned char** buffer) override;

    // IMacServices
    OSErr SetCreatorAndFiletype(const TZkStringUTF8& path, unsigned long type) override;

    // The show-scroll-bars preference (off by default) and the document
    // scroll-bar width, which the preferences and the document windows set.
    void setShowScrollBars(bool show) { mShowScrollBars = show; }
    bool showScrollBars() const { return mShowScrollBars; }
    void setScrollBarWidth(float width) { mScrollBarWidth = width; }
    float scrollBarWidth() const { return mScrollBarWidth; }

private:
    // True with the path (a folder's ending in "/") when an item exists there.
    bool ExistingItem(TZkStringUTF8& path);
    // The program's folder for preferences, without a trailing "/"; empty
    // when the configuration home is unknown.
    static std::string PreferencesFolder();

    Rect mPrimaryMonitorRect{};
    Rect mPrimaryDisplayRect{};
    bool mShowScrollBars = false;
    float mScrollBarWidth = kDefaultScrollBarWidth;
};

// Installs the maker of the application's one services object; main calls
// this before anything else.
void InstallAppServices();

// Where the facade reaches parts of the program that sit above it (the
// command table, documents and layers, content libraries, custom palettes,
// the colour picker): start-up installs each one as its part comes up.
// An operation whose part is not installed answers as that part does with
// nothing to act on: no command runs, no document is open, no item
// resolves.
struct AppServicesParts
{
    std::function<void(const std::string& name, CMDParams& params)> executeCommand;
    std::function<bool(const std::string& name, const std::string& argument)> isCommandEnabled;
    std::function<bool(const std::string& name, const std::string& argument)> isCommandChecked;
    std::function<std::wstring(const std::string& name, const std::string& argument)> commandCaption;
    // The resolved command record: its GUID text, id and handler.
    struct CommandRecord
    {
        std::string guid;
        long id = 0;
        CommandHandler handler = nullptr;
    };
    std::function<bool(const std::string& name, CommandRecord& record)> resolveCommand;
    std::function<void()> setFocusToDocument;
    std::function<void(bool)> adjustDockingWindows;
    std::function<int(cruiser*)> cruiserType;
    std::function<Utility::ImageBuffer*(cruiser*, bool mask)> layerPreview;
    std::function<bool(cruiser*)> layerMaskFocused;
    std::function<void(bool mask)> focusChannel;
    std::function<bool(cruiser*)> layerMaskDisabled;
    std::function<bool(cruiser*)> floatingPicture;
    std::function<bool()> toolAcceptsLayerSelectionChange;
    std::function<bool(DataBinding::ILayerListItem*)> documentAcceptsSelectionExtension;
    std::function<bool(unsigned int& colour)> chooseColour;
    std::function<unsigned int(unsigned int colour)> standardModify;
    std::function<IColorMixCanvas*()> colorMixer;
};
void SetAppServicesParts(const AppServicesParts& parts);
const AppServicesParts& GetAppServicesParts();
} // namespace Halvane::Tavrin::Framework
