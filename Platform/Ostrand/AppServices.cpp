#include "AppServices.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
std::mutex gMutex;
Halvane::Tavrin::Framework::AppServicesFactory gFactory = nullptr;
std::atomic<Halvane::Tavrin::Framework::ICombinedServices*> gServices{nullptr};
} // namespace

namespace Halvane::Tavrin::Framework
{
void SetAppServicesFactory(AppServicesFactory factory)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFactory = factory;
    gServices.store(nullptr, std::memory_order_release);
}
} // namespace Halvane::Tavrin::Framework

Halvane::Tavrin::Framework::ICombinedServices* _AppServices()
{
    if (auto* services = gServices.load(std::memory_order_acquire))
        return services;
    std::lock_guard<std::mutex> lock(gMutex);
    if (auto* services = gServices.load(std::memory_order_relaxed))
        return services;
    if (!gFactory)
    {
        std::fputs("Tavrin: the application services were used before they were installed\n", stderr);
        std::abort();
    }
    auto* services = gFactory();
    if (!services)
    {
        std::fputs("Tavrin: the application services could not be made\n", stderr);
        std::abort();
    }
    gServices.store(services, std::memory_order_release);
    return services;
}
