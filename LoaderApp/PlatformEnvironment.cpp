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

std::map<std::string, std::string> loaderEnvironment()
{
    return {
        {"TAVRIN_REGISTRY_KEY", "SOFTWARE\\Halvane\\Tavrin\\13.0"},
        {"FullProductName", "Halvane(R) Tavrin(TM) 13"},
        {"ShortProductName", "Tavrin 13"},
        {"SimpleProductName", "Halvane Tavrin 13"},
        {"MenuProductName", "Halvane Tavrin 13"},
        {"GeneralProductName", "Tavrin"},
        {"kResourceFolder", "Resources\\13.0\\"},
        {"FileVersionStr", "13.0.1.1111"},
        {"ResourcesVersion", "13.0"},
        {"MajorVersionStr", "13"},
        {"CopyrightYearStr", "2013"},
        {"MacBundleIdentifier", "com.halvane.Tavrin13"},
        {"DAXO_PRODUCT_ID", "TVRN"},
        {"DAXO_DTA_FILENAME", "TVRN"},
        {"DAXO_DEFAULT_LANG", "EN"},
        {"DAXO_RESOURCE_FILENAME", "Daxo.rsrc"},
    };
}
} // namespace Halvane::Tavrin
