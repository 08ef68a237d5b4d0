#include "Platform/Files/tests/FileSizeLimit.h"
#include "Platform/Files/tests/TestFolder.h"
#include "Platform/ProcessSetup/ProcessSetup.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace
{
// Writes 4096 bytes to a new file, block after block as a save does: 0 when
// a write failed with EFBIG, 1 when all went, 2 on any other failure. The
// first write past the limit stops short at it; the next one meets it.
int WritePastTheLimit(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 2;
    std::string block(4096, 'x');
    size_t done = 0;
    int result = 1;
    while (done < block.size())
    {
        ssize_t written = write(fd, block.data() + done, block.size() - done);
        if (written < 0)
        {
            result = errno == EFBIG ? 0 : 2;
            break;
        }
        done += size_t(written);
    }
    close(fd);
    return result;
}

void DefaultSignal(int number)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}
} // namespace

TEST(ProcessSetup, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    TestFolder folder;
    std::string path = folder / "big";
    int status = RunInChildWithFileSizeLimit(1024,
                                             [&]
                                             {
                                                 DefaultSignal(SIGXFSZ);
                                                 Platform::PrepareProcess();
                                                 Platform::PrepareProcess(); // twice is harmless
                                                 return WritePastTheLimit(path);
                                             });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessSetup, WithoutItTheSignalEndsTheProcess)
{
    // What the call prevents: the kernel's default for SIGXFSZ.
    TestFolder folder;
    std::string path = folder / "big";
    int status = RunInChildWithFileSizeLimit(1024,
                                             [&]
                                             {
                                                 DefaultSignal(SIGXFSZ);
                                                 return WritePastTheLimit(path);
                                             });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}

TEST(ProcessSetup, TestProgramsArePreparedBeforeTheirTestsRun)
{
    struct sigaction current
    {
    };
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}
