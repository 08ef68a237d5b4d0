// The block allocators of the older modules. Each asks the raster core for
// room first (CallMemoryPrep, see MemoryPrepHook.h), so that document tiles
// in memory give way, then takes a platform block. Failures give null.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

// A size-prefixed block: a 32-bit length L, then L bytes; the pointer handed
// out is the address after the length. Null for a negative length, a length
// too large to prefix, or a failed allocation.
char* SMmalloc(int32_t length);
char* SMcalloc(int32_t length);
// A new block of length bytes holding the first min(length, old length)
// bytes of the old one, which is freed; on failure null and the old block
// stays valid and untouched. A null block allocates afresh.
char* SMrealloc(char* block, int32_t length);
int32_t SMgetsize(const char* block);
// Frees a block from SMmalloc, SMcalloc or SMrealloc; null does nothing.
void SMmfree(char* block);

// Plain platform blocks. FullNewPtr retries once after asking for 128,000
// bytes more room.
Ptr FullNewPtr(int32_t size);
Handle FullNewHandle(int32_t size);

namespace UtilityTesting
{
// Tests make allocations fail by putting another NewPtr in its place; null
// restores the platform's.
typedef Ptr (*NewPtrFunction)(Size byteCount);
void SetNewPtrFunction(NewPtrFunction function);
} // namespace UtilityTesting
