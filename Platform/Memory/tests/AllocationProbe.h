// Tests: the largest single heap block asked for while a probe lives, as the
// sanitizer's allocator sees it. Without AddressSanitizer the probe can't
// see anything and Available() is false.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_ALLOCATION_PROBE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_ALLOCATION_PROBE 1
#endif
#endif

#if defined(TAVRIN_ALLOCATION_PROBE)
// The sanitizer runtime's own hook call; g++ ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

class AllocationProbe
{
public:
    AllocationProbe()
    {
        Available(); // installs the hooks
        Largest().store(0);
        Watching().store(true);
    }
    ~AllocationProbe() { Watching().store(false); }
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    static bool Available()
    {
#if defined(TAVRIN_ALLOCATION_PROBE)
        // The hooks can't be taken out again: installed once, they record
        // only while a probe lives.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    size_t LargestBlock() const
    {
        return Largest().load();
    }

private:
    static std::atomic<size_t>& Largest()
    {
        static std::atomic<size_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Watching()
    {
        static std::atomic<bool> watching{false};
        return watching;
    }
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!Watching().load(std::memory_order_relaxed))
            return;
        size_t seen = Largest().load(std::memory_order_relaxed);
        while (size > seen && !Largest().compare_exchange_weak(seen, size))
        {
        }
    }
    static void OnFree(const volatile void*) {}
};
