#include "UpdateTable.h"

#include "IPaletteObject.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

using Halvane::Tavrin::DispatchCache;
using Halvane::Tavrin::DataBinding::IPaletteObject;

namespace
{
struct CategoryName
{
    const char* name;
    short id;
};

constexpr CategoryName kCategoryNames[] = {
#include "UpdateCategoryNames.inc"
};

// Lists are never shrunk: removed objects leave empty slots behind.
std::vector<IPaletteObject*>* Lists()
{
    static auto* lists = new std::vector<IPaletteObject*>[kUpdateTableSize];
    return lists;
}

bool InTable(short id)
{
    return id >= 0 && id < kUpdateTableSize;
}

// A copy of the list: an object may leave or join the table while it is
// told, and a removed one is not told again in this pass.
template <class Send> void SendToAll(short id, Send send)
{
    if (!InTable(id))
        return;
    std::vector<IPaletteObject*> objects = Lists()[id];
    for (IPaletteObject* object : objects)
        if (object && update_table_holds(id, object))
            send(object);
}
} // namespace

namespace Halvane::Tavrin
{

DispatchCache* DispatchCache::instance()
{
    static DispatchCache cache;
    return &cache;
}

void DispatchCache::cache(short id, short value)
{
    if (id >= 0)
        mShorts[id] = value;
}

void DispatchCache::cache(short id, int fixedValue)
{
    if (id >= 0)
        mFixeds[id] = fixedValue;
}

void DispatchCache::cache(short id, bool value)
{
    if (id >= 0)
        mBools[id] = value;
}

void DispatchCache::cache(short id, const TZkStringUTF8& value)
{
    if (id >= 0)
        mStrings[id] = value;
}

void DispatchCache::cache_enable(short id, bool enabled)
{
    if (id >= 0)
        mEnables[id] = enabled;
}

short DispatchCache::getShortValue(short id) const
{
    auto it = mShorts.find(id);
    return it == mShorts.end() ? 0 : it->second;
}

int DispatchCache::getFixedValue(short id) const
{
    auto it = mFixeds.find(id);
    return it == mFixeds.end() ? 0 : it->second;
}

bool DispatchCache::getBoolValue(short id) const
{
    auto it = mBools.find(id);
    return it != mBools.end() && it->second;
}

TZkStringUTF8 DispatchCache::getStringValue(short id) const
{
    auto it = mStrings.find(id);
    return it == mStrings.end() ? TZkStringUTF8() : it->second;
}

bool DispatchCache::getEnableValue(short id) const
{
    auto it = mEnables.find(id);
    return it != mEnables.end() && it->second;
}

void DispatchCache::clear()
{
    mShorts.clear();
    mBools.clear();
    mFixeds.clear();
    mStrings.clear();
    mEnables.clear();
}

} // namespace Halvane::Tavrin

void update_table_manager(bool add, short id, IPaletteObject* object)
{
    if (!InTable(id))
        return;
    std::vector<IPaletteObject*>& list = Lists()[id];
    if (add)
    {
        auto empty = std::find(list.begin(), list.end(), nullptr);
        if (empty != list.end())
        {
            *empty = object;
            return;
        }
        size_t used = list.size();
        list.resize(used == 0 ? 1 : used * 2, nullptr);
        list[used] = object;
        return;
    }
    auto slot = std::find(list.begin(), list.end(), object);
    if (slot != list.end())
        *slot = nullptr;
}

void update_table_manager(bool add, const unsigned char* name, IPaletteObject* object)
{
    if (!name || name[0] > 63)
        return;
    char buffer[64];
    std::memcpy(buffer, name + 1, name[0]);
    buffer[name[0]] = '\0';
    int id = NameToCategory(buffer);
    if (id != -1)
        update_table_manager(add, short(id), object);
}

short update_table_slots(short id)
{
    return InTable(id) ? short(Lists()[id].size()) : 0;
}

bool update_table_holds(short id, const IPaletteObject* object)
{
    if (!InTable(id) || !object)
        return false;
    const std::vector<IPaletteObject*>& list = Lists()[id];
    return std::find(list.begin(), list.end(), object) != list.end();
}

void update_short_dispatcher(short id, short value, bool redraw)
{
    DispatchCache::instance()->cache(id, value);
    SendToAll(id, [&](IPaletteObject* object) { object->SetShort(value, redraw); });
}

void update_fixed_dispatcher(short id, int fixedValue, bool redraw)
{
    DispatchCache::instance()->cache(id, fixedValue);
    SendToAll(id, [&](IPaletteObject* object) { object->SetFixed(fixedValue, redraw); });
}

void update_bool_dispatcher(short id, bool value, bool redraw)
{
    DispatchCache::instance()->cache(id, value);
    SendToAll(id, [&](IPaletteObject* object) { object->SetBool(value, redraw); });
}

void update_text_dispatcher(short id, const TZkStringUTF8& value, bool redraw)
{
    DispatchCache::instance()->cache(id, value);
    SendToAll(id, [&](IPaletteObject* object) { object->SetString(value, redraw); });
}

void update_pixel_dispatcher(short id, unsigned int pixel, bool redraw)
{
    SendToAll(id, [&](IPaletteObject* object) { object->SetPixel(pixel, redraw); });
}

void update_void_dispatcher(short id, bool redraw)
{
    SendToAll(id, [&](IPaletteObject* object) { object->Update(redraw); });
}

void enable_disable_objects_in_updt_cat(short id, bool enable, bool redraw)
{
    DispatchCache::instance()->cache_enable(id, enable);
    SendToAll(id, [&](IPaletteObject* object) { object->Enable(enable, redraw); });
}

void rebuild_updt_cat_popups(short id, void (*rebuild)(popup_record* record))
{
    if (!rebuild)
        return;
    constexpr int kPopUpType = 9;
    SendToAll(id,
              [&](IPaletteObject* object)
              {
                  if (object->GetType() == kPopUpType)
                      if (popup_record* record = object->GetPopupRecord())
                          rebuild(record);
              });
}

int NameToCategory(const char* name)
{
    if (!name)
        return -1;
    auto less = [](const CategoryName& entry, const char* key) { return std::strcmp(entry.name, key) < 0; };
    const CategoryName* end = std::end(kCategoryNames);
    const CategoryName* found = std::lower_bound(std::begin(kCategoryNames), end, name, less);
    return found != end && std::strcmp(found->name, name) == 0 ? found->id : -1;
}
