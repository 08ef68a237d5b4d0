#include "CFLocale.h"

#include "CFObject_p.h"
#include "CFString.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <atomic>
#include <mutex>
#include <vector>

const CFStringRef kCFLocaleIdentifier = CFSTR("kCFLocaleIdentifierKey");
const CFStringRef kCFLocaleDecimalSeparator = CFSTR("kCFLocaleDecimalSeparatorKey");
const CFStringRef kCFLocaleGroupingSeparator = CFSTR("kCFLocaleGroupingSeparatorKey");

namespace
{
std::mutex gMutex;
std::string gChosen; // empty: the environment's locale
std::atomic<uint32_t> gGeneration{1};

std::string EnvironmentLocale()
{
    // ICU reads LC_ALL, LC_MESSAGES and LANG once at its first use.
    return icu::Locale::getDefault().getName();
}

CFStringRef MakeString(const icu::UnicodeString& u)
{
    return CFPrivate::NewString(std::u16string(u.getBuffer(), size_t(u.length())));
}

CFLocaleRef NewLocale(const std::string& identifier)
{
    auto* l = new CFLocaleObject;
    l->identifier = icu::Locale(identifier.c_str()).getName();
    l->identifierString = CFStringCreateWithCString(nullptr, l->identifier.c_str(), kCFStringEncodingUTF8);
    return l;
}

bool SameKey(CFStringRef a, CFStringRef b)
{
    return a == b || (a && b && CFStringCompare(a, b, 0) == kCFCompareEqualTo);
}
} // namespace

CFLocaleObject::~CFLocaleObject()
{
    CFRelease(identifierString);
    CFRelease(decimalSeparator);
    CFRelease(groupingSeparator);
}

const char* CFPrivate::LocaleID(CFLocaleRef locale)
{
    return locale ? locale->identifier.c_str() : "";
}

CFLocaleRef CFLocaleCopyCurrent()
{
    return NewLocale(Platform::CurrentLocaleIdentifier());
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFStringRef identifier)
{
    if (!identifier)
        return nullptr;
    std::vector<char> id(
        size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(identifier), kCFStringEncodingUTF8)) + 1);
    if (!CFStringGetCString(identifier, id.data(), CFIndex(id.size()), kCFStringEncodingUTF8))
        return nullptr;
    return NewLocale(id.data());
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale)
{
    return locale ? locale->identifierString : nullptr;
}

CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFStringRef key)
{
    if (!locale || !key)
        return nullptr;
    if (SameKey(key, kCFLocaleIdentifier))
        return locale->identifierString;
    std::call_once(locale->symbolsOnce,
                   [locale]
                   {
                       UErrorCode status = U_ZERO_ERROR;
                       icu::DecimalFormatSymbols symbols(icu::Locale(locale->identifier.c_str()), status);
                       if (U_FAILURE(status))
                       {
                           locale->decimalSeparator = CFSTR(".");
                           locale->groupingSeparator = CFSTR(",");
                           return;
                       }
                       locale->decimalSeparator =
                           MakeString(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
                       locale->groupingSeparator =
                           MakeString(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
                   });
    if (SameKey(key, kCFLocaleDecimalSeparator))
        return locale->decimalSeparator;
    if (SameKey(key, kCFLocaleGroupingSeparator))
        return locale->groupingSeparator;
    return nullptr;
}

namespace Platform
{
void SetCurrentLocale(const char* identifier)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gChosen = identifier ? identifier : "";
    gGeneration.fetch_add(1, std::memory_order_relaxed);
}

std::string CurrentLocaleIdentifier()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gChosen.empty() ? EnvironmentLocale() : gChosen;
}

uint32_t CurrentLocaleGeneration()
{
    return gGeneration.load(std::memory_order_relaxed);
}
} // namespace Platform
