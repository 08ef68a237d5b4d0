#include "UXBridge.h"

#include "Platform/Bundles/Bundles.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/Ostrand/ItemFactory.h"
#include "Platform/Ostrand/PanelLayouts.h"
#include "Platform/Ostrand/SCKManager.h"
#include "Platform/Ostrand/UserExperience.h"

namespace Halvane::Tavrin
{
namespace
{
Platform::LoadedBundle _hUXLibrary;
} // namespace

Framework::IUserExperience* UXBridge::sInstance = nullptr;

void UXBridge::LoadOstrand()
{
    LoadFramework(Platform::ExecutableFolder(), "Ostrand", _AppServices(), stdout);
}

void UXBridge::LoadFramework(const std::string& executableFolder, const std::string& frameworkName,
                             Framework::ICombinedServices* services, FILE* report)
{
    // Loaded once a run; a second call keeps what the first one made.
    if (_hUXLibrary.library)
        return;
    sInstance = nullptr;
    const std::string relative = "../Frameworks/" + frameworkName + ".framework";
    std::string error;
    if (!Platform::LoadBundleExecutable(executableFolder + relative, _hUXLibrary, error))
    {
        std::fprintf(report, "Unable to load [%s]: \"%s\"\n", relative.c_str(), error.c_str());
        std::fflush(report);
        return;
    }
    auto create = reinterpret_cast<Framework::CreateUserExperienceProc>(
        Platform::BundleFunction(_hUXLibrary, "CreateUserExperience"));
    // A bundle without the entry point ends the run quietly; the bundle
    // stays held until shut-down.
    if (!create)
        return;
    sInstance = create(services);
    // Messages the item factory posts reach the loaded interface.
    if (sInstance)
        Framework::SetMessageSink(
            [](const std::string& message)
            {
                if (sInstance)
                    sInstance->postMessage(message);
            });
}

void UXBridge::ShutdownOstrand()
{
    sInstance = nullptr;
    Framework::SetMessageSink(nullptr);
    if (!_hUXLibrary.library)
        return;
    if (auto end = reinterpret_cast<Framework::EndUserExperienceProc>(
            Platform::BundleFunction(_hUXLibrary, "EndUserExperience")))
        end();
    Platform::UnloadBundle(_hUXLibrary);
}

bool UXBridge::IsBundleLoaded()
{
    return _hUXLibrary.library != nullptr;
}

template <> Framework::IItemFactory* Ostrand<Framework::IItemFactory>()
{
    return Framework::ItemFactory();
}

template <> Framework::IAnimation* Ostrand<Framework::IAnimation>()
{
    return UXBridge::sInstance ? UXBridge::sInstance->animation() : nullptr;
}

template <> Framework::ICursor* Ostrand<Framework::ICursor>()
{
    return UXBridge::sInstance ? UXBridge::sInstance->cursor() : nullptr;
}

template <> Framework::ISystemAccess* Ostrand<Framework::ISystemAccess>()
{
    return UXBridge::sInstance ? UXBridge::sInstance->systemAccess() : nullptr;
}

template <> Framework::IPanelManager* Ostrand<Framework::IPanelManager>()
{
    return Framework::PanelManager();
}

template <> Framework::IProgress* Ostrand<Framework::IProgress>()
{
    return UXBridge::sInstance ? UXBridge::sInstance->progress() : nullptr;
}

template <> Framework::ISCKManager* Ostrand<Framework::ISCKManager>()
{
    return Framework::SCKManager();
}

template <> Framework::IMessageBox* Ostrand<Framework::IMessageBox>()
{
    return UXBridge::sInstance ? UXBridge::sInstance->messageBox() : nullptr;
}
} // namespace Halvane::Tavrin
