#include "TZkPlatformUtilities.h"

#include "Platform/Events/Ticks.h"

uint32_t TZkPlatformUtilities::TickCount() { return ::TickCount(); }

uint32_t TZkPlatformUtilities::GetPlatformTickCount() { return ::TickCount(); }
