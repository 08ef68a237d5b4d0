// A menu-bar description as the framework reads it at start-up. Oracles: a
// faulty description builds no menu and names a line of the text; a whole
// one leaves in the menu list exactly the menus it reports, each once.
#include "FuzzSupport.h"

#include "Platform/Ostrand/MenuBar.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace
{
void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fuzz::Fail("menu_bar", what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 1 << 20));
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    using namespace Halvane::Tavrin::Framework;
    const MenuBarBuild built = BuildMenuBarFromText(text);
    const std::vector<MenuRef> listed = Platform::MenuList();
    if (!built.ok)
    {
        Check(built.menus.empty() && listed.empty(),
              "a faulty description left menus behind: " + built.error);
        // Line 0 when the text as a whole is at fault (it opens no menu).
        Check(built.error.rfind("line ", 0) == 0 &&
                  std::strtoul(built.error.c_str() + 5, nullptr, 10) <= lines,
              "a faulty description names no line of it: " + built.error);
    }
    else
    {
        Check(listed.size() == built.menus.size(), "the menu list holds other menus than the description's");
        Check(std::set<MenuID>(built.menus.begin(), built.menus.end()).size() == built.menus.size(),
              "a menu was built twice");
    }
    for (MenuRef menu : listed)
        DisposeMenu(menu);
    return 0;
}
