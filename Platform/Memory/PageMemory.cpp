#include "PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Platform
{
size_t PageSize()
{
    static const size_t size = [] {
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
    void* p = mmap(nullptr, RoundUpToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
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
