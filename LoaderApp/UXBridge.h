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
} // namespace Halvane::Tavrin
