#include "PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Platform
{
size_t PageSize()
{
    static const size_t size = []
    {
        long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? size_t(s) : size_t(4096);
    }();
    return size;
}

size_t RoundUpToPages(size_t bytes)
{
    size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

void* MapPages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* p =
        mmap(nullptr, RoundUpToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

size_t LargePageSize()
{
    return size_t(2) << 20;
}

void* MapLargePages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    const size_t large = LargePageSize();
    bytes = RoundUpToPages(bytes);
    // Map more, then trim to a large-page boundary at both ends.
    size_t span = bytes + large;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(p);
    uintptr_t aligned = (start + large - 1) & ~uintptr_t(large - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    uintptr_t end = start + span, used = aligned + bytes;
    if (end > used)
        munmap(reinterpret_cast<void*>(used), end - used);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void UnmapPages(void* pages, size_t bytes)
{
    if (pages && bytes)
        munmap(pages, RoundUpToPages(bytes));
}

void DiscardPages(void* pages, size_t bytes)
{
    if (!pages || !bytes)
        return;
#ifdef MADV_FREE
    if (madvise(pages, RoundUpToPages(bytes), MADV_FREE) == 0)
        return;
#endif
    // Older kernels: the pages go back at once and come back zeroed.
    madvise(pages, RoundUpToPages(bytes), MADV_DONTNEED);
}
} // namespace Platform
