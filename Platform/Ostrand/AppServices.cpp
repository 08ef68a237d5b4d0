#include "AppServices.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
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
