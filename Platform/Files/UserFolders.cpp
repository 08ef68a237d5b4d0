#include "UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace Platform
{
namespace
{
void TrimTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

// The variable when it holds an absolute path.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    std::string path = value;
    TrimTrailingSlashes(path);
    return path;
}

std::string InHome(const char* relative)
{
    std::string home = UserHomeFolder();
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + relative;
}

// The first absolute entry of a colon-separated list.
std::string FirstOfList(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    std::string list = value && *value ? value : fallback;
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/')
        {
            TrimTrailingSlashes(entry);
            return entry;
        }
        start = end + 1;
    }
    return fallback;
}
} // namespace

std::string UserHomeFolder()
{
    std::string home = AbsoluteVariable("HOME");
    if (!home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
    {
        home = found->pw_dir;
        TrimTrailingSlashes(home);
    }
    return home;
}

std::string XdgDataHome()
{
    std::string path = AbsoluteVariable("XDG_DATA_HOME");
    return path.empty() ? InHome("/.local/share") : path;
}

std::string XdgConfigHome()
{
    std::string path = AbsoluteVariable("XDG_CONFIG_HOME");
    return path.empty() ? InHome("/.config") : path;
}

std::string XdgCacheHome()
{
    std::string path = AbsoluteVariable("XDG_CACHE_HOME");
    return path.empty() ? InHome("/.cache") : path;
}

std::string XdgRuntimeDir()
{
    std::string path = AbsoluteVariable("XDG_RUNTIME_DIR");
    return path.empty() ? TemporaryFolder() : path;
}

std::string TemporaryFolder()
{
    std::string path = AbsoluteVariable("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}

std::string XdgSystemConfigFolder()
{
    return FirstOfList("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::string XdgSystemDataFolder()
{
    return FirstOfList("XDG_DATA_DIRS", "/usr/local/share");
}
} // namespace Platform
