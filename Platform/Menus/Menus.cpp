#include "Menus.h"

#include "Platform/QuickDraw/QuickDraw.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

struct OpaqueMenuRef
{
    struct Item
    {
        std::string text;
        bool enabled = true;
        bool checked = false;
    };

    MenuID id = 0;
    std::string title;
    std::vector<Item> items;
    bool enabled = true;
    SInt16 width = 0;
    SInt16 height = 0;
};

namespace
{
std::mutex gMutex;
std::vector<MenuRef> gMenuList;
std::function<int(MenuRef, Point, short)> gDriver;

std::string FromPascal(ConstStr255Param p)
{
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

OpaqueMenuRef::Item* ItemAt(MenuRef menu, MenuItemIndex item)
{
    if (!menu || item == 0 || item > menu->items.size())
        return nullptr;
    return &menu->items[item - 1];
}
} // namespace

MenuRef NewMenu(MenuID menuID, ConstStr255Param title)
{
    auto* menu = new OpaqueMenuRef;
    menu->id = menuID;
    menu->title = FromPascal(title);
    return menu;
}

void DisposeMenu(MenuRef menu)
{
    if (!menu)
        return;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gMenuList.erase(std::remove(gMenuList.begin(), gMenuList.end(), menu), gMenuList.end());
    }
    delete menu;
}

MenuID GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

void InsertMenu(MenuRef menu, MenuID)
{
    if (!menu)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (std::find(gMenuList.begin(), gMenuList.end(), menu) == gMenuList.end())
        gMenuList.push_back(menu);
}

void DeleteMenu(MenuID menuID)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gMenuList.erase(
        std::remove_if(gMenuList.begin(), gMenuList.end(), [&](MenuRef m) { return m->id == menuID; }),
        gMenuList.end());
}

MenuRef GetMenuHandle(MenuID menuID)
{
    std::lock_guard<std::mutex> lock(gMutex);
    for (MenuRef m : gMenuList)
        if (m->id == menuID)
            return m;
    return nullptr;
}

void AppendMenu(MenuRef menu, ConstStr255Param data)
{
    if (!menu)
        return;
    std::string text = FromPascal(data);
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of(";\r", start);
        if (end == std::string::npos)
            end = text.size();
        OpaqueMenuRef::Item item;
        item.text = text.substr(start, end - start);
        if (!item.text.empty() && item.text[0] == '(')
        {
            item.enabled = false;
            item.text.erase(0, 1);
        }
        menu->items.push_back(std::move(item));
        start = end + 1;
    }
    menu->width = menu->height = 0;
}

UInt16 CountMenuItems(MenuRef menu)
{
    return menu ? UInt16(std::min<size_t>(menu->items.size(), 0xFFFF)) : 0;
}

void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString)
{
    if (!itemString)
        return;
    itemString[0] = 0;
    if (auto* it = ItemAt(menu, item))
    {
        size_t n = std::min<size_t>(it->text.size(), 255);
        itemString[0] = uint8_t(n);
        std::copy_n(it->text.data(), n, itemString + 1);
    }
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (menu && item == 0)
        menu->enabled = true;
    else if (auto* it = ItemAt(menu, item))
        it->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (menu && item == 0)
        menu->enabled = false;
    else if (auto* it = ItemAt(menu, item))
        it->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    if (!menu || !menu->enabled)
        return false;
    if (item == 0)
        return true;
    auto* it = ItemAt(menu, item);
    return it && it->enabled;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked)
{
    if (auto* it = ItemAt(menu, item))
        it->checked = checked;
}

Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item)
{
    auto* it = ItemAt(menu, item);
    return it && it->checked;
}

void CalcMenuSize(MenuRef menu)
{
    if (!menu)
        return;
    int widest = 0;
    for (const auto& item : menu->items)
        widest = std::max<int>(
            widest, TextWidth(item.text.data(), 0, SInt16(std::min<size_t>(item.text.size(), 0x7FFF))));
    int width = menu->items.empty() ? 0 : widest + Platform::kMenuMarkColumn + Platform::kMenuRightMargin;
    int height = int(menu->items.size()) * Platform::kMenuItemHeight;
    menu->width = SInt16(std::min(width, 0x7FFF));
    menu->height = SInt16(std::min(height, 0x7FFF));
}

SInt16 GetMenuWidth(MenuRef menu)
{
    return menu ? menu->width : 0;
}
SInt16 GetMenuHeight(MenuRef menu)
{
    return menu ? menu->height : 0;
}

SInt32 PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem)
{
    if (!menu || !menu->enabled)
        return 0;
    std::function<int(MenuRef, Point, short)> driver;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        driver = gDriver;
    }
    if (!driver)
        return 0;
    Point where;
    where.v = top;
    where.h = left;
    int picked = driver(menu, where, popUpItem);
    if (picked <= 0 || picked > 0xFFFF || !IsMenuItemEnabled(menu, MenuItemIndex(picked)))
        return 0;
    return SInt32((uint32_t(uint16_t(menu->id)) << 16) | uint32_t(picked));
}

namespace Platform
{
void SetPopUpMenuDriver(std::function<int(MenuRef, Point, short)> driver)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gDriver = std::move(driver);
}
} // namespace Platform
