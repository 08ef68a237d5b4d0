#include "ContentsManager.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "UXUtility/StringTable.h"

#include <iterator>
#include <string>

namespace Halvane::Tavrin
{

namespace
{

// A default name: a literal, or list and index in the string lists with an
// optional other entry for the common platform (list 0: none).
struct DefaultName
{
    const char* literal;
    uint16_t list;
    uint16_t index;
    uint16_t commonList;
    uint16_t commonIndex;
};

// Indexed by content type; 0, 5, 11 and 30 have no name.
constexpr DefaultName kDefaultNames[] = {
    {nullptr, 0, 0, 0, 0},
    {nullptr, 3, 7, 0, 0},
    {nullptr, 3, 11, 0, 0},
    {nullptr, 3, 6, 3, 5},
    {nullptr, 1003, 3, 0, 0},
    {nullptr, 0, 0, 0, 0},
    {nullptr, 1003, 4, 0, 0},
    {nullptr, 3, 3, 0, 0},
    {nullptr, 3, 41, 0, 0},
    {nullptr, 3, 27, 3, 26},
    {nullptr, 3, 10, 3, 9},
    {nullptr, 0, 0, 0, 0},
    {nullptr, 3, 39, 0, 0},
    {nullptr, 1003, 5, 0, 0},
    {"Tavrin Colors", 0, 0, 0, 0},
    {nullptr, 3, 75, 0, 0},
    {nullptr, 3, 1, 0, 0},
    {nullptr, 3, 77, 3, 76},
    {nullptr, 1003, 1, 0, 0},
    {nullptr, 1003, 7, 0, 0},
    {nullptr, 9880, 5, 0, 0},
    {"Workspace.xml", 0, 0, 0, 0},
    {"UserPrefs.xml", 0, 0, 0, 0},
    {"Auto Painting Styles", 0, 0, 0, 0},
    {"Smart Stroke Styles", 0, 0, 0, 0},
    {"Auto Painting Presets", 0, 0, 0, 0},
    {"Custom AP Style.xml", 0, 0, 0, 0},
    {"Tavrin Keys.keys", 0, 0, 0, 0},
    {"Presets", 0, 0, 0, 0},
    {"Papers Cache", 0, 0, 0, 0},
    {nullptr, 0, 0, 0, 0},
    {nullptr, 3, 108, 0, 0},
    {"Mixer Pads", 0, 0, 0, 0},
};
static_assert(std::size(kDefaultNames) == 33);

const DefaultName* Find(int type)
{
    if (type < 1 || type >= static_cast<int>(std::size(kDefaultNames)))
        return nullptr;
    return &kDefaultNames[type];
}

TZkStringUTF8 NameFrom(const DefaultName& name, int platform, const Utility::String::Table* strings)
{
    if (name.literal)
        return TZkStringUTF8(name.literal);
    if (name.list == 0 || !strings)
        return TZkStringUTF8();
    const bool common = platform == ContentsManager::kPlatformCommon && name.commonList != 0;
    const uint16_t list = common ? name.commonList : name.list;
    const uint16_t index = common ? name.commonIndex : name.index;
    // The string lists live in group "Str#" under the key "list_index".
    const std::wstring key = std::to_wstring(list) + L"_" + std::to_wstring(index);
    bool found = false;
    std::wstring text = strings->getString(L"Str#", key, found);
    return found ? TZkStringUTF8(w_to_utf8(text)) : TZkStringUTF8();
}

} // namespace

TZkStringUTF8 ContentsManager::GetDefaultFileName(int type, int platform)
{
    const DefaultName* name = Find(type);
    if (!name)
        return TZkStringUTF8();
    // The shared table is read only for a name that comes from it.
    return NameFrom(*name, platform, name->list != 0 ? Utility::String::Table::instance() : nullptr);
}

TZkStringUTF8 ContentsManager::GetDefaultFileName(int type, int platform,
                                                  const Utility::String::Table& strings)
{
    const DefaultName* name = Find(type);
    return name ? NameFrom(*name, platform, &strings) : TZkStringUTF8();
}

} // namespace Halvane::Tavrin

namespace
{
TZkStringUTF8& RootOverride(int domain)
{
    static TZkStringUTF8 application, user;
    return domain == 0 ? application : user;
}

std::string DefaultRoot(int domain)
{
    if (domain == 0)
    {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string(".");
        const size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
        return dir + "/share/";
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/Tavrin/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/Tavrin/";
}
} // namespace

TZkStringUTF8 Halvane::Tavrin::ContentsManager::GetContentRoot(int domain)
{
    TZkStringUTF8 root = RootOverride(domain);
    if (root.IsEmpty())
        root.FromUTF8(DefaultRoot(domain).c_str());
    if (root.Length() == 0 || root.GetChar(root.Length() - 1) != '/')
        root += '/';
    return root;
}

void Halvane::Tavrin::ContentsManager::SetContentRoot(int domain, const TZkStringUTF8& path)
{
    RootOverride(domain) = path;
}
