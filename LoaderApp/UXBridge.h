// The bridge to the UI framework, which is loaded at run time, not linked:
// finds the framework bundle beside the executable, hands it the
// application-services object and keeps the user-interface object it
// returns; at shut-down lets the framework end and unloads it.
#pragma once

#include <cstdio>
#include <string>

namespace Halvane::Tavrin
{
namespace Framework
{
class ICombinedServices;
class IUserExperience;
class IItemFactory;
class IAnimation;
class ICursor;
class ISystemAccess;
class IPanelManager;
class IProgress;
class ISCKManager;
class IMessageBox;
} // namespace Framework

class UXBridge
{
public:
    UXBridge() = delete;

    // The framework's user-interface object; null before loading, after a
    // failed load and after shut-down. Owned by the framework.
    static Framework::IUserExperience* sInstance;

    // Loads "../Frameworks/Ostrand.framework" relative to the executable's
    // folder and creates the user-interface object. On failure sInstance
    // stays null; a bundle that cannot be loaded is reported on standard
    // output.
    static void LoadOstrand();
    // Ends the user experience and unloads the bundle; sInstance is null
    // from the first step on.
    static void ShutdownOstrand();

    // LoadOstrand's steps with the executable's folder, the framework name
    // and the report stream given (tests).
    static void LoadFramework(const std::string& executableFolder, const std::string& frameworkName,
                              Framework::ICombinedServices* services, FILE* report);
    // Whether a bundle is held (loaded, with or without a user experience).
    static bool IsBundleLoaded();
};

// The framework's parts, in the order the user-interface object offers
// them. The headless framework keeps its item factory, panel manager and
// shortcut manager in the application's process (they build over the
// process's own menus and data sources): those are there whether or not
// the bundle is loaded; the other parts are the loaded object's, null
// before loading and after shut-down.
template <class Part> Part* Ostrand();
template <> Framework::IItemFactory* Ostrand<Framework::IItemFactory>();
template <> Framework::IAnimation* Ostrand<Framework::IAnimation>();
template <> Framework::ICursor* Ostrand<Framework::ICursor>();
template <> Framework::ISystemAccess* Ostrand<Framework::ISystemAccess>();
template <> Framework::IPanelManager* Ostrand<Framework::IPanelManager>();
template <> Framework::IProgress* Ostrand<Framework::IProgress>();
template <> Framework::ISCKManager* Ostrand<Framework::ISCKManager>();
template <> Framework::IMessageBox* Ostrand<Framework::IMessageBox>();
} // namespace Halvane::Tavrin
