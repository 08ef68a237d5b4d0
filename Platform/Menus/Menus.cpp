#include "Menus.h"

#include "Platform/Memory/Memory.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Platform/Resources/Resources.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct OpaqueMenuRef
{
    struct Item
    {
        std::string text;
        bool enabled = true;
        CharParameter command = 0;
        CharParameter mark = 0;
        SInt16 glyph = 0;
        UInt32 commandID = 0;
        struct Property
        {
            OSType creator;
            OSType tag;
            std::vector<uint8_t> data;
        };
        std::vector<Property> properties;
    };

    MenuID id = 0;
    std::string title;
    std::vector<Item> items;
    bool enabled = true;
    bool hierarchical = false;
    MenuAttributes attributes = 0;
    SInt16 width = 0;
    SInt16 height = 0;
};

namespace
{
std::mutex gMutex;
std::vector<MenuRef> gMenuList;
MenuRef gRootMenu = nullptr;
std::function<int(MenuRef, Point, short)> gDriver;
bool gModal = false;
unsigned long gMenuBarDraws = 0;
std::vector<std::pair<MenuRef, bool>> gEnablingBeforeModal;

std::string FromPascal(ConstStr255Param p)
{
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

OpaqueMenuRef::Item ItemFromText(std::string text)
{
    OpaqueMenuRef::Item item;
    if (!text.empty() && text[0] == '(')
    {
        item.enabled = false;
        text.erase(0, 1);
    }
    item.text = std::move(text);
    return item;
}

OpaqueMenuRef::Item::Property* FindProperty(OpaqueMenuRef::Item& item, OSType creator, OSType tag)
{
    for (auto& p : item.properties)
        if (p.creator == creator && p.tag == tag)
            return &p;
    return nullptr;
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
        if (gRootMenu == menu)
            gRootMenu = nullptr;
        gEnablingBeforeModal.erase(std::remove_if(gEnablingBeforeModal.begin(), gEnablingBeforeModal.end(),
                                                  [&](const auto& entry) { return entry.first == menu; }),
                                   gEnablingBeforeModal.end());
    }
    delete menu;
}

MenuID GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

void InsertMenu(MenuRef menu, MenuID beforeID)
{
    if (!menu)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (std::find(gMenuList.begin(), gMenuList.end(), menu) == gMenuList.end())
    {
        menu->hierarchical = beforeID == kInsertHierarchicalMenu;
        gMenuList.push_back(menu);
    }
}

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu)
{
    if (!outMenu)
        return paramErr;
    *outMenu = NewMenu(menuID, nullptr);
    (*outMenu)->attributes = attributes;
    return noErr;
}

MenuAttributes GetMenuAttributes(MenuRef menu)
{
    return menu ? menu->attributes : 0;
}

OSStatus SetRootMenu(MenuRef menu)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gRootMenu = menu;
    return noErr;
}

MenuRef AcquireRootMenu()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gRootMenu;
}

MenuRef GetMenu(SInt16 resourceID)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("MENU"), resourceID);
    if (!resource)
        return nullptr;
    // The menu keeps a copy; the resource goes back to the map.
    std::vector<uint8_t> bytes;
    if (*resource)
        bytes.assign(reinterpret_cast<const uint8_t*>(*resource),
                     reinterpret_cast<const uint8_t*>(*resource) + GetHandleSize(resource));
    ReleaseResource(resource);
    const long size = long(bytes.size());
    const uint8_t* data = bytes.data();
    // The fixed header: id, width, height, definition id, filler (16 bits
    // each) and the enable flags (32 bits).
    constexpr long kHeader = 14;
    if (size < kHeader + 1)
        return nullptr;
    const MenuID id = MenuID(uint16_t(data[0] << 8 | data[1]));
    const uint32_t flags =
        uint32_t(data[10]) << 24 | uint32_t(data[11]) << 16 | uint32_t(data[12]) << 8 | data[13];
    long at = kHeader;
    const long titleLength = data[at];
    if (at + 1 + titleLength > size)
        return nullptr;
    std::vector<OpaqueMenuRef::Item> items;
    long next = at + 1 + titleLength;
    while (true)
    {
        if (next >= size)
            return nullptr;
        const long length = data[next];
        if (length == 0)
            break;
        // The text, then icon, key, mark and style.
        if (next + 1 + length + 4 > size)
            return nullptr;
        OpaqueMenuRef::Item item;
        item.text.assign(reinterpret_cast<const char*>(data + next + 1), size_t(length));
        item.command = data[next + 1 + length + 1];
        item.mark = data[next + 1 + length + 2];
        // Items past the 31st have no flag of their own and stay enabled.
        const size_t number = items.size() + 1;
        item.enabled = number > 31 || (flags >> number & 1) != 0;
        items.push_back(std::move(item));
        next += 1 + length + 4;
    }
    MenuRef menu = NewMenu(id, nullptr);
    menu->title.assign(reinterpret_cast<const char*>(data + at + 1), size_t(titleLength));
    menu->enabled = (flags & 1) != 0;
    menu->items = std::move(items);
    return menu;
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
        menu->items.push_back(ItemFromText(text.substr(start, end - start)));
        start = end + 1;
    }
    menu->width = menu->height = 0;
}

OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex)
{
    if (!outHelpMenu)
        return paramErr;
    MenuRef help = GetMenuHandle(kHMHelpMenuID);
    if (!help)
    {
        help = NewMenu(kHMHelpMenuID, reinterpret_cast<ConstStr255Param>("\004Help"));
        InsertMenu(help, 0);
    }
    *outHelpMenu = help;
    if (outFirstCustomItemIndex)
        *outFirstCustomItemIndex = MenuItemIndex(CountMenuItems(help) + 1);
    return noErr;
}

OSStatus AppendMenuItemTextUTF8(MenuRef menu, const std::string& text, MenuItemAttributes attributes,
                                MenuCommand commandID, MenuItemIndex* outNewItem)
{
    if (!menu || menu->items.size() >= 0xFFFF)
        return paramErr;
    OpaqueMenuRef::Item item;
    item.text = (attributes & kMenuItemAttrSeparator) ? std::string("-") : text;
    item.enabled = (attributes & (kMenuItemAttrDisabled | kMenuItemAttrSeparator)) == 0;
    item.commandID = commandID;
    menu->items.push_back(std::move(item));
    menu->width = menu->height = 0;
    if (outNewItem)
        *outNewItem = MenuItemIndex(menu->items.size());
    return noErr;
}

MenuCommand GetMenuItemCommandID(MenuRef menu, MenuItemIndex item)
{
    const OpaqueMenuRef::Item* entry = ItemAt(menu, item);
    return entry ? entry->commandID : 0;
}

bool IsMenuItemSeparator(MenuRef menu, MenuItemIndex item)
{
    const OpaqueMenuRef::Item* entry = ItemAt(menu, item);
    return entry && !entry->enabled && entry->text == "-";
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

void DrawMenuBar()
{
    std::lock_guard<std::mutex> lock(gMutex);
    ++gMenuBarDraws;
}

namespace Platform
{
void SetPopUpMenuDriver(std::function<int(MenuRef, Point, short)> driver)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gDriver = std::move(driver);
}
} // namespace Platform

void InsertMenuItem(MenuRef menu, ConstStr255Param itemString, MenuItemIndex afterItem)
{
    if (!menu || menu->items.size() >= 0xFFFF)
        return;
    size_t at = std::min<size_t>(afterItem, menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(at), ItemFromText(FromPascal(itemString)));
    menu->width = menu->height = 0;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (!ItemAt(menu, item))
        return;
    menu->items.erase(menu->items.begin() + (item - 1));
    menu->width = menu->height = 0;
}

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString)
{
    SetMenuItemTextUTF8(menu, item, FromPascal(itemString));
}

void SetMenuItemTextUTF8(MenuRef menu, MenuItemIndex item, const std::string& text)
{
    if (auto* it = ItemAt(menu, item))
    {
        it->text = text;
        menu->width = menu->height = 0;
    }
}

std::string GetMenuItemTextUTF8(MenuRef menu, MenuItemIndex item)
{
    auto* it = ItemAt(menu, item);
    return it ? it->text : std::string();
}

void SetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter cmdChar)
{
    if (auto* it = ItemAt(menu, item))
        it->command = cmdChar;
}

void GetItemCmd(MenuRef menu, MenuItemIndex item, CharParameter* cmdChar)
{
    if (!cmdChar)
        return;
    auto* it = ItemAt(menu, item);
    *cmdChar = it ? it->command : 0;
}

void SetItemMark(MenuRef menu, MenuItemIndex item, CharParameter markChar)
{
    if (auto* it = ItemAt(menu, item))
        it->mark = markChar;
}

void GetItemMark(MenuRef menu, MenuItemIndex item, CharParameter* markChar)
{
    if (!markChar)
        return;
    auto* it = ItemAt(menu, item);
    *markChar = it ? it->mark : 0;
}

OSErr SetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item, SInt16 glyph)
{
    auto* it = ItemAt(menu, item);
    if (!it)
        return menuItemNotFoundErr;
    it->glyph = glyph;
    return noErr;
}

SInt16 GetMenuItemKeyGlyph(MenuRef menu, MenuItemIndex item)
{
    auto* it = ItemAt(menu, item);
    return it ? it->glyph : 0;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked)
{
    SetItemMark(menu, item, checked ? checkMark : 0);
}

Boolean IsMenuItemChecked(MenuRef menu, MenuItemIndex item)
{
    auto* it = ItemAt(menu, item);
    return it && it->mark == checkMark;
}

OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32 size,
                             const void* data)
{
    auto* it = ItemAt(menu, item);
    if (!it)
        return menuItemNotFoundErr;
    if (size && !data)
        return paramErr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    if (auto* p = FindProperty(*it, creator, tag))
        p->data = std::move(copy);
    else
        it->properties.push_back({creator, tag, std::move(copy)});
    return noErr;
}

OSStatus GetMenuItemPropertySize(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32* size)
{
    auto* it = ItemAt(menu, item);
    if (!it)
        return menuItemNotFoundErr;
    auto* p = FindProperty(*it, creator, tag);
    if (!p)
        return menuPropertyNotFoundErr;
    if (size)
        *size = UInt32(p->data.size());
    return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType creator, OSType tag, UInt32 bufferSize,
                             UInt32* actualSize, void* buffer)
{
    auto* it = ItemAt(menu, item);
    if (!it)
        return menuItemNotFoundErr;
    auto* p = FindProperty(*it, creator, tag);
    if (!p)
        return menuPropertyNotFoundErr;
    if (!buffer || bufferSize < p->data.size())
        return paramErr;
    std::copy(p->data.begin(), p->data.end(), static_cast<uint8_t*>(buffer));
    if (actualSize)
        *actualSize = UInt32(p->data.size());
    return noErr;
}

namespace Platform
{
bool IsHierarchicalMenu(MenuRef menu)
{
    return menu && menu->hierarchical;
}

std::vector<MenuRef> MenuList()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gMenuList;
}

void SetModalMenuState(bool entering)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (entering == gModal)
        return;
    gModal = entering;
    if (entering)
    {
        gEnablingBeforeModal.clear();
        for (MenuRef menu : gMenuList)
        {
            gEnablingBeforeModal.emplace_back(menu, menu->enabled);
            menu->enabled = false;
        }
        return;
    }
    // Only menus still listed get their state back; one disposed meanwhile
    // is gone from the list and is not touched.
    for (auto& [menu, enabled] : gEnablingBeforeModal)
        if (std::find(gMenuList.begin(), gMenuList.end(), menu) != gMenuList.end())
            menu->enabled = enabled;
    gEnablingBeforeModal.clear();
}

unsigned long MenuBarDrawCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gMenuBarDraws;
}

namespace
{
std::atomic<SInt32> gMenuSelectChoice{0};
} // namespace

void SetMenuSelectChoice(SInt32 choice)
{
    gMenuSelectChoice.store(choice);
}

SInt32 MenuChoiceForCommand(const std::string& commandName)
{
    MenuItemPlace place = FindMenuCommand(commandName);
    if (!place.menu)
        return 0;
    return SInt32((uint32_t(uint16_t(place.menu->id)) << 16) | uint32_t(place.item));
}

bool InModalMenuState()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gModal;
}

std::string MenuItemCommand(MenuRef menu, MenuItemIndex item)
{
    auto* it = ItemAt(menu, item);
    if (!it)
        return std::string();
    auto* p = FindProperty(*it, FOUR_CHAR_CODE("JNPC"), FOUR_CHAR_CODE("GUID"));
    if (!p)
        return std::string();
    // The name is stored as its bytes; a terminating zero, if any, ends it.
    std::string name(p->data.begin(), p->data.end());
    size_t zero = name.find('\0');
    if (zero != std::string::npos)
        name.resize(zero);
    return name;
}

MenuItemPlace FindMenuCommand(const std::string& commandName)
{
    if (commandName.empty())
        return {};
    for (MenuRef menu : MenuList())
    {
        if (!menu->enabled)
            continue;
        for (size_t i = 0; i < menu->items.size(); ++i)
        {
            auto index = MenuItemIndex(i + 1);
            if (menu->items[i].enabled && MenuItemCommand(menu, index) == commandName)
                return {menu, index};
        }
    }
    return {};
}
} // namespace Platform

SInt32 MenuSelect(Point)
{
    return Platform::gMenuSelectChoice.exchange(0);
}
