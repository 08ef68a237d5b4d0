#include "TokenStream.h"

#include <cstring>

namespace
{
constexpr uint64_t kFractionMask = (uint64_t(1) << 52) - 1;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;

int LeadingZeros64(uint64_t v)
{
    int n = 0;
    for (uint64_t bit = uint64_t(1) << 63; bit && !(v & bit); bit >>= 1)
        ++n;
    return n;
}

uint16_t Swap16(uint16_t v)
{
    return uint16_t((v >> 8) | (v << 8));
}

uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Rounds v / 2^shift to the nearest integer, ties to even (shift 1 to 64).
uint64_t ShiftRightRounded(uint64_t v, int shift)
{
    if (shift > 64)
        return 0;
    uint64_t kept = shift == 64 ? 0 : v >> shift;
    uint64_t rest = shift == 64 ? v : v & ((uint64_t(1) << shift) - 1);
    uint64_t half = uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1)))
        ++kept;
    return kept;
}
} // namespace

void double_2_SANE(const double* value, SANE_double* out)
{
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    uint16_t sign = (bits >> 63) ? 0x8000 : 0;
    int exponent = int((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & kFractionMask;
    uint16_t signExponent;
    uint64_t significand;
    if (exponent == 0x7FF) // infinity or NaN keep the all-ones exponent
    {
        signExponent = uint16_t(sign | 0x7FFF);
        significand = (uint64_t(1) << 63) | (fraction << 11);
    }
    else if (exponent == 0)
    {
        if (fraction == 0)
        {
            signExponent = sign;
            significand = 0;
        }
        else
        {
            // fraction x 2^-1074, normalised: significand x 2^(E - 16383 - 63)
            int shift = LeadingZeros64(fraction);
            significand = fraction << shift;
            signExponent = uint16_t(sign | (kExtendedBias + 63 - 1074 - shift));
        }
    }
    else
    {
        signExponent = uint16_t(sign | (exponent - kDoubleBias + kExtendedBias));
        significand = (uint64_t(1) << 63) | (fraction << 11);
    }
    out->words[0] = signExponent;
    out->words[1] = signExponent;
    out->words[2] = uint16_t(significand >> 48);
    out->words[3] = uint16_t(significand >> 32);
    out->words[4] = uint16_t(significand >> 16);
    out->words[5] = uint16_t(significand);
}

void SANE_2_double(const SANE_double* value, double* out)
{
    uint16_t signExponent = value->words[0];
    uint64_t significand = (uint64_t(value->words[2]) << 48) | (uint64_t(value->words[3]) << 32) |
                           (uint64_t(value->words[4]) << 16) | uint64_t(value->words[5]);
    uint64_t sign = uint64_t(signExponent >> 15) << 63;
    int biased = signExponent & 0x7FFF;
    uint64_t bits;
    if (biased == 0x7FFF)
    {
        uint64_t fraction = (significand << 1) >> 12; // below the integer bit
        if ((significand << 1) == 0)
            bits = sign | (uint64_t(0x7FF) << 52);
        else // a NaN stays a (quiet) NaN
            bits = sign | (uint64_t(0x7FF) << 52) | (uint64_t(1) << 51) | fraction;
    }
    else if (significand == 0)
        bits = sign;
    else
    {
        // value = significand x 2^(e - 63) with the top bit set
        int shift = LeadingZeros64(significand);
        significand <<= shift;
        int e = biased - kExtendedBias - shift;
        if (biased == 0)
            e += 1; // extended denormals have the exponent of biased 1
        if (e >= -1022)
        {
            uint64_t kept = ShiftRightRounded(significand, 11);
            if (kept >> 53)
            {
                kept >>= 1;
                ++e;
            }
            if (e > 1023)
                bits = sign | (uint64_t(0x7FF) << 52);
            else
                bits = sign | (uint64_t(e + kDoubleBias) << 52) | (kept & kFractionMask);
        }
        else
        {
            // units of 2^-1074: significand x 2^(e + 1011); a carry into bit
            // 52 is the smallest normal, which the sum below encodes as is
            uint64_t kept = ShiftRightRounded(significand, -(e + 1011));
            bits = sign | kept;
        }
    }
    std::memcpy(out, &bits, sizeof bits);
}

void swap_field_in_place(void* buffer, int length, short type)
{
    auto* p = static_cast<uint8_t*>(buffer);
    switch (type)
    {
    case kField16:
        for (int i = 0; i + 2 <= length; i += 2)
        {
            uint16_t v;
            std::memcpy(&v, p + i, 2);
            v = Swap16(v);
            std::memcpy(p + i, &v, 2);
        }
        break;
    case kField32:
    case kField32Fixed:
    case kField32Other:
        for (int i = 0; i + 4 <= length; i += 4)
        {
            uint32_t v;
            std::memcpy(&v, p + i, 4);
            v = Swap32(v);
            std::memcpy(p + i, &v, 4);
        }
        break;
    case kFieldHeader:
    {
        uint16_t a, b;
        uint32_t c;
        std::memcpy(&a, p, 2);
        std::memcpy(&b, p + 2, 2);
        std::memcpy(&c, p + 4, 4);
        a = Swap16(a);
        b = Swap16(b);
        c = Swap32(c);
        std::memcpy(p, &a, 2);
        std::memcpy(p + 2, &b, 2);
        std::memcpy(p + 4, &c, 4);
        break;
    }
    default:
        break;
    }
}

void distortion_to_stream(const distortion_record* record, uint8_t* stream)
{
    std::memset(stream, 0, 4);
    for (int i = 0; i < 33; ++i)
    {
        SANE_double e;
        double v = record->values[i];
        double_2_SANE(&v, &e);
        std::memcpy(stream + 4 + kExtendedBytes * i, &e, kExtendedBytes);
    }
}

void distortion_from_stream(const uint8_t* stream, distortion_record* record)
{
    record->word = 0;
    for (int i = 0; i < 33; ++i)
    {
        SANE_double e;
        std::memcpy(&e, stream + 4 + kExtendedBytes * i, kExtendedBytes);
        double v;
        SANE_2_double(&e, &v);
        record->values[i] = v;
    }
}
