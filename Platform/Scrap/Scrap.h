// The clipboard (the Scrap Manager's current scrap). The platform layer has
// no display server, so the clipboard lives in the process: what one part
// of the program puts there, another can take, and tests can look at it.
// Flavors are kept in the order they were put.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum : ScrapFlavorType
{
    kScrapFlavorTypeText = 0x54455854 // 'TEXT'
};

enum : OSStatus
{
    noTypeErr = -102,       // no flavor of that type
    badScrapRefErr = -4990, // a scrap that was cleared since it was taken
    duplicateScrapFlavorErr = -4989
};

// The current scrap; it stays valid until the clipboard is cleared.
OSStatus GetCurrentScrap(ScrapRef* scrap);
// Empties the clipboard and starts a new current scrap.
OSStatus ClearCurrentScrap();
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount);
// Copies at most *byteCount bytes and sets *byteCount to the bytes copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* byteCount, void* destination);
// One flavor of each type per scrap.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags, Size byteCount,
                        const void* data);
