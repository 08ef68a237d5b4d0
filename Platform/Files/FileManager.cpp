#include "FileManager_p.h"
#include "PosixFile.h"

#include "UserFolders.h"
#include "Volumes.h"

#include "Platform/CoreFoundation/CFString.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

using namespace Platform::FilesPrivate;
using Platform::ResultFromErrno;

namespace Platform::FilesPrivate
{
namespace
{
constexpr uint32_t kRefMagic = 0x5A6B5266;
// Node ids below this are the platform's own (1 the root's parent, 2 a root).
constexpr uint32_t kFirstNodeID = 16;

struct RefRecord
{
    uint32_t magic;
    uint32_t pathIndex;
    uint64_t device;
    uint64_t inode;
};
static_assert(sizeof(RefRecord) <= sizeof(FSRef));

// Paths and devices seen by this process, numbered for references, node ids
// and volume numbers. Entries are never dropped: a number keeps its meaning
// for the life of the process.
struct Registry
{
    std::mutex lock;
    std::vector<std::string> paths{std::string()};
    std::unordered_map<std::string, uint32_t> pathIndex;
    std::vector<dev_t> devices;
    std::vector<std::string> deviceSamples;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

uint32_t InternPath(const std::string& path)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.pathIndex.find(path);
    if (found != registry.pathIndex.end())
        return found->second;
    uint32_t index = uint32_t(registry.paths.size());
    registry.paths.push_back(path);
    registry.pathIndex.emplace(path, index);
    return index;
}

bool PathForIndex(uint32_t index, std::string& path)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (index == 0 || index >= registry.paths.size())
        return false;
    path = registry.paths[index];
    return true;
}

bool IsVolumeRoot(const std::string& path, const struct stat& info)
{
    if (path == "/")
        return true;
    if (!S_ISDIR(info.st_mode))
        return false;
    struct stat parent;
    if (lstat(ParentPath(path).c_str(), &parent) != 0)
        return false;
    return parent.st_dev != info.st_dev || parent.st_ino == info.st_ino;
}

UInt32 NodeIDForPath(const std::string& path, const struct stat& info)
{
    if (IsVolumeRoot(path, info))
        return fsRtDirID;
    return InternPath(path) + kFirstNodeID - 1;
}

UInt32 ParentIDForPath(const std::string& path, const struct stat& info)
{
    if (IsVolumeRoot(path, info))
        return fsRtParID;
    std::string parent = ParentPath(path);
    struct stat parentInfo;
    if (lstat(parent.c_str(), &parentInfo) != 0)
        return 0;
    return NodeIDForPath(parent, parentInfo);
}

// HFS text and POSIX text of the same name: ':' and '/' trade places.
std::string SwapColonsAndSlashes(std::string text)
{
    for (char& c : text)
        if (c == ':')
            c = '/';
        else if (c == '/')
            c = ':';
    return text;
}

// A POSIX name that an HFS name may become: not empty, not "." or "..".
bool IsUsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void ToPascal(const std::string& text, unsigned char* out, size_t capacity)
{
    size_t length = std::min(text.size(), capacity);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text.data(), length);
}

// The longest prefix of at most limit bytes that does not cut a character.
std::string Utf8Prefix(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string VolumeNameOf(const std::string& mountPoint)
{
    return VolumeNameForMountPoint(mountPoint, CurrentUserName());
}

void MakeSpec(const std::string& path, const struct stat& info, FSSpec* spec)
{
    std::memset(spec, 0, sizeof *spec);
    spec->vRefNum = VolumeRefForDevice(info.st_dev, path);
    std::string name;
    if (IsVolumeRoot(path, info))
    {
        spec->parID = SInt32(fsRtParID);
        name = VolumeNameOf(path);
    }
    else
    {
        spec->parID = SInt32(ParentIDForPath(path, info));
        name = LastComponent(path);
    }
    if (name.size() > 63)
    {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "#%X", unsigned(NodeIDForPath(path, info)));
        name = Utf8Prefix(name, 63 - std::strlen(suffix)) + suffix;
    }
    ToPascal(name, spec->name, 63);
}

uint32_t UserAccess(const std::string& path, const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return 0x07;
    uint32_t access = 0;
    if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0)
        access |= 0x02;
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
        access |= 0x04;
    if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0)
        access |= 0x01;
    if (info.st_uid == geteuid())
        access |= 0x80;
    return access;
}

bool IsLocked(const struct stat& info)
{
    return !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

OSType ReadCode(const std::string& path, const char* attribute)
{
    unsigned char bytes[4];
    if (lgetxattr(path.c_str(), attribute, bytes, sizeof bytes) != 4)
        return 0;
    return (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | OSType(bytes[3]);
}

// Writes (or, for 0, removes) a code. File systems without user attributes
// simply keep no codes.
OSErr WriteCode(const std::string& path, const char* attribute, OSType code)
{
    int result;
    if (code == 0)
    {
        result = lremovexattr(path.c_str(), attribute);
        if (result != 0 && errno == ENODATA)
            return noErr;
    }
    else
    {
        unsigned char bytes[4] = {uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8),
                                  uint8_t(code)};
        result = lsetxattr(path.c_str(), attribute, bytes, sizeof bytes, 0);
    }
    if (result == 0 || errno == ENOTSUP || (errno == EPERM && code == 0))
        return noErr;
    return ResultFromErrno(errno);
}

constexpr const char* kTypeAttribute = "user.mac.type";
constexpr const char* kCreatorAttribute = "user.mac.creator";

OSErr SetLocked(const std::string& path, const struct stat& info, bool locked)
{
    if (S_ISLNK(info.st_mode) || IsLocked(info) == locked)
        return noErr;
    mode_t mode = info.st_mode & 07777;
    mode = locked ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return chmod(path.c_str(), mode) == 0 ? OSErr(noErr) : ResultFromErrno(errno);
}

UInt32 CountEntries(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return 0;
    UInt32 count = 0;
    while (struct dirent* entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    closedir(folder);
    return count;
}

void FillCatalogInfo(const std::string& path, const struct stat& info, FSCatalogInfoBitmap which,
                     FSCatalogInfo* out)
{
    std::memset(out, 0, sizeof *out);
    bool folder = S_ISDIR(info.st_mode);
    if (which & kFSCatInfoNodeFlags)
        out->nodeFlags =
            UInt16((folder ? kFSNodeIsDirectoryMask : 0) | (IsLocked(info) ? kFSNodeLockedMask : 0));
    if (which & kFSCatInfoVolume)
        out->volume = VolumeRefForDevice(info.st_dev, path);
    if (which & kFSCatInfoParentDirID)
        out->parentDirID = ParentIDForPath(path, info);
    if (which & kFSCatInfoNodeID)
        out->nodeID = NodeIDForPath(path, info);
    if (which & kFSCatInfoCreateDate)
    {
        struct statx extended;
        if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &extended) == 0 &&
            (extended.stx_mask & STATX_BTIME))
            out->createDate =
                Platform::UTCDateTimeFromUnix(extended.stx_btime.tv_sec, extended.stx_btime.tv_nsec);
        else
            out->createDate =
                Platform::UTCDateTimeFromUnix(info.st_mtim.tv_sec, uint32_t(info.st_mtim.tv_nsec));
    }
    if (which & kFSCatInfoContentMod)
        out->contentModDate =
            Platform::UTCDateTimeFromUnix(info.st_mtim.tv_sec, uint32_t(info.st_mtim.tv_nsec));
    if (which & kFSCatInfoAttrMod)
        out->attributeModDate =
            Platform::UTCDateTimeFromUnix(info.st_ctim.tv_sec, uint32_t(info.st_ctim.tv_nsec));
    if (which & kFSCatInfoAccessDate)
        out->accessDate = Platform::UTCDateTimeFromUnix(info.st_atim.tv_sec, uint32_t(info.st_atim.tv_nsec));
    uint32_t access = (which & (kFSCatInfoPermissions | kFSCatInfoUserPrivs)) ? UserAccess(path, info) : 0;
    if (which & kFSCatInfoPermissions)
    {
        FSPermissionInfo permissions{};
        permissions.userID = info.st_uid;
        permissions.groupID = info.st_gid;
        permissions.userAccess = UInt8(access);
        permissions.mode = UInt16(info.st_mode & 0xFFFF);
        std::memcpy(out->permissions, &permissions, sizeof permissions);
    }
    if (which & kFSCatInfoUserPrivs)
    {
        UInt8 privileges = 0;
        if (!(access & 0x80))
            privileges |= kioACUserNotOwnerMask;
        if (!(access & 0x04))
            privileges |= kioACUserNoMakeChangesMask;
        if (folder && !(access & 0x02))
            privileges |= kioACUserNoSeeFolderMask | kioACUserNoSeeFilesMask;
        out->userPrivileges = privileges;
    }
    if (which & kFSCatInfoFinderInfo)
    {
        FileInfo finder{};
        if (S_ISREG(info.st_mode))
        {
            finder.fileType = ReadCode(path, kTypeAttribute);
            finder.fileCreator = ReadCode(path, kCreatorAttribute);
        }
        std::string name = LastComponent(path);
        if (!name.empty() && name[0] == '.' && path != "/")
            finder.finderFlags |= kIsInvisible;
        if (S_ISLNK(info.st_mode))
            finder.finderFlags |= kIsAlias;
        if (IsLocked(info))
            finder.finderFlags |= kNameLocked;
        std::memcpy(out->finderInfo, &finder, sizeof finder);
    }
    if ((which & kFSCatInfoDataSizes) && !folder)
    {
        out->dataLogicalSize = UInt64(info.st_size);
        out->dataPhysicalSize = UInt64(info.st_blocks) * 512;
    }
    if ((which & kFSCatInfoValence) && folder)
        out->valence = CountEntries(path);
}

// Rounded up, so that reading the date back gives the same fraction.
long NanosecondsOfFraction(UInt16 fraction)
{
    return long((uint64_t(fraction) * 1000000000u + 65535) >> 16);
}

OSErr ItemOfRef(const FSRef* ref, std::string& path, struct stat& info)
{
    if (!PathFromRef(ref, path))
        return errFSBadFSRef;
    if (lstat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    return noErr;
}

OSErr FolderOfRef(const FSRef* ref, std::string& path)
{
    struct stat info;
    if (OSErr err = ItemOfRef(ref, path, info))
        return err;
    if (!S_ISDIR(info.st_mode))
        return errFSNotAFolder;
    return noErr;
}

// A name of an FSSpec that was shortened: the node id after its last '#'.
bool PathOfShortenedName(const std::string& folder, const std::string& name, std::string& path)
{
    size_t hash = name.rfind('#');
    if (hash == std::string::npos || hash + 1 >= name.size())
        return false;
    char* end = nullptr;
    unsigned long id = std::strtoul(name.c_str() + hash + 1, &end, 16);
    if (*end || id < kFirstNodeID || id > UINT32_MAX)
        return false;
    std::string candidate;
    if (!PathForIndex(uint32_t(id - kFirstNodeID + 1), candidate) || ParentPath(candidate) != folder)
        return false;
    path = candidate;
    return true;
}

OSErr CreateItem(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, bool folder,
                 FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                 FSSpec* newSpec, UInt32* newDirID)
{
    if (!name && nameLength)
        return paramErr;
    std::string parent;
    if (OSErr err = FolderOfRef(parentRef, parent))
        return err == errFSNotAFolder ? OSErr(dirNFErr) : err;
    std::string posixName;
    if (!Platform::POSIXNameFromHFSName(name, nameLength, posixName) || !IsUsableName(posixName))
        return bdNamErr;
    std::string path = JoinPath(parent, posixName);
    if (folder)
    {
        if (mkdir(path.c_str(), 0777) != 0)
            return ResultFromErrno(errno);
    }
    else
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return ResultFromErrno(errno);
        close(fd);
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    FSRef made;
    MakeRef(path, info, &made);
    if (whichInfo != kFSCatInfoNone && catalogInfo)
        if (OSErr err = FSSetCatalogInfo(&made, whichInfo, catalogInfo))
            return err;
    if (newRef)
        *newRef = made;
    if (newSpec)
        MakeSpec(path, info, newSpec);
    if (newDirID)
        *newDirID = NodeIDForPath(path, info);
    return noErr;
}

// The folders of the special folder types, without creating them.
std::string SpecialFolderPath(SInt16 domain, OSType type)
{
    bool user = domain == kUserDomain || domain == kOnAppropriateDisk;
    bool local = domain == kLocalDomain || domain == kSystemDomain || domain == kOnSystemDisk;
    if (type == kTemporaryFolderType || type == kChewableItemsFolderType)
        return (user || local || domain < 0) && domain != kNetworkDomain ? Platform::TemporaryFolder() : "";
    if (user)
        switch (type)
        {
        case kPreferencesFolderType:
            return Platform::XdgConfigHome();
        case kApplicationSupportFolderType:
            return Platform::XdgDataHome();
        case kCachedDataFolderType:
            return Platform::XdgCacheHome();
        case kCurrentUserFolderType:
            return Platform::UserHomeFolder();
        }
    if (local)
        switch (type)
        {
        case kPreferencesFolderType:
            return Platform::XdgSystemConfigFolder();
        case kApplicationSupportFolderType:
            return Platform::XdgSystemDataFolder();
        case kCachedDataFolderType:
            return "/var/cache";
        }
    return {};
}

OSErr MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return ResultFromErrno(errno);
        if (slash == std::string::npos)
            return noErr;
    }
}
} // namespace

std::string CurrentUserName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

bool UnicodeFromUTF8(const std::string& text, HFSUniStr255& out)
{
    out.length = 0;
    CFStringRef string =
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), kCFStringEncodingUTF8, false);
    if (!string)
        return false;
    CFIndex length = CFStringGetLength(string);
    bool fits = length <= 255;
    if (fits)
    {
        CFStringGetCharacters(string, CFRangeMake(0, length), out.unicode);
        out.length = UInt16(length);
    }
    CFRelease(string);
    return fits;
}

std::string ParentPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LastComponent(const std::string& path)
{
    if (path == "/")
        return "/";
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

OSErr CanonicalItemPath(const std::string& path, std::string& canonical, struct stat& info)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return fnfErr;
    if (path.size() >= PATH_MAX)
        return bdNamErr;
    std::string folder;
    std::string leaf;
    size_t slash = path.rfind('/');
    if (path.back() == '/')
        leaf.clear();
    else if (slash == std::string::npos)
    {
        folder = ".";
        leaf = path;
    }
    else
    {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
    // Whatever keeps the path from naming an item means there is none.
    auto missing = [](int error)
    { return error == ENOTDIR || error == ELOOP ? OSErr(fnfErr) : ResultFromErrno(error); };
    char resolved[PATH_MAX];
    if (leaf.empty() || leaf == "." || leaf == "..")
    {
        // A folder path: POSIX follows a link before a trailing "/".
        if (!realpath(path.c_str(), resolved))
            return missing(errno);
        canonical = resolved;
    }
    else
    {
        if (!realpath(folder.c_str(), resolved))
            return missing(errno);
        canonical = JoinPath(resolved, leaf);
    }
    if (lstat(canonical.c_str(), &info) != 0)
        return missing(errno);
    return noErr;
}

bool PathFromRef(const FSRef* ref, std::string& path)
{
    if (!ref)
        return false;
    RefRecord record;
    std::memcpy(&record, ref->hidden, sizeof record);
    return record.magic == kRefMagic && PathForIndex(record.pathIndex, path);
}

void MakeRef(const std::string& canonicalPath, const struct stat& info, FSRef* ref)
{
    std::memset(ref, 0, sizeof *ref);
    RefRecord record{kRefMagic, InternPath(canonicalPath), uint64_t(info.st_dev), uint64_t(info.st_ino)};
    std::memcpy(ref->hidden, &record, sizeof record);
}

FSVolumeRefNum VolumeRefForDevice(dev_t device, const std::string& samplePath)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (size_t i = 0; i < registry.devices.size(); ++i)
        if (registry.devices[i] == device)
            return FSVolumeRefNum(-int(i) - 1);
    if (registry.devices.size() >= 32767)
        return 0;
    registry.devices.push_back(device);
    registry.deviceSamples.push_back(samplePath);
    return FSVolumeRefNum(-int(registry.devices.size()));
}

bool DeviceForVolumeRef(FSVolumeRefNum volume, dev_t& device, std::string& samplePath)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    int index = -int(volume) - 1;
    if (volume >= 0 || index >= int(registry.devices.size()))
        return false;
    device = registry.devices[size_t(index)];
    samplePath = registry.deviceSamples[size_t(index)];
    return true;
}

std::string MountPointOf(const std::string& path)
{
    // Start from the deepest part of the path that exists.
    std::string current = path;
    struct stat info;
    while (lstat(current.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        if (current == "/" || current.empty())
            return "/";
        current = ParentPath(current);
    }
    char resolved[PATH_MAX];
    if (!realpath(current.c_str(), resolved))
        return "/";
    current = resolved;
    if (lstat(current.c_str(), &info) != 0)
        return "/";
    while (!IsVolumeRoot(current, info))
    {
        std::string parent = ParentPath(current);
        if (lstat(parent.c_str(), &info) != 0)
            break;
        current = parent;
    }
    return current;
}

bool FolderPathForID(FSVolumeRefNum volume, UInt32 dirID, std::string& path)
{
    if (dirID == fsRtDirID || dirID == 0)
    {
        if (volume == 0)
        {
            char cwd[PATH_MAX];
            if (!getcwd(cwd, sizeof cwd))
                return false;
            path = dirID == 0 ? std::string(cwd) : MountPointOf(cwd);
            return true;
        }
        dev_t device;
        std::string sample;
        if (!DeviceForVolumeRef(volume, device, sample))
            return false;
        struct stat info;
        if (lstat(sample.c_str(), &info) != 0 || info.st_dev != device)
            return false;
        path = MountPointOf(sample);
        return true;
    }
    if (dirID < kFirstNodeID)
        return false;
    return PathForIndex(dirID - kFirstNodeID + 1, path);
}
} // namespace Platform::FilesPrivate

// ---------------------------------------------------------------------------
// Dates and names

namespace Platform
{
UTCDateTime UTCDateTimeFromUnix(int64_t seconds, uint32_t nanoseconds)
{
    UTCDateTime date{};
    int64_t since1904 = seconds + kSecondsFrom1904To1970;
    if (since1904 < 0)
        return date;
    date.highSeconds = UInt16(uint64_t(since1904) >> 32);
    date.lowSeconds = UInt32(uint64_t(since1904));
    date.fraction = UInt16((uint64_t(nanoseconds) << 16) / 1000000000u);
    return date;
}

int64_t UnixSecondsFromUTCDateTime(const UTCDateTime& date)
{
    return int64_t((uint64_t(date.highSeconds) << 32) | date.lowSeconds) - kSecondsFrom1904To1970;
}

bool HFSNameFromPOSIXName(const std::string& name, HFSUniStr255& out)
{
    if (!FilesPrivate::UnicodeFromUTF8(name, out))
        return false;
    for (UInt16 i = 0; i < out.length; ++i)
        if (out.unicode[i] == ':')
            out.unicode[i] = '/';
    return true;
}

bool POSIXNameFromHFSName(const UniChar* name, UniCharCount length, std::string& out)
{
    out.clear();
    if (length > 255 || (length && !name))
        return false;
    std::vector<UniChar> units(name, name + length);
    for (UniChar& unit : units)
        if (unit == '/')
            unit = ':';
        else if (unit == ':' || unit == 0)
            return false;
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), CFIndex(units.size()));
    if (!text)
        return false;
    std::vector<char> bytes(
        size_t(CFStringGetMaximumSizeForEncoding(CFIndex(length), kCFStringEncodingUTF8)) + 1);
    bool converted = CFStringGetCString(text, bytes.data(), CFIndex(bytes.size()), kCFStringEncodingUTF8);
    CFRelease(text);
    if (!converted)
        return false;
    out = bytes.data();
    return true;
}

bool HFSPathFromPOSIXPath(const std::string& posix, std::string& hfs)
{
    hfs.clear();
    if (posix.empty() || posix[0] != '/')
        return false;
    std::string mount = FilesPrivate::MountPointOf(posix);
    // The path may reach the mount point through other names (links); only
    // a path that lies under it textually keeps its components.
    std::string rest;
    if (mount == "/")
        rest = posix.substr(1);
    else if (posix.compare(0, mount.size(), mount) == 0 &&
             (posix.size() == mount.size() || posix[mount.size()] == '/'))
        rest = posix.size() > mount.size() ? posix.substr(mount.size() + 1) : std::string();
    else
    {
        mount.assign(1, '/');
        rest = posix.substr(1);
    }
    std::string result = FilesPrivate::VolumeNameOf(mount) + ":";
    size_t start = 0;
    while (start < rest.size())
    {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string component = rest.substr(start, end - start);
        if (!component.empty())
        {
            result += FilesPrivate::SwapColonsAndSlashes(component);
            if (end < rest.size())
                result += ':';
        }
        start = end + 1;
    }
    hfs = result;
    return true;
}

bool POSIXPathFromHFSPath(const std::string& hfs, std::string& posix)
{
    posix.clear();
    size_t colon = hfs.find(':');
    if (hfs.empty() || colon == 0)
        return false;
    std::string volume = hfs.substr(0, colon);
    std::string mount = MountPointForVolumeName(volume);
    if (mount.empty())
        return false;
    std::string result = mount;
    if (colon != std::string::npos)
    {
        std::string rest = hfs.substr(colon + 1);
        size_t start = 0;
        while (start <= rest.size() && !rest.empty())
        {
            size_t end = rest.find(':', start);
            if (end == std::string::npos)
                end = rest.size();
            std::string component = rest.substr(start, end - start);
            if (component.empty())
            {
                if (end == rest.size())
                    break;
                result = FilesPrivate::ParentPath(result); // "::" goes up one folder
            }
            else
                result = FilesPrivate::JoinPath(result, FilesPrivate::SwapColonsAndSlashes(component));
            if (end == rest.size())
                break;
            start = end + 1;
        }
        if (!rest.empty() && rest.back() == ':' && result.back() != '/')
            result += '/';
    }
    posix = result;
    return true;
}
} // namespace Platform

// ---------------------------------------------------------------------------
// References

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    std::string canonical;
    struct stat info;
    if (OSErr err = CanonicalItemPath(reinterpret_cast<const char*>(path), canonical, info))
        return err;
    MakeRef(canonical, info, ref);
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return noErr;
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    if (!path || maxPathSize == 0)
        return paramErr;
    path[0] = 0;
    std::string text;
    struct stat info;
    if (OSErr err = ItemOfRef(ref, text, info))
        return err;
    if (text.size() + 1 > maxPathSize)
        return pathTooLongErr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2)
{
    std::string path1;
    std::string path2;
    struct stat info1;
    struct stat info2;
    if (OSErr err = ItemOfRef(ref1, path1, info1))
        return err;
    if (OSErr err = ItemOfRef(ref2, path2, info2))
        return err;
    if (info1.st_dev != info2.st_dev)
        return diffVolErr;
    return info1.st_ino == info2.st_ino ? OSErr(noErr) : OSErr(errFSRefsDifferent);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    std::string path;
    struct stat info;
    if (OSErr err = ItemOfRef(ref, path, info))
        return err;
    if (catalogInfo)
        FillCatalogInfo(path, info, whichInfo, catalogInfo);
    if (outName)
    {
        bool converted = path == "/" ? UnicodeFromUTF8(Platform::FilesPrivate::VolumeNameOf("/"), *outName)
                                     : Platform::HFSNameFromPOSIXName(LastComponent(path), *outName);
        if (!converted)
            outName->length = 0;
    }
    if (fsSpec)
        MakeSpec(path, info, fsSpec);
    if (parentRef)
    {
        std::memset(parentRef, 0, sizeof *parentRef);
        struct stat parentInfo;
        std::string parent = ParentPath(path);
        if (path != "/" && lstat(parent.c_str(), &parentInfo) == 0)
            MakeRef(parent, parentInfo, parentRef);
    }
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo)
{
    if (!catalogInfo)
        return paramErr;
    if (whichInfo & ~FSCatalogInfoBitmap(kFSCatInfoSettableInfo))
        return errFSBadInfoBitmap;
    std::string path;
    struct stat info;
    if (OSErr err = ItemOfRef(ref, path, info))
        return err;
    bool link = S_ISLNK(info.st_mode);
    if ((whichInfo & kFSCatInfoPermissions) && !link)
    {
        FSPermissionInfo permissions;
        std::memcpy(&permissions, catalogInfo->permissions, sizeof permissions);
        mode_t mode = permissions.mode & 07777;
        if (mode != (info.st_mode & 07777))
        {
            if (chmod(path.c_str(), mode) != 0)
                return ResultFromErrno(errno);
            info.st_mode = (info.st_mode & ~mode_t(07777)) | mode;
        }
    }
    FileInfo finder;
    std::memcpy(&finder, catalogInfo->finderInfo, sizeof finder);
    if ((whichInfo & kFSCatInfoFinderInfo) && S_ISREG(info.st_mode))
    {
        if (OSErr err = WriteCode(path, kTypeAttribute, finder.fileType))
            return err;
        if (OSErr err = WriteCode(path, kCreatorAttribute, finder.fileCreator))
            return err;
    }
    // The lock follows whichever of the two flags asks for a change.
    bool locked = IsLocked(info);
    if ((whichInfo & kFSCatInfoNodeFlags) &&
        bool(catalogInfo->nodeFlags & kFSNodeLockedMask) != IsLocked(info))
        locked = !IsLocked(info);
    if ((whichInfo & kFSCatInfoFinderInfo) && bool(finder.finderFlags & kNameLocked) != IsLocked(info))
        locked = !IsLocked(info);
    if (OSErr err = SetLocked(path, info, locked))
        return err;
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate))
    {
        struct timespec times[2];
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_nsec = UTIME_OMIT;
        if (whichInfo & kFSCatInfoAccessDate)
        {
            times[0].tv_sec = time_t(Platform::UnixSecondsFromUTCDateTime(catalogInfo->accessDate));
            times[0].tv_nsec = NanosecondsOfFraction(catalogInfo->accessDate.fraction);
        }
        if (whichInfo & kFSCatInfoContentMod)
        {
            times[1].tv_sec = time_t(Platform::UnixSecondsFromUTCDateTime(catalogInfo->contentModDate));
            times[1].tv_nsec = NanosecondsOfFraction(catalogInfo->contentModDate.fraction);
        }
        if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return ResultFromErrno(errno);
    }
    return noErr;
}

OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (!spec)
        return paramErr;
    std::memset(spec, 0, sizeof *spec);
    std::string name = fileName ? std::string(reinterpret_cast<const char*>(fileName + 1), fileName[0]) : "";
    if (name.find('\0') != std::string::npos)
        return bdNamErr;
    std::string folder;
    std::vector<std::string> components;
    bool fullPath = !name.empty() && name[0] != ':' && name.find(':') != std::string::npos;
    if (fullPath)
    {
        std::string posix;
        if (!Platform::POSIXPathFromHFSPath(name, posix))
            return nsvErr;
        while (posix.size() > 1 && posix.back() == '/')
            posix.pop_back();
        folder = posix == "/" ? "/" : ParentPath(posix);
        if (posix != "/")
            components.push_back(LastComponent(posix));
        // The full path's folders must exist as they are named.
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return dirNFErr;
    }
    else
    {
        if (!FolderPathForID(vRefNum, UInt32(dirID), folder))
            return dirID == 0 || UInt32(dirID) == fsRtDirID ? nsvErr : dirNFErr;
        std::string rest = !name.empty() && name[0] == ':' ? name.substr(1) : name;
        size_t start = 0;
        while (start < rest.size())
        {
            size_t end = rest.find(':', start);
            if (end == std::string::npos)
                end = rest.size();
            std::string component = rest.substr(start, end - start);
            if (component.empty())
                folder = ParentPath(folder);
            else if (end < rest.size())
            {
                // A folder on the way: it must exist.
                std::string next = JoinPath(folder, SwapColonsAndSlashes(component));
                struct stat info;
                if (lstat(next.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                    return dirNFErr;
                folder = next;
            }
            else
                components.push_back(component);
            start = end + 1;
        }
        for (std::string& component : components)
            component = SwapColonsAndSlashes(component);
    }
    struct stat folderInfo;
    if (lstat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        return dirNFErr;
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved))
        return dirNFErr;
    folder = resolved;
    if (components.empty())
    {
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0)
            return ResultFromErrno(errno);
        MakeSpec(folder, info, spec);
        return noErr;
    }
    std::string leaf = components.back();
    if (!IsUsableName(leaf))
        return bdNamErr;
    std::string path = JoinPath(folder, leaf);
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 ||
        (PathOfShortenedName(folder, leaf, path) && lstat(path.c_str(), &info) == 0))
    {
        MakeSpec(path, info, spec);
        return noErr;
    }
    if (leaf.size() > 63)
        return bdNamErr;
    // A missing item: the FSSpec names it in its folder.
    spec->vRefNum = VolumeRefForDevice(folderInfo.st_dev, folder);
    struct stat resolvedInfo;
    if (lstat(folder.c_str(), &resolvedInfo) != 0)
        return dirNFErr;
    spec->parID = SInt32(NodeIDForPath(folder, resolvedInfo));
    ToPascal(leaf, spec->name, 63);
    return fnfErr;
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref)
{
    if (!spec || !ref)
        return paramErr;
    std::string name(reinterpret_cast<const char*>(spec->name + 1), std::min<size_t>(spec->name[0], 63));
    std::string path;
    if (UInt32(spec->parID) == fsRtParID)
    {
        // The root folder of the volume, named by the volume's name.
        if (!FolderPathForID(spec->vRefNum, fsRtDirID, path))
            return nsvErr;
    }
    else
    {
        std::string folder;
        if (!FolderPathForID(spec->vRefNum, UInt32(spec->parID), folder))
            return dirNFErr;
        if (!IsUsableName(name))
            return bdNamErr;
        path = JoinPath(folder, name);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 && !PathOfShortenedName(folder, name, path))
            return fnfErr;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    MakeRef(path, info, ref);
    return noErr;
}

// ---------------------------------------------------------------------------
// Creating, renaming, deleting

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec)
{
    return CreateItem(parentRef, nameLength, name, false, whichInfo, catalogInfo, newRef, newSpec, nullptr);
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID)
{
    return CreateItem(parentRef, nameLength, name, true, whichInfo, catalogInfo, newRef, newSpec, newDirID);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef)
{
    if (!name && nameLength)
        return paramErr;
    std::string path;
    struct stat info;
    if (OSErr err = ItemOfRef(ref, path, info))
        return err;
    if (path == "/")
        return permErr;
    std::string posixName;
    if (!Platform::POSIXNameFromHFSName(name, nameLength, posixName) || !IsUsableName(posixName))
        return bdNamErr;
    std::string target = JoinPath(ParentPath(path), posixName);
    if (target != path)
    {
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        {
            if (errno != EINVAL && errno != ENOSYS)
                return ResultFromErrno(errno);
            // A file system without the no-replace rename.
            struct stat existing;
            if (lstat(target.c_str(), &existing) == 0)
                return dupFNErr;
            if (rename(path.c_str(), target.c_str()) != 0)
                return ResultFromErrno(errno);
        }
    }
    if (newRef)
    {
        struct stat renamed;
        if (lstat(target.c_str(), &renamed) != 0)
            return ResultFromErrno(errno);
        MakeRef(target, renamed, newRef);
    }
    return noErr;
}

OSErr FSDeleteObject(const FSRef* ref)
{
    std::string path;
    struct stat info;
    if (OSErr err = ItemOfRef(ref, path, info))
        return err;
    int result = S_ISDIR(info.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    if (result != 0)
        return errno == EEXIST ? OSErr(fBsyErr) : ResultFromErrno(errno);
    return noErr;
}

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased)
{
    if (!theRef)
        return paramErr;
    std::string path;
    struct stat info;
    if (OSErr err = ItemOfRef(theRef, path, info))
        return err;
    if (wasAliased)
        *wasAliased = S_ISLNK(info.st_mode);
    if (S_ISLNK(info.st_mode))
    {
        std::string target;
        struct stat targetInfo;
        if (resolveAliasChains)
        {
            char resolved[PATH_MAX];
            if (!realpath(path.c_str(), resolved))
                return ResultFromErrno(errno);
            target = resolved;
            if (lstat(target.c_str(), &targetInfo) != 0)
                return ResultFromErrno(errno);
        }
        else
        {
            char link[PATH_MAX];
            ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
            if (length < 0)
                return ResultFromErrno(errno);
            link[length] = 0;
            std::string text = link[0] == '/' ? std::string(link) : JoinPath(ParentPath(path), link);
            if (OSErr err = CanonicalItemPath(text, target, targetInfo))
                return err;
        }
        MakeRef(target, targetInfo, theRef);
        info = targetInfo;
    }
    if (targetIsFolder)
        *targetIsFolder = S_ISDIR(info.st_mode);
    return noErr;
}

// ---------------------------------------------------------------------------
// Listing folders

struct OpaqueFSIterator
{
    DIR* folder = nullptr;
    std::string path;
    struct timespec modified
    {
    };
};

OSErr FSOpenIterator(const FSRef* container, OptionBits iteratorFlags, FSIterator* iterator)
{
    if (!iterator)
        return paramErr;
    *iterator = nullptr;
    if (iteratorFlags != kFSIterateFlat)
        return errFSBadIteratorFlags;
    std::string path;
    if (OSErr err = FolderOfRef(container, path))
        return err;
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return ResultFromErrno(errno);
    struct stat info;
    if (fstat(dirfd(folder), &info) != 0)
    {
        int error = errno;
        closedir(folder);
        return ResultFromErrno(error);
    }
    auto* made = new OpaqueFSIterator;
    made->folder = folder;
    made->path = path;
    made->modified = info.st_mtim;
    *iterator = made;
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    if (!iterator)
        return paramErr;
    closedir(iterator->folder);
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo,
                           FSCatalogInfo* catalogInfos, FSRef* refs, FSSpec* specs, HFSUniStr255* names)
{
    if (!iterator || !actualObjects)
        return paramErr;
    *actualObjects = 0;
    if (maximumObjects == 0)
        return errFSBadItemCount;
    if (containerChanged)
    {
        struct stat info;
        *containerChanged = fstat(dirfd(iterator->folder), &info) == 0 &&
                            (info.st_mtim.tv_sec != iterator->modified.tv_sec ||
                             info.st_mtim.tv_nsec != iterator->modified.tv_nsec);
    }
    ItemCount count = 0;
    while (count < maximumObjects)
    {
        errno = 0;
        struct dirent* entry = readdir(iterator->folder);
        if (!entry)
        {
            if (errno != 0)
                return ResultFromErrno(errno);
            *actualObjects = count;
            return errFSNoMoreItems;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        std::string path = JoinPath(iterator->path, entry->d_name);
        struct stat info;
        if (lstat(path.c_str(), &info) != 0)
        {
            if (errno == ENOENT)
                continue; // removed since the folder was read
            return ResultFromErrno(errno);
        }
        if (refs)
            MakeRef(path, info, &refs[count]);
        if (catalogInfos)
            FillCatalogInfo(path, info, whichInfo, &catalogInfos[count]);
        if (specs)
            MakeSpec(path, info, &specs[count]);
        if (names && !Platform::HFSNameFromPOSIXName(entry->d_name, names[count]))
            names[count].length = 0;
        ++count;
        *actualObjects = count;
    }
    return noErr;
}

OSStatus FNNotify(const FSRef*, FNMessage, OptionBits)
{
    return noErr;
}

OSErr GetUTCDateTime(UTCDateTime* utcDateTime, OptionBits)
{
    if (!utcDateTime)
        return paramErr;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *utcDateTime = Platform::UTCDateTimeFromUnix(now.tv_sec, uint32_t(now.tv_nsec));
    return noErr;
}

// ---------------------------------------------------------------------------
// Special folders

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (!foundRef)
        return paramErr;
    std::string path = SpecialFolderPath(vRefNum, folderType);
    if (path.empty())
        return fnfErr;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
    {
        if (!createFolder)
            return fnfErr;
        if (OSErr err = MakeFolders(path))
            return err;
    }
    return FSPathMakeRef(reinterpret_cast<const UInt8*>((path + "/").c_str()), foundRef, nullptr);
}
