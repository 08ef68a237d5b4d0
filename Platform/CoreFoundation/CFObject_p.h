// The objects behind the opaque references of this layer.
#pragma once

#include "CFBase.h"

#include <atomic>
#include <mutex>
#include <string>

struct CFObjectHeader
{
    std::atomic<CFIndex> refs{1};
    bool immortal = false;
    virtual ~CFObjectHeader() = default;
};

struct CFStringObject : CFObjectHeader
{
    std::u16string units;
};

struct CFLocaleObject : CFObjectHeader
{
    std::string identifier;
    CFStringRef identifierString = nullptr;
    // Values filled on first request and released with the locale.
    mutable std::once_flag symbolsOnce;
    mutable CFStringRef decimalSeparator = nullptr;
    mutable CFStringRef groupingSeparator = nullptr;
    ~CFLocaleObject() override;
};

namespace CFPrivate
{
// A new string object holding these units, with one reference.
CFStringObject* NewString(std::u16string units);
inline const std::u16string& Units(CFStringRef s)
{
    static const std::u16string empty;
    return s ? s->units : empty;
}
// The ICU locale identifier a locale object stands for ("" is the root).
const char* LocaleID(CFLocaleRef locale);
} // namespace CFPrivate
