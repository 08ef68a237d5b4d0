// The basic types of the original platform's interfaces, as the rest of the
// program expects them. Sizes are fixed: the original was a 32-bit program,
// so "long" in these interfaces is a 32-bit integer here.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint8_t Boolean;
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef int32_t Fixed; // 16.16
typedef int32_t Fract; // 2.30
typedef uint32_t UnsignedFixed;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef int32_t SInt32;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UniChar;
typedef uint32_t UniCharCount;
typedef char* Ptr;
typedef Ptr* Handle;
typedef int32_t Size;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str32[33];
typedef unsigned char Str27[28];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

enum : OSErr
{
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    ioErr = -36,
    eofErr = -39,
    fnfErr = -43,
    dupFNErr = -48,
    fBsyErr = -47,
    permErr = -54,
    wrPermErr = -61,
    dskFulErr = -34,
    nsvErr = -35,
    bdNamErr = -37,
    fnOpnErr = -38,
    posErr = -40,
    tmfoErr = -42,
    opWrErr = -49,
    vLckdErr = -46,
    wPrErr = -44,
    fLckdErr = -45,
    dirNFErr = -120,
    errFSNotAFolder = -1407,
    afpAccessDenied = -5000,
    userCanceledErr = -128,
    unimpErr = -4,
    gestaltUnknownErr = -5550,
};

// A point: vertical first, as the platform lays it out.
struct Point
{
    int16_t v;
    int16_t h;
};

// A platform rectangle: top, left, bottom, right; right and bottom exclusive.
struct Rect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The platform's Unicode file name record: a length and 255 UTF-16 units.
struct HFSUniStr255
{
    uint16_t length;
    UniChar unicode[255];
};
static_assert(sizeof(HFSUniStr255) == 512);

// Four-character code from a 4-character literal, first character in the high byte.
constexpr FourCharCode FOUR_CHAR_CODE(const char (&s)[5])
{
    return (FourCharCode(uint8_t(s[0])) << 24) | (FourCharCode(uint8_t(s[1])) << 16) |
           (FourCharCode(uint8_t(s[2])) << 8) | FourCharCode(uint8_t(s[3]));
}

// The integer data types Apple events and Carbon events share.
enum : FourCharCode
{
    typeSInt32 = FOUR_CHAR_CODE("long"),
    typeUInt32 = FOUR_CHAR_CODE("magn")
};

// The four characters of a code, first character first, NUL-terminated.
void FourCharCodeToText(FourCharCode code, char out[5]);

// Fixed-point conversions used across the program (16.16 and 2.30).
constexpr Fixed IntToFixed(int v)
{
    return Fixed(uint32_t(v) << 16);
}
constexpr int FixedToInt(Fixed f)
{
    return f >> 16;
}
constexpr double FixedToDouble(Fixed f)
{
    return f / 65536.0;
}
constexpr Fixed kFixedOne = 0x10000;
constexpr Fract kFractOne = 0x40000000;
Fixed DoubleToFixed(double d);
