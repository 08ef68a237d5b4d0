#include "MoreFilesX.h"

#include "Platform/CoreFoundation/CFString.h"
#include "Platform/Memory/Memory.h"

#include <cstring>
#include <vector>

namespace
{
// The encoding a hint stands for: the system's when it names none.
CFStringEncoding EncodingOfHint(TextEncoding hint)
{
    return hint == kTextEncodingUnknown ? CFStringGetSystemEncoding() : CFStringEncoding(hint);
}

// The item's content-modification date moved to now, and at least one
// second on when now reads the same as before.
OSErr BumpDate(const FSRef* ref)
{
    FSCatalogInfo info;
    FSRef parent;
    if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoContentMod, &info, nullptr, nullptr,
                                     &parent))
        return err;
    UTCDateTime old = info.contentModDate;
    GetUTCDateTime(&info.contentModDate, 0);
    if (old.highSeconds == info.contentModDate.highSeconds &&
        old.lowSeconds == info.contentModDate.lowSeconds && old.fraction == info.contentModDate.fraction)
    {
        if (info.contentModDate.lowSeconds == 0xFFFFFFFFu)
            ++info.contentModDate.highSeconds;
        ++info.contentModDate.lowSeconds;
    }
    OSErr err = FSSetCatalogInfo(ref, kFSCatInfoContentMod, &info);
    if (err == noErr)
        FNNotify((info.nodeFlags & kFSNodeIsDirectoryMask) ? ref : &parent, kFNDirectoryModifiedMessage, 0);
    return err;
}
} // namespace

extern "C"
{

    OSErr FSGetVRefNum(const FSRef* ref, FSVolumeRefNum* vRefNum)
    {
        if (!vRefNum)
            return paramErr;
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfo(ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr);
        if (err == noErr)
            *vRefNum = info.volume;
        return err;
    }

    OSErr FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isDirectory)
    {
        if (!spec)
            return paramErr;
        FSRef ref;
        if (OSErr err = FSPathMakeRef(path, &ref, isDirectory))
            return err;
        return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
    }

    OSErr Unicode255GetStr255(UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint,
                              StringPtr pascalName)
    {
        if (!pascalName)
            return paramErr;
        pascalName[0] = 0;
        if (nameLength == 0)
            return noErr;
        if (!name || nameLength > 255)
            return paramErr;
        CFStringEncoding encoding = EncodingOfHint(textEncodingHint);
        if (!CFStringIsEncodingAvailable(encoding))
            return kTextUnsupportedEncodingErr;
        CFStringRef text = CFStringCreateWithCharacters(nullptr, name, CFIndex(nameLength));
        if (!text)
            return kTextMalformedInputErr;
        CFMutableStringRef composed = CFStringCreateMutableCopy(nullptr, 0, text);
        CFRelease(text);
        if (!composed)
            return memFullErr;
        // An 8-bit encoding holds letters with their marks as one character.
        if (encoding != kCFStringEncodingUTF8)
            CFStringNormalize(composed, kCFStringNormalizationFormC);
        CFIndex length = CFStringGetLength(composed);
        CFIndex bytes = 0;
        CFIndex converted =
            CFStringGetBytes(composed, CFRangeMake(0, length), encoding, 0, false, nullptr, 0, &bytes);
        OSErr err = noErr;
        if (converted != length)
            err = encoding == kCFStringEncodingUTF8 ? kTextMalformedInputErr : kTECUnmappableElementErr;
        else if (bytes > 255)
            err = kTECOutputBufferFullStatus;
        else
        {
            CFStringGetBytes(composed, CFRangeMake(0, length), encoding, 0, false, pascalName + 1, 255,
                             &bytes);
            pascalName[0] = UInt8(bytes);
        }
        CFRelease(composed);
        return err;
    }

    OSErr Str255GetUnicode255(ConstStr255Param pascalName, TextEncoding textEncodingHint, HFSUniStr255* name)
    {
        if (!name)
            return paramErr;
        name->length = 0;
        if (!pascalName || pascalName[0] == 0)
            return noErr;
        CFStringEncoding encoding = EncodingOfHint(textEncodingHint);
        if (!CFStringIsEncodingAvailable(encoding))
            return kTextUnsupportedEncodingErr;
        CFStringRef text = CFStringCreateWithPascalString(nullptr, pascalName, encoding);
        if (!text)
            return kTextMalformedInputErr;
        CFIndex length = CFStringGetLength(text);
        OSErr err = noErr;
        if (length > 255)
            err = kTECOutputBufferFullStatus;
        else
        {
            CFStringGetCharacters(text, CFRangeMake(0, length), name->unicode);
            name->length = UInt16(length);
        }
        CFRelease(text);
        return err;
    }

    Boolean FSRefValid(const FSRef* ref)
    {
        return FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr) == noErr;
    }

    OSErr FSGetParentRef(const FSRef* ref, FSRef* parentRef)
    {
        if (!parentRef)
            return paramErr;
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeID, &info, nullptr, nullptr, parentRef);
        if (err == noErr && info.nodeID == fsRtDirID)
            std::memset(parentRef, 0, sizeof *parentRef);
        return err;
    }

    OSErr FSGetNodeID(const FSRef* ref, SInt32* nodeID, Boolean* isDirectory)
    {
        FSCatalogInfoBitmap which = (nodeID ? FSCatalogInfoBitmap(kFSCatInfoNodeID) : 0) |
                                    (isDirectory ? FSCatalogInfoBitmap(kFSCatInfoNodeFlags) : 0);
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfo(ref, which, &info, nullptr, nullptr, nullptr);
        if (err != noErr)
            return err;
        if (nodeID)
            *nodeID = SInt32(info.nodeID);
        if (isDirectory)
            *isDirectory = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        return noErr;
    }

    OSErr FSGetUserPrivilegesPermissions(const FSRef* ref, UInt8* userPrivileges, UInt32 permissions[4])
    {
        FSCatalogInfoBitmap which = (userPrivileges ? FSCatalogInfoBitmap(kFSCatInfoUserPrivs) : 0) |
                                    (permissions ? FSCatalogInfoBitmap(kFSCatInfoPermissions) : 0);
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfo(ref, which, &info, nullptr, nullptr, nullptr);
        if (err != noErr)
            return err;
        if (userPrivileges)
            *userPrivileges = info.userPrivileges;
        if (permissions)
            std::memcpy(permissions, info.permissions, sizeof info.permissions);
        return noErr;
    }

    OSErr FSGetFinderInfo(const FSRef* ref, FinderInfo* finderInfo, ExtendedFinderInfo* extendedInfo,
                          Boolean* isDirectory)
    {
        FSCatalogInfoBitmap which = (finderInfo ? FSCatalogInfoBitmap(kFSCatInfoFinderInfo) : 0) |
                                    (extendedInfo ? FSCatalogInfoBitmap(kFSCatInfoFinderXInfo) : 0) |
                                    (isDirectory ? FSCatalogInfoBitmap(kFSCatInfoNodeFlags) : 0);
        FSCatalogInfo info;
        OSErr err = FSGetCatalogInfo(ref, which, &info, nullptr, nullptr, nullptr);
        if (err != noErr)
            return err;
        if (finderInfo)
            std::memcpy(finderInfo->bytes, info.finderInfo, sizeof info.finderInfo);
        if (extendedInfo)
            std::memcpy(extendedInfo->bytes, info.extFinderInfo, sizeof info.extFinderInfo);
        if (isDirectory)
            *isDirectory = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        return noErr;
    }

    OSErr FSChangeCreatorType(const FSRef* ref, OSType fileCreator, OSType fileType)
    {
        FSCatalogInfo info;
        FSRef parent;
        if (OSErr err = FSGetCatalogInfo(ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr,
                                         nullptr, &parent))
            return err;
        if (info.nodeFlags & kFSNodeIsDirectoryMask)
            return notAFileErr;
        FileInfo finder;
        std::memcpy(&finder, info.finderInfo, sizeof finder);
        if (fileType != 0)
            finder.fileType = fileType;
        if (fileCreator != 0)
            finder.fileCreator = fileCreator;
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        if (OSErr err = FSSetCatalogInfo(ref, kFSCatInfoFinderInfo, &info))
            return err;
        // The folder shows its change; a failure here is not the caller's.
        BumpDate(&parent);
        return noErr;
    }

    OSErr FSBumpDate(const FSRef* ref)
    {
        return BumpDate(ref);
    }

    OSErr FSGetDirectoryItems(const FSRef* container, FSRef*** refsHandle, ItemCount* numRefs,
                              Boolean* containerChanged)
    {
        if (!container || !refsHandle || !numRefs || !containerChanged)
            return paramErr;
        *numRefs = 0;
        *containerChanged = false;
        Handle handle = NewHandle(0);
        if (!handle)
        {
            *refsHandle = nullptr;
            return memFullErr;
        }
        FSIterator iterator = nullptr;
        OSErr err = FSOpenIterator(container, kFSIterateFlat, &iterator);
        while (err == noErr)
        {
            FSRef refs[10];
            ItemCount count = 0;
            Boolean changed = false;
            err = FSGetCatalogInfoBulk(iterator, 10, &count, &changed, kFSCatInfoNone, nullptr, refs, nullptr,
                                       nullptr);
            if (changed)
                *containerChanged = true;
            if (err != noErr && err != errFSNoMoreItems)
                break;
            if (count)
            {
                Size before = GetHandleSize(handle);
                SetHandleSize(handle, before + Size(count * sizeof(FSRef)));
                if (MemError() != noErr)
                {
                    err = memFullErr;
                    break;
                }
                std::memcpy(*handle + before, refs, count * sizeof(FSRef));
                *numRefs += count;
            }
            if (err == errFSNoMoreItems)
            {
                FSCloseIterator(iterator);
                *refsHandle = reinterpret_cast<FSRef**>(handle);
                return noErr;
            }
        }
        if (iterator)
            FSCloseIterator(iterator);
        DisposeHandle(handle);
        *refsHandle = nullptr;
        *numRefs = 0;
        return err;
    }

} // extern "C"
