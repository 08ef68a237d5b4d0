#include "ProcessManager.h"

#include "Platform/Files/FileManager.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
// The processes whose executable this user may read, by id.
bool ExecutableOf(pid_t pid, std::string& path)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    char target[PATH_MAX];
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = 0;
    path = target;
    return true;
}

bool IsOurs(pid_t pid)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%d", int(pid));
    struct stat info;
    return stat(folder, &info) == 0 && info.st_uid == geteuid();
}
} // namespace

OSErr GetNextProcess(ProcessSerialNumber* process)
{
    if (!process)
        return paramErr;
    unsigned long after = process->highLongOfPSN == 0 ? process->lowLongOfPSN : ULONG_MAX;
    DIR* proc = opendir("/proc");
    if (!proc)
        return procNotFound;
    unsigned long next = 0;
    while (struct dirent* entry = readdir(proc))
    {
        char* end = nullptr;
        unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (*end || pid == 0 || pid <= after || (next && pid >= next))
            continue;
        std::string executable;
        if (IsOurs(pid_t(pid)) && ExecutableOf(pid_t(pid), executable))
            next = pid;
    }
    closedir(proc);
    if (!next)
        return procNotFound;
    process->highLongOfPSN = 0;
    process->lowLongOfPSN = UInt32(next);
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info)
{
    if (!process || !info || info->processInfoLength != 60)
        return paramErr;
    pid_t pid = pid_t(process->lowLongOfPSN);
    std::string executable;
    if (process->highLongOfPSN != 0 || pid <= 0 || !IsOurs(pid) || !ExecutableOf(pid, executable))
        return procNotFound;
    if (info->processName)
    {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/comm", int(pid));
        std::string name;
        std::getline(std::ifstream(path), name);
        size_t length = std::min<size_t>(name.size(), 31);
        info->processName[0] = UInt8(length);
        std::memcpy(info->processName + 1, name.data(), length);
    }
    info->processNumber = *process;
    info->processType = FOUR_CHAR_CODE("APPL");
    info->processSignature = 0;
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = ProcessSerialNumber{0, 0};
    info->processLaunchDate = 0;
    info->processActiveTime = 0;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(executable.c_str()), &ref, nullptr) == noErr)
    {
        FSCatalogInfo catalog;
        if (FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog, nullptr, info->processAppSpec, nullptr) ==
            noErr)
        {
            FileInfo finder;
            std::memcpy(&finder, catalog.finderInfo, sizeof finder);
            info->processSignature = finder.fileCreator;
        }
    }
    return noErr;
}

OSErr FindRunningAppBySignature(OSType signature, ProcessSerialNumber* process)
{
    if (!process)
        return paramErr;
    ProcessSerialNumber walk{0, kNoProcess};
    while (GetNextProcess(&walk) == noErr)
    {
        ProcessInfoRec info{};
        info.processInfoLength = 60;
        if (GetProcessInformation(&walk, &info) == noErr && info.processSignature == signature)
        {
            *process = walk;
            return noErr;
        }
    }
    return procNotFound;
}
