#include "Source/UIUpdate/IPaletteObject.h"
#include "Source/UIUpdate/ToolDoubleClick.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/UIUpdate/tests/QuietPaletteObject.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::DispatchCache;
using Halvane::Tavrin::DataBinding::IPaletteObject;

namespace
{
// Records what the dispatchers send it.
class RecordingObject : public QuietPaletteObject
{
public:
    int GetType() const override { return 8; }
    void Update(bool) override { calls.push_back("update"); }
    void Enable(bool enable, bool) override { calls.push_back(enable ? "enable" : "disable"); }
    void SetBool(bool value, bool) override { calls.push_back(value ? "bool 1" : "bool 0"); }
    void SetShort(short value, bool) override { calls.push_back("short " + std::to_string(value)); }
    void SetFixed(int value, bool) override { calls.push_back("fixed " + std::to_string(value)); }
    void SetPixel(unsigned int value, bool) override { calls.push_back("pixel " + std::to_string(value)); }
    void SetString(const TZkStringUTF8& value, bool) override
    {
        calls.push_back(std::string("text ") + value.GetUTF8());
    }
    std::vector<std::string> calls;
};
} // namespace

TEST(UpdateCategoryNames, KnownNamesGiveTheirIdsOthersMinusOne)
{
    struct Case
    {
        const char* name;
        int id;
    } cases[] = {
        {"4-Point Tiling", 0}, {"Current Tool", 146},
        {"Grad Type", 208},    {"Blue", 102},
        {"Color Blue", 102},   {"Script Playing", 289},
        {"Zoom Factor", 349},  {"grad type", -1},
        {"Grad Type ", -1},    {"", -1},
        {"Grad", 203},         {"Path Positive/Negative", 263},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameToCategory(c.name), c.id) << c.name;
}

TEST(UpdateTable, SlotsDoubleWhenFullAndRemovalLeavesAHole)
{
    const short id = 500;
    RecordingObject a, b, c;
    update_table_manager(true, id, &a);
    EXPECT_EQ(update_table_slots(id), 1);
    update_table_manager(true, id, &b);
    EXPECT_EQ(update_table_slots(id), 2);
    update_table_manager(true, id, &c);
    EXPECT_EQ(update_table_slots(id), 4);
    update_table_manager(false, id, &b);
    EXPECT_FALSE(update_table_holds(id, &b));
    EXPECT_EQ(update_table_slots(id), 4);

    update_short_dispatcher(id, 7, true);
    EXPECT_EQ(a.calls, std::vector<std::string>{"short 7"});
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(DispatchCache::instance()->getShortValue(id), 7);

    update_table_manager(false, id, &a);
    update_table_manager(false, id, &c);
}

TEST(UpdateTable, MinusOneAndOutOfRangeIdsDoNothing)
{
    RecordingObject a;
    update_table_manager(true, -1, &a);
    update_table_manager(true, kUpdateTableSize, &a);
    EXPECT_EQ(update_table_slots(-1), 0);
    update_short_dispatcher(-1, 3, false);
    EXPECT_FALSE(DispatchCache::instance()->hasShortValue(-1));
    EXPECT_TRUE(a.calls.empty());
}

TEST(UpdateTable, ByPascalNameRegistersUnderTheCategory)
{
    RecordingObject a;
    const unsigned char name[] = "\x09Grad Type";
    update_table_manager(true, name, &a);
    EXPECT_TRUE(update_table_holds(208, &a));
    update_table_manager(false, name, &a);
    EXPECT_FALSE(update_table_holds(208, &a));
}

TEST(UpdateDispatchers, EachSendsItsKindAndCachesItsValue)
{
    const short id = 501;
    RecordingObject a;
    update_table_manager(true, id, &a);
    update_bool_dispatcher(id, true, false);
    update_fixed_dispatcher(id, 65536, false);
    update_text_dispatcher(id, TZkStringUTF8("abc"), false);
    update_pixel_dispatcher(id, 0xFF, false);
    update_void_dispatcher(id, true);
    enable_disable_objects_in_updt_cat(id, false, true);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"bool 1", "fixed 65536", "text abc", "pixel 255", "update",
                                                 "disable"}));
    DispatchCache* cache = DispatchCache::instance();
    EXPECT_TRUE(cache->getBoolValue(id));
    EXPECT_EQ(cache->getFixedValue(id), 65536);
    EXPECT_STREQ(cache->getStringValue(id).GetUTF8(), "abc");
    EXPECT_TRUE(cache->hasEnableValue(id));
    EXPECT_FALSE(cache->getEnableValue(id));
    EXPECT_FALSE(cache->hasShortValue(502));
    EXPECT_EQ(cache->getShortValue(502), 0);
    update_table_manager(false, id, &a);
}

// An object that leaves the table while it is told: the one after it is
// still told, the one it removed is not.
TEST(UpdateDispatchers, ObjectsMayLeaveTheTableWhileTold)
{
    const short id = 503;
    struct Leaving : RecordingObject
    {
        IPaletteObject* other = nullptr;
        void SetShort(short value, bool redraw) override
        {
            RecordingObject::SetShort(value, redraw);
            update_table_manager(false, 503, this);
            update_table_manager(false, 503, other);
        }
    } first;
    RecordingObject second;
    first.other = &second;
    update_table_manager(true, id, &first);
    update_table_manager(true, id, &second);
    update_short_dispatcher(id, 1, false);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

TEST(ToolDoubleClick, RunsTheActionByIdOrName)
{
    int runs = 0;
    set_tool_double_click_action(25, "Perspective Grid", [&] { ++runs; });
    tool_double_click(short(25));
    tool_double_click(TZkStringUTF8("Perspective Grid"));
    tool_double_click(short(26));
    tool_double_click(TZkStringUTF8("perspective grid"));
    EXPECT_EQ(runs, 2);
    set_tool_double_click_action(25, "", nullptr);
    tool_double_click(short(25));
    EXPECT_EQ(runs, 2);
}
