// The platform's tick clock: 60 ticks a second since start-up. Real in the
// program; tests switch it to a virtual clock that only moves when told, so
// they never sleep.
#pragma once

#include <cstdint>

uint32_t TickCount();

namespace Platform
{
// Switches TickCount to a virtual clock that stands at `ticks`.
void UseVirtualTicks(uint32_t ticks);
// Moves the virtual clock forward (no effect on the real clock).
void AdvanceVirtualTicks(uint32_t ticks);
// Back to the real clock.
void UseRealTicks();
bool IsVirtualTicks();
} // namespace Platform
