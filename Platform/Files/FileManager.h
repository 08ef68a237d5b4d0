// The File Manager calls the program makes, over POSIX paths: file-system
// references (FSRef) and legacy specifications (FSSpec), catalog information,
// folder listings, creating, renaming and deleting items, volumes and the
// special folders. Results are the platform's 16-bit codes (noErr, fnfErr,
// dupFNErr...), as the callers expect them.
//
// How the Mac's notions live on Linux:
// - An FSRef names one item by its path: the canonical path of its parent
//   folder plus its own name. A symbolic link is an item of its own (the
//   Finder's alias), so a path naming a link refers to the link; a path that
//   ends in "/" names the folder it leads to, as POSIX resolves it.
// - Node ids and folder ids are small numbers handed out per path for the
//   life of the process; every volume's root folder has the id 2
//   (fsRtDirID). Volume reference numbers are negative numbers handed out
//   per device.
// - Type and creator codes live in the extended attributes "user.mac.type"
//   and "user.mac.creator" (four bytes each, first character first); where
//   the file system has no user attributes, files have no codes.
// - Invisible means a name that begins with "."; locked means the owner may
//   not write (a locked item has every write permission bit cleared).
// - Dates are counted from 1904-01-01 UTC; the creation date is the birth
//   time where the file system keeps one. Creation, attribute-change and
//   backup dates cannot be set here and are left as they are.
// - HFS names (the Unicode names of these calls and HFS-style paths) show a
//   ":" of a POSIX name as "/", and the other way round.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

typedef SInt16 FSVolumeRefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 FSVolumeInfoBitmap;
typedef UInt32 ItemCount;
typedef UInt32 OptionBits;
typedef UInt32 TextEncoding;
typedef UInt32 FNMessage;

enum : OSErr
{
    dirFulErr = -33,
    rfNumErr = -51,
    volOffLinErr = -53,
    badMovErr = -122,
    diffVolErr = -123,
    notAFileErr = -1302,
    errFSBadFSRef = -1401,
    errFSBadBuffer = -1403,
    errFSBadInfoBitmap = -1405,
    errFSNameTooLong = -1410,
    errFSMissingName = -1411,
    errFSNoMoreItems = -1417,
    errFSBadItemCount = -1418,
    errFSRefsDifferent = -1420,
    errFSBadIteratorFlags = -1422,
    pathTooLongErr = -2110
};

// An item of the file system. All zero is the reference of nothing.
struct FSRef
{
    UInt8 hidden[80];
};
static_assert(sizeof(FSRef) == 80);

// The legacy form: a volume, a parent folder id and a Pascal name in the
// system encoding. Names longer than 63 bytes are shortened and end in "#"
// and the item's node id in hexadecimal, which FSMakeFSSpec reads back.
struct FSSpec
{
    FSVolumeRefNum vRefNum;
    SInt32 parID;
    Str63 name;
};

// Seconds since 1904-01-01 UTC in 48 bits, and 1/65536 seconds.
struct UTCDateTime
{
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// The Finder information of a file, as FSCatalogInfo::finderInfo holds it.
struct FileInfo
{
    OSType fileType;
    OSType fileCreator;
    UInt16 finderFlags;
    Point location;
    UInt16 reservedField;
};
static_assert(sizeof(FileInfo) == 16);

// Finder flags.
enum : UInt16
{
    kIsAlias = 0x8000,
    kIsInvisible = 0x4000,
    kHasBundle = 0x2000,
    kNameLocked = 0x1000
};

// The permission block of FSCatalogInfo::permissions: owner, group, the
// user's access byte and the POSIX mode (type and permission bits).
struct FSPermissionInfo
{
    UInt32 userID;
    UInt32 groupID;
    UInt8 reserved1;
    UInt8 userAccess;
    UInt16 mode;
    UInt32 reserved2;
};
static_assert(sizeof(FSPermissionInfo) == 16);

struct FSCatalogInfo
{
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4]; // an FSPermissionInfo
    UInt8 finderInfo[16];  // a FileInfo (zero type and creator for folders)
    UInt8 extFinderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence; // entries of a folder
    TextEncoding textEncodingHint;
};

enum : FSCatalogInfoBitmap
{
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoAllDates = 0x000003E0,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3
};

// Node flags.
enum : UInt16
{
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010
};

// The user's access, FSCatalogInfo::userPrivileges.
enum : UInt8
{
    kioACUserNoSeeFolderMask = 0x01,
    kioACUserNoSeeFilesMask = 0x02,
    kioACUserNoMakeChangesMask = 0x04,
    kioACUserNotOwnerMask = 0x80
};

constexpr UInt32 fsRtParID = 1;
constexpr UInt32 fsRtDirID = 2;

// References and paths. Paths are UTF-8, NUL-terminated.
// fnfErr when the item does not exist (also when a folder on the way is
// missing or is no folder).
OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// pathTooLongErr when the path and its NUL do not fit in maxPathSize bytes;
// fnfErr when the item no longer exists.
OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// noErr when both name the same item, diffVolErr when they lie on different
// volumes, errFSRefsDifferent otherwise.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);

// Any out-parameter may be null. The name is the item's HFS name; the
// parent of a root folder is the reference of nothing.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Writes what whichInfo asks among the settable fields: the Finder
// information (type and creator; the name-locked flag), node flags (the
// locked flag), the content-modification and access dates, the permission
// mode. Other settable fields are accepted and have no effect.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

// The item fileName names from a folder (vRefNum and dirID), or the item of
// a full HFS-style path ("Volume:folder:file", with vRefNum and dirID 0).
// fnfErr with a usable FSSpec when only the last component is
// missing; dirNFErr when the folder is missing.
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);

// Creating, renaming and deleting. Names are HFS names; "", "." and ".."
// and names with a NUL give bdNamErr, an existing item dupFNErr.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// Renames within the item's folder; never replaces an existing item.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
// A file, a link, or an empty folder (a folder with items: fBsyErr).
OSErr FSDeleteObject(const FSRef* ref);

// Follows an alias (a symbolic link) to its target: the whole chain, or one
// link when resolveAliasChains is false. fnfErr for a link to nothing.
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);

// Listing a folder. Items come in the order the file system lists them.
typedef struct OpaqueFSIterator* FSIterator;
enum : OptionBits
{
    kFSIterateFlat = 0,
    kFSIterateSubtree = 1
};
// Only flat iteration exists (errFSBadIteratorFlags otherwise).
OSErr FSOpenIterator(const FSRef* container, OptionBits iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects items; errFSNoMoreItems once the listing is done
// (with the items of this call counted). containerChanged, when asked, tells
// whether the folder changed since the iterator was opened.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// Change notification: nothing listens on this platform.
enum : FNMessage
{
    kFNDirectoryModifiedMessage = 1
};
OSStatus FNNotify(const FSRef* ref, FNMessage message, OptionBits flags);

// Now, counted from 1904.
OSErr GetUTCDateTime(UTCDateTime* utcDateTime, OptionBits options);

// Volumes: the mounted file systems that hold files (not the kernel's
// pseudo file systems nor those kept in memory), one per device.
struct FSVolumeInfo
{
    UTCDateTime createDate;
    UTCDateTime modifyDate;
    UTCDateTime backupDate;
    UTCDateTime checkedDate;
    UInt32 fileCount;
    UInt32 folderCount;
    UInt64 totalBytes;
    UInt64 freeBytes; // free to this user
    UInt32 blockSize;
    UInt32 totalBlocks; // block counts beyond 32 bits read as 0xFFFFFFFF
    UInt32 freeBlocks;
    UInt32 nextAllocation;
    UInt32 rsrcClumpSize;
    UInt32 dataClumpSize;
    UInt32 nextCatalogID;
    UInt8 finderInfo[32];
    UInt16 flags;
    UInt16 filesystemID; // 0 for a local disk; non-zero for a network or user-space file system
    UInt16 signature;
    UInt16 driveNumber;
    SInt16 driverRefNum;
};

enum : FSVolumeInfoBitmap
{
    kFSVolInfoNone = 0,
    kFSVolInfoSizes = 0x0040,
    kFSVolInfoBlocks = 0x0080,
    kFSVolInfoFlags = 0x0400,
    kFSVolInfoFSInfo = 0x0800,
    kFSVolInfoGettableInfo = 0x3FFF
};

enum : UInt16
{
    kFSVolFlagHardwareLockedMask = 0x0080,
    kFSVolFlagSoftwareLockedMask = 0x8000
};

constexpr UInt16 kHFSPlusSigWord = 0x482B; // 'H+'

// The volume volumeIndex (1, 2, ...) of the list, or with index 0 the volume
// vRefNum (that of any item, also one the list leaves out). nsvErr when
// there is no such volume.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);

// Special folders, mapped to the XDG folders.
enum : SInt16
{
    kOnSystemDisk = -32768,
    kOnAppropriateDisk = -32767,
    kSystemDomain = -32766,
    kLocalDomain = -32765,
    kNetworkDomain = -32764,
    kUserDomain = -32763
};

enum : OSType
{
    kPreferencesFolderType = 0x70726566, // 'pref': $XDG_CONFIG_HOME (local: the first of $XDG_CONFIG_DIRS)
    kApplicationSupportFolderType = 0x61737570, // 'asup': $XDG_DATA_HOME (local: the first of $XDG_DATA_DIRS)
    kCachedDataFolderType = 0x63616368,         // 'cach': $XDG_CACHE_HOME (local: /var/cache)
    kTemporaryFolderType = 0x74656D70,          // 'temp': $TMPDIR
    kChewableItemsFolderType = 0x666C6E74,      // 'flnt': $TMPDIR
    kCurrentUserFolderType = 0x63757372         // 'cusr': the home folder
};

// fnfErr for a folder type or domain without a place here, or a missing
// folder when createFolder is false. Folders made here are private (0700).
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

namespace Platform
{
// Conversions between 1904-based dates and Unix time.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;
UTCDateTime UTCDateTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
int64_t UnixSecondsFromUTCDateTime(const UTCDateTime& date);

// HFS names: a POSIX name (UTF-8) and the UTF-16 HFS name of the same item.
// False when the text is not valid or the name has more than 255 units.
bool HFSNameFromPOSIXName(const std::string& name, HFSUniStr255& out);
bool POSIXNameFromHFSName(const UniChar* name, UniCharCount length, std::string& out);

// HFS-style paths ("Volume:folder:file") and POSIX paths of the same place.
// A volume is named by the last component of its mount point when that lies
// directly in /media/<user>, /run/media/<user>, /media or /mnt, and by its
// mount point otherwise ("/" for the root). False when the path is not
// absolute or names no volume.
bool HFSPathFromPOSIXPath(const std::string& posix, std::string& hfs);
bool POSIXPathFromHFSPath(const std::string& hfs, std::string& posix);
} // namespace Platform
