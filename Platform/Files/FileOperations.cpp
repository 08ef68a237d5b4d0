#include "FileOperations.h"

#include "FileManager_p.h"
#include "PosixFile.h"
#include "UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Platform::FilesPrivate;

namespace Platform
{
namespace
{
std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The absolute path of an item, its folder resolved and its own name kept.
OSErr ItemPath(const std::string& path, std::string& item, struct stat& info)
{
    std::string trimmed = WithoutTrailingSlashes(path);
    if (trimmed.empty())
        return fnfErr;
    std::string leaf = LastComponent(trimmed);
    if (leaf == "." || leaf == "..")
        return paramErr;
    std::string folder = trimmed == "/" ? "/" : ParentPath(trimmed);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved))
        return ResultFromErrno(errno);
    item = trimmed == "/" ? "/" : JoinPath(resolved, leaf);
    if (lstat(item.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    return noErr;
}

// Removes name in the folder parent (a descriptor) and all it holds;
// answers the first errno met, 0 when all went.
int RemoveTreeAt(int parent, const char* name)
{
    struct stat info;
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(parent, name, 0) == 0 ? 0 : errno;
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* folder = fdopendir(fd);
    if (!folder)
    {
        int error = errno;
        close(fd);
        return error;
    }
    // Read the names first: the listing is not reliable while it changes.
    std::vector<std::string> names;
    int firstError = 0;
    errno = 0;
    while (struct dirent* entry = readdir(folder))
    {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
        errno = 0;
    }
    if (errno != 0)
        firstError = errno;
    for (const std::string& child : names)
    {
        int error = RemoveTreeAt(dirfd(folder), child.c_str());
        if (error && !firstError)
            firstError = error;
    }
    closedir(folder);
    if (unlinkat(parent, name, AT_REMOVEDIR) != 0 && !firstError)
        firstError = errno;
    return firstError;
}

bool IsPrivateFolderOfUser(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

OSErr MakePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return ResultFromErrno(errno);
    return IsPrivateFolderOfUser(path) ? noErr : permErr;
}

OSErr MakeFolderPath(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return ResultFromErrno(errno);
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return dirNFErr;
    return noErr;
}

dev_t DeviceOfNearestFolder(std::string path)
{
    struct stat info;
    while (stat(path.c_str(), &info) != 0)
    {
        if (path == "/" || path.empty())
            return dev_t(-1);
        path = ParentPath(path);
    }
    return info.st_dev;
}

// The Trash for an item on another file system than the home Trash.
OSErr TopDirectoryTrash(const std::string& topDirectory, std::string& trash)
{
    std::string uid = std::to_string(geteuid());
    std::string shared = JoinPath(topDirectory, ".Trash");
    struct stat info;
    // The shared Trash counts only as a real folder with the sticky bit.
    if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX))
    {
        std::string own = JoinPath(shared, uid);
        if (MakePrivateFolder(own) == noErr)
        {
            trash = own;
            return noErr;
        }
    }
    std::string own = JoinPath(topDirectory, ".Trash-" + uid);
    if (OSErr err = MakePrivateFolder(own))
        return err;
    trash = own;
    return noErr;
}

std::string Utf8Cut(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

OSErr WriteWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return ResultFromErrno(errno);
        }
        done += size_t(written);
    }
    return noErr;
}
} // namespace

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool IsPlainFile(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsLinkToOtherThanFile(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    return stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode);
}

OSErr MoveFileReplacing(const std::string& from, const std::string& to)
{
    if (!IsPlainFile(from))
        return notAFileErr;
    std::string target;
    bool exists = false;
    struct stat existing;
    if (OSErr err = ReplacementTarget(to, target, exists, existing))
        return err;
    if (IsSameFile(from, target))
        return noErr;
    if (rename(from.c_str(), target.c_str()) != 0)
        return ResultFromErrno(errno);
    return noErr;
}

OSErr CopySymbolicLink(const std::string& from, const std::string& to)
{
    struct stat info;
    if (lstat(from.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    if (!S_ISLNK(info.st_mode))
        return paramErr;
    std::vector<char> text(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    ssize_t length;
    // The link may change between lstat and readlink: read until it fits.
    while ((length = readlink(from.c_str(), text.data(), text.size())) >= ssize_t(text.size()))
        text.resize(text.size() * 2);
    if (length < 0)
        return ResultFromErrno(errno);
    text[size_t(length)] = 0;

    std::string destination = WithoutTrailingSlashes(to);
    if (destination.empty() || destination == "/")
        return paramErr;
    std::string folder = ParentPath(destination);
    // A new link beside the destination, renamed over it.
    static std::atomic<unsigned> counter{0};
    for (unsigned attempt = 0; attempt < 100; ++attempt)
    {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::string temporary =
            JoinPath(folder, ".tavrin-link-" + std::to_string(getpid()) + "-" + std::to_string(now.tv_nsec) +
                                 "-" + std::to_string(counter++));
        if (symlink(text.data(), temporary.c_str()) != 0)
        {
            if (errno == EEXIST)
                continue;
            return ResultFromErrno(errno);
        }
        if (rename(temporary.c_str(), destination.c_str()) != 0)
        {
            int error = errno;
            unlink(temporary.c_str());
            return ResultFromErrno(error);
        }
        return noErr;
    }
    return dupFNErr;
}

OSErr RemoveItem(const std::string& path)
{
    std::string item;
    struct stat info;
    if (OSErr err = ItemPath(path, item, info))
        return err;
    int result = S_ISDIR(info.st_mode) ? rmdir(item.c_str()) : unlink(item.c_str());
    if (result != 0)
        return errno == EEXIST ? OSErr(fBsyErr) : ResultFromErrno(errno);
    return noErr;
}

OSErr RemoveItemRecursively(const std::string& path)
{
    std::string item;
    struct stat info;
    if (OSErr err = ItemPath(path, item, info))
        return err;
    if (item == "/")
        return paramErr;
    std::string folder = ParentPath(item);
    int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return ResultFromErrno(errno);
    int error = RemoveTreeAt(parent, LastComponent(item).c_str());
    close(parent);
    return error ? (error == EEXIST ? OSErr(fBsyErr) : ResultFromErrno(error)) : OSErr(noErr);
}

std::string PercentEncodePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path)
    {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (keep)
            encoded += char(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

std::string TrashInfoContents(const std::string& pathField, std::time_t deletionTime)
{
    struct tm local;
    localtime_r(&deletionTime, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncodePath(pathField) + "\nDeletionDate=" + date + "\n";
}

OSErr MoveItemToTrash(const std::string& path, std::string* trashedPath)
{
    if (trashedPath)
        trashedPath->clear();
    std::string item;
    struct stat info;
    if (OSErr err = ItemPath(path, item, info))
        return err;
    if (item == "/")
        return paramErr;

    std::string dataHome = XdgDataHome();
    if (dataHome.empty())
        return fnfErr;
    std::string homeTrash = JoinPath(dataHome, "Trash");
    std::string trash;
    std::string pathField = item;
    if (DeviceOfNearestFolder(dataHome) == info.st_dev)
    {
        if (OSErr err = MakeFolderPath(homeTrash))
            return err;
        trash = homeTrash;
    }
    else
    {
        std::string top = MountPointOf(ParentPath(item));
        if (OSErr err = TopDirectoryTrash(top, trash))
            return err;
        pathField = top == "/" ? item.substr(1) : item.substr(top.size() + 1);
    }
    // Never move the Trash (or a folder holding it) into itself.
    if (trash == item || trash.compare(0, item.size() + 1, item + "/") == 0)
        return paramErr;

    std::string files = JoinPath(trash, "files");
    std::string infos = JoinPath(trash, "info");
    if (OSErr err = MakePrivateFolder(files))
        return err;
    if (OSErr err = MakePrivateFolder(infos))
        return err;

    std::string contents = TrashInfoContents(pathField, std::time(nullptr));
    std::string name = LastComponent(item);
    for (unsigned number = 1; number < 100000; ++number)
    {
        std::string suffix;
        if (number > 1)
            suffix.append(1, '.').append(std::to_string(number));
        // Room for the suffix and ".trashinfo" within a 255-byte name.
        std::string trashName = Utf8Cut(name, 255 - 10 - suffix.size()) + suffix;
        std::string infoPath = JoinPath(infos, trashName + ".trashinfo");
        // Claiming the info file first reserves the name.
        int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return ResultFromErrno(errno);
        }
        OSErr err = WriteWhole(fd, contents);
        if (close(fd) != 0 && err == noErr)
            err = ResultFromErrno(errno);
        if (err)
        {
            unlink(infoPath.c_str());
            return err;
        }
        std::string target = JoinPath(files, trashName);
        if (renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        {
            int error = errno;
            if (error == EINVAL || error == ENOSYS)
            {
                struct stat existing;
                error = lstat(target.c_str(), &existing) == 0       ? EEXIST
                        : rename(item.c_str(), target.c_str()) == 0 ? 0
                                                                    : errno;
            }
            if (error)
            {
                unlink(infoPath.c_str());
                if (error == EEXIST)
                    continue; // a stale item without its info file
                return ResultFromErrno(error);
            }
        }
        if (trashedPath)
            *trashedPath = target;
        return noErr;
    }
    return dupFNErr;
}
} // namespace Platform
