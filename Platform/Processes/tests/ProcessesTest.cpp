#include "Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

using namespace Platform;

TEST(Processes, AuxiliaryExecutablesAreFoundBesideOurOwn)
{
    std::string folder = ExecutableDirectory();
    ASSERT_FALSE(folder.empty());
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    const char* name = std::strrchr(self, '/') + 1;
    EXPECT_EQ(AuxiliaryExecutablePath(name), std::string(self));
    EXPECT_EQ(AuxiliaryExecutablePath("NoSuchProgramHere"), "");
    EXPECT_EQ(AuxiliaryExecutablePath("../bin/sh"), "");
    EXPECT_EQ(AuxiliaryExecutablePath(""), "");
    EXPECT_EQ(AuxiliaryExecutablePath("CMakeFiles"), "") << "a folder is no executable";
}

TEST(Processes, LaunchedProgramsAreWaitedForAndCollected)
{
    pid_t pid = LaunchProcess("/bin/true", {"TAVRIN_EXAMPLE=1"});
    ASSERT_GT(pid, 0);
    int status = WaitForProcessExit(pid, 20000);
    ASSERT_GE(status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(WaitForProcessExit(pid, 0), -2) << "collected already";
    EXPECT_EQ(LaunchProcess("/no/such/program", {}), -1);
}

TEST(Processes, AChildThatWillNotEndIsKilled)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        for (;;)
            pause();
    }
    EXPECT_EQ(WaitForProcessExit(pid, 0), -1) << "still running";
    EndProcess(pid, 0);
    EXPECT_EQ(WaitForProcessExit(pid, 0), -2);
    EndProcess(pid, 0); // harmless once collected
}

TEST(Processes, ProgramsGetTheirArgumentsAsGiven)
{
    EXPECT_EQ(ExecutablePath().substr(0, ExecutableDirectory().size() + 1), ExecutableDirectory() + "/");
    // The argument reaches the program as one word: no shell reads it.
    pid_t pid = LaunchProgram("sh", {"sh", "-c", "test \"$1\" = 'a b;$(x)'", "sh", "a b;$(x)"});
    ASSERT_GT(pid, 0);
    int status = WaitForProcessExit(pid, 20000);
    ASSERT_GE(status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(LaunchProgram("no-such-program-3c9d", {"no-such-program-3c9d"}), -1);
    EXPECT_EQ(LaunchProgram("true", {}), -1);
}

TEST(Processes, ChildrenLeftToThemselvesAreCollected)
{
    pid_t pid = LaunchProgram("true", {"true"});
    ASSERT_GT(pid, 0);
    CollectWhenEnded(pid);
    // Wait for the child's end without collecting it ourselves...
    siginfo_t info{};
    int waited;
    do
        waited = waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    while (waited != 0 && errno == EINTR);
    // ...then the collector takes it, and it is no child of ours any more.
    bool collected = waited != 0 && errno == ECHILD;
    for (long tries = 0; !collected && tries < 100000000; ++tries)
    {
        info = siginfo_t{};
        collected = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
        std::this_thread::yield();
    }
    EXPECT_TRUE(collected);
}
