#include "TMAC_ZkFile.h"

#include "Platform/CoreFoundation/CFString.h"
#include "TZkString.h"
#include "ZkCoreCocoa/ZkCoreCocoa.h"
#include "ZkPlatformErrors.h"

#include "Platform/Files/FileOperations.h"
#include "Platform/Files/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

const unsigned TMAC_ZkFile::sDefaultCreator = FOUR_CHAR_CODE("ZkRE");
const unsigned TMAC_ZkFile::sDefaultType = FOUR_CHAR_CODE("TEXT");

namespace
{
constexpr unsigned long kNotFound = TZkStringUTF8::kNotFound;
constexpr unsigned kUnknownType = 0x3F3F3F3F; // "????"

bool EndsWithSlash(const TZkStringUTF8& text)
{
    return text.Length() && text.GetChar(text.Length() - 1) == '/';
}

TZkStringUTF8 WithoutTrailingSlashes(const TZkStringUTF8& path)
{
    TZkStringUTF8 trimmed(path);
    unsigned long length = trimmed.Length();
    while (length > 1 && trimmed.GetChar(length - 1) == '/')
        --length;
    trimmed.SetLength(length);
    return trimmed;
}

// A name the item may be renamed to: one component of a path.
bool IsSingleName(const TZkStringUTF8& name)
{
    if (name.IsEmpty() || name.FindCharPos('/') != kNotFound)
        return false;
    for (unsigned long i = 0; i < name.Length(); ++i)
        if (name.GetChar(i) == 0)
            return false;
    return !(name == TZkStringUTF8(".") || name == TZkStringUTF8(".."));
}

bool HFSNameOf(const TZkStringUTF8& name, HFSUniStr255& out)
{
    std::string bytes;
    return PathBytesOf(name, bytes) && Platform::HFSNameFromPOSIXName(bytes, out);
}

uint32_t LowSeconds(const UTCDateTime& date)
{
    return date.lowSeconds;
}

UTCDateTime DateOf(uint32_t seconds)
{
    UTCDateTime date{};
    date.lowSeconds = seconds;
    return date;
}

// The stream was opened for writing (the permission may have changed since).
bool OpenForWriting(int fd)
{
    int mode = fcntl(fd, F_GETFL);
    return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

// The path of the running executable.
bool ExecutablePath(std::string& path)
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return false;
    buffer[length] = 0;
    path = buffer;
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Free functions

bool PathBytesOf(const TZkStringUTF8& path, std::string& bytes)
{
    CFStringRef text = path.GetCFStringRef();
    CFIndex size = GetMaximumFileSystemRepresentationLength(text);
    if (size <= 0)
        return false;
    std::vector<char> buffer(size_t(size) + 1);
    if (!GetFileSystemRepresentation(text, buffer.data(), CFIndex(buffer.size())))
        return false;
    bytes = buffer.data();
    return true;
}

ZkResult FSRefFromFullPathname(const TZkStringUTF8& path, FSRef& ref)
{
    std::string bytes;
    if (!PathBytesOf(path, bytes))
        return kZkErrBadParameter;
    return OSErrToZkErr(FSPathMakeRef(reinterpret_cast<const UInt8*>(bytes.c_str()), &ref, nullptr));
}

ZkResult FSSpecFromFullPathname(const TZkStringUTF8& path, FSSpec& spec)
{
    std::string bytes;
    if (!PathBytesOf(path, bytes))
        return kZkErrBadParameter;
    FSRef ref;
    OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>(bytes.c_str()), &ref, nullptr);
    if (err == fnfErr)
    {
        // A missing item: its HFS-style path describes it in its folder.
        TZkStringUTF8 hfs;
        if (TZkFile::ConvertPOSIXtoHFS(path, hfs) != kZkNoErr)
            return OSErrToZkErr(dirNFErr);
        Str255 name;
        if (!hfs.ToPPtr(name))
            return OSErrToZkErr(bdNamErr);
        err = FSMakeFSSpec(0, 0, name, &spec);
    }
    else if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    return OSErrToZkErr(err);
}

ZkResult VolumeNameFromFullPathname(const TZkStringUTF8& path, TZkStringUTF8& name)
{
    name = path;
    unsigned long slash = path.FindCharPos('/');
    if (slash == kNotFound)
        return nsvErr;
    name.SetLength(slash);
    return kZkNoErr;
}

namespace pstring
{
bool pcomp(const unsigned char* a, const unsigned char* b)
{
    return a && b && a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void pstrcpy(unsigned char* destination, const unsigned char* source)
{
    if (destination && source)
        std::memmove(destination, source, size_t(source[0]) + 1);
}

void pstrcat(unsigned char* destination, const unsigned char* source)
{
    if (!destination || !source)
        return;
    unsigned room = 255u - destination[0];
    unsigned count = source[0] < room ? source[0] : room;
    std::memmove(destination + 1 + destination[0], source + 1, count);
    destination[0] = (unsigned char)(destination[0] + count);
}
} // namespace pstring

// ---------------------------------------------------------------------------
// Creation

void TZkFile::Create(TZkFile** file, unsigned creator, unsigned type)
{
    TZkCountedCreateHelperNoThrow<TZkFile> helper(file);
    if (!helper.HasSlot())
        return;
    helper.Store(new (std::nothrow) TMAC_ZkFile(creator, type));
}

TMAC_ZkFile::TMAC_ZkFile(unsigned creator, unsigned type)
{
    fInfo.creator = creator ? creator : sDefaultCreator;
    fInfo.type = type ? type : sDefaultType;
}

TMAC_ZkFile::~TMAC_ZkFile()
{
    // An owner that forgot Close must not leak the descriptor.
    Close();
}

// ---------------------------------------------------------------------------
// Setting the path

ZkResult TMAC_ZkFile::SetWithPathName(const TZkStringUTF8& path, bool isFolder)
{
    fInfo.isFolder = isFolder;
    fPath = path;
    if (isFolder && !fPath.IsEmpty() && !EndsWithSlash(fPath))
        fPath += '/';
    ReadFileTypeAndCreator();
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::SetWithFullPathName(const TZkStringUTF8& path, bool isFolder)
{
    if (path.FindCharPos('/') == kNotFound)
        TZkFile::SetBaseName(path);
    else
        fPath = path;
    if (isFolder && !fPath.IsEmpty() && !EndsWithSlash(fPath))
        fPath += '/';
    fInfo.isFolder = isFolder;
    ReadFileTypeAndCreator();
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::SetWithFile(const IZkFile& other)
{
    APIFileInfo info;
    other.CurrentFileInfo(info);
    TZkStringUTF8 path;
    other.GetFileFullPathName(path);
    SetWithFullPathName(path, info.isFolder);
    other.GetPermissions(fPermission);
    return kZkNoErr;
}

void TMAC_ZkFile::SetFromListing(const TZkStringUTF8& path, const FSCatalogInfo& info)
{
    fPath = path;
    FileInfoFromCatInfo(info);
}

void TMAC_ZkFile::ReadFileTypeAndCreator()
{
    FSCatalogInfo info;
    if (GetCatalogInfo(&info) != kZkNoErr)
        return;
    if (info.nodeFlags & kFSNodeIsDirectoryMask)
    {
        fInfo.type = 0;
        fInfo.creator = 0;
        return;
    }
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    fInfo.type = finder.fileType;
    fInfo.creator = finder.fileCreator;
    fInfo.dataSize = info.dataLogicalSize;
    fInfo.resourceSize = info.rsrcLogicalSize;
    if (fInfo.resourceSize != 0 && fInfo.dataSize == 0)
        fResourceFlag = 1;
}

void TMAC_ZkFile::SetFileName(const TZkStringUTF8& name)
{
    unsigned long slash = fPath.FindCharPosFromRight('/');
    if (slash == kNotFound)
        fPath = name;
    else
    {
        fPath.SetLength(slash + 1);
        fPath += name;
    }
}

void TMAC_ZkFile::SetBaseName(const TZkStringUTF8& name)
{
    TZkStringUTF8 fileName;
    GetFileName(fileName);
    unsigned long dot = fileName.FindCharPosFromRight('.');
    TZkStringUTF8 extension =
        dot == kNotFound ? TZkStringUTF8() : fileName.SubString(dot, fileName.Length() - dot);
    TZkStringUTF8 path = fPath;
    JustPathFromPathName(path);
    fPath = path + name + extension;
}

// ---------------------------------------------------------------------------
// Catalog information

ZkResult TMAC_ZkFile::GetCatalogInfo(FSCatalogInfo* info) const
{
    FSRef ref;
    if (ZkResult result = FSRefFromFullPathname(fPath, ref))
        return result;
    return OSErrToZkErr(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, info, nullptr, nullptr, nullptr));
}

ZkResult TMAC_ZkFile::SetCatalogInfo(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info) const
{
    FSRef ref;
    if (ZkResult result = FSRefFromFullPathname(fPath, ref))
        return result;
    return OSErrToZkErr(FSSetCatalogInfo(&ref, whichInfo, info));
}

void TMAC_ZkFile::FileInfoFromCatInfo(const FSCatalogInfo& info)
{
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    FSVolumeInfo volume;
    bool volumeLocked =
        FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoFlags, &volume, nullptr, nullptr) == noErr &&
        (volume.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) != 0;
    fInfo.isFolder = folder;
    fInfo.isInvisible = (finder.finderFlags & kIsInvisible) != 0;
    fInfo.isLocked = (finder.finderFlags & kNameLocked) != 0 || volumeLocked;
    fInfo.creationDate = LowSeconds(info.createDate);
    fInfo.modificationDate = LowSeconds(info.contentModDate);
    fInfo.dataSize = folder ? 0 : info.dataLogicalSize;
    fInfo.resourceSize = folder ? 0 : info.rsrcLogicalSize;
    fInfo.type = folder ? 0 : finder.fileType;
    fInfo.creator = folder ? 0 : finder.fileCreator;
}

ZkResult TMAC_ZkFile::GetFileInfo(APIFileInfo& info)
{
    FSCatalogInfo catalog;
    if (ZkResult result = GetCatalogInfo(&catalog))
        return result;
    FileInfoFromCatInfo(catalog);
    info = fInfo;
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::SetFileInfo(const APIFileInfo& info)
{
    fInfo = info;
    FSCatalogInfo catalog;
    if (GetCatalogInfo(&catalog) != kZkNoErr)
        std::memset(&catalog, 0, sizeof catalog);
    FileInfo finder;
    std::memcpy(&finder, catalog.finderInfo, sizeof finder);
    finder.finderFlags = (unsigned short)(info.isInvisible ? finder.finderFlags | kIsInvisible
                                                           : finder.finderFlags & ~kIsInvisible);
    finder.finderFlags = (unsigned short)(info.isLocked ? finder.finderFlags | kNameLocked
                                                        : finder.finderFlags & ~kNameLocked);
    finder.fileType = info.type;
    finder.fileCreator = info.creator;
    std::memcpy(catalog.finderInfo, &finder, sizeof finder);
    // Only what the record says is written; a date of 0 (a record made for
    // a new copy) leaves the item's date as it is.
    FSCatalogInfoBitmap which = kFSCatInfoFinderInfo;
    if (info.creationDate)
    {
        catalog.createDate = DateOf(info.creationDate);
        which |= kFSCatInfoCreateDate;
    }
    if (info.modificationDate)
    {
        catalog.contentModDate = DateOf(info.modificationDate);
        which |= kFSCatInfoContentMod;
    }
    return SetCatalogInfo(which, &catalog);
}

ZkResult TMAC_ZkFile::GetPlatformFileType(unsigned& typeCode) const
{
    FSCatalogInfo catalog;
    ZkResult result = GetCatalogInfo(&catalog);
    if (result == kZkErrNotFound)
    {
        typeCode = kUnknownType;
        return kZkNoErr;
    }
    if (result != kZkNoErr)
    {
        typeCode = 0;
        return result;
    }
    FileInfo finder;
    std::memcpy(&finder, catalog.finderInfo, sizeof finder);
    typeCode = finder.fileType;
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::SetPlatformFileType(const unsigned& typeCode)
{
    fInfo.type = typeCode;
    FSCatalogInfo catalog;
    ZkResult result = GetCatalogInfo(&catalog);
    if (result == kZkErrNotFound)
        return kZkNoErr;
    if (result != kZkNoErr)
        return result;
    FileInfo finder;
    std::memcpy(&finder, catalog.finderInfo, sizeof finder);
    finder.fileType = typeCode;
    std::memcpy(catalog.finderInfo, &finder, sizeof finder);
    return SetCatalogInfo(kFSCatInfoFinderInfo, &catalog);
}

ZkResult TMAC_ZkFile::WriteFileTypeAndCreator()
{
    FSCatalogInfo catalog;
    if (ZkResult result = GetCatalogInfo(&catalog))
        return result;
    FileInfo finder;
    std::memcpy(&finder, catalog.finderInfo, sizeof finder);
    finder.fileType = fInfo.type;
    finder.fileCreator = fInfo.creator;
    std::memcpy(catalog.finderInfo, &finder, sizeof finder);
    return SetCatalogInfo(kFSCatInfoFinderInfo, &catalog);
}

bool TMAC_ZkFile::Exists() const
{
    FSRef ref;
    return FSRefFromFullPathname(fPath, ref) == kZkNoErr;
}

// ---------------------------------------------------------------------------
// Streams

ZkResult TMAC_ZkFile::SetPermissions(EFilePermission permission)
{
    fPermission = permission;
    return kZkNoErr;
}

bool TMAC_ZkFile::IsOpen() const
{
    return fDescriptor >= 0;
}

ZkResult TMAC_ZkFile::Open()
{
    if (IsOpen())
        return kZkNoErr;
    int flags = fPermission == kPermissionWrite       ? O_WRONLY
                : fPermission == kPermissionReadWrite ? O_RDWR
                                                      : O_RDONLY;
    std::string path;
    if (!PathBytesOf(fPath, path))
        return kZkErrBadParameter;
    // Without a resource stream here, the data stream is the one to open.
    // A device or pipe must not block the open: only regular files are
    // files to this class.
    bool notRegular = false;
    int fd = Platform::OpenRegularFile(path, flags, notRegular);
    if (fd < 0)
        return notRegular ? OSErrToZkErr(notAFileErr) : ErrnoToZkErr(errno);
    fDescriptor = fd;
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::Close()
{
    if (!IsOpen())
        return kZkNoErr;
    int result = close(fDescriptor);
    fDescriptor = -1;
    return result == 0 || errno == EINTR ? kZkNoErr : ErrnoToZkErr(errno);
}

ZkResult TMAC_ZkFile::Flush()
{
    if (!IsOpen())
        return kZkNoErr;
    return fsync(fDescriptor) == 0 ? kZkNoErr : ErrnoToZkErr(errno);
}

ZkResult TMAC_ZkFile::Read(void* buffer, unsigned long count, unsigned long* done)
{
    unsigned long local = 0;
    unsigned long& transferred = done ? *done : local;
    transferred = 0;
    if (!IsOpen())
        return kZkErrInvalid;
    if (count && !buffer)
        return kZkErrBadParameter;
    while (transferred < count)
    {
        ssize_t got = read(fDescriptor, static_cast<char*>(buffer) + transferred, count - transferred);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return ErrnoToZkErr(errno);
        }
        if (got == 0)
            return kZkErrEndOfFile;
        transferred += (unsigned long)got;
    }
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::Write(const void* buffer, unsigned long count, unsigned long* done)
{
    unsigned long local = 0;
    unsigned long& transferred = done ? *done : local;
    transferred = 0;
    if (!IsOpen())
        return kZkErrInvalid;
    if (count && !buffer)
        return kZkErrBadParameter;
    while (transferred < count)
    {
        ssize_t put = write(fDescriptor, static_cast<const char*>(buffer) + transferred, count - transferred);
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            return ErrnoToZkErr(errno);
        }
        transferred += (unsigned long)put;
    }
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::GetSize(unsigned long& size)
{
    if (!IsOpen())
        return kZkErrInvalid;
    struct stat info;
    if (fstat(fDescriptor, &info) != 0)
        return ErrnoToZkErr(errno);
    size = (unsigned long)info.st_size;
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::GetPosition(unsigned long& position)
{
    if (!IsOpen())
        return kZkErrInvalid;
    off_t at = lseek(fDescriptor, 0, SEEK_CUR);
    if (at < 0)
        return ErrnoToZkErr(errno);
    position = (unsigned long)at;
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::SetEOF(unsigned long size)
{
    if (!IsOpen())
        return kZkErrInvalid;
    if (size > (unsigned long)LLONG_MAX)
        return kZkErrBadParameter;
    if (!OpenForWriting(fDescriptor))
        return OSErrToZkErr(wrPermErr);
    if (ftruncate(fDescriptor, off_t(size)) != 0)
        return ErrnoToZkErr(errno);
    // The position does not stay beyond the new end.
    off_t at = lseek(fDescriptor, 0, SEEK_CUR);
    if (at > off_t(size))
        lseek(fDescriptor, off_t(size), SEEK_SET);
    return kZkNoErr;
}

ZkResult TMAC_ZkFile::Seek(long long offset, EFileSeekType origin)
{
    if (!IsOpen())
        return kZkErrInvalid;
    if (origin != kSeekFromStart && origin != kSeekFromCurrent && origin != kSeekFromEnd)
        return kZkNoErr;
    off_t current = lseek(fDescriptor, 0, SEEK_CUR);
    struct stat info;
    if (current < 0 || fstat(fDescriptor, &info) != 0)
        return ErrnoToZkErr(errno);
    long long base = origin == kSeekFromStart     ? 0
                     : origin == kSeekFromCurrent ? (long long)current
                                                  : info.st_size;
    long long target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return OSErrToZkErr(posErr);
    if (target > info.st_size)
    {
        // Seeking past the end lengthens the file; the position stays where
        // it was when that fails.
        if (!OpenForWriting(fDescriptor))
            return OSErrToZkErr(wrPermErr);
        if (ftruncate(fDescriptor, off_t(target)) != 0)
            return ErrnoToZkErr(errno);
    }
    if (lseek(fDescriptor, off_t(target), SEEK_SET) < 0)
        return ErrnoToZkErr(errno);
    return kZkNoErr;
}

// ---------------------------------------------------------------------------
// Creating and deleting

ZkResult TMAC_ZkFile::CreateOnDisk()
{
    if (IsDirectory())
    {
        // The folder's own name lies between the last two "/".
        TZkStringUTF8 path = WithoutTrailingSlashes(fPath);
        unsigned long slash = path.FindCharPosFromRight('/');
        if (slash == kNotFound || path.Length() <= 1)
            return OSErrToZkErr(slash == kNotFound ? fnfErr : dupFNErr);
        TZkStringUTF8 name = path.SubString(slash + 1, path.Length() - slash - 1);
        TZkStringUTF8 parentPath = path.SubString(0, slash + 1);
        FSRef parent;
        ZkResult result = FSRefFromFullPathname(parentPath, parent);
        if (result == kZkErrNotFound)
        {
            // Every missing folder above is made first, from the top down.
            TMAC_ZkFile above(0, 0);
            above.SetWithPathName(parentPath, true);
            if (!above.Exists())
                above.CreateOnDisk();
            result = FSRefFromFullPathname(parentPath, parent);
        }
        if (result != kZkNoErr)
            return result;
        HFSUniStr255 unicode;
        if (!HFSNameOf(name, unicode))
            return kZkErrBadParameter;
        return OSErrToZkErr(FSCreateDirectoryUnicode(&parent, unicode.length, unicode.unicode, kFSCatInfoNone,
                                                     nullptr, nullptr, nullptr, nullptr));
    }
    // No resource streams here: a file with only resource data is made as a
    // plain file too.
    fResourceFlag = 0;
    TZkStringUTF8 parentPath;
    GetPathName(parentPath);
    FSRef parent;
    if (ZkResult result = FSRefFromFullPathname(parentPath, parent))
        return result;
    TZkStringUTF8 name;
    GetFileName(name);
    HFSUniStr255 unicode;
    if (!IsSingleName(name) || !HFSNameOf(name, unicode))
        return kZkErrBadParameter;
    return OSErrToZkErr(FSCreateFileUnicode(&parent, unicode.length, unicode.unicode, kFSCatInfoNone, nullptr,
                                            nullptr, nullptr));
}

ZkResult TMAC_ZkFile::Remove(bool recursive)
{
    ZkResult result = Close();
    std::string path;
    if (!PathBytesOf(fPath, path))
        return kZkErrBadParameter;
    if (IsDirectory() && recursive)
    {
        if (!DeleteRecursively(fPath.GetCFStringRef()))
            return kZkErrInvalid;
        return result;
    }
    // The item itself is removed, also when it is a link: never what the
    // link leads to.
    OSErr err = Platform::RemoveItem(path);
    if (err == noErr)
        return kZkNoErr;
    return IsDirectory() ? OSErrToZkErr(err) : kZkErrFail;
}

ZkResult TMAC_ZkFile::Trash()
{
    Close();
    return MoveToTrash(fPath.GetCFStringRef()) ? kZkNoErr : kZkErrFail;
}

ZkResult TMAC_ZkFile::Rename(const TZkStringUTF8& newName)
{
    // A name with "/" (or "." and "..") would move the item elsewhere.
    if (!IsSingleName(newName))
        return kZkErrBadParameter;
    if (newName.Length() > 254)
        return kZkErrFail;
    FSRef ref;
    if (ZkResult result = FSRefFromFullPathname(WithoutTrailingSlashes(fPath), ref))
        return result;
    HFSUniStr255 unicode;
    if (!HFSNameOf(newName, unicode))
        return kZkErrFail;
    if (OSErr err = FSRenameUnicode(&ref, unicode.length, unicode.unicode, 0xFFFF, nullptr))
        return OSErrToZkErr(err);
    if (IsDirectory() && EndsWithSlash(fPath))
    {
        fPath = WithoutTrailingSlashes(fPath);
        SetFileName(newName);
        fPath += '/';
    }
    else
        SetFileName(newName);
    return kZkNoErr;
}

// ---------------------------------------------------------------------------
// Statics of TZkFile that need the platform

ZkResult TZkFile::GetAppPath(TZkStringUTF8& path, bool inBundle)
{
    if (!fgApplicationPath)
    {
        fgApplicationPath = new (std::nothrow) TZkStringUTF8;
        fgApplicationPathInBundle = new (std::nothrow) TZkStringUTF8;
        if (!fgApplicationPath || !fgApplicationPathInBundle)
        {
            delete fgApplicationPath;
            delete fgApplicationPathInBundle;
            fgApplicationPath = fgApplicationPathInBundle = nullptr;
            return kZkErrOutOfMemory;
        }
        std::string executable;
        if (!ExecutablePath(executable))
            return kZkErrFail;
        fgApplicationPathInBundle->FromUTF8(executable.c_str());
        TZkStringUTF8 folder = *fgApplicationPathInBundle;
        JustPathFromPathName(folder);
        *fgApplicationPath = WithoutTrailingSlashes(folder);
    }
    path = inBundle ? *fgApplicationPathInBundle : *fgApplicationPath;
    return kZkNoErr;
}

ZkResult TZkFile::GetPreferencesPath(TZkStringUTF8& path, bool local)
{
    FSRef folder;
    if (FSFindFolder(local ? kLocalDomain : kUserDomain, kPreferencesFolderType, true, &folder) != noErr)
        return kZkErrFail;
    UInt8 buffer[PATH_MAX];
    if (FSRefMakePath(&folder, buffer, sizeof buffer) != noErr)
        return kZkErrFail;
    TZkStringUTF8 text;
    if (!text.FromUTF8(reinterpret_cast<const char*>(buffer)))
        return kZkErrFail;
    if (!EndsWithSlash(text))
        text += '/';
    path = text;
    return kZkNoErr;
}

ZkResult TZkFile::ConvertHFStoPOSIX(const TZkString& hfs, TZkStringUTF8& posix)
{
    // The text is in the system encoding, which is UTF-8.
    std::string converted;
    if (!Platform::POSIXPathFromHFSPath(std::string(hfs.GetString(), hfs.GetByteLength()), converted))
        return kZkErrFail;
    TZkStringUTF8 text;
    if (!text.FromUTF8(converted.c_str()))
        return kZkErrFail;
    posix = text;
    return kZkNoErr;
}

ZkResult TZkFile::ConvertPOSIXtoHFS(const TZkStringUTF8& posix, TZkStringUTF8& hfs)
{
    std::string bytes;
    std::string converted;
    if (!PathBytesOf(posix, bytes) || !Platform::HFSPathFromPOSIXPath(bytes, converted))
        return kZkErrFail;
    TZkStringUTF8 text;
    if (!text.FromUTF8(converted.c_str()))
        return kZkErrFail;
    hfs = text;
    return kZkNoErr;
}
