// Published user-interface state by update id: the table of palette objects
// registered under each id, the cache of the last value sent for each id,
// the dispatchers that send a value to every object of an id, and the
// name table of update categories. Main thread only.
#pragma once

#include "ZkCore/TZkStringUTF8.h"

#include <map>

namespace Halvane::Tavrin::DataBinding
{
class IPaletteObject;
}

namespace Halvane::Tavrin
{

// The last value sent for each update id, by kind; entries are overwritten,
// never removed, and ids below 0 are never stored.
class DispatchCache
{
public:
    static DispatchCache* instance();

    void cache(short id, short value);
    void cache(short id, int fixedValue);
    void cache(short id, bool value);
    void cache(short id, const TZkStringUTF8& value);
    void cache_enable(short id, bool enabled);

    bool hasShortValue(short id) const { return mShorts.count(id) != 0; }
    bool hasFixedValue(short id) const { return mFixeds.count(id) != 0; }
    bool hasBoolValue(short id) const { return mBools.count(id) != 0; }
    bool hasStringValue(short id) const { return mStrings.count(id) != 0; }
    bool hasEnableValue(short id) const { return mEnables.count(id) != 0; }

    // The stored value, or 0 / false / the empty text.
    short getShortValue(short id) const;
    int getFixedValue(short id) const;
    bool getBoolValue(short id) const;
    TZkStringUTF8 getStringValue(short id) const;
    bool getEnableValue(short id) const;

    // Forgets every value (tests only).
    void clear();

private:
    std::map<short, short> mShorts;
    std::map<short, bool> mBools;
    std::map<short, int> mFixeds;
    std::map<short, TZkStringUTF8> mStrings;
    std::map<short, bool> mEnables;
};

} // namespace Halvane::Tavrin

// The table has room for ids 0 to kUpdateTableSize - 1; -1 is no category.
constexpr short kUpdateTableSize = 576;

// With add, puts the object into the first empty slot of the id's list (a
// full list is doubled first, a new one has one slot); without, empties the
// first slot that holds it. The id -1 and ids outside the table do nothing.
void update_table_manager(bool add, short id, Halvane::Tavrin::DataBinding::IPaletteObject* object);
// The same with the id given by its category name as a Pascal string.
void update_table_manager(bool add, const unsigned char* name,
                          Halvane::Tavrin::DataBinding::IPaletteObject* object);
// The number of slots of the id's list (its capacity), and whether the
// object stands in it.
short update_table_slots(short id);
bool update_table_holds(short id, const Halvane::Tavrin::DataBinding::IPaletteObject* object);

// Send a value to every object registered under the id; all but the pixel
// and void dispatchers also cache it.
void update_short_dispatcher(short id, short value, bool redraw);
void update_fixed_dispatcher(short id, int fixedValue, bool redraw);
void update_bool_dispatcher(short id, bool value, bool redraw);
void update_text_dispatcher(short id, const TZkStringUTF8& value, bool redraw);
void update_pixel_dispatcher(short id, unsigned int pixel, bool redraw);
void update_void_dispatcher(short id, bool redraw);
void enable_disable_objects_in_updt_cat(short id, bool enable, bool redraw);
// Hands the menu record of every pop-up menu (type 9) of the id to rebuild,
// which refills its items.
struct popup_record;
void rebuild_updt_cat_popups(short id, void (*rebuild)(popup_record* record));

// The update id of a category name, compared byte for byte; -1 for a name
// that is not in the table.
int NameToCategory(const char* name);
