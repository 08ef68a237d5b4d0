#include "Memory.h"

#include "AllocationFailures.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

namespace
{
thread_local OSErr gMemError = noErr;
std::atomic<uint64_t> gPhysicalOverride{0};
// Blocks still granted before the injected failures start; negative: none
// injected.
std::atomic<long> gAllowance{-1};

// True when a test has made this allocation fail.
bool AllocationRefused()
{
    long left = gAllowance.load(std::memory_order_relaxed);
    while (left > 0 && !gAllowance.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
    {
    }
    return left == 0;
}

// Pointers carry their size in a 16-byte prefix so that GetPtrSize works
// and the block stays 16-byte aligned.
constexpr size_t kPrefix = 16;

struct HandleRecord
{
    Ptr master; // must stay first: a Handle points here
    Size size;
    SInt8 state;
};

constexpr SInt8 kLockedBit = SInt8(0x80);

Ptr AllocateBlock(Size byteCount, bool clear)
{
    if (byteCount < 0)
    {
        gMemError = paramErr;
        return nullptr;
    }
    if (AllocationRefused())
    {
        gMemError = memFullErr;
        return nullptr;
    }
    void* raw =
        clear ? std::calloc(1, kPrefix + size_t(byteCount)) : std::malloc(kPrefix + size_t(byteCount));
    if (!raw)
    {
        gMemError = memFullErr;
        return nullptr;
    }
    *static_cast<Size*>(raw) = byteCount;
    gMemError = noErr;
    return static_cast<char*>(raw) + kPrefix;
}

HandleRecord* RecordOf(Handle h)
{
    return reinterpret_cast<HandleRecord*>(h);
}
} // namespace

Ptr NewPtr(Size byteCount)
{
    return AllocateBlock(byteCount, false);
}
Ptr NewPtrClear(Size byteCount)
{
    return AllocateBlock(byteCount, true);
}

void DisposePtr(Ptr p)
{
    gMemError = noErr;
    if (p)
        std::free(p - kPrefix);
}

Size GetPtrSize(Ptr p)
{
    if (!p)
    {
        gMemError = nilHandleErr;
        return 0;
    }
    gMemError = noErr;
    return *reinterpret_cast<Size*>(p - kPrefix);
}

static Handle NewHandleImpl(Size byteCount, bool clear)
{
    if (byteCount < 0)
    {
        gMemError = paramErr;
        return nullptr;
    }
    auto* record = new (std::nothrow) HandleRecord{nullptr, byteCount, 0};
    if (!record)
    {
        gMemError = memFullErr;
        return nullptr;
    }
    // A zero-sized block still gets a master pointer the caller can test.
    record->master = AllocateBlock(byteCount, clear);
    if (!record->master)
    {
        delete record;
        gMemError = memFullErr;
        return nullptr;
    }
    gMemError = noErr;
    return reinterpret_cast<Handle>(record);
}

Handle NewHandle(Size byteCount)
{
    return NewHandleImpl(byteCount, false);
}
Handle NewHandleClear(Size byteCount)
{
    return NewHandleImpl(byteCount, true);
}

void DisposeHandle(Handle h)
{
    gMemError = noErr;
    if (!h)
        return;
    HandleRecord* record = RecordOf(h);
    DisposePtr(record->master);
    delete record;
}

Size GetHandleSize(Handle h)
{
    if (!h)
    {
        gMemError = nilHandleErr;
        return 0;
    }
    gMemError = noErr;
    return RecordOf(h)->size;
}

void SetHandleSize(Handle h, Size newSize)
{
    if (!h)
    {
        gMemError = nilHandleErr;
        return;
    }
    if (newSize < 0)
    {
        gMemError = paramErr;
        return;
    }
    HandleRecord* record = RecordOf(h);
    void* raw = record->master ? record->master - kPrefix : nullptr;
    void* grown = std::realloc(raw, kPrefix + size_t(newSize));
    if (!grown)
    {
        gMemError = memFullErr; // the old block stays as it was
        return;
    }
    *static_cast<Size*>(grown) = newSize;
    record->master = static_cast<char*>(grown) + kPrefix;
    record->size = newSize;
    gMemError = noErr;
}

void EmptyHandle(Handle h)
{
    if (!h)
    {
        gMemError = nilHandleErr;
        return;
    }
    HandleRecord* record = RecordOf(h);
    DisposePtr(record->master);
    record->master = nullptr;
    record->size = 0;
    gMemError = noErr;
}

void ReallocateHandle(Handle h, Size byteCount)
{
    if (!h)
    {
        gMemError = nilHandleErr;
        return;
    }
    Ptr block = AllocateBlock(byteCount, false);
    if (!block)
        return; // the old block stays, as SetHandleSize leaves it
    HandleRecord* record = RecordOf(h);
    DisposePtr(record->master);
    record->master = block;
    record->size = byteCount;
    gMemError = noErr;
}

void HLock(Handle h)
{
    if (h)
        RecordOf(h)->state |= kLockedBit;
}

void HUnlock(Handle h)
{
    if (h)
        RecordOf(h)->state &= SInt8(~kLockedBit);
}

SInt8 HGetState(Handle h)
{
    if (!h)
    {
        gMemError = nilHandleErr;
        return 0;
    }
    gMemError = noErr;
    return RecordOf(h)->state;
}

void HSetState(Handle h, SInt8 state)
{
    if (h)
        RecordOf(h)->state = state;
}

OSErr MemError()
{
    return gMemError;
}

namespace Platform
{
static uint64_t CgroupLimit()
{
    // cgroup v2 first, then v1; "max" or an absurd v1 value means no limit.
    for (const char* path : {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"})
    {
        std::ifstream in(path);
        std::string text;
        if (!(in >> text) || text == "max")
            continue;
        char* end = nullptr;
        unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (end && *end == 0 && value > 0 && value < (1ull << 60))
            return value;
    }
    return 0;
}

uint64_t PhysicalMemoryBytes()
{
    if (uint64_t forced = gPhysicalOverride.load(std::memory_order_relaxed))
        return forced;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    uint64_t physical = (pages > 0 && pageSize > 0) ? uint64_t(pages) * uint64_t(pageSize) : 0;
    uint64_t limit = CgroupLimit();
    if (limit && (physical == 0 || limit < physical))
        physical = limit;
    return physical;
}

void SetPhysicalMemoryOverride(uint64_t bytes)
{
    gPhysicalOverride.store(bytes, std::memory_order_relaxed);
}

void FailAllocationsAfter(long count)
{
    gAllowance.store(count < 0 ? 0 : count, std::memory_order_relaxed);
}

void StopFailingAllocations()
{
    gAllowance.store(-1, std::memory_order_relaxed);
}
} // namespace Platform

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (!response)
        return paramErr;
    if (selector == FOUR_CHAR_CODE("ramm"))
    {
        uint64_t mib = Platform::PhysicalMemoryBytes() >> 20;
        *response = mib > uint64_t(INT32_MAX) ? INT32_MAX : SInt32(mib);
        return noErr;
    }
    if (selector == FOUR_CHAR_CODE("ram "))
    {
        // The physical memory in bytes, as far as the answer holds it.
        uint64_t bytes = Platform::PhysicalMemoryBytes();
        *response = bytes > uint64_t(INT32_MAX) ? INT32_MAX : SInt32(bytes);
        return noErr;
    }
    if (selector == FOUR_CHAR_CODE("sysv"))
    {
        // The system version the program is written against: 10.6.8.
        *response = 0x1068;
        return noErr;
    }
    return gestaltUnknownErr;
}
