#include "MemoryPrepHook.h"

#include <atomic>

namespace
{
std::atomic<MemoryPrepHook> gHook{nullptr};
}

void SetMemoryPrepHook(MemoryPrepHook hook)
{
    gHook.store(hook, std::memory_order_release);
}

void CallMemoryPrep(uint64_t bytes)
{
    if (MemoryPrepHook hook = gHook.load(std::memory_order_acquire))
        hook(bytes);
}
