#include "UserFolders.h"

#include "PosixFile.h"

#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Platform
{
namespace
{
std::string UserName()
{
    if (struct passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    return {};
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void TrimTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}
// The variable when it holds an absolute path.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string path = value;
    TrimTrailingSlashes(path);
    return path;
}

std::string InHome(const char* relative)
{
    std::string home = UserHomeFolder();
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + relative;
}

// The first absolute entry of a colon-separated list.
std::string FirstOfList(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    std::string list = value && *value ? value : fallback;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
        {
            TrimTrailingSlashes(entry);
            return entry;
        }
        start = end + 1;
    }
    return fallback;
}
} // namespace

std::string UserHomeFolder()
{
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
    {
        home = found->pw_dir;
        TrimTrailingSlashes(home);
    }
    return home;
}

std::string XdgDataHome()
{
    std::string path = AbsoluteVariable("XDG_DATA_HOME");
    return path.empty() ? InHome("/.local/share") : path;
}

std::string XdgConfigHome()
{
    std::string path = AbsoluteVariable("XDG_CONFIG_HOME");
    return path.empty() ? InHome("/.config") : path;
}

std::string XdgCacheHome()
{
    std::string path = AbsoluteVariable("XDG_CACHE_HOME");
    return path.empty() ? InHome("/.cache") : path;
}

std::string XdgRuntimeDir()
{
    std::string path = AbsoluteVariable("XDG_RUNTIME_DIR");
    return path.empty() ? TemporaryFolder() : path;
}

std::string TemporaryFolder()
{
    std::string path = AbsoluteVariable("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}

std::string XdgSystemConfigFolder()
{
    return FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::string XdgSystemDataFolder()
{
    return FirstOfList("XDG_DATA_DIRS", "/usr/local/share");
}
OSErr EnsurePrivateFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return bdNamErr;
    // Make each missing component; existing parents are left as they are.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return ResultFromErrno(errno);
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return dirNFErr;
    if (info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return permErr;
    return noErr;
}

OSErr UserCacheFolder(std::string& path)
{
    path.clear();
    std::string base = XdgCacheHome();
    if (base.empty())
        return fnfErr;
    std::string folder = (base == "/" ? std::string() : base) + "/" + kApplicationFolderName;
    if (OSErr err = EnsurePrivateFolder(folder))
        return err;
    path = folder;
    return noErr;
}

bool IsMemoryBackedFolder(const std::string& path)
{
    struct statfs info;
    if (statfs(path.c_str(), &info) != 0)
        return false;
    return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

OSErr VolumeTemporaryFolder(const std::string& volume, std::string& path)
{
    path.clear();
    if (volume.empty() || volume.find('\0') != std::string::npos)
        return nsvErr;
    std::string root;
    if (volume[0] == '/')
        root = volume;
    else
    {
        if (volume.find('/') != std::string::npos || volume == "." || volume == "..")
            return nsvErr;
        std::string user = UserName();
        const std::string candidates[] = {user.empty() ? std::string() : "/media/" + user + "/" + volume,
                                          user.empty() ? std::string() : "/run/media/" + user + "/" + volume,
                                          "/mnt/" + volume};
        for (const std::string& candidate : candidates)
            if (!candidate.empty() && IsFolder(candidate))
            {
                root = candidate;
                break;
            }
    }
    TrimTrailingSlashes(root);
    if (root.empty() || !IsFolder(root) || IsMemoryBackedFolder(root))
        return nsvErr;
    std::string folder = (root == "/" ? std::string() : root) + "/.Tavrin-" + std::to_string(geteuid());
    if (OSErr err = EnsurePrivateFolder(folder))
        return err;
    path = folder;
    return noErr;
}
} // namespace Platform
