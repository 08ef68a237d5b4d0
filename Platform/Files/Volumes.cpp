#include "Volumes.h"

#include "FileManager_p.h"
#include "PosixFile.h"

#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace Platform::FilesPrivate;
using Platform::ResultFromErrno;

namespace Platform
{
namespace
{
std::mutex gMountTableLock;
std::string gMountTablePath; // empty: the process's own

std::string MountTablePath()
{
    std::lock_guard<std::mutex> guard(gMountTableLock);
    return gMountTablePath.empty() ? std::string("/proc/self/mounts") : gMountTablePath;
}

std::string DecodeField(const std::string& field)
{
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size() + 0 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7')
        {
            decoded += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        }
        else
            decoded += field[i];
    }
    return decoded;
}

std::string ReadMountTableText()
{
    // A missing or unreadable table reads as an empty one.
    std::ifstream file(MountTablePath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<MountEntry> ReadMountTable()
{
    return ParseMountTable(ReadMountTableText());
}

std::string UserName()
{
    return CurrentUserName();
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<MountedVolume> VolumeList()
{
    return VolumesFromMountTable(ReadMountTableText());
}

// The file-system type mounted on a device; the last mount wins, as it hides
// the ones before it.
std::string TypeOfDevice(dev_t device, const std::string& mountPoint)
{
    std::string type;
    for (const MountEntry& entry : ReadMountTable())
    {
        struct stat info;
        if (entry.mountPoint == mountPoint && stat(entry.mountPoint.c_str(), &info) == 0 &&
            info.st_dev == device)
            type = entry.type;
    }
    return type;
}

bool HardwareLocked(dev_t device)
{
    char path[64];
    std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/ro", major(device), minor(device));
    std::ifstream file(path);
    int value = 0;
    return file >> value && value == 1;
}

void VolumeNameToUnicode(const std::string& name, HFSUniStr255& out)
{
    // A volume name is no file name: no ':' and '/' trading here.
    if (!UnicodeFromUTF8(name, out))
        out.length = 0;
}
} // namespace

std::vector<MountEntry> ParseMountTable(const std::string& text)
{
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        MountEntry entry;
        if (!(fields >> entry.source >> entry.mountPoint >> entry.type))
            continue;
        fields >> entry.options;
        entry.source = DecodeField(entry.source);
        entry.mountPoint = DecodeField(entry.mountPoint);
        entry.type = DecodeField(entry.type);
        entry.options = DecodeField(entry.options);
        entries.push_back(entry);
    }
    return entries;
}

std::vector<MountedVolume> VolumesFromMountTable(const std::string& text)
{
    std::vector<MountedVolume> volumes;
    std::vector<MountEntry> entries = ParseMountTable(text);
    // The root folder is a volume whatever the table says: a chroot or a
    // container may list no "/" at all, or list it with a type of its own.
    struct stat root;
    if (stat("/", &root) == 0)
    {
        std::string type;
        for (const MountEntry& entry : entries)
            if (entry.mountPoint == "/")
                type = entry.type; // the last mount hides those before it
        volumes.push_back({"/", type, root.st_dev});
    }
    for (const MountEntry& entry : entries)
    {
        if (entry.mountPoint == "/" || !IsVolumeFileSystemType(entry.type))
            continue;
        struct stat info;
        if (stat(entry.mountPoint.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        bool seen = false;
        for (const MountedVolume& volume : volumes)
            seen = seen || volume.device == info.st_dev;
        if (!seen)
            volumes.push_back({entry.mountPoint, entry.type, info.st_dev});
    }
    return volumes;
}

bool IsVolumeFileSystemType(const std::string& type)
{
    static const char* const kNotVolumes[] = {
        "proc",      "sysfs",      "devtmpfs",      "devpts",      "tmpfs",           "ramfs",      "cgroup",
        "cgroup2",   "securityfs", "debugfs",       "tracefs",     "pstore",          "bpf",        "mqueue",
        "hugetlbfs", "configfs",   "fusectl",       "binfmt_misc", "autofs",          "rpc_pipefs", "nsfs",
        "efivarfs",  "selinuxfs",  "squashfs",      "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs", "none",
        "sockfs",    "pipefs",     "overlayfs-meta"};
    if (type.empty())
        return false;
    for (const char* name : kNotVolumes)
        if (type == name)
            return false;
    return true;
}

bool IsExternalFileSystemType(const std::string& type)
{
    static const char* const kExternal[] = {"nfs",  "nfs4",  "cifs",     "smb3",      "smbfs",
                                            "9p",   "afs",   "ceph",     "glusterfs", "davfs",
                                            "fuse", "sshfs", "virtiofs", "ncpfs",     "coda"};
    if (type.compare(0, 5, "fuse.") == 0 || type.compare(0, 8, "fuseblk.") == 0)
        return true;
    for (const char* name : kExternal)
        if (type == name)
            return true;
    return false;
}

std::string VolumeNameForMountPoint(const std::string& mountPoint, const std::string& userName)
{
    std::string parent = FilesPrivate::ParentPath(mountPoint);
    bool named =
        parent == "/media" || parent == "/mnt" ||
        (!userName.empty() && (parent == "/media/" + userName || parent == "/run/media/" + userName));
    return named && mountPoint != parent ? FilesPrivate::LastComponent(mountPoint) : mountPoint;
}

std::string MountPointForVolumeName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return {};
    if (name[0] == '/')
        return IsFolder(name) ? name : std::string();
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    std::string user = UserName();
    std::vector<std::string> candidates;
    if (!user.empty())
    {
        candidates.push_back("/media/" + user + "/" + name);
        candidates.push_back("/run/media/" + user + "/" + name);
    }
    candidates.push_back("/media/" + name);
    candidates.push_back("/mnt/" + name);
    for (const std::string& candidate : candidates)
        if (IsFolder(candidate))
            return candidate;
    return {};
}

void FillVolumeSizes(uint64_t blockSize, uint64_t totalBlocks, uint64_t freeBlocks, FSVolumeInfo& info)
{
    info.blockSize = UInt32(std::min<uint64_t>(blockSize, UINT32_MAX));
    info.totalBlocks = UInt32(std::min<uint64_t>(totalBlocks, UINT32_MAX));
    info.freeBlocks = UInt32(std::min<uint64_t>(freeBlocks, UINT32_MAX));
    info.totalBytes = blockSize * totalBlocks;
    info.freeBytes = blockSize * freeBlocks;
}

void SetMountTablePathForTesting(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gMountTableLock);
    gMountTablePath = path;
}
} // namespace Platform

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory)
{
    using namespace Platform;
    std::string mountPoint;
    std::string type;
    dev_t device;
    if (volumeIndex > 0)
    {
        std::vector<MountedVolume> volumes = VolumeList();
        if (volumeIndex > volumes.size())
            return nsvErr;
        const MountedVolume& found = volumes[volumeIndex - 1];
        mountPoint = found.mountPoint;
        type = found.type;
        device = found.device;
    }
    else
    {
        std::string sample;
        if (!DeviceForVolumeRef(volume, device, sample))
            return nsvErr;
        struct stat sampleInfo;
        if (lstat(sample.c_str(), &sampleInfo) == 0 && sampleInfo.st_dev == device)
            mountPoint = MountPointOf(sample);
        else
            for (const MountedVolume& candidate : VolumeList())
                if (candidate.device == device)
                    mountPoint = candidate.mountPoint;
        if (mountPoint.empty())
            return nsvErr;
        type = TypeOfDevice(device, mountPoint);
    }
    struct stat rootInfo;
    if (lstat(mountPoint.c_str(), &rootInfo) != 0)
        return ResultFromErrno(errno);
    FSVolumeRefNum number = VolumeRefForDevice(device, mountPoint);
    if (actualVolume)
        *actualVolume = number;
    if (info)
    {
        std::memset(info, 0, sizeof *info);
        if (whichInfo & (kFSVolInfoSizes | kFSVolInfoBlocks | kFSVolInfoFlags))
        {
            struct statvfs sizes;
            if (statvfs(mountPoint.c_str(), &sizes) != 0)
                return ResultFromErrno(errno);
            uint64_t blockSize = sizes.f_frsize ? sizes.f_frsize : sizes.f_bsize;
            FillVolumeSizes(blockSize, sizes.f_blocks, sizes.f_bavail, *info);
            if (sizes.f_flag & ST_RDONLY)
                info->flags |= kFSVolFlagSoftwareLockedMask;
            if (HardwareLocked(device))
                info->flags |= kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask;
        }
        info->signature = kHFSPlusSigWord;
        info->filesystemID = IsExternalFileSystemType(type) ? 1 : 0;
    }
    if (volumeName)
        VolumeNameToUnicode(VolumeNameForMountPoint(mountPoint, UserName()), *volumeName);
    if (rootDirectory)
        MakeRef(mountPoint, rootInfo, rootDirectory);
    return noErr;
}
