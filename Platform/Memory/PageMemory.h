// Whole pages straight from the system, for the few owners of large pools
// (the tile store) that keep and reuse their memory instead of returning it
// on every free: a page touched for the first time is expensive.
#pragma once

#include <cstddef>

namespace Platform
{
size_t PageSize();
// Rounds bytes up to whole pages.
size_t RoundUpToPages(size_t bytes);
// Page-aligned, zero-filled, not yet touched; null on failure.
void* MapPages(size_t bytes);
void UnmapPages(void* pages, size_t bytes);
// The same, aligned to and backed by large pages where the system has them
// (fewer address translations for memory walked in many places at once);
// bytes should be a multiple of LargePageSize(). Free with UnmapPages.
size_t LargePageSize();
void* MapLargePages(size_t bytes);
// The system may take these pages back when it runs short; until then they
// keep their frames and a later write costs nothing extra. Their contents
// become undefined. Both arguments must be page-aligned.
void DiscardPages(void* pages, size_t bytes);
} // namespace Platform
