// The core library's byte strings: text in the system encoding, stored
// inline in a buffer of fixed capacity (TZkString15 ... TZkString1023) or in
// a heap buffer that grows (TZkDynamicString). The buffer always holds the
// text and a zero byte.
//
// Text beyond a fixed capacity is cut; positions out of range answer -1, 0
// or false, never an error. The system has no double-byte characters (its
// encoding is UTF-8 and ZkIsJapanSystem is false), so here a character is one
// byte; character codes of bytes 0x80-0xFF widen as signed values
// (0xFF80-0xFFFF) except in GetCharAt.
#pragma once

#include <cstdint>
#include <string>

template <class T> class TZkPtrArray;
class TZkString1023;

class TZkString
{
public:
    TZkString(const TZkString&) = delete;
    virtual ~TZkString() = default;

    virtual TZkString& operator=(const TZkString& other);
    virtual TZkString& operator+=(const TZkString& other);
    // The character whose code is ch widened as a signed value.
    virtual TZkString& operator+=(char ch);
    // One character; a fixed string without room for it is left unchanged.
    virtual TZkString& operator+=(unsigned short code);
    // A four-byte code as text, highest byte first.
    virtual TZkString& operator+=(unsigned int code);
    virtual bool operator<(const TZkString& other) const;
    virtual bool operator>(const TZkString& other) const;
    virtual bool operator<=(const TZkString& other) const;
    virtual bool operator>=(const TZkString& other) const;
    // Byte-wise.
    virtual bool operator==(const TZkString& other) const;
    virtual bool operator!=(const TZkString& other) const;
    // Inserts the other's bytes before the character at position (the end
    // itself allowed). False, and nothing changes, when the other is empty or
    // the position is outside. A fixed string keeps its first capacity bytes.
    virtual bool InsertStr(const TZkString& other, int32_t position);
    virtual bool IsDynamic() const;
    // The byte length becomes n, cut at the capacity (the dynamic string
    // grows to n first); the character count follows.
    virtual void SetByteLength(uint32_t n);
    // The terminated buffer.
    virtual const char* GetString() const = 0;

    uint32_t GetCharCount() const { return mCharCount; }
    uint32_t GetByteLength() const { return mByteLength; }
    uint32_t GetCapacity() const { return mCapacity; }
    const char* StrGet() const { return GetString(); }

    // Setting the text.
    void FromText(const void* bytes, uint32_t count);
    // Null pointers change nothing.
    void FromCPtr(const char* text);
    void FromPPtr(const unsigned char* pascal);
    // Shortens to n characters; never lengthens.
    void SetLength(uint32_t n);
    // Removes the characters before start (unless start is -1), then keeps
    // count characters, or those up to the end (a negative count: all).
    void SubString(int32_t start, int32_t count);
    void FromInt32(int32_t value);
    // exact, or a code above 0x21212121: the code's bytes, lowest first
    // (exact: all four; otherwise up to the first zero byte); else the
    // decimal form of the code.
    void FromFourCharT(uint32_t code, bool exact);
    // The first four characters, the first in the lowest byte.
    uint32_t ToFourCharT() const;
    // "%.2f" with the system decimal point.
    void FromReal64(double value);
    // decimals (0 to 9) digits after the system decimal point.
    void FromReal32(float value, int32_t decimals);

    // Removing: false when start is negative or not below the character
    // count, or count is not positive.
    bool EraseStr(int32_t start, int32_t count);

    // Reading. A negative position reads position 0.
    unsigned short GetCharAt(int32_t position) const;
    void SetCharAt(unsigned short code, int32_t position);
    // Lower-cases, then upper-cases a first letter a-z.
    void Capitalize();
    void ToLower();
    void ToUpper();
    // -1 when absent, or when start is negative or not below the count.
    int32_t FindCharPos(unsigned short code, int32_t start) const;
    int32_t FindCharPosFromRight(unsigned short code, int32_t start) const;
    // The character position of the other's bytes at or after start; an
    // empty other is found at start when start lies within the text.
    int32_t SearchStr(const TZkString& other, int32_t start) const;
    uint32_t GetSubStringByteLength(int32_t start, int32_t count) const;
    // Every byte is '+', '-', a digit or the system decimal point.
    bool IsNumericString() const;
    // The text without ',' read as a decimal integer (0 when none; kept
    // within the 32-bit range).
    int32_t ToInt32() const;
    float ToReal32() const;
    double ToReal64() const;
    // Copies the bytes and a terminator: buffer holds GetByteLength() + 1 bytes.
    void ToCPtr(char* buffer) const;
    // The same within size bytes, cut when longer; false when cut.
    bool ToCPtr(char* buffer, uint32_t size) const;
    // A Pascal string of the first 255 bytes at most (buffer of 256).
    void ToPPtr(unsigned char* buffer) const;
    // The bytes up to the first zero byte.
    operator std::string() const;

    // The strcmp sign: -1, 0 or 1.
    int8_t CompareQuick(const TZkString& other) const;
    // Upper-cased copies of the first 1023 bytes compared byte-wise.
    bool IsEqualNotCaseSensitive(const TZkString& other) const;

    // The process's translation table (the byte itself when there is none).
    static uint8_t TranslateCharacter(uint8_t byte, bool secondDirection);
    void TranslateAscii(bool secondDirection);
    // The other becomes a copy of this string.
    void TranslateBeforeWrite(TZkString& other) const;
    // "@x@Mname@rest" becomes "name"; texts not beginning with '@' stay.
    void TranslateAfterRead();

protected:
    explicit constexpr TZkString(uint32_t capacity) : mCapacity(capacity) {}
    // The writable buffer (capacity + 1 bytes), or null when there is none.
    virtual char* Buffer() = 0;
    // Makes room for n bytes of text: a fixed string answers whether they
    // fit, the dynamic string grows.
    virtual bool Reserve(uint32_t n);
    void SetTextLength(uint32_t n);
    // count characters of other from start (0, or past the end: to the end);
    // empty when start is not within the other's text.
    void FromSubString(const TZkString& other, int32_t start, int32_t count);
    void AppendBytes(const char* bytes, uint32_t count);
    void Recount();
    // Byte offset of a character position (clamped to the text).
    uint32_t ByteOffset(uint32_t position) const;

    uint32_t mCharCount = 0;
    uint32_t mByteLength = 0;
    uint32_t mCapacity;
};

template <uint32_t N> class TZkFixedString : public TZkString
{
public:
    constexpr TZkFixedString() : TZkString(N) {}
    TZkFixedString(const char* text) : TZkString(N) { FromCPtr(text); }
    TZkFixedString(const char* text, uint32_t count) : TZkString(N) { FromText(text, count); }
    TZkFixedString(const std::string& text) : TZkString(N) { FromText(text.data(), uint32_t(text.size())); }
    TZkFixedString(const TZkString& other) : TZkString(N)
    {
        FromText(other.GetString(), other.GetByteLength());
    }
    TZkFixedString(const TZkFixedString& other) : TZkString(N)
    {
        FromText(other.mBuffer, other.GetByteLength());
    }
    // count characters from start (0, or reaching past the end: to the end);
    // empty when start is not within the text.
    TZkFixedString(const TZkString& other, int32_t start, int32_t count) : TZkString(N)
    {
        FromSubString(other, start, count);
    }

    TZkFixedString& operator=(const TZkString& other) override
    {
        TZkString::operator=(other);
        return *this;
    }
    TZkFixedString& operator=(const TZkFixedString& other)
    {
        TZkString::operator=(other);
        return *this;
    }
    const char* GetString() const override { return mBuffer; }

protected:
    char* Buffer() override { return mBuffer; }

private:
    char mBuffer[N + 1] = {};
};

class TZkString15 : public TZkFixedString<15>
{
public:
    using TZkFixedString<15>::TZkFixedString;
    using TZkFixedString<15>::operator=;
};
class TZkString31 : public TZkFixedString<31>
{
public:
    using TZkFixedString<31>::TZkFixedString;
    using TZkFixedString<31>::operator=;
};
class TZkString63 : public TZkFixedString<63>
{
public:
    using TZkFixedString<63>::TZkFixedString;
    using TZkFixedString<63>::operator=;
};
class TZkString255 : public TZkFixedString<255>
{
public:
    using TZkFixedString<255>::TZkFixedString;
    using TZkFixedString<255>::operator=;
};
class TZkString1023 : public TZkFixedString<1023>
{
public:
    using TZkFixedString<1023>::TZkFixedString;
    using TZkFixedString<1023>::operator=;
};

// A heap string whose capacity grows on demand. After a failed allocation it
// has no buffer, a capacity and character count of 0, and reads as "".
class TZkDynamicString : public TZkString
{
public:
    TZkDynamicString();
    TZkDynamicString(const char* text);
    TZkDynamicString(const char* text, uint32_t count);
    TZkDynamicString(const std::string& text);
    // Converted to the system encoding.
    TZkDynamicString(const std::wstring& text);
    TZkDynamicString(const TZkString& other);
    TZkDynamicString(const TZkDynamicString& other);
    TZkDynamicString(const TZkString& other, int32_t start, int32_t count);
    ~TZkDynamicString() override;

    TZkDynamicString& operator=(const TZkString& other) override;
    TZkDynamicString& operator=(const TZkDynamicString& other);
    TZkDynamicString& operator=(const std::string& text);
    TZkDynamicString& operator=(const std::wstring& text);
    TZkString& operator+=(const TZkString& other) override;
    TZkString& operator+=(char ch) override;
    TZkString& operator+=(unsigned short code) override;
    // One character: the value's low 16 bits.
    TZkString& operator+=(unsigned int code) override;
    bool InsertStr(const TZkString& other, int32_t position) override;
    bool IsDynamic() const override;
    void SetByteLength(uint32_t n) override;
    const char* GetString() const override;
    // From the system encoding.
    operator std::wstring() const;

    // Reallocates to n + 1 bytes (capacity n); on failure the buffer goes
    // and the capacity and character count become 0.
    virtual bool AllocateDynamicString(uint32_t n);

protected:
    char* Buffer() override { return mBuffer; }
    bool Reserve(uint32_t n) override;

private:
    char* mBuffer = nullptr;
};

// A shared empty string that lives for the whole run.
extern const TZkString15 kNullString;

TZkString1023 operator+(const TZkString& a, const TZkString& b);
TZkString1023 operator+(const TZkString& a, const char* b);
TZkString1023 operator+(const TZkString& a, const std::string& b);

// Double-byte text of the system. The system encoding has none, so each of
// these treats a byte as one character.
bool ZkIsJapanSystem();
uint32_t ZkStrLen(const char* text);
uint32_t ZkStrCharLen(uint8_t byte);
const char* ZkGetCharNext(const char* p, uint32_t n);
const char* ZkGetCharPrev(const char* start, const char* p, uint32_t n);
unsigned short ZkPCharToInt16(const char* p);

// The system's decimal separator (the current locale's, when it is one
// ASCII byte; else '.'). GetDecimalPoint keeps it until the locale changes.
char ZkGetDecimalPt();
char GetDecimalPoint();

// Case by the current locale's rules.
void ZkLowerString(TZkString& s);
void ZkUpperString(TZkString& s);
// The current locale's collation of the two texts' first 255 bytes:
// negative, zero or positive.
int ZkCompareStrings(const TZkString& a, const TZkString& b);

// Replaces the placeholders "^0" (one parameter) or "^i" for every index i
// whose parameter is not null, in one pass from left to right: text that a
// parameter brings in is never searched, and "^10" is parameter 10 when it
// exists (else parameter 1 followed by "0").
void ZkParameterText(TZkString& target, const TZkString& parameter);
void ZkParameterText(TZkString& target, const TZkPtrArray<TZkString>& parameters);

uint8_t ZkGetHashValue8(const TZkString& s);
// 12.000 -> 12, 12.340 -> 12.34; without '.' or ',' nothing changes.
void StripTrailingZeros(TZkString& s);
// One unit more in the last digit: 9.99 -> 10.00.
void RoundUp(TZkString& s);

// The two 256-byte tables (first and second direction) and the escape lists
// that translate bytes to and from another character set.
class TZkAsciiTranslationTable
{
public:
    TZkAsciiTranslationTable();
    ~TZkAsciiTranslationTable();
    TZkAsciiTranslationTable(const TZkAsciiTranslationTable&) = delete;
    TZkAsciiTranslationTable& operator=(const TZkAsciiTranslationTable&) = delete;

    // 512 bytes of tables stored by columns, then each escape list (its
    // length byte, then that many bytes). False for data too short or lists
    // that run past its end.
    bool InitFromResourceData(const uint8_t* data, uint32_t size);
    uint8_t Translate(uint8_t byte, bool secondDirection) const;
    // The NUL-terminated escape string for the byte, or null.
    const char* FindEscapeChar(uint8_t byte, bool secondDirection) const;

private:
    uint8_t mTables[2][256];
    uint8_t* mEscapes[2] = {nullptr, nullptr};
};

// The process's table: made from the resource at start-up, when there is one.
bool InitAsciiTranslationTable(const uint8_t* data, uint32_t size);
TZkAsciiTranslationTable* GetAsciiTranslationTable();
void FreeAsciiTranslationTable();
