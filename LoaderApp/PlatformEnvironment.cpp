#include "PlatformEnvironment.h"

#include "ZkCore/TZkStringUTF8.h"

#include <mutex>

namespace Halvane::Tavrin
{
namespace
{
// The map's entries never move, so references handed out stay valid while
// other keys are added; the lock only keeps two first lookups apart.
std::mutex gEnvironmentMutex;
std::map<std::string, std::string> g_appEnv;
} // namespace

void setPlatformEnviroment(const std::map<std::string, std::string>& environment)
{
    std::lock_guard<std::mutex> lock(gEnvironmentMutex);
    if (&environment == &g_appEnv)
        return;
    g_appEnv = environment;
}

std::string& getEnvVariable(const std::string& key)
{
    std::lock_guard<std::mutex> lock(gEnvironmentMutex);
    return g_appEnv[key];
}

std::wstring getEnvVariableW(const std::string& key)
{
    std::string value = getEnvVariable(key);
    return std::wstring(TZkStringUTF8(value));
}
} // namespace Halvane::Tavrin
