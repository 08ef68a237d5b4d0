// Starting and ending helper programs: the auxiliary executables that ship
// beside the application's own, launched with fork and exec.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform
{
// The running executable (from /proc/self/exe), or empty.
std::string ExecutablePath();
// The folder of the running executable, or empty.
std::string ExecutableDirectory();

// The executable `name` beside the running one; empty when there is no such
// executable file.
std::string AuxiliaryExecutablePath(const char* name);

// Starts the program with an empty argument vector and this process's
// environment plus `extraEnvironment` ("NAME=value" entries, which win over
// inherited ones of the same name). The child gets default signal handling,
// an empty signal mask and only descriptors 0 to 2. -1 when it cannot start.
pid_t LaunchProcess(const std::string& path, const std::vector<std::string>& extraEnvironment);

// Starts a program with an argument vector (arguments[0] is the program's
// name; a program without '/' is looked for along PATH) and this process's
// environment. No shell is involved. The same hygiene as LaunchProcess.
// -1 when it cannot start (also when the program does not exist).
pid_t LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);

// Collects the child in the background once it ends, so a program started
// and left to itself leaves no zombie.
void CollectWhenEnded(pid_t pid);

// Waits at most timeoutMs (-1: no limit) for a child to end and collects it.
// Its wait status; -1 while it still runs; -2 when it is no child of ours
// (or was collected already).
int WaitForProcessExit(pid_t pid, int timeoutMs);

// Gives a child graceMs to end by itself, then kills it; always collects it.
void EndProcess(pid_t pid, int graceMs);
} // namespace Platform
