// Reads the big-endian fields of a stored record, never past its end: every
// getter says false, and moves nothing, when the field does not fit.
#pragma once

#include <cstddef>
#include <cstdint>

struct BigEndianReader
{
    const uint8_t* data;
    size_t bytes;
    size_t at = 0;

    size_t Left() const { return bytes - at; }
    bool Get16(int16_t& v)
    {
        if (Left() < 2)
            return false;
        v = int16_t(uint16_t(data[at] << 8 | data[at + 1]));
        at += 2;
        return true;
    }
    bool Get32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
            data[at + 3];
        at += 4;
        return true;
    }
    bool Get32(int32_t& v)
    {
        uint32_t u;
        if (!Get32(u))
            return false;
        v = int32_t(u);
        return true;
    }
};
