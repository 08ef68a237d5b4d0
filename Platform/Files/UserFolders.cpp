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
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (struct passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return entry->pw_dir;
    return {};
}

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
} // namespace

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
    std::string base;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        base = cache;
    else
    {
        std::string home = HomeFolder();
        if (home.empty())
            return fnfErr;
        base = home + "/.cache";
    }
    TrimTrailingSlashes(base);
    std::string folder = base + "/Tavrin";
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
