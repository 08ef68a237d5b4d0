// Locales of the platform's object library. The current locale is the
// user's: the process environment's locale unless Platform::SetCurrentLocale
// chose another (tests always choose one, so that they never depend on the
// machine's settings).
#pragma once

#include "CFBase.h"

#include <cstdint>
#include <string>

// Locale value keys.
extern const CFStringRef kCFLocaleIdentifier;
extern const CFStringRef kCFLocaleDecimalSeparator;
extern const CFStringRef kCFLocaleGroupingSeparator;

// The current locale, with one reference for the caller.
CFLocaleRef CFLocaleCopyCurrent();
// A locale by its identifier ("en_US", "de_DE", "tr"...), with one reference.
CFLocaleRef CFLocaleCreate(CFAllocatorRef alloc, CFStringRef identifier);
// Owned by the locale.
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);
// The value of a key (a string owned by the locale), or null for an unknown key.
CFTypeRef CFLocaleGetValue(CFLocaleRef locale, CFStringRef key);

namespace Platform
{
// Makes the locale with this identifier current; null or "" returns to the
// environment's locale.
void SetCurrentLocale(const char* identifier);
std::string CurrentLocaleIdentifier();
// Changes each time the current locale is set, so that callers can refresh
// values they derived from it.
uint32_t CurrentLocaleGeneration();
} // namespace Platform
