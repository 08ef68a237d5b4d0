// Small platform services of the core library, all static.
#pragma once

#include <cstdint>

class TZkPlatformUtilities
{
public:
    // Ticks of 1/60 second since start-up.
    static uint32_t TickCount();
    static uint32_t GetPlatformTickCount();
};
