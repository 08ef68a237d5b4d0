#include "AppServices.h"

#include "ZkCore/TZkStringUTF8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>

namespace
{
// Function-local and never destroyed, so that the state is there for code
// that runs from static initialisers or destructors of other files,
// whatever their order.
struct FacadeState
{
    std::mutex mutex;
    Halvane::Tavrin::Framework::AppServicesFactory factory = nullptr;
    std::atomic<Halvane::Tavrin::Framework::ICombinedServices*> services{nullptr};
};

FacadeState& State()
{
    static FacadeState* state = new FacadeState;
    return *state;
}
} // namespace

namespace Halvane::Tavrin::Framework
{
TZkStringUTF8 IResourceServices::GetRecordName(unsigned int, short)
{
    return TZkStringUTF8();
}

std::string& IDefaultsServices::getEnvVariable(const std::string&)
{
    // Each caller's thread gets its own empty answer to write into.
    thread_local std::string empty;
    empty.clear();
    return empty;
}

std::wstring IFileServices::getImagePath(const std::string& name)
{
    std::wstring wide;
    std::mbstate_t state{};
    const char* source = name.c_str();
    size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1))
        return std::wstring();
    wide.resize(length);
    source = name.c_str();
    state = std::mbstate_t{};
    std::mbsrtowcs(wide.data(), &source, length, &state);
    return getImagePath(wide);
}

void SetAppServicesFactory(AppServicesFactory factory)
{
    FacadeState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.factory = factory;
    state.services.store(nullptr, std::memory_order_release);
}

bool AppServicesInstalled()
{
    FacadeState& state = State();
    if (state.services.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.factory != nullptr;
}
} // namespace Halvane::Tavrin::Framework

Halvane::Tavrin::Framework::ICombinedServices* _AppServices()
{
    FacadeState& state = State();
    if (auto* services = state.services.load(std::memory_order_acquire))
        return services;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (auto* services = state.services.load(std::memory_order_relaxed))
        return services;
    if (!state.factory)
    {
        std::fputs("Tavrin: the application services were used before they were installed\n", stderr);
        std::abort();
    }
    auto* services = state.factory();
    if (!services)
    {
        std::fputs("Tavrin: the application services could not be made\n", stderr);
        std::abort();
    }
    state.services.store(services, std::memory_order_release);
    return services;
}
