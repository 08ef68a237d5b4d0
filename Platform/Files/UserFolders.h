// Where the program keeps its per-user files on Linux, in place of the
// platform's special folders: the XDG base folders, and the program's own
// folders in them. Every folder made here is private to the user (mode 0700)
// and is refused when someone else owns it or may write into it.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <string>

namespace Platform
{
// The XDG base folders. Each answers an absolute path without a trailing
// "/", from its environment variable when that holds an absolute path
// (relative ones are ignored, as the XDG rules say) and from its default
// otherwise; empty when neither is known. Nothing is created.
//
// $HOME, else the password database's home folder of this user.
std::string UserHomeFolder();
// $XDG_DATA_HOME, default ~/.local/share: application support and content.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, default ~/.config: preferences.
std::string XdgConfigHome();
// $XDG_CACHE_HOME, default ~/.cache: caches and the tile swap file.
std::string XdgCacheHome();
// $XDG_RUNTIME_DIR, default the temporary folder: sockets.
std::string XdgRuntimeDir();
// $TMPDIR, default /tmp.
std::string TemporaryFolder();
// The first of $XDG_CONFIG_DIRS (default /etc/xdg) and of $XDG_DATA_DIRS
// (default /usr/local/share): the machine-wide folders.
std::string XdgSystemConfigFolder();
std::string XdgSystemDataFolder();

// The name of the program's own folder inside each of them.
constexpr const char* kApplicationFolderName = "Tavrin";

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
