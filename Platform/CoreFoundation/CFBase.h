// The base types of the platform's object library as the program uses them:
// reference-counted opaque objects released with CFRelease, ranges and
// indexes. Only strings and locales exist here.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;
typedef const void* CFTypeRef;
typedef UInt32 CFStringEncoding;

typedef const struct CFAllocatorObject* CFAllocatorRef;
typedef const struct CFStringObject* CFStringRef;
typedef struct CFStringObject* CFMutableStringRef;
typedef const struct CFLocaleObject* CFLocaleRef;

// Every object uses the one default allocator.
constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

constexpr CFIndex kCFNotFound = -1;

struct CFRange
{
    CFIndex location;
    CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    return CFRange{location, length};
}

enum CFComparisonResult : CFIndex
{
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};

// Adds a reference and returns the object. Null is passed through.
CFTypeRef CFRetain(CFTypeRef object);
// Drops a reference; the last one frees the object. Null is ignored.
void CFRelease(CFTypeRef object);
// The object's reference count (for tests and diagnostics).
CFIndex CFGetRetainCount(CFTypeRef object);
