// The core library's handle on one file or folder named by a full path: its
// information, its data stream, copying, moving, renaming and deleting.
// Objects are made by TZkFile::Create and counted (AddRef, Release).
//
// Failures are result codes (ZkErrors.h); nothing throws. Sizes and
// positions are unsigned long (64 bits here, so files of 4 GiB and more keep
// their whole size).
#pragma once

#include "ZkCore/IZkUnknown.h"

#include <cstdint>

class TZkStringUTF8;

// What the file system says about an item.
struct APIFileInfo
{
    uint8_t isFolder;
    uint8_t isLocked;
    uint8_t isInvisible;
    uint32_t creationDate;     // seconds since 1904-01-01 UTC, low 32 bits
    uint32_t modificationDate; // same form
    uint64_t dataSize;
    uint64_t resourceSize;
    uint32_t type;    // four characters, the first in the high byte
    uint32_t creator; // same form
};

class IZkFile : public IZkUnknown
{
public:
    enum EFilePermission : uint8_t
    {
        kPermissionRead = 1,
        kPermissionWrite = 2,
        kPermissionReadWrite = 3
    };
    // A fixed underlying type: an origin outside the three (from a caller or
    // a stored value) is a defined value that Seek can refuse.
    enum EFileSeekType : int
    {
        kSeekFromStart = 0,
        kSeekFromCurrent = 1,
        kSeekFromEnd = 2
    };

    // Pointing the object at an item. A folder path gains a trailing "/".
    // SetWithFullPathName with a bare name (no "/") replaces the last
    // component of the current path.
    virtual ZkResult SetWithPathName(const TZkStringUTF8& path, bool isFolder) = 0;
    virtual ZkResult SetWithFullPathName(const TZkStringUTF8& path, bool isFolder) = 0;
    virtual ZkResult SetWithFile(const IZkFile& other) = 0;
    // The permission of the next Open.
    virtual ZkResult SetPermissions(EFilePermission permission) = 0;
    virtual bool Exists() const = 0;
    virtual bool IsOpen() const = 0;
    // The information last read, without touching the disk.
    virtual void CurrentFileInfo(APIFileInfo& info) const = 0;
    virtual bool IsDirectory() const = 0;
    virtual ZkResult GetFileInfo(APIFileInfo& info) = 0;
    virtual ZkResult GetZkFileType(unsigned& typeID) const = 0;
    // The item's type code; 0x3F3F3F3F ("????") for a missing item.
    virtual ZkResult GetPlatformFileType(unsigned& typeCode) const = 0;
    // Of the open stream.
    virtual ZkResult GetSize(unsigned long& size) = 0;
    virtual ZkResult GetPhysicalSize(unsigned long& size) = 0;
    virtual ZkResult GetPosition(unsigned long& position) = 0;
    virtual void GetPermissions(EFilePermission& permission) const = 0;
    // The free bytes of the item's volume.
    virtual ZkResult GetFileFreeSpace(unsigned long long& bytes) = 0;
    // Makes the file (empty) or the folder (with its missing parents).
    virtual ZkResult CreateOnDisk() = 0;
    virtual ZkResult Remove(bool recursive) = 0;
    virtual ZkResult Trash() = 0;
    // Opening never creates the item.
    virtual ZkResult Open() = 0;
    virtual ZkResult Close() = 0;
    virtual ZkResult Flush() = 0;
    // A new name within the item's folder: no "/", not "." or "..".
    virtual ZkResult Rename(const TZkStringUTF8& newName) = 0;
    // kZkErrEndOfFile when the end came first, with the bytes read counted.
    virtual ZkResult Read(void* buffer, unsigned long count, unsigned long* done) = 0;
    virtual ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) = 0;
    // Seeking past the end lengthens the file.
    virtual ZkResult Seek(long long offset, EFileSeekType origin) = 0;
    virtual ZkResult SetEOF(unsigned long size) = 0;
    // Names: none of these touches the disk.
    virtual void GetFileName(TZkStringUTF8& name) const = 0;
    virtual void GetPathName(TZkStringUTF8& path) const = 0;
    virtual void GetFileFullPathName(TZkStringUTF8& path) const = 0;
    virtual void GetBaseName(TZkStringUTF8& name) const = 0;
    virtual void SetBaseName(const TZkStringUTF8& name) = 0;
    virtual void GetRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder) = 0;
    virtual void SetWithRelativeFileName(TZkStringUTF8& name, const TZkStringUTF8& baseFolder,
                                         bool isFolder) = 0;
    virtual ZkResult SetZkFileType(const unsigned& typeID) = 0;
    virtual ZkResult SetPlatformFileType(const unsigned& typeCode) = 0;
    virtual ZkResult SetFileInfo(const APIFileInfo& info) = 0;
    // The extension without the dot.
    virtual ZkResult SetExtension(const TZkStringUTF8& extension) = 0;
    virtual bool IsSameAs(const IZkFile& other) = 0;
    // Copies the stream into the destination, making it when missing and
    // cutting it to the copied length.
    virtual ZkResult CopyTo(IZkFile& destination, bool flattenResource) = 0;
    // A file, or a folder with everything in it.
    virtual ZkResult CopyRecursive(IZkFile& destination) = 0;
};
