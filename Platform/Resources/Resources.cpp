#include "Resources.h"

#include "Platform/Memory/Memory.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Key = std::pair<ResType, ResID>;

struct ResourceMap
{
    std::mutex lock;
    std::map<Key, std::vector<char>> application;
    // Handles handed out and not yet released, of both sources.
    std::map<Key, Handle> loaded;
};

ResourceMap& TheMap()
{
    static ResourceMap* map = new ResourceMap;
    return *map;
}

thread_local OSErr gResError = noErr;

constexpr ResType kStringType = 0x53545220; // 'STR '
constexpr ResID kOwnerNameID = -16096;

// The owner's name as a Pascal string: the full name of the password
// database, else the login name.
bool OwnerName(std::vector<char>& bytes)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    std::string name = found->pw_gecos ? found->pw_gecos : "";
    name = name.substr(0, name.find(','));
    if (name.empty() && found->pw_name)
        name = found->pw_name;
    if (name.empty())
        return false;
    // Cut within 255 bytes, never inside a character.
    size_t length = std::min<size_t>(name.size(), 255);
    while (length < name.size() && length > 0 && (uint8_t(name[length]) & 0xC0) == 0x80)
        --length;
    bytes.assign(1, char(length));
    bytes.insert(bytes.end(), name.begin(), name.begin() + long(length));
    return true;
}

bool SystemResource(ResType type, ResID id, std::vector<char>& bytes)
{
    if (type == kStringType && id == kOwnerNameID)
        return OwnerName(bytes);
    return false;
}

Handle Load(ResType type, ResID id, bool withSystem)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    Key key{type, id};
    auto loaded = map.loaded.find(key);
    std::vector<char> bytes;
    auto own = map.application.find(key);
    bool isApplication = own != map.application.end();
    if (loaded != map.loaded.end() && (isApplication || withSystem))
    {
        gResError = noErr;
        return loaded->second;
    }
    if (isApplication)
        bytes = own->second;
    else if (!withSystem || !SystemResource(type, id, bytes))
    {
        gResError = resNotFound;
        return nullptr;
    }
    Handle handle = NewHandle(Size(bytes.size()));
    if (!handle)
    {
        gResError = memFullErr;
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    map.loaded[key] = handle;
    gResError = noErr;
    return handle;
}
} // namespace

Handle GetResource(ResType type, ResID id)
{
    return Load(type, id, true);
}

Handle Get1Resource(ResType type, ResID id)
{
    return Load(type, id, false);
}

void ReleaseResource(Handle resource)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    for (auto it = map.loaded.begin(); it != map.loaded.end(); ++it)
        if (it->second == resource)
        {
            DisposeHandle(resource);
            map.loaded.erase(it);
            gResError = noErr;
            return;
        }
    gResError = resNotFound;
}

namespace
{
// The stored bytes of the resource behind a handle; the map is locked.
bool StoredBytes(ResourceMap& map, Handle resource, std::vector<char>& bytes)
{
    if (!resource)
        return false;
    for (const auto& [key, handle] : map.loaded)
        if (handle == resource)
        {
            auto own = map.application.find(key);
            if (own != map.application.end())
            {
                bytes = own->second;
                return true;
            }
            return SystemResource(key.first, key.second, bytes);
        }
    return false;
}
} // namespace

void LoadResource(Handle resource)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    std::vector<char> bytes;
    if (!StoredBytes(map, resource, bytes))
    {
        gResError = resNotFound;
        return;
    }
    if (*resource)
    {
        gResError = noErr;
        return;
    }
    ReallocateHandle(resource, Size(bytes.size()));
    if (!*resource)
    {
        gResError = memFullErr;
        return;
    }
    if (!bytes.empty())
        std::memcpy(*resource, bytes.data(), bytes.size());
    gResError = noErr;
}

long GetResourceSizeOnDisk(Handle resource)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    std::vector<char> bytes;
    if (!StoredBytes(map, resource, bytes))
    {
        gResError = resNotFound;
        return -1;
    }
    gResError = noErr;
    return long(bytes.size());
}

OSErr ResError()
{
    return gResError;
}

StringHandle GetString(SInt16 id)
{
    return reinterpret_cast<StringHandle>(GetResource(kStringType, id));
}

namespace Platform
{
void SetApplicationResource(ResType type, ResID id, const void* data, size_t size)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    const char* bytes = static_cast<const char*>(data);
    map.application[Key{type, id}] = std::vector<char>(bytes, bytes + (data ? size : 0));
    // A handle handed out before keeps the old contents until released.
    map.loaded.erase(Key{type, id});
}

void RemoveApplicationResource(ResType type, ResID id)
{
    ResourceMap& map = TheMap();
    std::lock_guard<std::mutex> guard(map.lock);
    map.application.erase(Key{type, id});
    map.loaded.erase(Key{type, id});
}

namespace
{
constexpr off_t kLargestResourceFile = 16 << 20;

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (struct dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

bool ParseID(const std::string& name, ResID& id)
{
    if (name.empty() || name.size() > 6)
        return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(name.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -32768 || value > 32767 ||
        !(std::isdigit(uint8_t(name[0])) || name[0] == '-'))
        return false;
    id = ResID(value);
    return true;
}

bool ReadSmallFile(const std::string& path, std::vector<char>& bytes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestResourceFile)
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes.resize(size_t(info.st_size));
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that changed size while read is refused, not half taken.
    bool whole = got == bytes.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole;
}
} // namespace

int LoadApplicationResourceFolder(const std::string& folder)
{
    DIR* probe = opendir(folder.c_str());
    if (!probe)
        return -1;
    closedir(probe);
    int loaded = 0;
    for (const std::string& typeName : Entries(folder))
    {
        if (typeName.size() != 4)
            continue;
        ResType type = (ResType(uint8_t(typeName[0])) << 24) | (ResType(uint8_t(typeName[1])) << 16) |
                       (ResType(uint8_t(typeName[2])) << 8) | ResType(uint8_t(typeName[3]));
        std::string typeFolder = folder + "/" + typeName;
        for (const std::string& idName : Entries(typeFolder))
        {
            ResID id;
            std::vector<char> bytes;
            if (!ParseID(idName, id) || !ReadSmallFile(typeFolder + "/" + idName, bytes))
                continue;
            SetApplicationResource(type, id, bytes.data(), bytes.size());
            ++loaded;
        }
    }
    return loaded;
}
} // namespace Platform
