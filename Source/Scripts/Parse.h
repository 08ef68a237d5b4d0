// Cursor scanners over 8-bit text whose lines end with a carriage return
// (13) and whose whole ends with NUL. Each takes the address of the cursor,
// stores its value and moves the cursor past what it read; on failure the
// cursor stays. None skips leading blanks unless it says so (skwhit first).
#pragma once

#include <cstdint>

class TZkStringUTF8;

// One character class per byte: 0 blank, 1 identifier letter, 2 digit, and
// the punctuation classes of the expression readers.
class TokenSet
{
public:
    static const TokenSet& instance();
    signed char operator[](unsigned char c) const { return classes[c]; }

private:
    TokenSet();
    signed char classes[256];
};

// Identifiers keep this many characters; the buffer holds one more.
constexpr int kIdentifierKept = 62;

void skwhit(char** cursor);
// Leaves the cursor on the next carriage return (true) or on the NUL.
bool skip_through_eol(char** cursor);
// buffer: at least kIdentifierKept + 1 bytes.
bool getid(char** cursor, char* buffer, bool uppercase);
bool getqstring(char** cursor, TZkStringUTF8& text);
// Decimal, octal (0...) or hexadecimal (0x...), optional '-'; 32 bits
// wrapping.
bool getint(char** cursor, int* value);
bool getlong(char** cursor, int32_t* value);
// Decimal only, optional '-'; 16 bits wrapping.
bool getshort(char** cursor, short* value);
bool getshort(const char** cursor, short* value);
bool gethexbyte(char** cursor, unsigned char* value);
// The decimal number at the start of text, looking at no more than
// maxLength characters (and never past 32,767); the characters consumed,
// 0 when nothing was converted. Magnitudes beyond the double range give
// infinity, below it 0.
short btod(const char* text, int32_t maxLength, double* value);
bool getdouble(char** cursor, double* value);
bool getdouble(const char** cursor, double* value);
bool getfloat(char** cursor, float* value);
