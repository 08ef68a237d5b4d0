#include "Ticks.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<bool> gVirtual{false};
std::atomic<uint32_t> gVirtualTicks{0};

uint32_t RealTicks()
{
    // The coarse clock (a few milliseconds' resolution, well inside a tick)
    // costs a fraction of the precise one; strokes read it per sample.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Wraps after about 2.27 years of uptime, as the platform's counter does.
    uint64_t ticks = uint64_t(now.tv_sec) * 60u + uint64_t(now.tv_nsec) * 60u / 1000000000u;
    return uint32_t(ticks);
}
} // namespace

uint32_t TickCount()
{
    if (gVirtual.load(std::memory_order_relaxed))
        return gVirtualTicks.load(std::memory_order_relaxed);
    return RealTicks();
}

namespace Platform
{
void UseVirtualTicks(uint32_t ticks)
{
    gVirtualTicks.store(ticks, std::memory_order_relaxed);
    gVirtual.store(true, std::memory_order_relaxed);
}

void AdvanceVirtualTicks(uint32_t ticks)
{
    gVirtualTicks.fetch_add(ticks, std::memory_order_relaxed);
}

void UseRealTicks()
{
    gVirtual.store(false, std::memory_order_relaxed);
}

bool IsVirtualTicks()
{
    return gVirtual.load(std::memory_order_relaxed);
}
} // namespace Platform
