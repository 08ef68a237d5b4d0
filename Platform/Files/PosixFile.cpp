#include "PosixFile.h"

#include "FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <ctime>
#include <utility>

namespace Platform
{
OSErr ResultFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return noErr;
    case ENOENT:
        return fnfErr;
    case EEXIST:
    case ELOOP:
        return dupFNErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return wPrErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return dskFulErr;
    case ENOTDIR:
        return dirNFErr;
    case EISDIR:
        return notAFileErr;
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return fBsyErr;
    case EXDEV:
        return badMovErr;
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return nsvErr;
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case ENOTCONN:
        return volOffLinErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case EBADF:
        return fnOpnErr;
    case EINVAL:
        return paramErr;
    case ENOMEM:
        return memFullErr;
    default:
        return ioErr;
    }
}

PosixFile::~PosixFile()
{
    Close();
}

PosixFile::PosixFile(PosixFile&& other) noexcept : descriptor(std::exchange(other.descriptor, -1)) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept
{
    if (this != &other)
    {
        Close();
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

OSErr PosixFile::CreateExclusive(const std::string& path)
{
    Close();
    if (path.empty())
        return bdNamErr;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return ResultFromErrno(errno);
    descriptor = fd;
    return noErr;
}

OSErr PosixFile::OpenExisting(const std::string& path, bool writable)
{
    Close();
    if (path.empty())
        return bdNamErr;
    int fd = open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return ResultFromErrno(errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return permErr; // a folder or a device is not a file
    }
    descriptor = fd;
    return noErr;
}

OSErr PosixFile::Duplicate(PosixFile& out) const
{
    out.Close();
    if (descriptor < 0)
        return fnOpnErr;
    int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return ResultFromErrno(errno);
    out.descriptor = fd;
    return noErr;
}

void PosixFile::Close()
{
    if (descriptor >= 0)
    {
        close(descriptor);
        descriptor = -1;
    }
}

OSErr PosixFile::ReadAt(void* buffer, size_t bytes, uint64_t offset) const
{
    if (descriptor < 0)
        return fnOpnErr;
    auto* p = static_cast<char*>(buffer);
    while (bytes > 0)
    {
        ssize_t n = pread(descriptor, p, bytes, off_t(offset));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return ResultFromErrno(errno);
        }
        if (n == 0)
            return eofErr;
        p += n;
        bytes -= size_t(n);
        offset += uint64_t(n);
    }
    return noErr;
}

OSErr PosixFile::WriteAt(const void* buffer, size_t bytes, uint64_t offset) const
{
    if (descriptor < 0)
        return fnOpnErr;
    auto* p = static_cast<const char*>(buffer);
    while (bytes > 0)
    {
        ssize_t n = pwrite(descriptor, p, bytes, off_t(offset));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return ResultFromErrno(errno);
        }
        if (n == 0)
            return ioErr;
        p += n;
        bytes -= size_t(n);
        offset += uint64_t(n);
    }
    return noErr;
}

OSErr PosixFile::Allocate(uint64_t offset, uint64_t bytes) const
{
    if (descriptor < 0)
        return fnOpnErr;
    if (bytes == 0)
        return noErr;
    int error;
    do
        error = posix_fallocate(descriptor, off_t(offset), off_t(bytes));
    while (error == EINTR);
    return ResultFromErrno(error);
}

OSErr PosixFile::GetSize(uint64_t& bytes) const
{
    bytes = 0;
    if (descriptor < 0)
        return fnOpnErr;
    struct stat info;
    if (fstat(descriptor, &info) != 0)
        return ResultFromErrno(errno);
    bytes = uint64_t(info.st_size);
    return noErr;
}

bool PosixFile::TryLockExclusive() const
{
    if (descriptor < 0)
        return false;
    int result;
    do
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

OSErr DeleteFile(const std::string& path)
{
    if (path.empty())
        return bdNamErr;
    return unlink(path.c_str()) == 0 ? OSErr(noErr) : ResultFromErrno(errno);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && lstat(path.c_str(), &info) == 0;
}

int OpenRegularFile(const std::string& path, int access, bool& notRegular)
{
    notRegular = false;
    int descriptor = open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return -1;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        notRegular = true;
        return -1;
    }
    int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        int error = errno;
        close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}
} // namespace Platform

namespace Platform
{
int DeleteAbandonedFiles(const std::string& folder, const std::string& suffix, int64_t minimumAgeSeconds)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int deleted = 0;
    const time_t now = time(nullptr);
    while (struct dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string path = folder + "/" + name;
        PosixFile file;
        if (file.OpenExisting(path, false) != noErr)
            continue;
        struct stat info;
        if (fstat(file.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // A file younger than that may belong to a process that is just
        // about to lock it.
        if (int64_t(now) - int64_t(info.st_mtime) < minimumAgeSeconds)
            continue;
        if (!file.TryLockExclusive())
            continue;
        // Still the same file under that name?
        struct stat current;
        if (lstat(path.c_str(), &current) != 0 || current.st_ino != info.st_ino ||
            current.st_dev != info.st_dev)
            continue;
        if (unlink(path.c_str()) == 0)
            ++deleted;
    }
    closedir(dir);
    return deleted;
}
} // namespace Platform

namespace Platform
{
namespace
{
// The process's umask without changing it (umask() can only set it).
mode_t CurrentUmask()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[256];
        while (std::fgets(line, sizeof line, status))
        {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1)
            {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

void CopyUserAttributes(const std::string& from, int to)
{
    ssize_t length = listxattr(from.c_str(), nullptr, 0);
    if (length <= 0)
        return;
    std::string names(static_cast<size_t>(length), '\0');
    length = listxattr(from.c_str(), names.data(), names.size());
    if (length <= 0)
        return;
    names.resize(static_cast<size_t>(length));
    for (size_t pos = 0; pos < names.size();)
    {
        std::string name = names.c_str() + pos;
        pos += name.size() + 1;
        if (name.rfind("user.", 0) != 0)
            continue;
        ssize_t size = getxattr(from.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            continue;
        std::string value(static_cast<size_t>(size), '\0');
        size = getxattr(from.c_str(), name.c_str(), value.data(), value.size());
        if (size < 0)
            continue;
        fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0);
    }
}

OSErr WriteWhole(int descriptor, const void* bytes, size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        ssize_t written = write(descriptor, next, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return ResultFromErrno(errno);
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return noErr;
}
} // namespace

OSErr ReplacementTarget(const std::string& path, std::string& target, bool& exists, struct stat& existing)
{
    if (path.empty() || path.back() == '/')
        return paramErr;
    target = path;
    exists = lstat(path.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode))
    {
        // Replace the file the link names, not the link itself.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
        {
            target = resolved;
            exists = stat(target.c_str(), &existing) == 0;
        }
        else
        {
            exists = false;
        }
    }
    if (exists && !S_ISREG(existing.st_mode))
    {
        if (S_ISDIR(existing.st_mode))
            return notAFileErr;
        return paramErr;
    }
    return noErr;
}

FileReplacement::~FileReplacement()
{
    Abandon();
}

void FileReplacement::Abandon()
{
    if (descriptor >= 0)
    {
        close(descriptor);
        unlink(temporary.c_str());
    }
    descriptor = -1;
    target.clear();
    folder.clear();
    temporary.clear();
}

OSErr FileReplacement::Begin(const std::string& path)
{
    Abandon();
    struct stat existing;
    bool exists = false;
    std::string resolved;
    if (OSErr err = ReplacementTarget(path, resolved, exists, existing))
        return err;

    std::string parent = ".";
    size_t slash = resolved.rfind('/');
    if (slash != std::string::npos)
        parent = slash == 0 ? "/" : resolved.substr(0, slash);

    // A short name of its own, so a target name near the length limit
    // still leaves room for it.
    std::string made = (parent == "/" ? std::string() : parent) + "/.tavrin-save-XXXXXX";
    int fd = mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        return ResultFromErrno(errno);
    descriptor = fd;
    target = resolved;
    folder = parent;
    temporary = made;

    mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (exists)
    {
        // Owner and attributes (type and creator codes live there) belong to
        // the file, not to this version of its contents. Both are best
        // effort: only root may give a file away.
        if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0)
        {
            // Not allowed: the new version is ours, as any new file is.
        }
        CopyUserAttributes(target, descriptor);
    }
    if (fchmod(descriptor, mode) != 0)
    {
        OSErr err = ResultFromErrno(errno);
        Abandon();
        return err;
    }
    return noErr;
}

OSErr FileReplacement::Write(const void* bytes, size_t size)
{
    if (descriptor < 0)
        return rfNumErr;
    return WriteWhole(descriptor, bytes, size);
}

OSErr FileReplacement::Commit()
{
    if (descriptor < 0)
        return rfNumErr;
    OSErr result = noErr;
    if (fsync(descriptor) != 0)
        result = ResultFromErrno(errno);
    int fd = descriptor;
    descriptor = -1;
    if (close(fd) != 0 && result == noErr)
        result = ResultFromErrno(errno);
    if (result == noErr && rename(temporary.c_str(), target.c_str()) != 0)
        result = ResultFromErrno(errno);
    if (result != noErr)
    {
        unlink(temporary.c_str());
        Abandon();
        return result;
    }
    // The new name must reach the disk too; a folder that can't be synced
    // (some file systems refuse) still holds the complete new file.
    int folderDescriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0)
    {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    Abandon();
    return noErr;
}

OSErr ReplaceFileContents(const std::string& path, const void* bytes, size_t size)
{
    FileReplacement replacement;
    if (OSErr err = replacement.Begin(path))
        return err;
    if (OSErr err = replacement.Write(bytes, size))
        return err;
    return replacement.Commit();
}
} // namespace Platform
