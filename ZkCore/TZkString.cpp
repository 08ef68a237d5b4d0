#include "TZkString.h"

#include "TZkPtrArray.h"
#include "TZkStringUTF8.h"

#include "Platform/CoreFoundation/CFLocale.h"
#include "Platform/CoreFoundation/CFString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

constinit const TZkString15 kNullString;

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The code of a single-byte character: the byte widened as a signed value.
unsigned short SignedCode(char c)
{
    return static_cast<unsigned short>(static_cast<short>(static_cast<signed char>(c)));
}

// Length of a UTF-8 text cut to at most n bytes without splitting a character.
size_t CharacterBoundary(const std::string& text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n && (uint8_t(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// The Pascal form (the first 255 bytes), without a character that the cut
// at 255 bytes split.
std::string PascalBytes(const TZkString& s)
{
    unsigned char pascal[256];
    s.ToPPtr(pascal);
    std::string bytes(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    if (s.GetByteLength() > 255)
        bytes.resize(CharacterBoundary(std::string(s.GetString(), s.GetByteLength()), bytes.size()));
    return bytes;
}

class ScopedRef
{
public:
    explicit ScopedRef(CFTypeRef ref) : mRef(ref) {}
    ~ScopedRef() { CFRelease(mRef); }
    ScopedRef(const ScopedRef&) = delete;
    ScopedRef& operator=(const ScopedRef&) = delete;
    CFTypeRef get() const { return mRef; }

private:
    CFTypeRef mRef;
};

CFStringRef CreateSystemString(const std::string& bytes)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                   CFIndex(bytes.size()), CFStringGetSystemEncoding(), false);
}

// Case mapping of the whole text in the current locale. Text that is not
// valid in the system encoding has only its ASCII letters mapped.
void ChangeCase(TZkString& s, bool upper)
{
    std::string bytes(s.GetString(), s.GetByteLength());
    ScopedRef text(CreateSystemString(bytes));
    if (!text.get())
    {
        for (char& c : bytes)
            if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
                c = char(c ^ 0x20);
        s.FromText(bytes.data(), uint32_t(bytes.size()));
        return;
    }
    CFMutableStringRef mapped = CFStringCreateMutableCopy(nullptr, 0, static_cast<CFStringRef>(text.get()));
    ScopedRef locale(CFLocaleCopyCurrent());
    if (upper)
        CFStringUppercase(mapped, static_cast<CFLocaleRef>(locale.get()));
    else
        CFStringLowercase(mapped, static_cast<CFLocaleRef>(locale.get()));
    CFIndex needed = 0;
    CFIndex length = CFStringGetLength(mapped);
    CFStringGetBytes(mapped, CFRangeMake(0, length), CFStringGetSystemEncoding(), '?', false, nullptr, 0,
                     &needed);
    std::string result(size_t(needed), '\0');
    CFStringGetBytes(mapped, CFRangeMake(0, length), CFStringGetSystemEncoding(), '?', false,
                     reinterpret_cast<UInt8*>(result.data()), needed, &needed);
    CFRelease(mapped);
    // A fixed string keeps what fits, never half a character.
    if (!s.IsDynamic())
        result.resize(CharacterBoundary(result, s.GetCapacity()));
    s.FromText(result.data(), uint32_t(result.size()));
}

// Replaces placeholders in one pass. name(digits) answers the parameter that
// a run of digits after '^' names, or null.
template <class Lookup> void SubstituteParameters(TZkString& target, Lookup lookup)
{
    const char* text = target.GetString();
    uint32_t length = target.GetByteLength();
    std::string result;
    result.reserve(length);
    for (uint32_t i = 0; i < length;)
    {
        if (text[i] == '^')
        {
            uint32_t digits = 0;
            while (i + 1 + digits < length && IsDigit(text[i + 1 + digits]))
                ++digits;
            // The longest run of digits that names a parameter wins.
            const TZkString* parameter = nullptr;
            uint32_t used = digits;
            for (; used > 0; --used)
                if ((parameter = lookup(std::string(text + i + 1, used))))
                    break;
            if (parameter)
            {
                result.append(parameter->GetString(), parameter->GetByteLength());
                i += 1 + used;
                continue;
            }
        }
        result.push_back(text[i++]);
    }
    target.FromText(result.data(), uint32_t(result.size()));
}

TZkAsciiTranslationTable* gTranslationTable = nullptr;

struct DecimalPointCache
{
    uint32_t generation = 0;
    char point = '.';
};
DecimalPointCache gDecimalPoint;
} // namespace

// ---------------------------------------------------------------------------
// Text and counts

bool TZkString::Reserve(uint32_t n)
{
    return n <= mCapacity;
}

void TZkString::Recount()
{
    mCharCount = mByteLength;
}

uint32_t TZkString::ByteOffset(uint32_t position) const
{
    return std::min(position, mByteLength);
}

void TZkString::SetTextLength(uint32_t n)
{
    char* buffer = Buffer();
    if (!buffer)
    {
        mByteLength = mCharCount = 0;
        return;
    }
    mByteLength = std::min(n, mCapacity);
    buffer[mByteLength] = 0;
    Recount();
}

void TZkString::FromText(const void* bytes, uint32_t count)
{
    if (!bytes)
        count = 0;
    // The bytes may lie in this very buffer, which growing may move.
    std::string copy;
    const char* own = Buffer();
    if (count && own && std::greater_equal<const void*>()(bytes, own) &&
        std::less_equal<const void*>()(bytes, own + mCapacity))
    {
        copy.assign(static_cast<const char*>(bytes), count);
        bytes = copy.data();
    }
    uint32_t n = Reserve(count) ? count : std::min(count, mCapacity);
    char* buffer = Buffer();
    if (!buffer)
    {
        mByteLength = mCharCount = 0;
        return;
    }
    if (n)
        std::memmove(buffer, bytes, n);
    buffer[n] = 0;
    mByteLength = n;
    Recount();
}

void TZkString::AppendBytes(const char* bytes, uint32_t count)
{
    std::string joined(GetString(), mByteLength);
    joined.append(bytes, count);
    FromText(joined.data(), uint32_t(std::min<size_t>(joined.size(), UINT32_MAX)));
}

void TZkString::FromCPtr(const char* text)
{
    if (text)
        FromText(text, uint32_t(std::strlen(text)));
}

void TZkString::FromPPtr(const unsigned char* pascal)
{
    if (pascal)
        FromText(pascal + 1, pascal[0]);
}

TZkString& TZkString::operator=(const TZkString& other)
{
    if (this != &other)
        FromText(other.GetString(), other.mByteLength);
    return *this;
}

void TZkString::SetByteLength(uint32_t n)
{
    Reserve(n);
    SetTextLength(n);
}

void TZkString::SetLength(uint32_t n)
{
    if (n < mCharCount)
        SetTextLength(ByteOffset(n));
}

void TZkString::SubString(int32_t start, int32_t count)
{
    std::string text(GetString(), mByteLength);
    uint32_t from = start == -1 || start < 0 ? 0 : ByteOffset(uint32_t(start));
    uint32_t keep = count < 0 ? mByteLength : uint32_t(count);
    keep = std::min(keep, mByteLength - from);
    FromText(text.data() + from, keep);
}

void TZkString::FromSubString(const TZkString& other, int32_t start, int32_t count)
{
    if (start < 0 || uint32_t(start) >= other.mCharCount)
    {
        FromText(nullptr, 0);
        return;
    }
    uint32_t from = other.ByteOffset(uint32_t(start));
    uint32_t end =
        count <= 0 ? other.mByteLength
                   : other.ByteOffset(uint32_t(std::min<int64_t>(int64_t(start) + count, other.mCharCount)));
    FromText(other.GetString() + from, end - from);
}

void TZkString::FromInt32(int32_t value)
{
    FromCPtr(std::to_string(value).c_str());
}

void TZkString::FromFourCharT(uint32_t code, bool exact)
{
    if (exact || code > 0x21212121)
    {
        char bytes[4] = {char(code & 0xFF), char((code >> 8) & 0xFF), char((code >> 16) & 0xFF),
                         char(code >> 24)};
        uint32_t n = 4;
        if (!exact)
            n = uint32_t(std::find(bytes, bytes + 4, '\0') - bytes);
        FromText(bytes, n);
        return;
    }
    FromCPtr(std::to_string(code).c_str());
}

uint32_t TZkString::ToFourCharT() const
{
    uint32_t code = 0;
    for (uint32_t i = 0; i < 4 && i < mByteLength; ++i)
        code |= uint32_t(uint8_t(GetString()[i])) << (8 * i);
    return code;
}

void TZkString::FromReal64(double value)
{
    char text[400];
    auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 2);
    *result.ptr = 0;
    char point = GetDecimalPoint();
    for (char* p = text; *p; ++p)
        if (*p == '.')
            *p = point;
    FromCPtr(text);
}

void TZkString::FromReal32(float value, int32_t decimals)
{
    decimals = std::clamp(decimals, 0, 9);
    double x = value;
    double a = std::pow(10.0, decimals);
    double r = std::floor(std::fabs(x) * a + 0.5) / a;
    double i = std::floor(r);
    double f = std::floor((r - i) * a + 0.5);
    if (!std::isfinite(r))
        r = i = f = 0;
    FromInt32(int32_t(std::min(i, double(INT32_MAX))));
    if (decimals > 0)
    {
        std::string fraction = std::to_string(int64_t(std::min(f, a - 1)));
        std::string tail(1, ZkGetDecimalPt());
        tail.append(size_t(decimals) - std::min(fraction.size(), size_t(decimals)), '0');
        tail += fraction;
        AppendBytes(tail.data(), uint32_t(tail.size()));
        if (x < 0 && r > 0)
            InsertStr(TZkString15("-"), 0);
    }
    else if (x < 0)
        InsertStr(TZkString15("-"), 0);
}

// ---------------------------------------------------------------------------
// Appending, inserting, removing

TZkString& TZkString::operator+=(const TZkString& other)
{
    AppendBytes(other.GetString(), other.mByteLength);
    return *this;
}

TZkString& TZkString::operator+=(char ch)
{
    return *this += SignedCode(ch);
}

TZkString& TZkString::operator+=(unsigned short code)
{
    if (!Reserve(mByteLength + 1))
        return *this;
    char byte = char(code & 0xFF);
    AppendBytes(&byte, 1);
    return *this;
}

TZkString& TZkString::operator+=(unsigned int code)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        *this += char((code >> shift) & 0xFF);
    return *this;
}

bool TZkString::InsertStr(const TZkString& other, int32_t position)
{
    if (other.mByteLength == 0 || position < 0 || uint32_t(position) > mCharCount)
        return false;
    uint32_t at = ByteOffset(uint32_t(position));
    std::string joined(GetString(), at);
    joined.append(other.GetString(), other.mByteLength);
    joined.append(GetString() + at, mByteLength - at);
    FromText(joined.data(), uint32_t(std::min<size_t>(joined.size(), UINT32_MAX)));
    return true;
}

bool TZkString::EraseStr(int32_t start, int32_t count)
{
    if (start < 0 || count <= 0 || uint32_t(start) >= mCharCount)
        return false;
    uint32_t from = ByteOffset(uint32_t(start));
    uint32_t to = ByteOffset(uint32_t(std::min<int64_t>(int64_t(start) + count, mCharCount)));
    std::string text(GetString(), mByteLength);
    text.erase(from, to - from);
    FromText(text.data(), uint32_t(text.size()));
    return true;
}

TZkString1023 operator+(const TZkString& a, const TZkString& b)
{
    TZkString1023 sum(a);
    sum += b;
    return sum;
}

TZkString1023 operator+(const TZkString& a, const char* b)
{
    TZkString1023 sum(a);
    if (b)
        sum += TZkDynamicString(b);
    return sum;
}

TZkString1023 operator+(const TZkString& a, const std::string& b)
{
    TZkString1023 sum(a);
    sum += TZkDynamicString(b);
    return sum;
}

// ---------------------------------------------------------------------------
// Reading

unsigned short TZkString::GetCharAt(int32_t position) const
{
    if (position < 0)
        position = 0;
    if (uint32_t(position) >= mCharCount)
        return 0;
    return uint8_t(GetString()[ByteOffset(uint32_t(position))]);
}

void TZkString::SetCharAt(unsigned short code, int32_t position)
{
    if (position < 0)
        position = 0;
    if (uint32_t(position) >= mCharCount)
        return;
    Buffer()[ByteOffset(uint32_t(position))] = char(code & 0xFF);
}

void TZkString::Capitalize()
{
    ToLower();
    char* buffer = Buffer();
    if (buffer && mByteLength && buffer[0] >= 'a' && buffer[0] <= 'z')
        buffer[0] = char(buffer[0] - 'a' + 'A');
}

void TZkString::ToLower()
{
    ZkLowerString(*this);
}

void TZkString::ToUpper()
{
    ZkUpperString(*this);
}

int32_t TZkString::FindCharPos(unsigned short code, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= mCharCount)
        return -1;
    for (uint32_t i = uint32_t(start); i < mCharCount; ++i)
        if (ZkPCharToInt16(GetString() + ByteOffset(i)) == code)
            return int32_t(i);
    return -1;
}

int32_t TZkString::FindCharPosFromRight(unsigned short code, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= mCharCount)
        return -1;
    for (int64_t i = start; i >= 0; --i)
        if (ZkPCharToInt16(GetString() + ByteOffset(uint32_t(i))) == code)
            return int32_t(i);
    return -1;
}

int32_t TZkString::SearchStr(const TZkString& other, int32_t start) const
{
    if (start < 0 || uint32_t(start) >= mCharCount)
        return -1;
    const char* text = GetString();
    for (uint32_t i = uint32_t(start); i < mCharCount; ++i)
    {
        uint32_t at = ByteOffset(i);
        if (mByteLength - at < other.mByteLength)
            break;
        if (std::memcmp(text + at, other.GetString(), other.mByteLength) == 0)
            return int32_t(i);
    }
    return -1;
}

uint32_t TZkString::GetSubStringByteLength(int32_t start, int32_t count) const
{
    if (start < 0 || uint32_t(start) >= mCharCount || count <= 0)
        return 0;
    uint32_t end = uint32_t(std::min<int64_t>(int64_t(start) + count, mCharCount));
    return ByteOffset(end) - ByteOffset(uint32_t(start));
}

bool TZkString::IsNumericString() const
{
    char point = GetDecimalPoint();
    const char* text = GetString();
    for (uint32_t i = 0; i < mByteLength; ++i)
        if (!(IsDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == point))
            return false;
    return true;
}

int32_t TZkString::ToInt32() const
{
    std::string text;
    for (uint32_t i = 0; i < mByteLength && GetString()[i]; ++i)
        if (GetString()[i] != ',')
            text.push_back(GetString()[i]);
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return int32_t(value);
}

float TZkString::ToReal32() const
{
    const char* text = GetString();
    uint32_t n = mByteLength, i = 0;
    if (!n)
        return 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-')
    {
        negative = text[0] == '-';
        i = 1;
    }
    if (i >= n)
        return 0;
    char point = ZkGetDecimalPt();
    bool skipCommas = point != ',';
    double whole = 0;
    for (; i < n; ++i)
    {
        if (skipCommas && text[i] == ',')
            continue;
        if (!IsDigit(text[i]))
            break;
        whole = whole * 10 + (text[i] - '0');
    }
    float result = float(whole);
    if (i < n && text[i] == point)
    {
        uint32_t numerator = 0, power = 1, digits = 0;
        for (++i; i < n && digits < 9; ++i)
        {
            if (skipCommas && text[i] == ',')
                continue;
            if (!IsDigit(text[i]))
                break;
            numerator = numerator * 10 + uint32_t(text[i] - '0');
            power *= 10;
            ++digits;
        }
        if (numerator)
            result += float(numerator) / float(power);
    }
    return negative ? -result : result;
}

double TZkString::ToReal64() const
{
    // Any length: the decimal point becomes '.', and the text is read as
    // "%lf" reads it, whatever the C library's locale.
    char point = GetDecimalPoint();
    std::string text(GetString(), std::strlen(GetString()));
    for (char& c : text)
        if (c == point)
            c = '.';
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return 0;
    double value = 0;
    auto result =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = HUGE_VAL;
    else if (result.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

void TZkString::ToCPtr(char* buffer) const
{
    if (buffer)
        std::memcpy(buffer, GetString(), mByteLength + 1);
}

bool TZkString::ToCPtr(char* buffer, uint32_t size) const
{
    if (!buffer || !size)
        return false;
    uint32_t n = std::min(mByteLength, size - 1);
    std::memcpy(buffer, GetString(), n);
    buffer[n] = 0;
    return n == mByteLength;
}

void TZkString::ToPPtr(unsigned char* buffer) const
{
    if (!buffer)
        return;
    uint32_t n = std::min<uint32_t>(mByteLength, 255);
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, GetString(), n);
}

TZkString::operator std::string() const
{
    return std::string(GetString());
}

bool TZkString::IsDynamic() const
{
    return false;
}

// ---------------------------------------------------------------------------
// Comparing

bool TZkString::operator<(const TZkString& other) const
{
    return ZkCompareStrings(*this, other) < 0;
}

bool TZkString::operator>(const TZkString& other) const
{
    return ZkCompareStrings(*this, other) > 0;
}

bool TZkString::operator<=(const TZkString& other) const
{
    return ZkCompareStrings(*this, other) <= 0;
}

bool TZkString::operator>=(const TZkString& other) const
{
    return ZkCompareStrings(*this, other) >= 0;
}

bool TZkString::operator==(const TZkString& other) const
{
    return std::strcmp(GetString(), other.GetString()) == 0;
}

bool TZkString::operator!=(const TZkString& other) const
{
    return !(*this == other);
}

int8_t TZkString::CompareQuick(const TZkString& other) const
{
    // The sign, so that narrowing never turns a difference into 0.
    int result = std::strcmp(GetString(), other.GetString());
    return int8_t(result < 0 ? -1 : result > 0 ? 1 : 0);
}

bool TZkString::IsEqualNotCaseSensitive(const TZkString& other) const
{
    TZkString1023 a(*this), b(other);
    ZkUpperString(a);
    ZkUpperString(b);
    return a == b;
}

// ---------------------------------------------------------------------------
// Translation

uint8_t TZkString::TranslateCharacter(uint8_t byte, bool secondDirection)
{
    return gTranslationTable ? gTranslationTable->Translate(byte, secondDirection) : byte;
}

void TZkString::TranslateAscii(bool secondDirection)
{
    if (!gTranslationTable)
        return;
    std::string out;
    const char* text = GetString();
    for (uint32_t i = 0; i < mByteLength; ++i)
    {
        uint8_t byte = uint8_t(text[i]);
        uint8_t translated = gTranslationTable->Translate(byte, secondDirection);
        if (translated == 27)
        {
            const char* escape = gTranslationTable->FindEscapeChar(byte, secondDirection);
            if (escape && (IsDynamic() || out.size() + std::strlen(escape) < mCapacity))
                out += escape;
        }
        else if (translated != 0)
            out.push_back(char(translated));
    }
    FromText(out.data(), uint32_t(out.size()));
}

void TZkString::TranslateBeforeWrite(TZkString& other) const
{
    if (&other != this)
        other = *this;
}

void TZkString::TranslateAfterRead()
{
    if (!mByteLength || GetString()[0] != '@')
        return;
    std::string text(GetString(), mByteLength);
    size_t marker = text.find("@M");
    if (marker != std::string::npos)
        text.erase(0, marker + 2);
    size_t at = text.find('@');
    if (at != std::string::npos)
        text.erase(at);
    FromText(text.data(), uint32_t(text.size()));
}

// ---------------------------------------------------------------------------
// The dynamic string

TZkDynamicString::TZkDynamicString() : TZkString(0)
{
    AllocateDynamicString(0);
}

TZkDynamicString::TZkDynamicString(const char* text) : TZkDynamicString()
{
    FromCPtr(text);
}

TZkDynamicString::TZkDynamicString(const char* text, uint32_t count) : TZkDynamicString()
{
    FromText(text, count);
}

TZkDynamicString::TZkDynamicString(const std::string& text) : TZkDynamicString()
{
    FromText(text.data(), uint32_t(text.size()));
}

TZkDynamicString::TZkDynamicString(const std::wstring& text) : TZkDynamicString()
{
    *this = text;
}

TZkDynamicString::TZkDynamicString(const TZkString& other) : TZkDynamicString()
{
    FromText(other.GetString(), other.GetByteLength());
}

TZkDynamicString::TZkDynamicString(const TZkDynamicString& other) : TZkDynamicString()
{
    FromText(other.GetString(), other.GetByteLength());
}

TZkDynamicString::TZkDynamicString(const TZkString& other, int32_t start, int32_t count) : TZkDynamicString()
{
    FromSubString(other, start, count);
}

TZkDynamicString::~TZkDynamicString()
{
    std::free(mBuffer);
}

bool TZkDynamicString::AllocateDynamicString(uint32_t n)
{
    if (n == UINT32_MAX)
        n = UINT32_MAX - 1;
    size_t allocated = mBuffer ? size_t(mCapacity) + 1 : 0;
    char* grown = static_cast<char*>(std::realloc(mBuffer, size_t(n) + 1));
    if (!grown)
    {
        std::free(mBuffer);
        mBuffer = nullptr;
        mCapacity = mCharCount = mByteLength = 0;
        return false;
    }
    if (size_t(n) + 1 > allocated)
        std::memset(grown + allocated, 0, size_t(n) + 1 - allocated);
    mBuffer = grown;
    mCapacity = n;
    if (mByteLength > n)
    {
        mByteLength = n;
        Recount();
    }
    mBuffer[mByteLength] = 0;
    return true;
}

bool TZkDynamicString::Reserve(uint32_t n)
{
    if (n <= mCapacity && mBuffer)
        return true;
    return AllocateDynamicString(std::max(n, mCapacity));
}

TZkDynamicString& TZkDynamicString::operator=(const TZkString& other)
{
    TZkString::operator=(other);
    return *this;
}

TZkDynamicString& TZkDynamicString::operator=(const TZkDynamicString& other)
{
    TZkString::operator=(other);
    return *this;
}

TZkDynamicString& TZkDynamicString::operator=(const std::string& text)
{
    FromText(text.data(), uint32_t(text.size()));
    return *this;
}

TZkDynamicString& TZkDynamicString::operator=(const std::wstring& text)
{
    return *this = w_to_mb(text);
}

TZkString& TZkDynamicString::operator+=(const TZkString& other)
{
    return TZkString::operator+=(other);
}

TZkString& TZkDynamicString::operator+=(char ch)
{
    return TZkString::operator+=(ch);
}

TZkString& TZkDynamicString::operator+=(unsigned short code)
{
    return TZkString::operator+=(code);
}

TZkString& TZkDynamicString::operator+=(unsigned int code)
{
    return TZkString::operator+=(static_cast<unsigned short>(code & 0xFFFF));
}

bool TZkDynamicString::InsertStr(const TZkString& other, int32_t position)
{
    return TZkString::InsertStr(other, position);
}

bool TZkDynamicString::IsDynamic() const
{
    return true;
}

void TZkDynamicString::SetByteLength(uint32_t n)
{
    if (mCapacity < n || !mBuffer)
        AllocateDynamicString(n);
    SetTextLength(n);
}

const char* TZkDynamicString::GetString() const
{
    return mBuffer ? mBuffer : "";
}

TZkDynamicString::operator std::wstring() const
{
    return mb_to_w(std::string(GetString()));
}

// ---------------------------------------------------------------------------
// Free routines

bool ZkIsJapanSystem()
{
    // The system encoding is UTF-8: no double-byte script.
    return false;
}

uint32_t ZkStrLen(const char* text)
{
    return text ? uint32_t(std::strlen(text)) : 0;
}

uint32_t ZkStrCharLen(uint8_t)
{
    return 1;
}

const char* ZkGetCharNext(const char* p, uint32_t n)
{
    return p ? p + n : p;
}

const char* ZkGetCharPrev(const char* start, const char* p, uint32_t n)
{
    if (!p || !start)
        return p;
    return uint32_t(p - start) < n ? start : p - n;
}

unsigned short ZkPCharToInt16(const char* p)
{
    return p ? SignedCode(*p) : 0;
}

char ZkGetDecimalPt()
{
    ScopedRef locale(CFLocaleCopyCurrent());
    auto separator = static_cast<CFStringRef>(
        CFLocaleGetValue(static_cast<CFLocaleRef>(locale.get()), kCFLocaleDecimalSeparator));
    if (CFStringGetLength(separator) != 1)
        return '.';
    UniChar c = CFStringGetCharacterAtIndex(separator, 0);
    return c > ' ' && c < 0x7F ? char(c) : '.';
}

char GetDecimalPoint()
{
    uint32_t generation = Platform::CurrentLocaleGeneration();
    if (gDecimalPoint.generation != generation)
    {
        gDecimalPoint.point = ZkGetDecimalPt();
        gDecimalPoint.generation = generation;
    }
    return gDecimalPoint.point;
}

void ZkLowerString(TZkString& s)
{
    ChangeCase(s, false);
}

void ZkUpperString(TZkString& s)
{
    ChangeCase(s, true);
}

int ZkCompareStrings(const TZkString& a, const TZkString& b)
{
    std::string pa = PascalBytes(a), pb = PascalBytes(b);
    ScopedRef sa(CreateSystemString(pa)), sb(CreateSystemString(pb));
    if (!sa.get() || !sb.get())
    {
        int byteOrder = pa.compare(pb);
        return byteOrder < 0 ? -1 : byteOrder > 0 ? 1 : 0;
    }
    ScopedRef locale(CFLocaleCopyCurrent());
    auto first = static_cast<CFStringRef>(sa.get());
    return int(CFStringCompareWithOptionsAndLocale(
        first, static_cast<CFStringRef>(sb.get()), CFRangeMake(0, CFStringGetLength(first)),
        kCFCompareLocalized, static_cast<CFLocaleRef>(locale.get())));
}

void ZkParameterText(TZkString& target, const TZkString& parameter)
{
    SubstituteParameters(target,
                         [&](const std::string& digits) { return digits == "0" ? &parameter : nullptr; });
}

void ZkParameterText(TZkString& target, const TZkPtrArray<TZkString>& parameters)
{
    SubstituteParameters(target,
                         [&](const std::string& digits) -> const TZkString*
                         {
                             // Only the decimal form of an index names it: no leading zeros.
                             if (digits.size() > 1 && digits[0] == '0')
                                 return nullptr;
                             if (digits.size() > 9)
                                 return nullptr;
                             uint32_t index = uint32_t(std::strtoul(digits.c_str(), nullptr, 10));
                             return parameters.GetElem(index);
                         });
}

uint8_t ZkGetHashValue8(const TZkString& s)
{
    uint8_t hash = 0;
    for (uint32_t i = 0; i < s.GetByteLength(); ++i)
    {
        uint32_t shifted = uint32_t(s.GetCharAt(int32_t(i))) << (i % 8);
        hash ^= uint8_t((shifted | (shifted >> 8)) & 0xFF);
    }
    return hash;
}

void StripTrailingZeros(TZkString& s)
{
    std::string text(s.GetString(), s.GetByteLength());
    size_t separator = text.find_last_of(".,");
    if (separator == std::string::npos)
        return;
    size_t lastKept = text.find_last_not_of('0');
    if (lastKept == separator)
        text.erase(separator);
    else
        text.erase(lastKept + 1);
    s.FromText(text.data(), uint32_t(text.size()));
}

void RoundUp(TZkString& s)
{
    std::string text(s.GetString(), s.GetByteLength());
    bool carried = true;
    for (size_t i = text.size(); i-- > 0;)
    {
        if (text[i] == '9')
            text[i] = '0';
        else if (text[i] >= '0' && text[i] <= '8')
        {
            ++text[i];
            carried = false;
            break;
        }
    }
    if (carried)
    {
        TZkString1023 one("1");
        one += TZkDynamicString(text);
        s = one;
        return;
    }
    s.FromText(text.data(), uint32_t(text.size()));
}

// ---------------------------------------------------------------------------
// Translation tables

TZkAsciiTranslationTable::TZkAsciiTranslationTable()
{
    for (int i = 0; i < 256; ++i)
        mTables[0][i] = mTables[1][i] = uint8_t(i);
}

TZkAsciiTranslationTable::~TZkAsciiTranslationTable()
{
    std::free(mEscapes[0]);
    std::free(mEscapes[1]);
}

bool TZkAsciiTranslationTable::InitFromResourceData(const uint8_t* data, uint32_t size)
{
    if (!data || size < 512)
        return false;
    // Each table is stored by columns: byte i + 16j is entry 16i + j.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                mTables[t][16 * i + j] = data[256 * t + i + 16 * j];
    uint32_t at = 512;
    for (int list = 0; list < 2 && at < size; ++list)
    {
        uint32_t length = data[at];
        if (!length)
        {
            at += 1;
            continue;
        }
        if (size - at < length + 1)
            return false;
        std::free(mEscapes[list]);
        mEscapes[list] = static_cast<uint8_t*>(std::malloc(length + 1));
        if (!mEscapes[list])
            return false;
        std::memcpy(mEscapes[list], data + at, length + 1);
        at += length + 1;
    }
    return true;
}

uint8_t TZkAsciiTranslationTable::Translate(uint8_t byte, bool secondDirection) const
{
    return mTables[secondDirection ? 1 : 0][byte];
}

const char* TZkAsciiTranslationTable::FindEscapeChar(uint8_t byte, bool secondDirection) const
{
    const uint8_t* list = mEscapes[secondDirection ? 1 : 0];
    if (!list)
        return nullptr;
    // Entries: the source byte, its escape string, a zero byte; the length
    // byte counts every byte passed.
    uint32_t remaining = list[0];
    const uint8_t* p = list + 1;
    while (remaining > 0)
    {
        uint8_t source = *p++;
        --remaining;
        const uint8_t* escape = p;
        while (remaining > 0 && *p)
            ++p, --remaining;
        if (remaining == 0)
            return nullptr; // an entry without its terminator
        ++p;
        --remaining;
        if (source == byte)
            return reinterpret_cast<const char*>(escape);
    }
    return nullptr;
}

bool InitAsciiTranslationTable(const uint8_t* data, uint32_t size)
{
    auto* table = new (std::nothrow) TZkAsciiTranslationTable;
    if (!table || !table->InitFromResourceData(data, size))
    {
        delete table;
        return false;
    }
    delete gTranslationTable;
    gTranslationTable = table;
    return true;
}

TZkAsciiTranslationTable* GetAsciiTranslationTable()
{
    return gTranslationTable;
}

void FreeAsciiTranslationTable()
{
    delete gTranslationTable;
    gTranslationTable = nullptr;
}
