#include "Allocators.h"

#include "Platform/Memory/Memory.h"
#include "Utility/MemoryPrepHook.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace
{
constexpr int32_t kPrefix = 4;
std::atomic<UtilityTesting::NewPtrFunction> gNewPtr{nullptr};

Ptr PlatformNewPtr(Size size)
{
    UtilityTesting::NewPtrFunction function = gNewPtr.load(std::memory_order_acquire);
    return function ? function(size) : NewPtr(size);
}

char* Allocate(int32_t length, bool clear)
{
    if (length < 0 || length > std::numeric_limits<int32_t>::max() - kPrefix)
        return nullptr;
    CallMemoryPrep(uint64_t(uint32_t(length + kPrefix)));
    Ptr raw = PlatformNewPtr(length + kPrefix);
    if (!raw)
        return nullptr;
    std::memcpy(raw, &length, sizeof length);
    char* block = raw + kPrefix;
    if (clear)
        std::memset(block, 0, size_t(length));
    return block;
}
} // namespace

char* SMmalloc(int32_t length)
{
    return Allocate(length, false);
}
char* SMcalloc(int32_t length)
{
    return Allocate(length, true);
}

int32_t SMgetsize(const char* block)
{
    int32_t length;
    std::memcpy(&length, block - kPrefix, sizeof length);
    return length;
}

char* SMrealloc(char* block, int32_t length)
{
    char* fresh = Allocate(length, false);
    if (!fresh || !block)
        return fresh;
    int32_t keep = std::min(length, SMgetsize(block));
    if (keep > 0)
        std::memcpy(fresh, block, size_t(keep));
    SMmfree(block);
    return fresh;
}

void SMmfree(char* block)
{
    if (block)
        DisposePtr(block - kPrefix);
}

Ptr FullNewPtr(int32_t size)
{
    CallMemoryPrep(uint64_t(int64_t(size)));
    Ptr p = PlatformNewPtr(size);
    if (p)
        return p;
    CallMemoryPrep(uint64_t(int64_t(size) + 128000));
    return PlatformNewPtr(size);
}

Handle FullNewHandle(int32_t size)
{
    CallMemoryPrep(uint64_t(int64_t(size)));
    return NewHandle(size);
}

void UtilityTesting::SetNewPtrFunction(NewPtrFunction function)
{
    gNewPtr.store(function, std::memory_order_release);
}
