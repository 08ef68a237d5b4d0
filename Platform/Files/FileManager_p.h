// What the sources of the file layer share among themselves.
#pragma once

#include "FileManager.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace Platform::FilesPrivate
{
// The item a path names (see FSPathMakeRef): its canonical path and lstat.
OSErr CanonicalItemPath(const std::string& path, std::string& canonical, struct stat& info);
// The path of a reference; false for a reference that names nothing.
bool PathFromRef(const FSRef* ref, std::string& path);
void MakeRef(const std::string& canonicalPath, const struct stat& info, FSRef* ref);

// The path of the folder a volume and folder id name; false when unknown.
bool FolderPathForID(FSVolumeRefNum volume, UInt32 dirID, std::string& path);
// The number a device goes by, and back; samplePath is any item on it.
FSVolumeRefNum VolumeRefForDevice(dev_t device, const std::string& samplePath);
bool DeviceForVolumeRef(FSVolumeRefNum volume, dev_t& device, std::string& samplePath);
// The folder at the top of the file system that holds path.
std::string MountPointOf(const std::string& path);

// Parent folder of a canonical path ("/" for "/" and top-level items).
std::string ParentPath(const std::string& canonicalPath);
std::string LastComponent(const std::string& canonicalPath);
std::string JoinPath(const std::string& folder, const std::string& name);

// UTF-8 text as at most 255 UTF-16 units, without any ':' and '/' trading.
bool UnicodeFromUTF8(const std::string& text, HFSUniStr255& out);
std::string CurrentUserName();
} // namespace Platform::FilesPrivate
