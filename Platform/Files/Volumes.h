// The mounted volumes behind FSGetVolumeInfo: the mount table, which of its
// file systems count as volumes, and the names volumes go by.
#pragma once

#include "FileManager.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace Platform
{
struct MountEntry
{
    std::string source;
    std::string mountPoint;
    std::string type;
    std::string options;
};

// The lines of a mount table (/proc/self/mounts form), with the octal
// escapes of its fields (\040 for a space...) decoded. Lines with fewer than
// three fields are left out.
std::vector<MountEntry> ParseMountTable(const std::string& text);

struct MountedVolume
{
    std::string mountPoint;
    std::string type;
    dev_t device;
};

// The volumes of a mount table's text, one per device: the root folder's
// first, always (also when the table lists no "/", or is empty), then the
// table's other file systems that hold files, in its order, each at its
// first mount point that is a folder here.
std::vector<MountedVolume> VolumesFromMountTable(const std::string& text);

// File systems that hold the user's files: not the kernel's pseudo file
// systems, not those kept in memory, not packed system images.
bool IsVolumeFileSystemType(const std::string& type);
// Network file systems and file systems in user space.
bool IsExternalFileSystemType(const std::string& type);

// The name of the volume mounted at mountPoint (see HFSPathFromPOSIXPath),
// and the mount point of a name; empty when no folder has that name.
std::string VolumeNameForMountPoint(const std::string& mountPoint, const std::string& userName);
std::string MountPointForVolumeName(const std::string& name);

// Fills the sizes of a volume from its block size and block counts; the
// byte counts are taken in 64 bits.
void FillVolumeSizes(uint64_t blockSize, uint64_t totalBlocks, uint64_t freeBlocks, FSVolumeInfo& info);

// Tests read another mount table; an empty path restores /proc/self/mounts.
void SetMountTablePathForTesting(const std::string& path);
} // namespace Platform
