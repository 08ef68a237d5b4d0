// The text type of the whole program: paths, names, user-interface text.
//
// A TZkStringUTF8 holds Unicode text as UTF-16 code units; every position and
// length counts those units, and a surrogate pair counts 2. Searches answer
// kNotFound (-1, all bits set) when they find nothing. The text is converted
// on demand:
//   in:  char*, std::string, one char, operator=(std::string) ... system encoding
//        unsigned char*, FromPPtr, FromFSSpec ........................ Pascal string, system encoding
//        FromUTF8, FromCPtr .......................................... UTF-8
//        std::wstring ................................................ UTF-32 (wchar_t is 32 bits)
//        operator+=(unsigned short) .................................. one UTF-16 code unit
//   out: GetUTF8, StrGet, ToUTF8 ..................................... UTF-8, NUL-terminated
//        std::string, ToPPtr, ToFSSpec ............................... system encoding
//        std::wstring, GetWide ....................................... UTF-32
//        ToCPtr, ToFileSystemUTF8, GetFileSystemUTF8 ................. file-system representation
//        ToUnicode, ToAEDesc ......................................... UTF-16 code units
// The system encoding is UTF-8; narrow input that is not valid in it is left
// out (a constructor gives an empty text, operator+= appends nothing).
//
// One string must not be used from two threads at once: even the const
// output operations refill its caches.
#pragma once

#include "Platform/CoreFoundation/CFBase.h"
#include "Platform/MacTypes/MacTypes.h"

#include <string>

struct AEDesc;

class TZkStringUTF8
{
public:
    static constexpr unsigned long kNotFound = static_cast<unsigned long>(-1);

    TZkStringUTF8();
    // One byte of the system encoding; a zero byte gives an empty text.
    TZkStringUTF8(char ch);
    // A null pointer gives an empty text.
    TZkStringUTF8(const char* text);
    TZkStringUTF8(const std::string& text);
    TZkStringUTF8(const std::wstring& text);
    // A Pascal string; an empty text when it can't be decoded.
    TZkStringUTF8(const unsigned char* pascal);
    TZkStringUTF8(const TZkStringUTF8& other);
    TZkStringUTF8(TZkStringUTF8&& other) noexcept;
    virtual ~TZkStringUTF8();

    virtual TZkStringUTF8& operator=(const TZkStringUTF8& other);
    virtual TZkStringUTF8& operator=(const std::string& text);
    virtual TZkStringUTF8& operator=(const std::wstring& text);
    TZkStringUTF8& operator=(const char* text);
    TZkStringUTF8& operator=(TZkStringUTF8&& other) noexcept;
    // One byte of the system encoding; a zero byte appends nothing.
    virtual TZkStringUTF8& operator+=(char ch);
    // One UTF-16 code unit.
    virtual TZkStringUTF8& operator+=(unsigned short unit);
    virtual TZkStringUTF8& operator+=(const TZkStringUTF8& other);
    // Canonically equivalent texts are equal (a precomposed letter equals the
    // letter followed by its combining mark); case matters.
    virtual bool operator==(const TZkStringUTF8& other) const;
    virtual bool operator!=(const TZkStringUTF8& other) const;
    // Inserts s before unit pos; a pos beyond the end inserts at the end.
    virtual void InsertStr(const TZkStringUTF8& s, unsigned long pos);

    // Replacing the whole text. The decoding ones answer false (and leave an
    // empty text) when the bytes are not valid in their encoding; FromPPtr
    // and FromFSSpec then leave the text as it was.
    bool FromUTF8(const char* utf8);
    bool FromCPtr(const char* utf8);
    bool FromPPtr(const unsigned char* pascal);
    bool FromFSSpec(const unsigned char* pascal);
    // A copy of the platform string; the string's own text does nothing.
    void FromCFStringRef(CFStringRef text);
    TZkStringUTF8& FromInt(int value);
    TZkStringUTF8& FromInt(long long value);
    // Two lower-case hexadecimal digits per byte, in byte order.
    TZkStringUTF8& FromBinary(const void* bytes, unsigned long count);
    void Empty();
    // Truncates to n units; never lengthens.
    void SetLength(unsigned long n);

    // Queries.
    unsigned long Length() const;
    bool IsEmpty() const;
    // The code unit at i, or 0 when i is not below Length.
    unsigned short GetChar(unsigned long i) const;
    // i is below Length, the unit there is not 0 and equals the first unit of s.
    bool IsCharAt(unsigned long i, const TZkStringUTF8& s) const;
    bool IsCharAt(unsigned long i, char ch) const;
    bool IsEqualNotCaseSensitive(const TZkStringUTF8& other) const;
    // Byte-wise order of the UTF-8 forms: the order of every map keyed by
    // this class.
    bool operator<(const TZkStringUTF8& other) const;
    // The leading decimal integer, 0 when the text does not begin with one.
    int32_t ToInt32() const;
    // The text names an existing directory.
    bool IsDirectory() const;
    // IsDirectory, and the last component is not ".svn".
    bool IsValidDirectory() const;

    // Searching (kNotFound when absent; an empty s is never found).
    unsigned long Find(const TZkStringUTF8& s, unsigned long from = 0) const;
    unsigned long SearchStr(const TZkStringUTF8& s, unsigned long from = 0) const;
    unsigned long FindCharPos(char ch, unsigned long from = 0) const;
    // The last occurrence lying wholly within units 0 to last.
    unsigned long FindPosFromRight(const TZkStringUTF8& s) const;
    unsigned long FindPosFromRight(const TZkStringUTF8& s, unsigned long last) const;
    unsigned long FindCharPosFromRight(char ch) const;
    // The first position of any byte of set (each taken as a one-character
    // string of the system encoding).
    unsigned long FindFirstOf(const char* set) const;
    // The first position at which IsCharAt(ch) is false.
    unsigned long FindFirstNot(char ch) const;

    // Editing. EraseStr removes n units at pos (those to the end when fewer
    // remain) and answers false, changing nothing, when pos is beyond the end.
    bool EraseStr(unsigned long pos, unsigned long n);
    // Every occurrence of what at or after from; the search goes on after
    // each inserted text, so inserted text is never searched again.
    void Replace(const TZkStringUTF8& what, const TZkStringUTF8& with, unsigned long from = 0);
    // Both codes are characters of the system encoding (256 and above: a
    // double-byte character, high byte first).
    void Replace(unsigned short what, unsigned short with, unsigned long from = 0);
    // Units pos to pos + n - 1, clipped to the text.
    TZkStringUTF8 SubString(unsigned long pos, unsigned long n) const;
    // Case by the rules of the user's current locale.
    void ToLower();
    void ToUpper();

    // Paths, with '/' as the separator.
    static const char* GetSeparator();
    // Everything up to and including the last '/'; unchanged without one.
    TZkStringUTF8 GetPathFromPathName() const;
    // Everything after the last '/'; unchanged without one.
    TZkStringUTF8 GetFileNameFromPathName() const;
    // The units after the last '.', empty without one.
    TZkStringUTF8 GetExtension() const;
    // Removes the last '.' and what follows, unless a '/' comes after it.
    void RemoveExtension();
    void TrimSeparators();
    // Appends '/' to the name of an existing directory that lacks it.
    void EnsureDirEndsWithSeparator();
    // Leading spaces, trailing spaces and dots go; \ / : * ? " < > | CR LF
    // become '_'; an empty result becomes "autogenerated".
    void MakeFolderNameCompliant();
    bool IsFolderNameCompliant() const;

    // Output. GetUTF8 and StrGet answer a NUL-terminated UTF-8 copy kept in
    // the string: valid until the next GetUTF8 or StrGet that finds the text
    // changed, or the string's end. An unpaired surrogate becomes '?'.
    const char* GetUTF8() const;
    const char* StrGet() const;
    // The UTF-8 form in dst, always NUL-terminated within n bytes (never cut
    // inside a character), the rest of the n bytes zero-filled; false when the
    // whole text did not fit.
    bool ToUTF8(char* dst, unsigned long n) const;
    // The UTF-32 form, valid until the next GetWide or the string's end.
    const wchar_t* GetWide() const;
    operator std::wstring() const;
    // The system encoding; empty when a character has no form in it.
    operator std::string() const;
    // A Pascal string of at most 255 bytes in a 256-byte buffer; false (and
    // an unusable buffer) when the text does not fit or can't be encoded.
    bool ToPPtr(unsigned char* buffer) const;
    bool ToFSSpec(unsigned char* buffer) const;
    // The file-system representation, NUL-terminated within size bytes;
    // false when it does not fit or the text can't name a file.
    bool ToCPtr(char* buffer, unsigned long size) const;
    bool ToFileSystemUTF8(char* buffer, unsigned long size) const;
    // The file-system representation in one 2048-byte buffer of the calling
    // thread, shared by all strings: the next call overwrites it.
    const char* GetFileSystemUTF8() const;
    // The units into the record when there are at most 254 of them.
    bool ToUnicode(HFSUniStr255* record) const;
    // A 'utxt' descriptor of the units; false for a null record.
    bool ToAEDesc(AEDesc* desc) const;

    // The platform string holding the text (owned by this string; null only
    // after the string was moved from).
    CFStringRef GetCFStringRef() const;

private:
    CFMutableStringRef Text();
    void SetText(CFStringRef text);
    std::string UTF8Lossy() const;

    mutable char* mUTF8 = nullptr;
    mutable std::wstring mWide;
    CFMutableStringRef mText = nullptr;
};

TZkStringUTF8 operator+(const TZkStringUTF8& a, const TZkStringUTF8& b);

// Conversions between wide strings (UTF-32) and narrow strings. Text that
// can't be converted gives an empty result.
std::string wide_to_multibyte(const std::wstring& text, CFStringEncoding encoding);
std::wstring multibyte_to_wide(const std::string& text, CFStringEncoding encoding);
std::string w_to_utf8(const std::wstring& text);
std::string w_to_mb(const std::wstring& text);
std::wstring utf8_to_w(const std::string& text);
std::wstring mb_to_w(const std::string& text);

// One wchar_t per code point; an unpaired surrogate becomes '?'; null gives "".
std::wstring CFStringGetWideString(CFStringRef text);
// A new platform string (the caller releases it), or null when the wide
// string holds a value that is not a Unicode scalar value.
CFStringRef CFStringCreateWithWideString(const std::wstring& text);

// The byte form of a path that the file calls take (here its UTF-8 bytes),
// NUL-terminated within maxLength bytes; false when it does not fit, or the
// text holds an unpaired surrogate or a NUL character.
bool GetFileSystemRepresentation(CFStringRef text, char* buffer, CFIndex maxLength);
// The length of that form plus 1, or 0 when there is none.
CFIndex GetMaximumFileSystemRepresentationLength(CFStringRef text);
