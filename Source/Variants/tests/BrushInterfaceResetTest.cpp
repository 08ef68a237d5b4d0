#include "Source/Variants/BrushInterfaceReset.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/DataSourceRegistry.h"
#include "Source/UIUpdate/ControlGroups.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Variants/BrushModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Halvane::Tavrin::DispatchCache;
using Halvane::Tavrin::DataBinding::DataSourceRegistry;
using Halvane::Tavrin::DataBinding::TypedDataSource;

namespace
{
// What the fake hooks saw and answer.
struct Seen
{
    std::vector<std::string> calls;
    bool brushingTool = false;
    bool snap = false;
    int16_t methods = 0;
    uint8_t stopUpdateWhileDeriving = 0;
    uint8_t stopUpdateAtPanels = 0;
} seen;

void FillValues(BrushControlValues& v)
{
    seen.stopUpdateWhileDeriving = stop_update;
    v.direction_color = 0x11111;
    v.direction_bleed = 0x22222;
    v.direction_angle = 0x33333;
    v.direction_volume = 0x44444;
    v.max_radius_log = 150902;
    v.rank2_expr = 4;
}

class ResetInterface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seen = Seen{};
        DispatchCache::instance()->clear();
        stop_update = 0;
        BrushInterfaceHooks hooks;
        hooks.update_brush_globals = [] { seen.calls.push_back("globals"); };
        hooks.read_control_values = FillValues;
        hooks.suppress_stroke_preview = [](bool on) { seen.calls.push_back(on ? "suppress" : "release"); };
        hooks.update_panel_models = []
        {
            seen.stopUpdateAtPanels = stop_update;
            seen.calls.push_back("panels");
        };
        hooks.methods_category = [] { return seen.methods; };
        hooks.brushing_tool_current = [] { return seen.brushingTool; };
        hooks.snap_feature_to_size = [] { return seen.snap; };
        set_brush_interface_hooks(&hooks);
        bdef = BrushDefinition();
        bdef.radius = 10;
    }
    void TearDown() override
    {
        set_brush_interface_hooks(nullptr);
        stop_update = 0;
        bdef = BrushDefinition();
    }
    static bool Enabled(short id) { return DispatchCache::instance()->getEnableValue(id); }
    static bool HasEnable(short id) { return DispatchCache::instance()->hasEnableValue(id); }
};
} // namespace

TEST_F(ResetInterface, ImageHoseEnablesTheRanksAndDisablesTheColourAndWellControls)
{
    bdef.stroke_type = kStrokeImageHose;
    bdef.dab_type = kDabCircular;
    reset_interface();
    for (short id : {236, 237, 238, 239, 240, 241})
        EXPECT_TRUE(Enabled(id)) << id;
    for (short id : {159, 13, 41, 326, 110})
    {
        EXPECT_TRUE(HasEnable(id)) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(DispatchCache::instance()->getShortValue(238), 4);

    bdef.stroke_type = 0;
    DispatchCache::instance()->clear();
    reset_interface();
    for (short id : {236, 237, 238, 239, 240, 241})
        EXPECT_FALSE(Enabled(id)) << id;
    for (short id : {159, 13, 41, 326, 110})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ResetInterface, HoldsStopUpdateUntilTheDeformableStepsAndKeepsTheCallersValue)
{
    for (uint8_t outer : {uint8_t(0), uint8_t(1)})
    {
        stop_update = outer;
        seen.calls.clear();
        reset_interface();
        EXPECT_EQ(stop_update, outer);
        EXPECT_EQ(seen.stopUpdateWhileDeriving, 1);
        EXPECT_EQ(seen.stopUpdateAtPanels, outer);
        const std::vector<std::string> order = {"suppress", "globals", "panels", "release"};
        EXPECT_EQ(seen.calls, order);
    }
}

TEST_F(ResetInterface, WithoutDrawDepthEveryDepthControlButDrawToIsDisabled)
{
    const short depthControls[] = {161, 162, 213, 214, 216, 217, 218, 219};
    struct Case
    {
        int16_t mask;
        int32_t dabType;
        bool depth, depthNotOil;
    };
    // DrawColor is bit 0, DrawDepth bit 1; the digital oil tool keeps the
    // method, invert, smoothing and plow off.
    const Case cases[] = {
        {1, kDabCircular, false, false}, {3, kDabCircular, true, true}, {3, kDabDigitalOilTool, true, false}};
    for (const Case& c : cases)
    {
        DispatchCache::instance()->clear();
        bdef.z_drawing_mask = c.mask;
        bdef.dab_type = c.dabType;
        reset_interface();
        for (short id : depthControls)
        {
            const bool oilBound = id == 214 || id == 216 || id == 218 || id == 219;
            EXPECT_EQ(Enabled(id), oilBound ? c.depthNotOil : c.depth) << id << " mask " << c.mask;
        }
        EXPECT_FALSE(HasEnable(215));
        EXPECT_TRUE(DispatchCache::instance()->hasShortValue(215));
    }
}

TEST_F(ResetInterface, DirectionControlsGetTheirOwnValues)
{
    reset_interface();
    struct Case
    {
        short id;
        int value;
    };
    const Case cases[] = {{28, 0x11111}, {27, 0x22222}, {26, 0x33333}, {38, 0x44444}, {80, 150902}};
    for (const Case& c : cases)
        EXPECT_EQ(DispatchCache::instance()->getFixedValue(c.id), c.value) << c.id;
}

TEST_F(ResetInterface, CloneColourWithABrushingToolLocksTheColourSquares)
{
    struct Case
    {
        bool cloneSample, brushingTool;
        bool coloursEnabled, toggle;
    };
    const Case cases[] = {{true, true, false, true}, {true, false, true, false}, {false, true, true, false}};
    for (const Case& c : cases)
    {
        DispatchCache::instance()->clear();
        bdef.clone_sample = c.cloneSample;
        seen.brushingTool = c.brushingTool;
        reset_interface();
        EXPECT_EQ(Enabled(135), c.coloursEnabled);
        EXPECT_EQ(Enabled(4), c.coloursEnabled);
        EXPECT_EQ(DispatchCache::instance()->getBoolValue(393), c.toggle);
    }
}

TEST_F(ResetInterface, MethodsCategoryTwoClosesTheResaturationBleedAndWell)
{
    seen.methods = 2;
    reset_interface();
    for (short id : {173, 79, 13, 157, 41, 326})
        EXPECT_FALSE(Enabled(id)) << id;
    seen.methods = 0;
    reset_interface();
    for (short id : {173, 79, 13, 157, 41, 326})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(ResetInterface, GroupsFollowTheDabAndStrokeType)
{
    struct Case
    {
        int32_t dabType;
        int16_t strokeType;
        bool bristle, rake;
    };
    const Case cases[] = {{kDabStaticBristle, 0, true, false},
                          {kDabCircular, kStrokeRake, false, true},
                          {kDabCamelHair, kStrokeRake, false, false}};
    for (const Case& c : cases)
    {
        bdef.dab_type = c.dabType;
        bdef.stroke_type = c.strokeType;
        reset_interface();
        for (short id : {5, 6, 7, 8})
            EXPECT_EQ(Enabled(id), c.bristle) << id;
        for (short id : {281, 282, 283, 284, 285})
            EXPECT_EQ(Enabled(id), c.rake) << id;
        EXPECT_EQ(Enabled(280), c.strokeType == kStrokeRake);
    }
}

TEST_F(ResetInterface, SwitchDataSourcesMirrorTheVariant)
{
    auto* multicore =
        dynamic_cast<TypedDataSource<bool>*>(DataSourceRegistry::instance()->find("brush-use-multicore"));
    auto* scaling =
        dynamic_cast<TypedDataSource<bool>*>(DataSourceRegistry::instance()->find("uses-feature-scaling"));
    auto* scaleToSize = dynamic_cast<TypedDataSource<bool>*>(
        DataSourceRegistry::instance()->find("bdef-scale-feature-to-size"));
    ASSERT_TRUE(multicore && scaling && scaleToSize);

    // A panel's change reaches bdef, both ways.
    for (bool value : {!multicore->getValue(), multicore->getValue()})
    {
        bdef.use_multicore = !value;
        multicore->setValue(value, nullptr);
        EXPECT_EQ(bdef.use_multicore, value);
    }
    for (bool value : {!scaleToSize->getValue(), scaleToSize->getValue()})
    {
        bdef.use_feature_scaling = !value;
        scaleToSize->setValue(value, nullptr);
        EXPECT_EQ(bdef.use_feature_scaling, value);
    }
    // Nobody listens to the third one: only reset_interface writes it.
    const bool scalingBefore = bdef.use_feature_scaling;
    scaling->setValue(!scaling->getValue(), nullptr);
    EXPECT_EQ(bdef.use_feature_scaling, scalingBefore);

    struct Case
    {
        int32_t dabType;
        bool snap, multicore, scaleFeature, usesScaling;
    };
    const Case cases[] = {{kDabFlat, true, false, true, true},
                          {kDabFlat, false, true, false, false},
                          {kDabCircular, true, true, true, false}};
    for (const Case& c : cases)
    {
        bdef.dab_type = c.dabType;
        bdef.use_multicore = c.multicore;
        bdef.use_feature_scaling = c.scaleFeature;
        seen.snap = c.snap;
        reset_interface();
        EXPECT_EQ(multicore->getValue(), c.multicore);
        EXPECT_EQ(scaleToSize->getValue(), c.scaleFeature);
        EXPECT_EQ(scaling->getValue(), c.usesScaling);
        EXPECT_EQ(bdef.use_multicore, c.multicore);
    }
}

TEST_F(ResetInterface, RunsWithNoHooksInstalled)
{
    set_brush_interface_hooks(nullptr);
    bdef.stroke_type = kStrokeImageHose;
    reset_interface();
    EXPECT_TRUE(Enabled(236));
    EXPECT_FALSE(Enabled(110));
    EXPECT_EQ(stop_update, 0);
}
