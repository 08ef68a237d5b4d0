// Routines on file-system references (FSRef) and names: the volume of an
// item, a legacy FSSpec for a path, conversions between Unicode names and
// Pascal names, validity and parent of a reference, node id and folder flag,
// access rights, Finder information, type and creator codes, the
// modification date of a folder, and the list of a folder's items.
//
// They return the platform's own 16-bit result codes (0 for success),
// untranslated, and take their out-parameters by pointer; the only codes
// they make themselves are paramErr for a missing out-parameter, memFullErr
// for a list that could not grow and notAFileErr for a type change on a
// folder.
#pragma once

#include "Platform/Files/FileManager.h"

// The Finder information of a file (or the same 16 bytes of a folder), and
// the extended Finder information.
union FinderInfo
{
    FileInfo file;
    UInt8 bytes[16];
};
union ExtendedFinderInfo
{
    UInt8 bytes[16];
};

// Text encodings: the hint that names none, and the converter's results.
constexpr TextEncoding kTextEncodingUnknown = 0xFFFF;
enum : OSErr
{
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTECUnmappableElementErr = -8754,
    kTECOutputBufferFullStatus = -8785
};

extern "C"
{

    // The volume an item lies on.
    OSErr FSGetVRefNum(const FSRef* ref, FSVolumeRefNum* vRefNum);

    // The FSSpec of the item a UTF-8 path names; isDirectory may be null.
    OSErr FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isDirectory);

    // A Unicode name as a Pascal string in the hint's encoding (the system's
    // when the hint is kTextEncodingUnknown). The string is emptied first and
    // stays empty when the conversion fails (for example a name of more than
    // 255 bytes in the encoding: kTECOutputBufferFullStatus).
    OSErr Unicode255GetStr255(UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint,
                              StringPtr pascalName);
    // The reverse: at most 255 UTF-16 units.
    OSErr Str255GetUnicode255(ConstStr255Param pascalName, TextEncoding textEncodingHint, HFSUniStr255* name);

    // The catalog information of the reference can be read.
    Boolean FSRefValid(const FSRef* ref);

    // The folder that holds the item; the reference of nothing (all zero) for a
    // volume's root folder.
    OSErr FSGetParentRef(const FSRef* ref, FSRef* parentRef);

    // Fills what is asked (either may be null); with neither only the
    // reference is tested.
    OSErr FSGetNodeID(const FSRef* ref, SInt32* nodeID, Boolean* isDirectory);

    OSErr FSGetUserPrivilegesPermissions(const FSRef* ref, UInt8* userPrivileges, UInt32 permissions[4]);

    OSErr FSGetFinderInfo(const FSRef* ref, FinderInfo* info, ExtendedFinderInfo* extendedInfo,
                          Boolean* isDirectory);

    // A non-zero type or creator replaces the file's; the folder that holds it
    // gets a new modification date. notAFileErr for a folder.
    OSErr FSChangeCreatorType(const FSRef* ref, OSType fileCreator, OSType fileType);

    // Sets the item's content-modification date to now, and always to another
    // date than before.
    OSErr FSBumpDate(const FSRef* ref);

    // The references of a folder's items in a new handle (FSRef** through
    // *refsHandle) that the caller disposes; on failure the handle is null and
    // the count 0.
    OSErr FSGetDirectoryItems(const FSRef* container, FSRef*** refsHandle, ItemCount* numRefs,
                              Boolean* containerChanged);

} // extern "C"
