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

#include <string>

class TZkStringUTF8;
struct Rect;

namespace Halvane::Tavrin::DataBinding
{
class IDataSource;
class INamedDataSource;
class IDataListener;
class DataSourceSerializer;
class IEvent;
class IEventResponder;
} // namespace Halvane::Tavrin::DataBinding

namespace Halvane::Tavrin::Utility
{
struct Rect;
}

namespace Halvane::Tavrin::Framework
{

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

class IBrandServices
{
public:
    virtual ~IBrandServices() = default;
    virtual std::wstring getShortProductName() = 0;
    virtual std::wstring getSimpleProductName() = 0;
    virtual std::wstring getFullProductName() = 0;
    virtual std::wstring getCopyrightYear() = 0;
    virtual std::wstring getBetaTag() = 0;
};

class IMonitorServices
{
public:
    virtual ~IMonitorServices() = default;
    // The primary monitor's area for windows (wholeArea false) or the whole
    // primary display, in global coordinates (top left of the primary
    // display at 0, 0); owned by the services, valid until the layout
    // changes.
    virtual Rect* getMainMonitorRect(bool wholeArea) = 0;
    // Takes the scroll-bar width off the width and height when scroll bars
    // are shown.
    virtual void adjustRectForScrollBars(Utility::Rect& rect) const = 0;
    // Dots per inch of a monitor (0: the primary one) and the length of the
    // user interface's base unit in pixels, which lengths in settings and
    // panel definitions are given in. Until monitors report their own, the
    // window system's 72 points per inch and a base unit of one pixel.
    virtual double getDPI(int /*monitor*/) { return 72.0; }
    virtual double getBaseUnit() { return 1.0; }
};

class IResourceServices
{
public:
    virtual ~IResourceServices() = default;
    // True with the full path of a localised resource; a folder ends in '/'.
    virtual bool getLocalizedResource(const TZkStringUTF8& name, TZkStringUTF8& path, bool unused) = 0;
    // The UI framework's resource folder followed by "/" and the sub-path;
    // empty when that path does not exist.
    virtual std::wstring getFrameworkPath(const std::wstring& subPath) = 0;
};

class IFileServices
{
public:
    virtual ~IFileServices() = default;
    // True when a file or folder exists at the path.
    virtual bool FileExists(const TZkStringUTF8& path) = 0;
    // The path as it is shown to the user. Folders here have no display
    // names of their own, so it is the path itself unless a services
    // object knows better.
    virtual std::wstring getLocalizedPath(const std::wstring& path) { return path; }
};

class IContentServices
{
public:
    virtual ~IContentServices() = default;
    // The user content folder followed by the presets folder's name.
    virtual std::wstring getUserPresetsPath() = 0;
    // The user content folder, ending in "/"; empty when unknown.
    virtual std::wstring getUserFolderPath() = 0;
    // The default file name of a content type ("UserPrefs.xml" for
    // kUserPreferencesContent); empty for a type without one.
    virtual std::wstring getDefaultFileName(int contentType) = 0;
    // Prepares the location of the file in a content domain (kUserDomain):
    // 0 when it is ready, otherwise an error code.
    virtual short openUserPrefs(const std::wstring& fileName, int domain) = 0;
    // The full path of the file in the prepared user location.
    virtual std::wstring getUserPrefsPath(const std::wstring& fileName) = 0;
    // True when the user preferences may be written.
    virtual bool validateUserPrefs() = 0;

    static constexpr int kUserPreferencesContent = 22;
    static constexpr int kUserDomain = 3;
};

class IDataServices
{
public:
    virtual ~IDataServices() = default;
    // The registered source of that name, else one that the binding-string
    // factories make of it, else null; the flag is not used.
    virtual DataBinding::IDataSource* findDataSource(const std::string& name, bool create) = 0;
    virtual DataBinding::IDataSource* findDataSource(const std::wstring& name, bool create) = 0;
    // The listener is registered on the source of that name when it arrives.
    virtual void wait(const std::string& name, DataBinding::IDataListener* listener) = 0;
    virtual void addToRegistry(DataBinding::INamedDataSource* source) = 0;
    virtual void removeFromRegistry(DataBinding::INamedDataSource* source) = 0;
    virtual bool isRegistryInitialized() = 0;
    // The serializer of the default user preferences file.
    virtual DataBinding::DataSourceSerializer* serializerInstance() = 0;
    // Whether the user preferences may be read and written.
    virtual bool serializerValid() = 0;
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

class ICombinedServices : public IAppServices,
                          public IBrandServices,
                          public IMonitorServices,
                          public IResourceServices,
                          public IFileServices,
                          public IContentServices,
                          public IDataServices,
                          public IEventServices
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
