// Unconditional byte reversal of 2-, 4- and 8-byte values in place (the
// native format is big-endian; this machine is not).
#pragma once

#include <cstdint>
#include <cstring>

inline void short_swap(void* p)
{
    auto* b = static_cast<uint8_t*>(p);
    const uint8_t t = b[0];
    b[0] = b[1], b[1] = t;
}

inline void int_swap(void* p)
{
    auto* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < 2; ++i)
    {
        const uint8_t t = b[i];
        b[i] = b[3 - i], b[3 - i] = t;
    }
}

inline void double_swap(void* p)
{
    auto* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t t = b[i];
        b[i] = b[7 - i], b[7 - i] = t;
    }
}

// Reverses a field of 2, 4 or 8 bytes.
inline void swap_field(void* p, int size)
{
    if (size == 2)
        short_swap(p);
    else if (size == 4)
        int_swap(p);
    else if (size == 8)
        double_swap(p);
}

// Big-endian reads and writes of a buffer.
inline uint16_t GetBE16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t GetBE32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void PutBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}
inline void PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
