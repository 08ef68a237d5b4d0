#include "TZkStringUTF8.h"

#include "Platform/AppleEvents/AEDataModel.h"
#include "Platform/CoreFoundation/CFLocale.h"
#include "Platform/CoreFoundation/CFString.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace
{
// Owns one reference to a platform object for the length of a scope.
class ScopedCF
{
public:
    explicit ScopedCF(CFTypeRef object) : mObject(object) {}
    ~ScopedCF() { CFRelease(mObject); }
    ScopedCF(const ScopedCF&) = delete;
    ScopedCF& operator=(const ScopedCF&) = delete;
    CFStringRef str() const { return static_cast<CFStringRef>(mObject); }
    CFLocaleRef locale() const { return static_cast<CFLocaleRef>(mObject); }

private:
    CFTypeRef mObject;
};

CFStringRef CreateFromBytes(const char* bytes, size_t count, CFStringEncoding encoding)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes), CFIndex(count), encoding,
                                   false);
}

// The bytes of the range in the encoding; unconvertible characters become
// lossByte, or stop the conversion when it is 0 (ok then reports it).
std::string BytesOf(CFStringRef text, CFStringEncoding encoding, UInt8 lossByte, bool* ok = nullptr)
{
    CFIndex length = CFStringGetLength(text);
    CFIndex needed = 0;
    CFIndex converted =
        CFStringGetBytes(text, CFRangeMake(0, length), encoding, lossByte, false, nullptr, 0, &needed);
    if (ok)
        *ok = converted == length;
    std::string out(size_t(needed), '\0');
    if (needed)
        CFStringGetBytes(text, CFRangeMake(0, converted), encoding, lossByte, false,
                         reinterpret_cast<UInt8*>(out.data()), needed, &needed);
    out.resize(size_t(needed));
    return out;
}

bool IsFolderNameForbidden(unsigned short u)
{
    switch (u)
    {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

// Bytes of a character code of the system encoding: a code of 256 or more is
// a double-byte character, high byte first.
std::string SystemCharacterBytes(unsigned short code)
{
    if (code >= 256)
        return std::string{char(code >> 8), char(code & 0xFF)};
    return std::string(1, char(code));
}
} // namespace

// ---------------------------------------------------------------------------
// Construction

TZkStringUTF8::TZkStringUTF8() : mText(CFStringCreateMutable(nullptr, 0)) {}

TZkStringUTF8::TZkStringUTF8(char ch) : TZkStringUTF8()
{
    *this += ch;
}

TZkStringUTF8::TZkStringUTF8(const char* text) : TZkStringUTF8()
{
    if (text)
        *this = std::string(text);
}

TZkStringUTF8::TZkStringUTF8(const std::string& text) : TZkStringUTF8()
{
    *this = text;
}

TZkStringUTF8::TZkStringUTF8(const std::wstring& text) : TZkStringUTF8()
{
    *this = text;
}

TZkStringUTF8::TZkStringUTF8(const unsigned char* pascal) : TZkStringUTF8()
{
    FromPPtr(pascal);
}

TZkStringUTF8::TZkStringUTF8(const TZkStringUTF8& other)
    : mText(CFStringCreateMutableCopy(nullptr, 0, other.mText))
{
}

TZkStringUTF8::TZkStringUTF8(TZkStringUTF8&& other) noexcept
    : mUTF8(other.mUTF8), mWide(std::move(other.mWide)), mText(other.mText)
{
    other.mUTF8 = nullptr;
    other.mText = nullptr;
}

TZkStringUTF8::~TZkStringUTF8()
{
    CFRelease(mText);
    delete[] mUTF8;
}

CFMutableStringRef TZkStringUTF8::Text()
{
    if (!mText)
        mText = CFStringCreateMutable(nullptr, 0);
    return mText;
}

void TZkStringUTF8::SetText(CFStringRef text)
{
    CFStringReplaceAll(Text(), text ? text : CFSTR(""));
}

// ---------------------------------------------------------------------------
// Replacing the whole text

TZkStringUTF8& TZkStringUTF8::operator=(const TZkStringUTF8& other)
{
    if (this != &other)
        SetText(other.mText);
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator=(TZkStringUTF8&& other) noexcept
{
    if (this != &other)
    {
        std::swap(mText, other.mText);
        std::swap(mUTF8, other.mUTF8);
        mWide.swap(other.mWide);
    }
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator=(const std::string& text)
{
    ScopedCF decoded(CreateFromBytes(text.data(), text.size(), CFStringGetSystemEncoding()));
    SetText(decoded.str());
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator=(const std::wstring& text)
{
    ScopedCF decoded(CFStringCreateWithWideString(text));
    SetText(decoded.str());
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator=(const char* text)
{
    return *this = std::string(text ? text : "");
}

bool TZkStringUTF8::FromUTF8(const char* utf8)
{
    ScopedCF decoded(utf8 ? CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8) : nullptr);
    SetText(decoded.str());
    return !utf8 || decoded.str();
}

bool TZkStringUTF8::FromCPtr(const char* utf8)
{
    return FromUTF8(utf8);
}

bool TZkStringUTF8::FromPPtr(const unsigned char* pascal)
{
    if (!pascal)
        return false;
    ScopedCF decoded(CFStringCreateWithPascalString(nullptr, pascal, CFStringGetSystemEncoding()));
    if (!decoded.str())
        return false;
    SetText(decoded.str());
    return true;
}

bool TZkStringUTF8::FromFSSpec(const unsigned char* pascal)
{
    return FromPPtr(pascal);
}

void TZkStringUTF8::FromCFStringRef(CFStringRef text)
{
    if (text != mText || !mText)
        SetText(text);
}

TZkStringUTF8& TZkStringUTF8::FromInt(int value)
{
    return *this = std::to_string(value);
}

TZkStringUTF8& TZkStringUTF8::FromInt(long long value)
{
    return *this = std::to_string(value);
}

TZkStringUTF8& TZkStringUTF8::FromBinary(const void* bytes, unsigned long count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    if (bytes)
    {
        hex.reserve(count * 2);
        for (unsigned long i = 0; i < count; ++i)
        {
            uint8_t b = static_cast<const uint8_t*>(bytes)[i];
            hex.push_back(kDigits[b >> 4]);
            hex.push_back(kDigits[b & 0xF]);
        }
    }
    return *this = hex;
}

void TZkStringUTF8::Empty()
{
    CFStringDelete(Text(), CFRangeMake(0, CFStringGetLength(mText)));
}

void TZkStringUTF8::SetLength(unsigned long n)
{
    unsigned long length = Length();
    if (n < length)
        CFStringDelete(Text(), CFRangeMake(CFIndex(n), CFIndex(length - n)));
}

// ---------------------------------------------------------------------------
// Appending and inserting

TZkStringUTF8& TZkStringUTF8::operator+=(char ch)
{
    if (ch)
    {
        ScopedCF decoded(CreateFromBytes(&ch, 1, CFStringGetSystemEncoding()));
        CFStringAppend(Text(), decoded.str());
    }
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator+=(unsigned short unit)
{
    UniChar u = unit;
    CFStringAppendCharacters(Text(), &u, 1);
    return *this;
}

TZkStringUTF8& TZkStringUTF8::operator+=(const TZkStringUTF8& other)
{
    CFStringAppend(Text(), other.mText);
    return *this;
}

void TZkStringUTF8::InsertStr(const TZkStringUTF8& s, unsigned long pos)
{
    CFStringInsert(Text(), CFIndex(std::min(pos, Length())), s.mText);
}

TZkStringUTF8 operator+(const TZkStringUTF8& a, const TZkStringUTF8& b)
{
    TZkStringUTF8 sum(a);
    sum += b;
    return sum;
}

// ---------------------------------------------------------------------------
// Queries

unsigned long TZkStringUTF8::Length() const
{
    return static_cast<unsigned long>(CFStringGetLength(mText));
}

bool TZkStringUTF8::IsEmpty() const
{
    return Length() == 0;
}

unsigned short TZkStringUTF8::GetChar(unsigned long i) const
{
    return i < Length() ? CFStringGetCharacterAtIndex(mText, CFIndex(i)) : 0;
}

bool TZkStringUTF8::IsCharAt(unsigned long i, const TZkStringUTF8& s) const
{
    if (i >= Length() || s.IsEmpty())
        return false;
    unsigned short u = GetChar(i);
    return u != 0 && u == s.GetChar(0);
}

bool TZkStringUTF8::IsCharAt(unsigned long i, char ch) const
{
    return IsCharAt(i, TZkStringUTF8(ch));
}

bool TZkStringUTF8::operator==(const TZkStringUTF8& other) const
{
    return CFStringCompare(mText, other.mText, kCFCompareNonliteral) == kCFCompareEqualTo;
}

bool TZkStringUTF8::operator!=(const TZkStringUTF8& other) const
{
    return !(*this == other);
}

bool TZkStringUTF8::IsEqualNotCaseSensitive(const TZkStringUTF8& other) const
{
    return CFStringCompare(mText, other.mText, kCFCompareNonliteral | kCFCompareCaseInsensitive) ==
           kCFCompareEqualTo;
}

bool TZkStringUTF8::operator<(const TZkStringUTF8& other) const
{
    return std::strcmp(UTF8Lossy().c_str(), other.UTF8Lossy().c_str()) < 0;
}

int32_t TZkStringUTF8::ToInt32() const
{
    return CFStringGetIntValue(mText);
}

bool TZkStringUTF8::IsDirectory() const
{
    std::vector<char> path(size_t(GetMaximumFileSystemRepresentationLength(mText)));
    if (path.empty() || !GetFileSystemRepresentation(mText, path.data(), CFIndex(path.size())) || !path[0])
        return false;
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path.data()), error);
}

bool TZkStringUTF8::IsValidDirectory() const
{
    if (!IsDirectory())
        return false;
    TZkStringUTF8 name(*this);
    name.TrimSeparators();
    return name.GetFileNameFromPathName() != TZkStringUTF8(".svn");
}

// ---------------------------------------------------------------------------
// Searching

unsigned long TZkStringUTF8::Find(const TZkStringUTF8& s, unsigned long from) const
{
    unsigned long length = Length();
    if (from >= length)
        return kNotFound;
    CFRange found;
    if (!CFStringFindWithOptions(mText, s.mText, CFRangeMake(CFIndex(from), CFIndex(length - from)), 0,
                                 &found))
        return kNotFound;
    return static_cast<unsigned long>(found.location);
}

unsigned long TZkStringUTF8::SearchStr(const TZkStringUTF8& s, unsigned long from) const
{
    return Find(s, from);
}

unsigned long TZkStringUTF8::FindCharPos(char ch, unsigned long from) const
{
    return Find(TZkStringUTF8(ch), from);
}

unsigned long TZkStringUTF8::FindPosFromRight(const TZkStringUTF8& s) const
{
    return FindPosFromRight(s, kNotFound);
}

unsigned long TZkStringUTF8::FindPosFromRight(const TZkStringUTF8& s, unsigned long last) const
{
    unsigned long length = Length();
    unsigned long end = last < length ? last + 1 : length;
    CFRange found;
    if (!CFStringFindWithOptions(mText, s.mText, CFRangeMake(0, CFIndex(end)), kCFCompareBackwards, &found))
        return kNotFound;
    return static_cast<unsigned long>(found.location);
}

unsigned long TZkStringUTF8::FindCharPosFromRight(char ch) const
{
    return FindPosFromRight(TZkStringUTF8(ch));
}

unsigned long TZkStringUTF8::FindFirstOf(const char* set) const
{
    unsigned long first = kNotFound;
    for (const char* p = set; p && *p; ++p)
        first = std::min(first, Find(TZkStringUTF8(*p)));
    return first;
}

unsigned long TZkStringUTF8::FindFirstNot(char ch) const
{
    unsigned long length = Length();
    for (unsigned long i = 0; i < length; ++i)
        if (!IsCharAt(i, ch))
            return i;
    return kNotFound;
}

// ---------------------------------------------------------------------------
// Editing

bool TZkStringUTF8::EraseStr(unsigned long pos, unsigned long n)
{
    unsigned long length = Length();
    if (pos > length)
        return false;
    CFStringDelete(Text(), CFRangeMake(CFIndex(pos), CFIndex(std::min(n, length - pos))));
    return true;
}

void TZkStringUTF8::Replace(const TZkStringUTF8& whatIn, const TZkStringUTF8& withIn, unsigned long from)
{
    // The arguments may be this string itself, which the edits change.
    const TZkStringUTF8 what(whatIn);
    const TZkStringUTF8 with(withIn);
    unsigned long whatLength = what.Length(), withLength = with.Length();
    for (unsigned long pos = SearchStr(what, from); pos != kNotFound; pos = SearchStr(what, pos + withLength))
    {
        EraseStr(pos, whatLength);
        InsertStr(with, pos);
    }
}

void TZkStringUTF8::Replace(unsigned short what, unsigned short with, unsigned long from)
{
    std::string whatBytes = SystemCharacterBytes(what), withBytes = SystemCharacterBytes(with);
    ScopedCF find(CreateFromBytes(whatBytes.data(), whatBytes.size(), CFStringGetSystemEncoding()));
    ScopedCF replacement(CreateFromBytes(withBytes.data(), withBytes.size(), CFStringGetSystemEncoding()));
    unsigned long length = Length();
    if (!find.str() || !replacement.str() || from >= length)
        return;
    CFStringFindAndReplace(Text(), find.str(), replacement.str(),
                           CFRangeMake(CFIndex(from), CFIndex(length - from)), 0);
}

TZkStringUTF8 TZkStringUTF8::SubString(unsigned long pos, unsigned long n) const
{
    TZkStringUTF8 sub;
    unsigned long length = Length();
    if (pos < length)
    {
        ScopedCF part(CFStringCreateWithSubstring(
            nullptr, mText, CFRangeMake(CFIndex(pos), CFIndex(std::min(n, length - pos)))));
        sub.SetText(part.str());
    }
    return sub;
}

void TZkStringUTF8::ToLower()
{
    ScopedCF locale(CFLocaleCopyCurrent());
    CFStringLowercase(Text(), locale.locale());
}

void TZkStringUTF8::ToUpper()
{
    ScopedCF locale(CFLocaleCopyCurrent());
    CFStringUppercase(Text(), locale.locale());
}

// ---------------------------------------------------------------------------
// Paths

const char* TZkStringUTF8::GetSeparator()
{
    return "/";
}

TZkStringUTF8 TZkStringUTF8::GetPathFromPathName() const
{
    unsigned long slash = FindCharPosFromRight('/');
    return slash == kNotFound ? *this : SubString(0, slash + 1);
}

TZkStringUTF8 TZkStringUTF8::GetFileNameFromPathName() const
{
    unsigned long slash = FindCharPosFromRight('/');
    return slash == kNotFound ? *this : SubString(slash + 1, Length() - slash - 1);
}

TZkStringUTF8 TZkStringUTF8::GetExtension() const
{
    unsigned long dot = FindCharPosFromRight('.');
    return dot == kNotFound ? TZkStringUTF8() : SubString(dot + 1, Length() - dot - 1);
}

void TZkStringUTF8::RemoveExtension()
{
    unsigned long dot = FindCharPosFromRight('.');
    if (dot == kNotFound || FindCharPos('/', dot) != kNotFound)
        return;
    SetLength(dot);
}

void TZkStringUTF8::TrimSeparators()
{
    unsigned long length = Length();
    while (length && GetChar(length - 1) == '/')
        --length;
    SetLength(length);
}

void TZkStringUTF8::EnsureDirEndsWithSeparator()
{
    unsigned long length = Length();
    if (IsDirectory() && GetChar(length - 1) != '/')
        *this += '/';
}

void TZkStringUTF8::MakeFolderNameCompliant()
{
    unsigned long start = 0, length = Length();
    while (start < length && GetChar(start) == ' ')
        ++start;
    while (length > start && (GetChar(length - 1) == ' ' || GetChar(length - 1) == '.'))
        --length;
    SetLength(length);
    EraseStr(0, start);

    std::vector<UniChar> units(Length());
    CFStringGetCharacters(mText, CFRangeMake(0, CFIndex(units.size())), units.data());
    bool changed = false;
    for (UniChar& u : units)
        if (IsFolderNameForbidden(u))
            u = '_', changed = true;
    if (changed)
    {
        ScopedCF cleaned(CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size())));
        SetText(cleaned.str());
    }
    if (IsEmpty())
        *this = "autogenerated";
}

bool TZkStringUTF8::IsFolderNameCompliant() const
{
    unsigned long length = Length();
    if (!length)
        return false;
    bool allSpaces = true, allDots = true;
    for (unsigned long i = 0; i < length; ++i)
    {
        unsigned short u = GetChar(i);
        if (IsFolderNameForbidden(u))
            return false;
        allSpaces = allSpaces && u == ' ';
        allDots = allDots && u == '.';
    }
    unsigned short first = GetChar(0), last = GetChar(length - 1);
    return !allSpaces && !allDots && first != ' ' && last != ' ' && last != '.';
}

// ---------------------------------------------------------------------------
// Output

std::string TZkStringUTF8::UTF8Lossy() const
{
    return BytesOf(mText, kCFStringEncodingUTF8, '?');
}

const char* TZkStringUTF8::GetUTF8() const
{
    std::string utf8 = UTF8Lossy();
    // An unchanged text keeps its buffer, so that two pointers taken in one
    // expression stay valid.
    if (mUTF8 && std::strlen(mUTF8) == utf8.size() && std::memcmp(mUTF8, utf8.data(), utf8.size()) == 0 &&
        utf8.find('\0') == std::string::npos)
        return mUTF8;
    delete[] mUTF8;
    mUTF8 = new char[utf8.size() + 1];
    std::memcpy(mUTF8, utf8.c_str(), utf8.size() + 1);
    return mUTF8;
}

const char* TZkStringUTF8::StrGet() const
{
    return GetUTF8();
}

bool TZkStringUTF8::ToUTF8(char* dst, unsigned long n) const
{
    if (!dst || !n)
        return false;
    std::string utf8 = UTF8Lossy();
    size_t kept = std::min<size_t>(utf8.size(), n - 1);
    // Back up over the continuation bytes of a character that does not fit.
    if (kept < utf8.size())
        while (kept && (uint8_t(utf8[kept]) & 0xC0) == 0x80)
            --kept;
    std::memcpy(dst, utf8.data(), kept);
    std::memset(dst + kept, 0, n - kept);
    return kept == utf8.size();
}

const wchar_t* TZkStringUTF8::GetWide() const
{
    mWide = CFStringGetWideString(mText);
    return mWide.c_str();
}

TZkStringUTF8::operator std::wstring() const
{
    return CFStringGetWideString(mText);
}

TZkStringUTF8::operator std::string() const
{
    bool ok = false;
    std::string bytes = BytesOf(mText, CFStringGetSystemEncoding(), 0, &ok);
    return ok ? bytes : std::string();
}

bool TZkStringUTF8::ToPPtr(unsigned char* buffer) const
{
    return buffer && CFStringGetPascalString(mText, buffer, 256, CFStringGetSystemEncoding());
}

bool TZkStringUTF8::ToFSSpec(unsigned char* buffer) const
{
    return ToPPtr(buffer);
}

bool TZkStringUTF8::ToCPtr(char* buffer, unsigned long size) const
{
    return GetFileSystemRepresentation(mText, buffer, CFIndex(std::min<unsigned long>(size, LONG_MAX)));
}

bool TZkStringUTF8::ToFileSystemUTF8(char* buffer, unsigned long size) const
{
    return ToCPtr(buffer, size);
}

const char* TZkStringUTF8::GetFileSystemUTF8() const
{
    thread_local char buffer[2048];
    GetFileSystemRepresentation(mText, buffer, sizeof buffer);
    return buffer;
}

bool TZkStringUTF8::ToUnicode(HFSUniStr255* record) const
{
    unsigned long length = Length();
    if (!record || length > 254)
        return false;
    CFStringGetCharacters(mText, CFRangeMake(0, CFIndex(length)), record->unicode);
    record->length = uint16_t(length);
    return true;
}

bool TZkStringUTF8::ToAEDesc(AEDesc* desc) const
{
    if (!mText || !desc)
        return false;
    std::vector<UniChar> units(Length());
    CFStringGetCharacters(mText, CFRangeMake(0, CFIndex(units.size())), units.data());
    return AECreateDesc(typeUnicodeText, units.data(), Size(units.size() * sizeof(UniChar)), desc) == noErr;
}

CFStringRef TZkStringUTF8::GetCFStringRef() const
{
    return mText;
}

// ---------------------------------------------------------------------------
// Free conversions

std::wstring CFStringGetWideString(CFStringRef text)
{
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRangeMake(0, length), units.data());
    std::wstring wide;
    wide.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        UniChar u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            wide.push_back(wchar_t(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
            wide.push_back(L'?');
        else
            wide.push_back(wchar_t(u));
    }
    return wide;
}

CFStringRef CFStringCreateWithWideString(const std::wstring& text)
{
    std::vector<UniChar> units;
    units.reserve(text.size());
    for (wchar_t w : text)
    {
        uint32_t c = uint32_t(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return nullptr;
        if (c < 0x10000)
            units.push_back(UniChar(c));
        else
        {
            c -= 0x10000;
            units.push_back(UniChar(0xD800 + (c >> 10)));
            units.push_back(UniChar(0xDC00 + (c & 0x3FF)));
        }
    }
    return CFStringCreateWithCharacters(nullptr, units.data(), CFIndex(units.size()));
}

std::string wide_to_multibyte(const std::wstring& text, CFStringEncoding encoding)
{
    ScopedCF string(CFStringCreateWithWideString(text));
    if (!string.str())
        return std::string();
    bool ok = false;
    std::string bytes = BytesOf(string.str(), encoding, 0, &ok);
    return ok ? bytes : std::string();
}

std::wstring multibyte_to_wide(const std::string& text, CFStringEncoding encoding)
{
    ScopedCF string(CreateFromBytes(text.data(), text.size(), encoding));
    return string.str() ? CFStringGetWideString(string.str()) : std::wstring();
}

std::string w_to_utf8(const std::wstring& text)
{
    return wide_to_multibyte(text, kCFStringEncodingUTF8);
}

std::string w_to_mb(const std::wstring& text)
{
    return wide_to_multibyte(text, CFStringGetSystemEncoding());
}

std::wstring utf8_to_w(const std::string& text)
{
    return multibyte_to_wide(text, kCFStringEncodingUTF8);
}

std::wstring mb_to_w(const std::string& text)
{
    return multibyte_to_wide(text, CFStringGetSystemEncoding());
}

// ---------------------------------------------------------------------------
// File-system representation: the UTF-8 bytes, as the file calls take them.

namespace
{
bool FileSystemBytes(CFStringRef text, std::string& bytes)
{
    if (!text)
        return false;
    bool ok = false;
    bytes = BytesOf(text, kCFStringEncodingUTF8, 0, &ok);
    // A NUL would silently cut the path short.
    return ok && bytes.find('\0') == std::string::npos;
}
} // namespace

bool GetFileSystemRepresentation(CFStringRef text, char* buffer, CFIndex maxLength)
{
    if (!buffer || maxLength <= 0)
        return false;
    std::string bytes;
    if (!FileSystemBytes(text, bytes) || CFIndex(bytes.size()) + 1 > maxLength)
    {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return true;
}

CFIndex GetMaximumFileSystemRepresentationLength(CFStringRef text)
{
    std::string bytes;
    return FileSystemBytes(text, bytes) ? CFIndex(bytes.size()) + 1 : 0;
}
