#include "Processes.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace Platform
{
std::string ExecutablePath()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return std::string();
    path[n] = 0;
    return path;
}

std::string ExecutableDirectory()
{
    std::string path = ExecutablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string AuxiliaryExecutablePath(const char* name)
{
    std::string folder = ExecutableDirectory();
    if (folder.empty() || !name || !name[0] || std::strchr(name, '/'))
        return std::string();
    std::string path = folder + "/" + name;
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
        return std::string();
    return path;
}

pid_t LaunchProcess(const std::string& path, const std::vector<std::string>& extraEnvironment)
{
    // Everything the child needs is built before it exists.
    std::vector<std::string> entries(extraEnvironment);
    for (char** e = environ; e && *e; ++e)
    {
        const char* equals = std::strchr(*e, '=');
        size_t nameLength = equals ? size_t(equals - *e) + 1 : std::strlen(*e);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            if (extra.compare(0, nameLength, *e, nameLength) == 0)
                replaced = true;
        if (!replaced)
            entries.emplace_back(*e);
    }
    std::vector<char*> environment;
    for (std::string& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    char* noArguments[] = {nullptr};

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    if (posix_spawn_file_actions_init(&actions) != 0)
    {
        posix_spawnattr_destroy(&attributes);
        return -1;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, noArguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result == 0 ? pid : -1;
}

pid_t LaunchProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty() || arguments.empty())
        return -1;
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    if (posix_spawn_file_actions_init(&actions) != 0)
    {
        posix_spawnattr_destroy(&attributes);
        return -1;
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = -1;
    int result = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result == 0 ? pid : -1;
}

void CollectWhenEnded(pid_t pid)
{
    if (pid <= 0)
        return;
    std::thread([pid] { WaitForProcessExit(pid, -1); }).detach();
}

int WaitForProcessExit(pid_t pid, int timeoutMs)
{
    if (pid <= 0)
        return -1;
    int status = 0;
    pid_t r;
    do
        r = waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid)
        return status;
    if (r < 0)
        return -2;
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0)
    {
        pollfd entry{fd, POLLIN, 0};
        int ready;
        do
            ready = poll(&entry, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        close(fd);
        if (ready <= 0)
            return -1;
        return waitpid(pid, &status, 0) == pid ? status : -1;
    }
    // Without process descriptors: look every 10 ms.
    for (int waited = 0;; waited += 10)
    {
        r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0)
            return -2;
        if (waited >= timeoutMs)
            return -1;
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void EndProcess(pid_t pid, int graceMs)
{
    if (pid <= 0)
        return;
    // Only a child still running is killed: a collected one's pid may
    // belong to another process by now.
    if (WaitForProcessExit(pid, graceMs) != -1)
        return;
    kill(pid, SIGKILL);
    WaitForProcessExit(pid, -1);
}
} // namespace Platform
