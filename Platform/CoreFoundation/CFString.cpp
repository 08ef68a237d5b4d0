#include "CFString.h"

#include "CFLocale.h"
#include "CFObject_p.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c < 0x10000)
    {
        out.push_back(char16_t(c));
        return;
    }
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
}

// The code point (or lone surrogate) at i, not reading at or past limit.
char32_t CodePointAt(const std::u16string& s, size_t i, size_t limit, size_t* units)
{
    char16_t u = s[i];
    if (IsHighSurrogate(u) && i + 1 < limit && IsLowSurrogate(s[i + 1]))
    {
        *units = 2;
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
    }
    *units = 1;
    return u;
}

bool IsUnicodeEncoding(CFStringEncoding e)
{
    return e == kCFStringEncodingUTF8 || e == kCFStringEncodingUTF16 || e == kCFStringEncodingUTF16BE ||
           e == kCFStringEncodingUTF16LE || e == kCFStringEncodingUTF32 || e == kCFStringEncodingUTF32BE ||
           e == kCFStringEncodingUTF32LE;
}

// ICU converter names of the legacy encodings served through ICU.
const char* ConverterName(CFStringEncoding e)
{
    switch (e)
    {
    case kCFStringEncodingMacRoman:
        return "macintosh";
    case kCFStringEncodingWindowsLatin1:
        return "windows-1252";
    case kCFStringEncodingShiftJIS:
        return "Shift_JIS";
    default:
        return nullptr;
    }
}

// Converters are not thread-safe: each thread keeps its own, opened once.
UConverter* Converter(CFStringEncoding e)
{
    struct Closer
    {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    thread_local std::map<CFStringEncoding, std::unique_ptr<UConverter, Closer>> converters;
    auto it = converters.find(e);
    if (it != converters.end())
        return it->second.get();
    const char* name = ConverterName(e);
    if (!name)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    converters[e].reset(c);
    return c;
}

bool DecodeUTF8(const UInt8* p, size_t n, std::u16string& out)
{
    size_t i = 0;
    while (i < n)
    {
        uint8_t b = p[i];
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t len;
        char32_t c, least;
        if ((b & 0xE0) == 0xC0)
            len = 2, c = b & 0x1F, least = 0x80;
        else if ((b & 0xF0) == 0xE0)
            len = 3, c = b & 0x0F, least = 0x800;
        else if ((b & 0xF8) == 0xF0)
            len = 4, c = b & 0x07, least = 0x10000;
        else
            return false;
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k)
        {
            uint8_t t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, encoded surrogates and values past U+10FFFF are refused.
        if (c < least || c > 0x10FFFF || IsSurrogate(c))
            return false;
        AppendCodePoint(out, c);
        i += len;
    }
    return true;
}

bool DecodeUTF16(const UInt8* p, size_t n, bool bigEndian, std::u16string& out)
{
    if (n % 2)
        return false;
    for (size_t i = 0; i < n; i += 2)
        out.push_back(bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]));
    return true;
}

bool DecodeUTF32(const UInt8* p, size_t n, bool bigEndian, std::u16string& out)
{
    if (n % 4)
        return false;
    for (size_t i = 0; i < n; i += 4)
    {
        char32_t c =
            bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                      : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        if (c > 0x10FFFF || IsSurrogate(c))
            return false;
        AppendCodePoint(out, c);
    }
    return true;
}

bool Decode(const UInt8* bytes, size_t n, CFStringEncoding e, bool external, std::u16string& out)
{
    if (n && !bytes)
        return false;
    switch (e)
    {
    case kCFStringEncodingUTF8:
        if (external && n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes += 3, n -= 3;
        return DecodeUTF8(bytes, n, out);
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    {
        bool big = e == kCFStringEncodingUTF16BE;
        if (external && n >= 2 &&
            ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE)))
        {
            if (e == kCFStringEncodingUTF16)
                big = bytes[0] == 0xFE;
            bytes += 2, n -= 2;
        }
        return DecodeUTF16(bytes, n, big, out);
    }
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
    {
        bool big = e == kCFStringEncodingUTF32BE;
        if (external && n >= 4)
        {
            bool bomBig = bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF;
            bool bomLittle = bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0;
            if (bomBig || bomLittle)
            {
                if (e == kCFStringEncodingUTF32)
                    big = bomBig;
                bytes += 4, n -= 4;
            }
        }
        return DecodeUTF32(bytes, n, big, out);
    }
    case kCFStringEncodingASCII:
        for (size_t i = 0; i < n; ++i)
        {
            if (bytes[i] >= 0x80)
                return false;
            out.push_back(bytes[i]);
        }
        return true;
    case kCFStringEncodingISOLatin1:
        for (size_t i = 0; i < n; ++i)
            out.push_back(bytes[i]);
        return true;
    default:
    {
        UConverter* c = Converter(e);
        if (!c)
            return false;
        if (!n)
            return true;
        ucnv_resetToUnicode(c);
        std::u16string buffer(n * 2 + 2, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        int32_t len = ucnv_toUChars(c, buffer.data(), int32_t(buffer.size()),
                                    reinterpret_cast<const char*>(bytes), int32_t(n), &status);
        if (U_FAILURE(status))
            return false;
        out.append(buffer.data(), size_t(len));
        return true;
    }
    }
}

void PutUnit16(std::string& out, char16_t u, bool big)
{
    if (big)
        out.push_back(char(u >> 8)), out.push_back(char(u & 0xFF));
    else
        out.push_back(char(u & 0xFF)), out.push_back(char(u >> 8));
}

// One character (a code point, or a lone surrogate when count is 1 and the
// unit is one) in the encoding; false when it has no form there.
bool EncodeCharacter(CFStringEncoding e, const char16_t* units, size_t count, std::string& out)
{
    char32_t c = count == 2 ? 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00)
                            : char32_t(units[0]);
    switch (e)
    {
    case kCFStringEncodingUTF8:
        if (IsSurrogate(c))
            return false;
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
            out.push_back(char(0xC0 | (c >> 6))), out.push_back(char(0x80 | (c & 0x3F)));
        else if (c < 0x10000)
            out.push_back(char(0xE0 | (c >> 12))), out.push_back(char(0x80 | ((c >> 6) & 0x3F))),
                out.push_back(char(0x80 | (c & 0x3F)));
        else
            out.push_back(char(0xF0 | (c >> 18))), out.push_back(char(0x80 | ((c >> 12) & 0x3F))),
                out.push_back(char(0x80 | ((c >> 6) & 0x3F))), out.push_back(char(0x80 | (c & 0x3F)));
        return true;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF16BE:
        for (size_t i = 0; i < count; ++i)
            PutUnit16(out, units[i], e == kCFStringEncodingUTF16BE);
        return true;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32LE:
    case kCFStringEncodingUTF32BE:
    {
        if (IsSurrogate(c))
            return false;
        bool big = e == kCFStringEncodingUTF32BE;
        for (int i = 0; i < 4; ++i)
            out.push_back(char(big ? (c >> (24 - 8 * i)) & 0xFF : (c >> (8 * i)) & 0xFF));
        return true;
    }
    case kCFStringEncodingASCII:
        if (c >= 0x80)
            return false;
        out.push_back(char(c));
        return true;
    case kCFStringEncodingISOLatin1:
        if (c >= 0x100)
            return false;
        out.push_back(char(c));
        return true;
    default:
    {
        UConverter* conv = Converter(e);
        if (!conv)
            return false;
        ucnv_resetFromUnicode(conv);
        char buffer[16];
        UErrorCode status = U_ZERO_ERROR;
        int32_t len = ucnv_fromUChars(conv, buffer, sizeof buffer, units, int32_t(count), &status);
        if (U_FAILURE(status) || len <= 0)
            return false;
        out.append(buffer, size_t(len));
        return true;
    }
    }
}

CFRange Clip(CFIndex length, CFRange r)
{
    CFIndex location = std::clamp<CFIndex>(r.location, 0, length);
    CFIndex count = std::clamp<CFIndex>(r.length, 0, length - location);
    return CFRange{location, count};
}

std::u16string& MutableUnits(CFMutableStringRef s)
{
    return s->units;
}

icu::UnicodeString ToICU(const std::u16string& s, size_t from, size_t count)
{
    return icu::UnicodeString(s.data() + from, int32_t(count));
}

void FromICU(const icu::UnicodeString& u, std::u16string& out)
{
    out.assign(u.getBuffer(), size_t(u.length()));
}

// The canonical decomposition, case-folded (and decomposed again) when asked:
// the form in which canonically equivalent texts are identical.
icu::UnicodeString Canonical(const icu::UnicodeString& s, bool fold)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return s;
    icu::UnicodeString r = nfd->normalize(s, status);
    if (fold)
    {
        r.foldCase(U_FOLD_CASE_DEFAULT);
        r = nfd->normalize(r, status);
    }
    return U_SUCCESS(status) ? r : s;
}

const icu::Collator* CollatorFor(const char* localeID, bool caseInsensitive)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    std::string key = std::string(localeID) + (caseInsensitive ? "|2" : "|3");
    std::lock_guard<std::mutex> lock(mutex);
    auto it = collators.find(key);
    if (it != collators.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(localeID), status));
    if (U_FAILURE(status) || !c)
        return nullptr;
    c->setStrength(caseInsensitive ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return (collators[key] = std::move(c)).get();
}

CFComparisonResult Sign(int v)
{
    return v < 0 ? kCFCompareLessThan : v > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// Units of hay matched by needle at p, not reading at or past limit; -1 when
// it does not match there.
long MatchAt(const std::u16string& hay, size_t p, size_t limit, const std::u16string& needle, bool fold)
{
    if (!fold)
    {
        if (limit - p < needle.size())
            return -1;
        return std::equal(needle.begin(), needle.end(), hay.begin() + long(p)) ? long(needle.size()) : -1;
    }
    size_t i = p, j = 0;
    while (j < needle.size())
    {
        if (i >= limit)
            return -1;
        size_t a, b;
        char32_t ca = CodePointAt(hay, i, limit, &a);
        char32_t cb = CodePointAt(needle, j, needle.size(), &b);
        if (ca != cb &&
            u_foldCase(UChar32(ca), U_FOLD_CASE_DEFAULT) != u_foldCase(UChar32(cb), U_FOLD_CASE_DEFAULT))
            return -1;
        i += a;
        j += b;
    }
    return long(i - p);
}

void CaseMap(CFMutableStringRef s, CFLocaleRef locale, bool upper)
{
    if (!s || s->units.empty())
        return;
    icu::UnicodeString u = ToICU(s->units, 0, s->units.size());
    icu::Locale l(CFPrivate::LocaleID(locale));
    if (upper)
        u.toUpper(l);
    else
        u.toLower(l);
    FromICU(u, s->units);
}
} // namespace

CFStringObject* CFPrivate::NewString(std::u16string units)
{
    auto* s = new CFStringObject;
    s->units = std::move(units);
    return s;
}

CFStringEncoding CFStringGetSystemEncoding()
{
    return kCFStringEncodingUTF8;
}

bool CFStringIsEncodingAvailable(CFStringEncoding encoding)
{
    return IsUnicodeEncoding(encoding) || encoding == kCFStringEncodingASCII ||
           encoding == kCFStringEncodingISOLatin1 || Converter(encoding) != nullptr;
}

CFStringRef CFStringMakeConstantString(const char* utf8)
{
    static std::mutex mutex;
    static std::map<std::string, CFStringObject*>* strings = new std::map<std::string, CFStringObject*>;
    std::lock_guard<std::mutex> lock(mutex);
    std::string key = utf8 ? utf8 : "";
    auto it = strings->find(key);
    if (it != strings->end())
        return it->second;
    std::u16string units;
    DecodeUTF8(reinterpret_cast<const UInt8*>(key.data()), key.size(), units);
    CFStringObject* s = CFPrivate::NewString(std::move(units));
    s->immortal = true;
    (*strings)[key] = s;
    return s;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex count)
{
    std::u16string units;
    if (chars && count > 0)
        units.assign(chars, chars + count);
    return CFPrivate::NewString(std::move(units));
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex count,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation)
{
    std::u16string units;
    if (count < 0 || !Decode(bytes, size_t(count), encoding, isExternalRepresentation, units))
        return nullptr;
    return CFPrivate::NewString(std::move(units));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding)
{
    if (!text)
        return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(text), CFIndex(std::strlen(text)),
                                   encoding, false);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param text,
                                           CFStringEncoding encoding)
{
    if (!text)
        return nullptr;
    return CFStringCreateWithBytes(alloc, text + 1, text[0], encoding, false);
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range)
{
    const auto& u = CFPrivate::Units(str);
    CFRange r = Clip(CFIndex(u.size()), range);
    return CFPrivate::NewString(u.substr(size_t(r.location), size_t(r.length)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str)
{
    return CFPrivate::NewString(CFPrivate::Units(str));
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex)
{
    return CFPrivate::NewString(std::u16string());
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef str)
{
    return CFPrivate::NewString(CFPrivate::Units(str));
}

CFIndex CFStringGetLength(CFStringRef str)
{
    return CFIndex(CFPrivate::Units(str).size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex index)
{
    const auto& u = CFPrivate::Units(str);
    return index >= 0 && size_t(index) < u.size() ? UniChar(u[size_t(index)]) : 0;
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer)
{
    const auto& u = CFPrivate::Units(str);
    CFRange r = Clip(CFIndex(u.size()), range);
    if (!buffer)
        return;
    for (CFIndex i = 0; i < r.length; ++i)
        buffer[i] = UniChar(u[size_t(r.location + i)]);
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen)
{
    const auto& u = CFPrivate::Units(str);
    CFRange r = Clip(CFIndex(u.size()), range);
    CFIndex used = 0;
    std::string bytes;
    if (isExternalRepresentation &&
        (encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF32))
    {
        // The byte-order mark in the host's order, which the bare forms use.
        bytes =
            encoding == kCFStringEncodingUTF16 ? std::string("\xFF\xFE", 2) : std::string("\xFF\xFE\0\0", 4);
        if (buffer && CFIndex(bytes.size()) > maxBufLen)
        {
            if (usedBufLen)
                *usedBufLen = 0;
            return 0;
        }
        if (buffer)
            std::memcpy(buffer, bytes.data(), bytes.size());
        used = CFIndex(bytes.size());
    }
    size_t i = size_t(r.location), end = size_t(r.location + r.length);
    while (i < end)
    {
        size_t count = IsHighSurrogate(u[i]) && i + 1 < end && IsLowSurrogate(u[i + 1]) ? 2 : 1;
        bytes.clear();
        if (!EncodeCharacter(encoding, u.data() + i, count, bytes))
        {
            if (!lossByte)
                break;
            bytes.assign(1, char(lossByte));
        }
        if (buffer)
        {
            if (used + CFIndex(bytes.size()) > maxBufLen)
                break;
            std::memcpy(buffer + used, bytes.data(), bytes.size());
        }
        used += CFIndex(bytes.size());
        i += count;
    }
    if (usedBufLen)
        *usedBufLen = used;
    return CFIndex(i) - r.location;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    CFIndex length = CFStringGetLength(str);
    CFIndex needed = 0;
    if (CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &needed) != length ||
        needed + 1 > bufferSize)
    {
        buffer[0] = 0;
        return false;
    }
    CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false, reinterpret_cast<UInt8*>(buffer),
                     needed, &needed);
    buffer[needed] = 0;
    return true;
}

Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding)
{
    if (!buffer || bufferSize <= 0)
        return false;
    CFIndex length = CFStringGetLength(str);
    CFIndex needed = 0;
    if (CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &needed) != length ||
        needed > 255 || needed + 1 > bufferSize)
    {
        buffer[0] = 0;
        return false;
    }
    CFStringGetBytes(str, CFRangeMake(0, length), encoding, 0, false, buffer + 1, needed, &needed);
    buffer[0] = UInt8(needed);
    return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
    switch (encoding)
    {
    case kCFStringEncodingUTF8:
        return length * 3;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingShiftJIS:
        return length * 2;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        return length * 4;
    default:
        return length;
    }
}

SInt32 CFStringGetIntValue(CFStringRef str)
{
    const auto& u = CFPrivate::Units(str);
    size_t i = 0;
    while (i < u.size() && (u[i] == ' ' || (u[i] >= '\t' && u[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < u.size() && (u[i] == '+' || u[i] == '-'))
        negative = u[i++] == '-';
    int64_t value = 0;
    for (; i < u.size() && u[i] >= '0' && u[i] <= '9'; ++i)
    {
        value = value * 10 + (u[i] - '0');
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        return SInt32(std::max<int64_t>(-value, INT32_MIN));
    return SInt32(std::min<int64_t>(value, INT32_MAX));
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options)
{
    return CFStringCompareWithOptionsAndLocale(a, b, CFRangeMake(0, CFStringGetLength(a)), options, nullptr);
}

CFComparisonResult CFStringCompareWithOptionsAndLocale(CFStringRef a, CFStringRef b, CFRange rangeToCompare,
                                                       CFOptionFlags options, CFLocaleRef locale)
{
    const auto& ua = CFPrivate::Units(a);
    const auto& ub = CFPrivate::Units(b);
    CFRange r = Clip(CFIndex(ua.size()), rangeToCompare);
    icu::UnicodeString sa = ToICU(ua, size_t(r.location), size_t(r.length));
    icu::UnicodeString sb = ToICU(ub, 0, ub.size());
    bool fold = options & kCFCompareCaseInsensitive;
    if (options & kCFCompareLocalized)
    {
        if (const icu::Collator* c = CollatorFor(CFPrivate::LocaleID(locale), fold))
        {
            UErrorCode status = U_ZERO_ERROR;
            UCollationResult result = c->compare(sa, sb, status);
            if (U_SUCCESS(status))
                return Sign(int(result));
        }
    }
    if (options & (kCFCompareNonliteral | kCFCompareLocalized))
        return Sign(Canonical(sa, fold).compareCodePointOrder(Canonical(sb, fold)));
    if (fold)
        return Sign(sa.caseCompare(sb, U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER));
    return Sign(sa.compareCodePointOrder(sb));
}

Boolean CFStringHasPrefix(CFStringRef str, CFStringRef prefix)
{
    const auto& u = CFPrivate::Units(str);
    const auto& p = CFPrivate::Units(prefix);
    return !p.empty() && u.compare(0, p.size(), p) == 0;
}

Boolean CFStringHasSuffix(CFStringRef str, CFStringRef suffix)
{
    const auto& u = CFPrivate::Units(str);
    const auto& s = CFPrivate::Units(suffix);
    return !s.empty() && u.size() >= s.size() && u.compare(u.size() - s.size(), s.size(), s) == 0;
}

CFRange CFStringFind(CFStringRef str, CFStringRef find, CFOptionFlags options)
{
    CFRange result;
    if (CFStringFindWithOptions(str, find, CFRangeMake(0, CFStringGetLength(str)), options, &result))
        return result;
    return CFRangeMake(kCFNotFound, 0);
}

Boolean CFStringFindWithOptions(CFStringRef str, CFStringRef find, CFRange rangeToSearch,
                                CFOptionFlags options, CFRange* result)
{
    const auto& hay = CFPrivate::Units(str);
    const auto& needle = CFPrivate::Units(find);
    CFRange r = Clip(CFIndex(hay.size()), rangeToSearch);
    bool fold = options & kCFCompareCaseInsensitive;
    bool anchored = options & kCFCompareAnchored;
    size_t start = size_t(r.location), end = size_t(r.location + r.length);
    if (needle.empty() || start >= end)
        return false;
    auto found = [&](size_t p, long units)
    {
        if (result)
            *result = CFRangeMake(CFIndex(p), units);
        return true;
    };
    if (options & kCFCompareBackwards)
    {
        for (size_t p = end; p-- > start;)
        {
            long units = MatchAt(hay, p, end, needle, fold);
            if (units >= 0 && (!anchored || p + size_t(units) == end))
                return found(p, units);
        }
        return false;
    }
    for (size_t p = start; p < end; ++p)
    {
        long units = MatchAt(hay, p, end, needle, fold);
        if (units >= 0)
            return found(p, units);
        if (anchored)
            break;
    }
    return false;
}

void CFStringAppend(CFMutableStringRef str, CFStringRef appended)
{
    if (str)
        MutableUnits(str) += CFPrivate::Units(appended);
}

void CFStringAppendCharacters(CFMutableStringRef str, const UniChar* chars, CFIndex count)
{
    if (str && chars && count > 0)
        MutableUnits(str).append(chars, chars + count);
}

void CFStringAppendCString(CFMutableStringRef str, const char* text, CFStringEncoding encoding)
{
    if (!str || !text)
        return;
    std::u16string units;
    if (Decode(reinterpret_cast<const UInt8*>(text), std::strlen(text), encoding, false, units))
        MutableUnits(str) += units;
}

void CFStringInsert(CFMutableStringRef str, CFIndex index, CFStringRef inserted)
{
    if (!str)
        return;
    auto& u = MutableUnits(str);
    u.insert(size_t(std::clamp<CFIndex>(index, 0, CFIndex(u.size()))), CFPrivate::Units(inserted));
}

void CFStringDelete(CFMutableStringRef str, CFRange range)
{
    if (!str)
        return;
    auto& u = MutableUnits(str);
    CFRange r = Clip(CFIndex(u.size()), range);
    u.erase(size_t(r.location), size_t(r.length));
}

void CFStringReplace(CFMutableStringRef str, CFRange range, CFStringRef replacement)
{
    if (!str)
        return;
    auto& u = MutableUnits(str);
    CFRange r = Clip(CFIndex(u.size()), range);
    u.replace(size_t(r.location), size_t(r.length), CFPrivate::Units(replacement));
}

void CFStringReplaceAll(CFMutableStringRef str, CFStringRef replacement)
{
    if (str && str != replacement)
        MutableUnits(str) = CFPrivate::Units(replacement);
}

CFIndex CFStringFindAndReplace(CFMutableStringRef str, CFStringRef find, CFStringRef replacement,
                               CFRange rangeToSearch, CFOptionFlags options)
{
    if (!str)
        return 0;
    // Find every occurrence first, then replace from the last so that the
    // earlier positions stay valid.
    std::u16string with = CFPrivate::Units(replacement);
    CFRange r = Clip(CFStringGetLength(str), rangeToSearch);
    std::vector<CFRange> hits;
    CFIndex end = r.location + r.length;
    CFRange hit;
    CFOptionFlags forward = options & ~CFOptionFlags(kCFCompareBackwards);
    while (r.location < end &&
           CFStringFindWithOptions(str, find, CFRangeMake(r.location, end - r.location), forward, &hit))
    {
        hits.push_back(hit);
        r.location = hit.location + hit.length;
        if (forward & kCFCompareAnchored)
            break;
    }
    auto& u = MutableUnits(str);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        u.replace(size_t(it->location), size_t(it->length), with);
    return CFIndex(hits.size());
}

void CFStringLowercase(CFMutableStringRef str, CFLocaleRef locale)
{
    CaseMap(str, locale, false);
}

void CFStringUppercase(CFMutableStringRef str, CFLocaleRef locale)
{
    CaseMap(str, locale, true);
}

void CFStringNormalize(CFMutableStringRef str, CFStringNormalizationForm form)
{
    if (!str || str->units.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = nullptr;
    switch (form)
    {
    case kCFStringNormalizationFormD:
        n = icu::Normalizer2::getNFDInstance(status);
        break;
    case kCFStringNormalizationFormKD:
        n = icu::Normalizer2::getNFKDInstance(status);
        break;
    case kCFStringNormalizationFormC:
        n = icu::Normalizer2::getNFCInstance(status);
        break;
    case kCFStringNormalizationFormKC:
        n = icu::Normalizer2::getNFKCInstance(status);
        break;
    }
    if (!n || U_FAILURE(status))
        return;
    icu::UnicodeString r = n->normalize(ToICU(str->units, 0, str->units.size()), status);
    if (U_SUCCESS(status))
        FromICU(r, str->units);
}
