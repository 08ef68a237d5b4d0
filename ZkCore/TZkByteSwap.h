// In-place byte-order reversal. Each operation swaps the value it is given
// and also answers the swapped value.
#pragma once

#include <cstdint>

class TZkByteSwap
{
public:
    static int16_t SwapInt16(int16_t& value);
    static uint16_t SwapUInt16(uint16_t& value);
    static int32_t SwapInt32(int32_t& value);
    static uint32_t SwapUInt32(uint32_t& value);
    // The two 32-bit halves are each reversed and exchanged.
    static uint64_t SwapUInt64(uint64_t& value);
    // By bit pattern.
    static float SwapFloat(float& value);
    static double SwapDouble(double& value);
};
