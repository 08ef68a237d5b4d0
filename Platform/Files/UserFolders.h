// Where the program keeps its per-user files on Linux, in place of the
// platform's special folders. Every folder made here is private to the user
// (mode 0700) and is refused when someone else owns it or may write into it.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

namespace Platform
{
// The user's cache folder for the program: $XDG_CACHE_HOME/Tavrin, or
// ~/.cache/Tavrin when the variable is unset or not an absolute path.
// Created when missing.
OSErr UserCacheFolder(std::string& path);

// The temporary-items folder of a volume: the volume is a mount point given
// as an absolute path, or a volume name looked up under /media/<user>,
// /run/media/<user> and /mnt. Gives nsvErr for no such volume, or one that
// lives in memory (its files would take the memory they are meant to free).
OSErr VolumeTemporaryFolder(const std::string& volume, std::string& path);

// Creates path and its missing parents (mode 0700) and checks that the
// folder belongs to this user and nobody else may write into it.
OSErr EnsurePrivateFolder(const std::string& path);

// True when the folder lies on a file system kept in memory (tmpfs, ramfs).
bool IsMemoryBackedFolder(const std::string& path);
} // namespace Platform
