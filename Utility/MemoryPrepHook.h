// The allocators of this library ask the raster core for room before they
// allocate. The raster core sits above this library, so it installs its
// memory preparation here at start-up; until then the call does nothing.
#pragma once

#include <cstdint>

typedef void (*MemoryPrepHook)(uint64_t bytes);

void SetMemoryPrepHook(MemoryPrepHook hook);
void CallMemoryPrep(uint64_t bytes);
