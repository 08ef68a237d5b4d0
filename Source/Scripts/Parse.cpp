#include "Parse.h"

#include "ZkCore/TZkStringUTF8.h"

#include <cmath>
#include <cstring>
#include <string>

TokenSet::TokenSet()
{
    for (int c = 0; c < 256; ++c)
        classes[c] = 49;
    for (int c = 1; c <= 32; ++c)
        classes[c] = 0;
    classes[13] = 49;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = 1;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = 1;
    classes[int('_')] = 1;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = 2;
    const struct
    {
        char c;
        signed char cls;
    } punctuation[] = {{'+', 3},  {'=', 4},  {'-', 5},  {'*', 6},  {'/', 7},  {'(', 8},
                       {')', 9},  {'%', 11}, {'[', 12}, {']', 13}, {'&', 14}, {'|', 15},
                       {'>', 22}, {'<', 26}, {';', 47}, {',', 48}, {'"', 50}, {'\'', 51}};
    for (const auto& p : punctuation)
        classes[static_cast<unsigned char>(p.c)] = p.cls;
}

const TokenSet& TokenSet::instance()
{
    static const TokenSet set;
    return set;
}

namespace
{
inline signed char ClassOf(char c)
{
    return TokenSet::instance()[static_cast<unsigned char>(c)];
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <class Char> bool GetShort(Char** cursor, short* value)
{
    Char* p = *cursor;
    bool negative = *p == '-';
    if (negative)
        ++p;
    if (!IsDigit(*p))
        return false;
    // 16-bit arithmetic that wraps, done unsigned.
    uint16_t v = 0;
    while (IsDigit(*p))
        v = uint16_t(v * 10u + unsigned(*p++ - '0'));
    if (negative)
        v = uint16_t(0u - v);
    *value = static_cast<short>(v);
    *cursor = p;
    return true;
}

// 10^0 to 10^36, each the previous one times ten.
const double* PowersOfTen()
{
    static const struct Table
    {
        double p[37];
        Table()
        {
            p[0] = 1.0;
            for (int i = 1; i < 37; ++i)
                p[i] = p[i - 1] * 10.0;
        }
    } table;
    return table.p;
}

// v × 10^exponent for any exponent: steps of 10^36 beyond the table, which
// run to infinity or 0.
double ScaleByTen(double v, int64_t exponent)
{
    const double* ten = PowersOfTen();
    while (exponent > 36 && std::isfinite(v) && v != 0.0)
    {
        v *= ten[36];
        exponent -= 36;
    }
    while (exponent < -36 && v != 0.0 && std::isfinite(v))
    {
        v /= ten[36];
        exponent += 36;
    }
    if (exponent > 36 || exponent < -36)
        return v;
    return exponent >= 0 ? v * ten[exponent] : v / ten[-exponent];
}

template <class Char> bool GetDouble(Char** cursor, double* value)
{
    short n = btod(*cursor, int32_t(std::strlen(*cursor)), value);
    if (n == 0)
    {
        *value = 0.0;
        return false;
    }
    *cursor += n;
    return true;
}
} // namespace

void skwhit(char** cursor)
{
    char* p = *cursor;
    while (*p && ClassOf(*p) == 0)
        ++p;
    *cursor = p;
}

bool skip_through_eol(char** cursor)
{
    char* p = *cursor;
    while (*p && *p != '\r')
        ++p;
    *cursor = p;
    return *p == '\r';
}

bool getid(char** cursor, char* buffer, bool uppercase)
{
    char* p = *cursor;
    if (ClassOf(*p) != 1)
        return false;
    int kept = 0;
    for (signed char c = ClassOf(*p); c == 1 || c == 2; c = ClassOf(*++p))
        if (kept < kIdentifierKept)
        {
            char ch = *p;
            if (uppercase && ch >= 'a' && ch <= 'z')
                ch = char(ch - 'a' + 'A');
            buffer[kept++] = ch;
        }
    buffer[kept] = 0;
    *cursor = p;
    return true;
}

bool getqstring(char** cursor, TZkStringUTF8& text)
{
    text = TZkStringUTF8();
    char* p = *cursor;
    if (*p != '"')
        return false;
    const char* start = ++p;
    while (*p != '"')
    {
        if (*p == '\r' || *p == 0)
        {
            // The bytes are decoded together: a character of several bytes
            // is one character of the system encoding.
            text = std::string(start, size_t(p - start));
            return false;
        }
        ++p;
    }
    text = std::string(start, size_t(p - start));
    *cursor = p + 1;
    return true;
}

bool getint(char** cursor, int* value)
{
    char* p = *cursor;
    bool negative = *p == '-';
    if (negative)
        ++p;
    if (!IsDigit(*p))
        return false;
    // 32-bit arithmetic that wraps, done unsigned.
    uint32_t v = 0;
    if (*p == '0')
    {
        ++p;
        if (*p == 'x' || *p == 'X')
        {
            ++p;
            for (;; ++p)
            {
                unsigned d;
                if (IsDigit(*p))
                    d = unsigned(*p - '0');
                else if (*p >= 'A' && *p <= 'F')
                    d = unsigned(*p - 'A' + 10);
                else if (*p >= 'a' && *p <= 'f')
                    d = unsigned(*p - 'a' + 10);
                else
                    break;
                v = v * 16u + d;
            }
        }
        else
            while (*p >= '0' && *p <= '7')
                v = v * 8u + unsigned(*p++ - '0');
    }
    else
        while (IsDigit(*p))
            v = v * 10u + unsigned(*p++ - '0');
    if (negative)
        v = 0u - v;
    *value = static_cast<int>(v);
    *cursor = p;
    return true;
}

bool getlong(char** cursor, int32_t* value)
{
    int v;
    if (!getint(cursor, &v))
        return false;
    *value = v;
    return true;
}

bool getshort(char** cursor, short* value)
{
    return GetShort(cursor, value);
}

bool getshort(const char** cursor, short* value)
{
    return GetShort(cursor, value);
}

bool gethexbyte(char** cursor, unsigned char* value)
{
    auto digit = [](char c) -> int
    {
        if (IsDigit(c))
            return c - '0';
        if (c >= 'A' && c <= 'Z')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 10;
        return -1;
    };
    char* p = *cursor;
    int hi = digit(p[0]);
    if (hi < 0)
        return false;
    int lo = digit(p[1]);
    if (lo < 0)
        return false;
    *value = static_cast<unsigned char>(((hi << 4) | lo) & 0xFF);
    *cursor = p + 2;
    return true;
}

short btod(const char* text, int32_t maxLength, double* value)
{
    // The count is 16 bits: never look further than it can say.
    if (maxLength > 32767)
        maxLength = 32767;
    int32_t n = 0;
    auto at = [&]() -> char { return n < maxLength ? text[n] : 0; };
    while (n < maxLength && text[n] && static_cast<signed char>(text[n]) <= 32)
        ++n;
    double sign = 1.0;
    if (at() == '-')
    {
        sign = -1.0;
        ++n;
    }
    else if (at() == '+')
        ++n;
    // At most 36 significant digits are accumulated (exact enough for any
    // double); further integer digits count as powers of ten, further
    // fraction digits are read and dropped.
    double mantissa = 0.0;
    int significant = 0;
    int64_t exponent = 0;
    while (IsDigit(at()))
    {
        if (significant < 36)
        {
            mantissa = mantissa * 10.0 + (text[n] - '0');
            if (mantissa != 0.0)
                ++significant;
        }
        else
            ++exponent;
        ++n;
    }
    if (at() == '.')
    {
        ++n;
        while (IsDigit(at()))
        {
            if (significant < 36)
            {
                mantissa = mantissa * 10.0 + (text[n] - '0');
                if (mantissa != 0.0)
                    ++significant;
                --exponent;
            }
            ++n;
        }
    }
    if (at() == 'E' || at() == 'e')
    {
        ++n;
        bool negative = false;
        if (at() == '-')
        {
            negative = true;
            ++n;
        }
        else if (at() == '+')
            ++n;
        // Saturates far beyond any double.
        int64_t e = 0;
        while (IsDigit(at()))
        {
            if (e < 100000)
                e = e * 10 + (text[n] - '0');
            ++n;
        }
        exponent += negative ? -e : e;
    }
    *value = sign * ScaleByTen(mantissa, exponent);
    return static_cast<short>(n);
}

bool getdouble(char** cursor, double* value)
{
    return GetDouble(cursor, value);
}

bool getdouble(const char** cursor, double* value)
{
    return GetDouble(cursor, value);
}

bool getfloat(char** cursor, float* value)
{
    double d;
    if (!getdouble(cursor, &d))
        return false;
    *value = static_cast<float>(d);
    return true;
}
