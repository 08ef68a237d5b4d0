#include "MenuBar.h"

#include "Platform/Bundles/Bundles.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace Halvane::Tavrin::Framework
{
namespace
{
// A description larger than this is not a menu bar.
constexpr std::streamsize kMaxDescription = 1 << 20;

struct PlannedItem
{
    std::string command; // empty: a separator
    std::string text;
};
struct PlannedMenu
{
    MenuID id = 0;
    std::string title;
    std::vector<PlannedItem> items;
};

std::string Trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits "word rest" at the first blank.
void SplitWord(const std::string& s, std::string& word, std::string& rest)
{
    const size_t blank = s.find_first_of(" \t");
    word = s.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : Trimmed(s.substr(blank));
}

void PascalFrom(const std::string& text, Str255 out)
{
    const size_t n = text.size() < 255 ? text.size() : 255;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

MenuBarBuild Fail(int line, const std::string& what)
{
    MenuBarBuild result;
    result.error = "line " + std::to_string(line) + ": " + what;
    return result;
}
} // namespace

MenuBarBuild BuildMenuBarFromText(const std::string& description)
{
    std::vector<PlannedMenu> plan;
    std::istringstream in(description);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw))
    {
        ++line;
        const std::string entry = Trimmed(raw);
        if (entry.empty() || entry[0] == '#')
            continue;
        std::string word, rest;
        SplitWord(entry, word, rest);
        if (word == "menu")
        {
            std::string number, title;
            SplitWord(rest, number, title);
            long id = 0;
            if (number.empty() || number.size() > 5 ||
                number.find_first_not_of("0123456789") != std::string::npos || (id = std::stol(number)) < 1 ||
                id > 32767)
                return Fail(line, "a menu needs an id from 1 to 32767");
            if (title.empty() || title.size() > 255)
                return Fail(line, "a menu needs a title of at most 255 bytes");
            for (const PlannedMenu& m : plan)
                if (m.id == id)
                    return Fail(line, "menu " + number + " is given twice");
            if (GetMenuHandle(MenuID(id)))
                return Fail(line, "menu " + number + " is already in the menu list");
            plan.push_back({MenuID(id), title, {}});
        }
        else if (word == "item" || word == "-")
        {
            if (plan.empty())
                return Fail(line, "an item before any menu");
            if (word == "-")
            {
                if (!rest.empty())
                    return Fail(line, "a separator takes nothing after '-'");
                plan.back().items.push_back({});
                continue;
            }
            std::string command, text;
            SplitWord(rest, command, text);
            if (command.empty() || text.empty())
                return Fail(line, "an item needs a command name and a text");
            if (command.size() > 255 || text.size() > 255)
                return Fail(line, "an item's command name and text are at most 255 bytes");
            plan.back().items.push_back({command, text});
        }
        else
            return Fail(line, "unknown entry \"" + word + "\"");
    }
    if (plan.empty())
        return Fail(line, "no menu");

    // Only a sound description reaches the menu list.
    MenuBarBuild result;
    for (const PlannedMenu& m : plan)
    {
        Str255 title;
        PascalFrom(m.title, title);
        MenuRef menu = NewMenu(m.id, title);
        MenuItemIndex index = 0;
        for (const PlannedItem& item : m.items)
        {
            // A separator is a disabled empty item. An item's text is set
            // after the insert, so that ';' and a leading '(' stay literal.
            Str255 placeholder;
            PascalFrom(item.command.empty() ? std::string("(") : std::string(" "), placeholder);
            InsertMenuItem(menu, placeholder, index);
            ++index;
            if (item.command.empty())
                continue;
            SetMenuItemTextUTF8(menu, index, item.text);
            SetMenuItemProperty(menu, index, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("GUID"),
                                UInt32(item.command.size()), item.command.data());
        }
        InsertMenu(menu, 0);
        result.menus.push_back(m.id);
    }
    result.ok = true;
    DrawMenuBar();
    return result;
}

MenuBarBuild BuildMenuBar(const std::string& name, const std::string& shareFolder)
{
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
        return Fail(0, "no menu bar named \"" + name + "\"");
    std::string folder = shareFolder;
    if (folder.empty())
    {
        const std::string exe = Platform::ExecutableFolder();
        if (exe.empty())
            return Fail(0, "the program's folder is not known");
        folder = exe + "share";
    }
    const std::string path = folder + "/Menus/" + name + ".menus";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail(0, "cannot read " + path);
    std::string text(size_t(kMaxDescription) + 1, '\0');
    file.read(text.data(), kMaxDescription + 1);
    if (file.gcount() > kMaxDescription)
        return Fail(0, path + " is too large for a menu bar");
    text.resize(size_t(file.gcount()));
    MenuBarBuild result = BuildMenuBarFromText(text);
    if (!result.ok)
        result.error = path + ", " + result.error;
    return result;
}
} // namespace Halvane::Tavrin::Framework
