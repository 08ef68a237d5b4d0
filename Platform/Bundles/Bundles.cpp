#include "Bundles.h"

#include "Platform/Processes/Processes.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex gFolderMutex;
std::string gResourcesFolder;

constexpr const char kLprojSuffix[] = ".lproj";
constexpr size_t kLprojSuffixLength = sizeof kLprojSuffix - 1;

// The names the platform gave localisation folders before it used
// language codes.
struct LegacyName
{
    const char* code;
    const char* name;
};
constexpr LegacyName kLegacyNames[] = {
    {"en", "English"},    {"fr", "French"},    {"de", "German"},    {"ja", "Japanese"},
    {"it", "Italian"},    {"es", "Spanish"},   {"nl", "Dutch"},     {"sv", "Swedish"},
    {"da", "Danish"},     {"nb", "Norwegian"}, {"no", "Norwegian"}, {"fi", "Finnish"},
    {"pt", "Portuguese"}, {"ru", "Russian"},   {"pl", "Polish"},    {"ko", "Korean"},
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return Lower(a) == Lower(b);
}

// "pt_BR.UTF-8@euro" -> language "pt", region "BR".
void SplitPreference(const std::string& preference, std::string& language, std::string& region)
{
    std::string tag = preference.substr(0, preference.find_first_of(".@"));
    size_t separator = tag.find_first_of("_-");
    language = Lower(tag.substr(0, separator));
    region = separator == std::string::npos ? std::string() : tag.substr(separator + 1);
}

std::string LanguageOf(const std::string& localization)
{
    return Lower(localization.substr(0, localization.find_first_of("_-")));
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

const std::string* FindOffered(const std::vector<std::string>& offered, const std::string& wanted)
{
    for (const std::string& name : offered)
        if (SameIgnoringCase(name, wanted))
            return &name;
    return nullptr;
}

const std::string* BestMatch(const std::vector<std::string>& offered, const std::string& preference)
{
    std::string language, region;
    SplitPreference(preference, language, region);
    if (language.empty())
        return nullptr;
    if (!region.empty())
    {
        if (const std::string* hit = FindOffered(offered, language + "_" + region))
            return hit;
        if (const std::string* hit = FindOffered(offered, language + "-" + region))
            return hit;
    }
    if (const std::string* hit = FindOffered(offered, language))
        return hit;
    for (const LegacyName& legacy : kLegacyNames)
        if (language == legacy.code)
            if (const std::string* hit = FindOffered(offered, legacy.name))
                return hit;
    // Any regional form of the language ("zh" finds "zh_TW").
    for (const std::string& name : offered)
        if (LanguageOf(name) == language)
            return &name;
    return nullptr;
}
} // namespace

std::string BundleResourcesFolder()
{
    {
        std::lock_guard<std::mutex> lock(gFolderMutex);
        if (!gResourcesFolder.empty())
            return gResourcesFolder;
    }
    std::string folder = ExecutableDirectory();
    return folder.empty() ? folder : folder + "/share";
}

void SetBundleResourcesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gResourcesFolder = folder;
    while (gResourcesFolder.size() > 1 && gResourcesFolder.back() == '/')
        gResourcesFolder.pop_back();
}

std::vector<std::string> BundleLocalizations()
{
    std::vector<std::string> names;
    std::string folder = BundleResourcesFolder();
    if (folder.empty())
        return names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (struct dirent* entry = readdir(dir))
    {
        size_t length = std::strlen(entry->d_name);
        if (length <= kLprojSuffixLength ||
            std::strcmp(entry->d_name + length - kLprojSuffixLength, kLprojSuffix))
            continue;
        struct stat info;
        std::string path = folder + "/" + entry->d_name;
        if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            names.emplace_back(entry->d_name, length - kLprojSuffixLength);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> UserLanguagePreferences()
{
    std::vector<std::string> preferences;
    auto add = [&preferences](const std::string& value)
    {
        if (value.empty() || value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0)
            return;
        preferences.push_back(value);
    };
    if (const char* list = std::getenv("LANGUAGE"))
    {
        std::string text = list;
        size_t start = 0;
        while (start <= text.size())
        {
            size_t colon = text.find(':', start);
            if (colon == std::string::npos)
                colon = text.size();
            add(text.substr(start, colon - start));
            start = colon + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && value[0])
        {
            add(value);
            break;
        }
    }
    return preferences;
}

std::vector<std::string> PreferredLocalizations(const std::vector<std::string>& offered,
                                                const std::vector<std::string>& preferences)
{
    std::vector<std::string> picked;
    for (const std::string& preference : preferences)
        if (const std::string* hit = BestMatch(offered, preference))
            if (std::find(picked.begin(), picked.end(), *hit) == picked.end())
                picked.push_back(*hit);
    if (!picked.empty() || offered.empty())
        return picked;
    if (const std::string* hit = FindOffered(offered, "en"))
        picked.push_back(*hit);
    else if (const std::string* hit = FindOffered(offered, "English"))
        picked.push_back(*hit);
    else
        picked.push_back(offered.front());
    return picked;
}

std::vector<std::string> BundlePreferredLocalizations()
{
    return PreferredLocalizations(BundleLocalizations(), UserLanguagePreferences());
}

std::string BundleResourcePath(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::string();
    std::string folder = BundleResourcesFolder();
    if (folder.empty())
        return std::string();
    std::vector<std::string> offered = BundleLocalizations();
    std::vector<std::string> search = PreferredLocalizations(offered, UserLanguagePreferences());
    // The development localisation backs up the user's own.
    for (const char* development : {"en", "English"})
        if (const std::string* hit = FindOffered(offered, development))
        {
            if (std::find(search.begin(), search.end(), *hit) == search.end())
                search.push_back(*hit);
            break;
        }
    for (const std::string& localization : search)
    {
        std::string path = folder + "/" + localization + kLprojSuffix + "/" + name;
        if (Exists(path))
            return path;
    }
    std::string path = folder + "/" + name;
    return Exists(path) ? path : std::string();
}
} // namespace Platform

namespace Platform
{
bool LoadBundleExecutable(const std::string& bundleFolder, LoadedBundle& bundle, std::string& error)
{
    bundle = LoadedBundle{};
    error.clear();
    struct stat info;
    if (stat(bundleFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    std::string folder = bundleFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string name = folder.substr(folder.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    std::string executable = folder + "/" + name;
    // RTLD_LOCAL: two bundles never see each other's symbols.
    void* library = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* description = dlerror();
        error = description ? description : "";
        return false;
    }
    bundle.library = library;
    return true;
}

void* BundleFunction(const LoadedBundle& bundle, const char* name)
{
    if (!bundle.library || !name)
        return nullptr;
    return dlsym(bundle.library, name);
}

void UnloadBundle(LoadedBundle& bundle)
{
    if (bundle.library)
        dlclose(bundle.library);
    bundle.library = nullptr;
}

std::string ExecutableFolder()
{
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return {};
    path.resize(size_t(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace Platform
