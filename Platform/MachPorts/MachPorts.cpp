#include "MachPorts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// Makes the folder when missing and accepts it only as a real folder owned by
// this user; tightens its mode to 0700 when it is looser.
bool EnsurePrivateDirectory(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    if (ok && (info.st_mode & 077) != 0)
        ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

const char* NonEmptyEnvironment(const char* name)
{
    const char* value = getenv(name);
    return value && value[0] ? value : nullptr;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void RealSleep(double seconds)
{
    timespec pause{};
    pause.tv_sec = time_t(seconds);
    pause.tv_nsec = long((seconds - double(pause.tv_sec)) * 1e9);
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR)
    {
    }
}

// Waits until the socket is ready for `events`; false on time-out or error.
bool WaitReady(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    for (;;)
    {
        int n = poll(&entry, 1, timeoutMs);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

enum class ReadResult
{
    ok,
    closed,
    timedOut,
    failed
};

ReadResult ReadExactly(int fd, uint8_t* destination, uint32_t count, int timeoutMs)
{
    while (count > 0)
    {
        ssize_t n = recv(fd, destination, count, MSG_DONTWAIT);
        if (n > 0)
        {
            destination += n;
            count -= uint32_t(n);
            continue;
        }
        if (n == 0)
            return ReadResult::closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == ECONNRESET ? ReadResult::closed : ReadResult::failed;
        pollfd entry{fd, POLLIN, 0};
        int ready;
        do
            ready = poll(&entry, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return ReadResult::timedOut;
        if (ready < 0)
            return ReadResult::failed;
    }
    return ReadResult::ok;
}

uint32_t HeaderSize(const uint8_t* header)
{
    uint32_t size;
    std::memcpy(&size, header + kMachSizeOffset, sizeof size);
    return size;
}
} // namespace

std::string MachRuntimeDirectory()
{
    std::string folder;
    if (const char* runtime = NonEmptyEnvironment("XDG_RUNTIME_DIR"))
        folder = std::string(runtime) + "/tavrin";
    else
    {
        const char* temporary = NonEmptyEnvironment("TMPDIR");
        folder = std::string(temporary ? temporary : "/tmp") + "/tavrin-" + std::to_string(geteuid());
    }
    if (!EnsurePrivateDirectory(folder))
        return std::string();
    return folder;
}

std::string MachServicePath(const char* serviceName)
{
    if (!serviceName || !serviceName[0] || std::strchr(serviceName, '/') || !std::strcmp(serviceName, ".") ||
        !std::strcmp(serviceName, ".."))
        return std::string();
    std::string folder = MachRuntimeDirectory();
    if (folder.empty())
        return folder;
    std::string path = folder + "/" + serviceName;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return std::string();
    return path;
}

MachServicePort::~MachServicePort()
{
    Close();
}

bool MachServicePort::CheckIn(const char* serviceName)
{
    Close();
    std::string servicePath = MachServicePath(serviceName);
    sockaddr_un address;
    if (!FillAddress(servicePath, address))
        return false;

    // Whoever holds the lock owns the name; the lock goes with the process,
    // so a server that died leaves the name free for the next one.
    std::string lockPath = servicePath + ".lock";
    lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        close(lockFd);
        lockFd = -1;
        return false;
    }

    struct stat info
    {
    };
    if (lstat(servicePath.c_str(), &info) == 0)
    {
        // A socket left by a dead server is ours to replace; anything else
        // at that name is not.
        if (!S_ISSOCK(info.st_mode) || unlink(servicePath.c_str()) != 0)
        {
            Close();
            return false;
        }
    }

    listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        Close();
        return false;
    }
    path = servicePath;
    if (listen(listenFd, 16) != 0)
    {
        Close();
        return false;
    }
    return true;
}

int MachServicePort::AcceptConnection(uid_t uid)
{
    if (listenFd < 0)
        return -1;
    int fd;
    do
        fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (!MachPeerIsUser(fd, uid))
    {
        close(fd);
        return -1;
    }
    return fd;
}

void MachServicePort::Close()
{
    if (listenFd >= 0)
    {
        close(listenFd);
        listenFd = -1;
        if (!path.empty())
            unlink(path.c_str());
    }
    path.clear();
    // The lock file stays: removing it could let two servers lock two files
    // of one name.
    if (lockFd >= 0)
    {
        close(lockFd);
        lockFd = -1;
    }
}

bool MachPeerIsUser(int fd, uid_t uid)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == uid;
}

pid_t MachPeerProcess(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials ||
        credentials.pid <= 0)
        return -1;
    return credentials.pid;
}

int MachLookUpService(const char* serviceName, const MachLookUpOptions& options)
{
    std::string servicePath = MachServicePath(serviceName);
    sockaddr_un address;
    if (!FillAddress(servicePath, address))
        return -1;
    void (*pause)(double) = options.sleep ? options.sleep : RealSleep;
    double waited = 0;
    for (;;)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        int result;
        do
            result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        while (result != 0 && errno == EINTR);
        // The runtime folder is private, but the answer must still come from
        // a process of this user.
        if (result == 0 && MachPeerIsUser(fd, geteuid()))
            return fd;
        close(fd);
        if (waited >= options.timeoutSeconds || !(options.retrySeconds > 0))
            return -1;
        if (options.keepWaiting && !options.keepWaiting(options.context))
            return -1;
        pause(options.retrySeconds);
        waited += options.retrySeconds;
    }
}

bool MachSendMessage(int fd, const void* message, uint32_t size, int timeoutMs)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    while (size > 0)
    {
        ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            bytes += n;
            size -= uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (!WaitReady(fd, POLLOUT, timeoutMs))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

int64_t MachSendAvailable(int fd, const void* message, uint32_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    uint32_t sent = 0;
    while (sent < size)
    {
        ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            sent += uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        return -1;
    }
    return sent;
}

MachReceiveResult MachReceiveMessage(int fd, void* buffer, uint32_t capacity, uint32_t& size, int timeoutMs)
{
    size = 0;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (capacity < kMachHeaderBytes)
        return MachReceiveResult::failed;
    auto translate = [](ReadResult r)
    {
        switch (r)
        {
        case ReadResult::closed:
            return MachReceiveResult::closed;
        case ReadResult::timedOut:
            return MachReceiveResult::timedOut;
        default:
            return MachReceiveResult::failed;
        }
    };
    ReadResult r = ReadExactly(fd, bytes, kMachHeaderBytes, timeoutMs);
    if (r != ReadResult::ok)
        return translate(r);
    uint32_t total = HeaderSize(bytes);
    if (total < kMachHeaderBytes)
        return MachReceiveResult::failed;
    size = total;
    if (total <= capacity)
    {
        r = ReadExactly(fd, bytes + kMachHeaderBytes, total - kMachHeaderBytes, timeoutMs);
        return r == ReadResult::ok ? MachReceiveResult::received : translate(r);
    }
    // Too large for the buffer: read it through and drop it, so that the
    // stream stays in step.
    uint32_t left = total - kMachHeaderBytes;
    while (left > 0)
    {
        uint32_t part = left < capacity ? left : capacity;
        r = ReadExactly(fd, bytes, part, timeoutMs);
        if (r != ReadResult::ok)
            return translate(r);
        left -= part;
    }
    return MachReceiveResult::discarded;
}

MachMessageReader::Status MachMessageReader::ReadAvailable(int fd, uint8_t* buffer, uint32_t capacity)
{
    if (capacity < kMachHeaderBytes)
        return Status::failed;
    for (;;)
    {
        uint8_t* destination;
        uint32_t wanted;
        if (received < kMachHeaderBytes)
        {
            destination = buffer + received;
            wanted = kMachHeaderBytes - received;
        }
        else if (messageSize > capacity)
        {
            destination = buffer;
            wanted = messageSize - received < capacity ? messageSize - received : capacity;
        }
        else
        {
            destination = buffer + received;
            wanted = messageSize - received;
        }

        if (wanted > 0)
        {
            ssize_t n = recv(fd, destination, wanted, MSG_DONTWAIT);
            if (n == 0)
                return Status::closed;
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return Status::partial;
                return errno == ECONNRESET ? Status::closed : Status::failed;
            }
            bool headerWasIn = received >= kMachHeaderBytes;
            received += uint32_t(n);
            if (!headerWasIn && received == kMachHeaderBytes)
            {
                messageSize = HeaderSize(buffer);
                if (messageSize < kMachHeaderBytes)
                {
                    received = 0;
                    return Status::failed;
                }
            }
        }

        if (received >= kMachHeaderBytes && received == messageSize)
        {
            received = 0;
            return messageSize > capacity ? Status::discarded : Status::received;
        }
    }
}
} // namespace Platform
