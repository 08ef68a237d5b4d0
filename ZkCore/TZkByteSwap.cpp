#include "TZkByteSwap.h"

#include <bit>

int16_t TZkByteSwap::SwapInt16(int16_t& value)
{
    return value = int16_t(__builtin_bswap16(uint16_t(value)));
}

uint16_t TZkByteSwap::SwapUInt16(uint16_t& value)
{
    return value = __builtin_bswap16(value);
}

int32_t TZkByteSwap::SwapInt32(int32_t& value)
{
    return value = int32_t(__builtin_bswap32(uint32_t(value)));
}

uint32_t TZkByteSwap::SwapUInt32(uint32_t& value)
{
    return value = __builtin_bswap32(value);
}

uint64_t TZkByteSwap::SwapUInt64(uint64_t& value)
{
    return value = __builtin_bswap64(value);
}

float TZkByteSwap::SwapFloat(float& value)
{
    return value = std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
}

double TZkByteSwap::SwapDouble(double& value)
{
    return value = std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
}
