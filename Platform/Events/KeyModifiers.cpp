#include "KeyModifiers.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> gModifiers{0};
}

uint32_t GetCurrentKeyModifiers()
{
    return gModifiers.load(std::memory_order_relaxed);
}

namespace Platform
{
void SetCurrentKeyModifiers(uint32_t modifiers)
{
    gModifiers.store(modifiers, std::memory_order_relaxed);
}
} // namespace Platform
