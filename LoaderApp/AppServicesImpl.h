// The application-services facade: the one object through which the UI
// framework and the program's lower libraries reach the application. Each
// operation forwards to the part of the program that owns the answer.
#pragma once

#include "DataBinding/Conversion/WString.h"
#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Ostrand/AppServices.h"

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

    // IBrandServices
    std::wstring getShortProductName() override;
    std::wstring getSimpleProductName() override;
    std::wstring getFullProductName() override;
    std::wstring getCopyrightYear() override;
    std::wstring getBetaTag() override;

    // IMonitorServices
    Rect* getMainMonitorRect(bool wholeArea) override;
    void adjustRectForScrollBars(Utility::Rect& rect) const override;

    // IResourceServices
    bool getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool unused) override;
    std::wstring getFrameworkPath(const std::wstring& subPath) override;

    // IFileServices
    bool FileExists(const TZkStringUTF8& path) override;

    // IContentServices
    std::wstring getUserPresetsPath() override;
    std::wstring getUserFolderPath() override;
    std::wstring getDefaultFileName(int contentType) override;
    short openUserPrefs(const std::wstring& fileName, int domain) override;
    std::wstring getUserPrefsPath(const std::wstring& fileName) override;
    bool validateUserPrefs() override;

    // IDataServices
    DataBinding::IDataSource* findDataSource(const std::string& name, bool create) override;
    DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) override;
    void wait(const std::string& name, DataBinding::IDataListener* listener) override;
    void addToRegistry(DataBinding::INamedDataSource* source) override;
    void removeFromRegistry(DataBinding::INamedDataSource* source) override;
    bool isRegistryInitialized() override;
    DataBinding::DataSourceSerializer* serializerInstance() override;
    bool serializerValid() override;

    // Shared sources: the living one of the name when it holds values of
    // the type (value and persist are then ignored), empty when it holds
    // another type, else a new one; it lives while someone holds it.
    template <class T> using Shared = std::shared_ptr<DataBinding::TypedDataSource<T>>;
    Shared<std::wstring> createSharedDataSource(const std::string& name, const wchar_t* value, bool persist);
    Shared<std::wstring> createSharedDataSource(const std::string& name, const std::wstring& value,
                                                bool persist);
    Shared<std::vector<DataBinding::WString>>
    createSharedDataSource(const std::string& name, const std::vector<DataBinding::WString>& value,
                           bool persist);
    Shared<long> createSharedDataSource(const std::string& name, long value, bool persist);
    Shared<short> createSharedDataSource(const std::string& name, short value, bool persist);
    Shared<TZkStringUTF8> createSharedDataSource(const std::string& name, const TZkStringUTF8& value,
                                                 bool persist);
    Shared<bool> createSharedDataSource(const std::string& name, bool value, bool persist);
    std::shared_ptr<DataBinding::ListDataSource<long>> createSharedListDataSource(const std::string& name,
                                                                                  long selected);

    // IEventServices
    void registerEvent(DataBinding::IEventResponder* responder) override;
    void unregisterEvent(DataBinding::IEventResponder* responder) override;
    DataBinding::IEventResponder* findEvent(const std::string& name) override;
    DataBinding::IEventResponder* findEvent(const std::wstring& name) override;
    bool bind(const std::string& binding, DataBinding::IEvent* event) override;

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
} // namespace Halvane::Tavrin::Framework
