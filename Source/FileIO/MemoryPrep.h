// Room in memory before a large allocation.
#pragma once

#include <cstdint>

// Asks the raster core's tile manager to give back tile memory until bytes
// are available; nothing before the raster core is set up.
void RIP_memory_prep(uint64_t bytes);
