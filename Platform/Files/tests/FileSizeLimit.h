// Tests: lowers the largest file this process may write for as long as the
// object lives, so that writing fails with EFBIG as on a full disk, even for
// root, whom folder permissions don't stop.
#pragma once

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = mOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        signal(SIGXFSZ, mOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit mOld;
    sighandler_t mOldHandler;
};

// Runs body in a forked child under a file-size limit of bytes and returns
// the child's wait status; body's result is its exit code. SIGXFSZ is left
// as the test program set it up, so a child that the signal ends shows a
// program that would die on a full file system. No core file is written.
template <class Body> int RunInChildWithFileSizeLimit(rlim_t bytes, Body body)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(125);
        _exit(body());
    }
    int status = -1;
    if (pid > 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    return status;
}
