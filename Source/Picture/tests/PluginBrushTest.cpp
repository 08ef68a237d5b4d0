#include "PluginBrush.h"

#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// What each plug-in brush was sent, as "name: selector".
std::vector<std::string> sent;
std::string pack_state; // what "Plugin Brush Pack" leaves at byte 12
std::string unpacked;   // what "Plugin Brush Unpack" found there

std::string Name(const unsigned char* p)
{
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void SetName(unsigned char* p, const std::string& text)
{
    p[0] = uint8_t(text.size());
    std::memcpy(p + 1, text.data(), text.size());
}

struct PascalName
{
    explicit PascalName(const std::string& text) { SetName(bytes, text); }
    unsigned char bytes[256] = {};
};

class PluginBrushes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = bdef;
        forget_plugin_brush_lock();
        plugin_brushes.clear();
        Add("Pen A", kPluginBrushPenType | kPluginBrushPacksState | kPluginBrushHasOptions, 100);
        Add("Pen B", kPluginBrushPenType, 101);
        Add("Stroker", kPluginBrushStrokeType, 12);
        sent.clear();
        pack_state.clear();
        unpacked.clear();
        PluginBrushCalls::call = [](plugin_brush_entry& brush, const char* selector, void* message)
        {
            sent.push_back(Name(brush.name) + ": " + selector);
            auto* bytes = static_cast<unsigned char*>(message);
            if (std::string(selector) == "Plugin Brush Pack")
                SetName(bytes + 12, pack_state);
            if (std::string(selector) == "Plugin Brush Unpack")
                unpacked = Name(bytes + 12);
            return int32_t(0);
        };
    }
    void TearDown() override
    {
        PluginBrushCalls::call = nullptr;
        forget_plugin_brush_lock();
        plugin_brushes.clear();
        bdef = saved;
    }
    static void Add(const std::string& name, uint8_t flags, int16_t type)
    {
        plugin_brush_entry e;
        SetName(e.name, name);
        e.flags = flags;
        e.type = type;
        plugin_brushes.push_back(e);
    }

    BrushDefinition saved;
};
} // namespace

TEST_F(PluginBrushes, OrdinaryVariantsLockNothing)
{
    bdef.pen_type = 12;
    bdef.stroke_type = 3;
    update_plugin_brushes();
    EXPECT_EQ(plugin_brush_pcp, nullptr);
    EXPECT_FALSE(plugin_brush_is_active());
    EXPECT_FALSE(plugin_brush_options());
    EXPECT_TRUE(sent.empty());
}

TEST_F(PluginBrushes, LockingFollowsTheVariant)
{
    ASSERT_TRUE(set_plugin_brush_by_identifier(PascalName("Pen A").bytes));
    EXPECT_EQ(bdef.pen_type, 100);
    EXPECT_TRUE(plugin_brush_is_active());
    EXPECT_TRUE(plugin_brush_has_options());
    update_plugin_brushes(); // another variant with the same brush
    EXPECT_EQ(sent, (std::vector<std::string>{"Pen A: AI Lock Plug-in"}));

    bdef.pen_type = 101;
    update_plugin_brushes();
    EXPECT_EQ(sent, (std::vector<std::string>{"Pen A: AI Lock Plug-in", "Pen A: AI Unlock Plug-in",
                                              "Pen B: AI Lock Plug-in"}));
    EXPECT_FALSE(plugin_brush_has_options());

    bdef.pen_type = 5;
    bdef.stroke_type = 12;
    update_plugin_brushes();
    EXPECT_EQ(Name(plugin_brush_pcp->name), "Stroker");
}

TEST_F(PluginBrushes, NamesAreExact)
{
    bdef.pen_type = 7;
    EXPECT_FALSE(set_plugin_brush_by_identifier(PascalName("Stroker").bytes)) << "stroke types only";
    EXPECT_FALSE(set_plugin_brush_by_identifier(PascalName("Pen").bytes));
    EXPECT_FALSE(set_plugin_brush_by_identifier(PascalName("Pen A ").bytes));
    EXPECT_EQ(bdef.pen_type, 7);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(plugin_brush_is_loaded(PascalName("Pen B").bytes));
    EXPECT_FALSE(plugin_brush_is_loaded(PascalName("pen b").bytes));

    BrushDefinition v;
    v.pen_type = 100;
    v.stroke_type = 11;
    EXPECT_TRUE(set_brush_type(PascalName("Stroker").bytes, v));
    EXPECT_EQ(v.stroke_type, 12);
    v.stroke_type = 0;
    EXPECT_TRUE(set_brush_type(PascalName("Pen B").bytes, v));
    EXPECT_EQ(v.pen_type, 101);
    EXPECT_FALSE(set_brush_type(PascalName("Stroker").bytes, v));
    EXPECT_TRUE(plugin_brush_is_used(v));
    v.pen_type = 99;
    v.stroke_type = 9;
    EXPECT_FALSE(plugin_brush_is_used(v));
}

TEST_F(PluginBrushes, StateMovesThroughVariants)
{
    ASSERT_TRUE(set_plugin_brush_by_identifier(PascalName("Pen A").bytes));
    BrushDefinition v;
    pack_state = "wet=3;bristles=40";
    plugin_brush_variant_save(v);
    EXPECT_EQ(v.plugin_flags & 0x100, 0x100);
    EXPECT_EQ(Name(v.identifier), "Pen A");
    EXPECT_EQ(Name(v.private_data), "wet=3;bristles=40");

    pack_state = std::string(44, 'x'); // too long to keep
    BrushDefinition kept = v;
    plugin_brush_variant_save(kept);
    EXPECT_EQ(Name(kept.private_data), "wet=3;bristles=40");

    plugin_brush_variant_load(v);
    EXPECT_EQ(unpacked, "wet=3;bristles=40");

    // A plug-in that keeps no state: still named, state untouched.
    bdef.pen_type = 101;
    update_plugin_brushes();
    BrushDefinition plain;
    SetName(plain.private_data, "old");
    plugin_brush_variant_save(plain);
    EXPECT_EQ(Name(plain.identifier), "Pen B");
    EXPECT_EQ(Name(plain.private_data), "old");
}
