// Where the program keeps its per-user files on Linux, in place of the
// platform's special folders: the XDG base folders. Each answers an absolute
// path without a trailing "/", from its environment variable when that holds
// an absolute path (relative ones are ignored, as the XDG rules say) and
// from its default otherwise; empty when neither is known. Nothing is
// created here.
#pragma once

#include <string>

namespace Platform
{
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
} // namespace Platform
