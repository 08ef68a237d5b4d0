#include "Source/BrushParameters/BrushPanelGlobals.h"

#include "BrushEngine/DigitalWet.h"
#include "Source/BrushParameters/BrushParameterState.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Variants/BrushDefinition.h"
#include "Source/Variants/BrushInterfaceReset.h"
#include "Source/Variants/BrushModule.h"
#include "Source/Variants/BrushRadiusGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using Halvane::Tavrin::DispatchCache;

namespace
{
class PanelGlobals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bdef = BrushDefinition();
        bdef.radius = 10;
    }
    void TearDown() override
    {
        bdef = BrushDefinition();
        set_brush_in_effect_query(nullptr);
        set_brush_interface_hooks(nullptr);
    }
};
} // namespace

TEST_F(PanelGlobals, GroupRefreshesConvertTheirFields)
{
    bdef.resat = 0.25f;
    bdef.bleed = -0.25f;
    bdef.flow = 400.0f;
    bdef.min_flow = 0.0208f;
    bdef.spread = 1.0f;
    bdef.mouse_pressure = 0.5f;
    bdef.mouse_tilt = 1.0f;
    bdef.mouse_bearing = 0.5f;
    bdef.depth = 2.0f;
    bdef.smoothing = 0.5f;
    bdef.plow = 1.0f;
    bdef.volume = 3.0f;
    bdef.wetness = 0.5f;
    bdef.diffuse_direction_amount = 0.75f;
    bdef.oil_load = 0.5f;
    // Stored crosswise: the vertical minimum squeeze is max-y-squeeze.
    bdef.max_y_squeeze = 0.5f;
    bdef.min_y_squeeze = 2.0f;
    bdef.max_x_squeeze = 0.25f;
    bdef.min_x_squeeze = 3.0f;
    bdef.squeeze_log = 2.0f;
    update_brush_well_globals();
    update_airbrush_control_globals();
    update_brushctrl_mouse_globals();
    update_impasto_globals();
    update_liquid_ink_globals();
    update_water_globals();
    update_oil_globals();
    update_hard_media_globals();

    struct Case
    {
        const char* name;
        Fixed actual, expected;
    };
    const Case cases[] = {
        {"resat", global_resat, 16384},
        {"bleed", global_bleed, -16383},
        {"flow", global_flow, 26214400},
        {"min flow", global_min_flow, 1363},
        {"spread", global_spread, 65536},
        {"mouse pressure", global_mouse_pressure, 32768},
        {"mouse tilt", global_mouse_tilt, Fixed(double(1.0f * 1.57079f) * 65536.0 + 0.5)},
        {"mouse bearing", global_mouse_bearing, Fixed(double(0.5f * 6.28318f) * 65536.0 + 0.5)},
        {"impasto depth", global_impasto_depth, 131072},
        {"impasto smoothing", global_impasto_smoothing, 32768},
        {"impasto plow", global_impasto_plow, 65536},
        {"volume", global_volume, 196608},
        {"wetness", global_wetness, 32768},
        {"diffuse direction", global_diffuse_direc_amount, 49152},
        {"oil load", global_oil_load, 32768},
        {"vmin", global_vmin_squeeze, 32768},
        {"vmax", global_vmax_squeeze, 131072},
        {"hmin", global_hmin_squeeze, 16384},
        {"hmax", global_hmax_squeeze, 196608},
        {"step", global_hmsqueeze_step, 131072},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST_F(PanelGlobals, DryoutIsTheLogOfTheDistanceOrTenWithoutTapering)
{
    struct Case
    {
        bool tapering;
        float distance;
        Fixed expected;
    };
    const Case cases[] = {
        {false, 50.0f, 655360},
        {true, 1.0f, 0},
        {true, float(std::exp(2.0)), Fixed(double(std::log(float(std::exp(2.0)))) * 65536 + 0.5)},
        // ln 0 saturates instead of converting an infinity.
        {true, 0.0f, Fixed(INT32_MIN)}};
    for (const Case& c : cases)
    {
        bdef.tapering_resat = c.tapering;
        bdef.resat_taper_dist = c.distance;
        update_brush_well_globals();
        EXPECT_EQ(global_resat_taper, c.expected) << c.distance;
    }
}

TEST_F(PanelGlobals, DigitalWaterOnlyForTheDigitalWetMethods)
{
    struct Case
    {
        int16_t method, strokeType;
        bool changes;
    };
    const Case cases[] = {
        {41, 0, true}, {45, 0, true}, {44, kStrokeImageHose, false}, {40, 0, false}, {46, 0, false}};
    for (const Case& c : cases)
    {
        global_post_diffuse = 7;
        global_wet_fringe = 9;
        bdef.pen_type = c.method;
        bdef.stroke_type = c.strokeType;
        bdef.post_diffuse = 3;
        bdef.wet_fringe = 0.5f;
        update_digital_water_globals();
        EXPECT_EQ(global_post_diffuse, c.changes ? 196608 : 7) << c.method;
        EXPECT_EQ(global_wet_fringe, c.changes ? 32768 : 9) << c.method;
    }
}

TEST_F(PanelGlobals, PopupValues)
{
    bdef.radius_animator = 4; // Pressure
    bdef.flow_animator = 0;
    bdef.rank3_animator = 3;
    EXPECT_EQ(radius_valueproc(), 3);
    EXPECT_EQ(flow_valueproc(), -1);
    EXPECT_EQ(rank3_valueproc(), 2);
    EXPECT_EQ(jitter_valueproc(), 0);

    struct Case
    {
        int16_t mask;
        int16_t drawTo;
    };
    // DrawColor is bit 0 and DrawDepth bit 1.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {0xC, 0}, {0xE, 1}};
    for (const Case& c : cases)
    {
        bdef.z_drawing_mask = c.mask;
        EXPECT_EQ(draw_to_valueproc(), c.drawTo) << c.mask;
    }
    bdef.z_drawing_type = 0;
    EXPECT_EQ(depth_method_valueproc(), -1);
    bdef.z_drawing_type = 5;
    EXPECT_EQ(depth_method_valueproc(), 4);
    bdef.liquid_ink_type = 2;
    EXPECT_EQ(get_liquid_ink_type_value(), 1);
}

TEST_F(PanelGlobals, UpdateBrushGlobalsDerivesEveryGroupBeforeTheEngineStarts)
{
    bdef.opacity = 0.5f;
    bdef.min_y_squeeze = 0.75f;
    bdef.oil_blend = 0.25f;
    bdef.dm_fanness = 0.5f;
    bdef.ncubicintermediates = 3;
    update_brush_globals();
    EXPECT_EQ(global_opacity, 32768);
    EXPECT_EQ(global_vmax_squeeze, 49152);
    EXPECT_EQ(global_oil_blend, 16384);
    EXPECT_EQ(global_fanness, 32768);
    EXPECT_EQ(global_ncubicintermediates, 196608);
}

TEST_F(PanelGlobals, SubstitutedBrushGivesTheSubstitutionValues)
{
    static BrushDefinition substitute;
    substitute.radius = float(std::exp(1.0));
    substitute.grain = 0.25f;
    substitute.opacity = 0.5f;
    subst_max_radius_log = subst_grain = subst_opacity = 0;
    update_brush_globals();
    EXPECT_EQ(subst_grain, 0); // none in effect

    set_brush_in_effect_query([] { return &substitute; });
    update_brush_globals();
    EXPECT_EQ(subst_max_radius_log, Fixed(double(std::log(substitute.radius)) * 65536 + 0.5));
    EXPECT_EQ(subst_grain, 16384);
    EXPECT_EQ(subst_opacity, 32768);
}

TEST_F(PanelGlobals, ResetInterfaceShowsTheDerivedState)
{
    install_brush_parameter_hooks();
    DispatchCache::instance()->clear();
    bdef.opacity = 0.25f;
    bdef.resat = 0.5f;
    bdef.radius_animator = 4;
    bdef.dab_type = kDabFlat;
    bdef.z_drawing_mask = 3;
    bdef.mouse_pressure = 1.0f;
    bdef.transition_finish = 1.5f;
    pdw_max_radius_log = 150902;
    reset_interface();
    struct Case
    {
        short id;
        int value;
    };
    const Case fixed[] = {{73, 16384}, {79, 32768}, {80, 150902}, {60, 65536}, {486, 98304}};
    for (const Case& c : fixed)
        EXPECT_EQ(DispatchCache::instance()->getFixedValue(c.id), c.value) << c.id;
    const Case shorts[] = {{175, 3}, {215, 2}, {154, kDabFlat}, {86, 7}};
    for (const Case& c : shorts)
        EXPECT_EQ(DispatchCache::instance()->getShortValue(c.id), c.value) << c.id;
    pdw_max_radius_log = 0;
}

// Every float of the variant at the ends of the float range, or next to 0:
// the globals and the panels take saturated values, never an undefined
// conversion.
TEST_F(PanelGlobals, ExtremeVariantValuesSaturate)
{
    install_brush_parameter_hooks();
    for (const char* text :
         {"340000000000000000000000000000000000000", "-340000000000000000000000000000000000000",
          "0.00000000000000000000000000000000000000000001"})
    {
        bdef = BrushDefinition();
        for (short n = 0; n < 200; ++n)
            bdef.set_attribute(n, text);
        update_brush_globals();
        reset_interface();
        BrushControlValues values;
        read_brush_control_values(values);
        if (text[0] == '3')
        {
            EXPECT_EQ(global_opacity, INT32_MAX);
            EXPECT_EQ(global_fanness, INT32_MAX);
        }
        else if (text[0] == '-')
        {
            EXPECT_EQ(global_opacity, INT32_MIN);
            EXPECT_EQ(global_grain, INT32_MIN);
        }
        else
        {
            EXPECT_EQ(global_opacity, 0);
        }
    }
}

// reset_interface pushes each 16.16 mirror to its own control: every
// attribute a value of its own, each control must show its attribute's.
TEST_F(PanelGlobals, ResetInterfacePushesEachMirrorToItsControl)
{
    install_brush_parameter_hooks();
    DispatchCache::instance()->clear();
    struct Row
    {
        short id;
        float BrushDefinition::*attribute;
    };
    const Row rows[] = {
        {81, &BrushDefinition::min_radius_fraction},
        {82, &BrushDefinition::radius_log},
        {9, &BrushDefinition::base_angle},
        {10, &BrushDefinition::delta_angle},
        {12, &BrushDefinition::min_angle},
        {11, &BrushDefinition::thinness},
        {153, &BrushDefinition::advance},
        {152, &BrushDefinition::min_advance},
        {8, &BrushDefinition::factor},
        {5, &BrushDefinition::rand_rad},
        {6, &BrushDefinition::speckle_scale},
        {7, &BrushDefinition::scale_size},
        {151, &BrushDefinition::jitter},
        {79, &BrushDefinition::resat},
        {13, &BrushDefinition::bleed},
        {89, &BrushDefinition::wetness},
        {76, &BrushDefinition::pickup},
        {42, &BrushDefinition::dry_rate},
        {43, &BrushDefinition::evaporation_threshold},
        {25, &BrushDefinition::diffusion_amount},
        {18, &BrushDefinition::capillary_factor},
        {49, &BrushDefinition::grain_soak_in},
        {24, &BrushDefinition::diffuse_direction_amount},
        {282, &BrushDefinition::contact_angle},
        {281, &BrushDefinition::bristle_scale},
        {285, &BrushDefinition::turn},
        {73, &BrushDefinition::opacity},
        {47, &BrushDefinition::grain},
        {148, &BrushDefinition::h_jitter},
        {149, &BrushDefinition::s_jitter},
        {150, &BrushDefinition::v_jitter},
        {45, &BrushDefinition::spread},
        {46, &BrushDefinition::flow},
        {55, &BrushDefinition::min_flow},
        {60, &BrushDefinition::mouse_pressure},
        {62, &BrushDefinition::mouse_wheel},
        {44, &BrushDefinition::feature_size},
        {21, &BrushDefinition::damping},
        {26, &BrushDefinition::direction_angle},
        {27, &BrushDefinition::direction_bleed},
        {28, &BrushDefinition::direction_color},
        {29, &BrushDefinition::direction_depth},
        {30, &BrushDefinition::direction_feature},
        {31, &BrushDefinition::direction_flow},
        {32, &BrushDefinition::direction_grain},
        {33, &BrushDefinition::direction_jitter},
        {34, &BrushDefinition::direction_opacity},
        {35, &BrushDefinition::direction_rank},
        {36, &BrushDefinition::direction_resaturation},
        {37, &BrushDefinition::direction_size},
        {38, &BrushDefinition::direction_volume},
        {213, &BrushDefinition::depth},
        {218, &BrushDefinition::smoothing},
        {219, &BrushDefinition::plow},
        {83, &BrushDefinition::smoothness},
        {88, &BrushDefinition::volume},
        {57, &BrushDefinition::min_volume},
        {54, &BrushDefinition::min_feature_size},
        {78, &BrushDefinition::random_volume},
        {77, &BrushDefinition::random_size},
        {15, &BrushDefinition::bristle_fraction},
        {17, &BrushDefinition::bristle_random_volume},
        {16, &BrushDefinition::bristle_random_size},
        {64, &BrushDefinition::oil_load},
        {65, &BrushDefinition::oil_viscosity},
        {66, &BrushDefinition::oil_blend},
        {67, &BrushDefinition::oil_bristling},
        {68, &BrushDefinition::oil_clumpiness},
        {69, &BrushDefinition::oil_trailoff},
        {70, &BrushDefinition::oil_wetness},
        {14, &BrushDefinition::boost},
        {434, &BrushDefinition::dm_fanness},
        {435, &BrushDefinition::dm_roundness},
        {436, &BrushDefinition::dm_profile},
        {437, &BrushDefinition::dm_length},
        {438, &BrushDefinition::dm_rigidity},
        {439, &BrushDefinition::dm_friction},
        {440, &BrushDefinition::dm_height_min},
        {485, &BrushDefinition::transition_start},
        {486, &BrushDefinition::transition_finish},
    };
    bdef.wet = true; // the water controls are pushed for wet variants
    int k = 0;
    for (const Row& r : rows)
        bdef.*r.attribute = float(++k) / 64.0f + 1.0f;
    bdef.clone_jitter_amount = 3;
    bdef.clone_jitter_time_threshold = 4;
    bdef.njitter = 5;
    bdef.ncubicintermediates = 6;
    reset_interface();
    k = 0;
    for (const Row& r : rows)
    {
        ++k;
        EXPECT_EQ(DispatchCache::instance()->getFixedValue(r.id), 65536 + k * 1024) << "control " << r.id;
    }
    // The same mirror shown by a second control, and the whole numbers.
    const std::pair<short, int> shared[] = {{75, DispatchCache::instance()->getFixedValue(45)},
                                            {74, DispatchCache::instance()->getFixedValue(44)},
                                            {97, 3 << 16},
                                            {100, 4 << 16},
                                            {229, 5 << 16},
                                            {280, 5 << 16},
                                            {230, 6 << 16}};
    for (auto [id, value] : shared)
        EXPECT_EQ(DispatchCache::instance()->getFixedValue(id), value) << "control " << id;
}

// The check boxes that show a bit of the behaviour flags or of the depth
// drawing mask, each with its own bit only.
TEST_F(PanelGlobals, ResetInterfacePushesEachFlagBitToItsCheckBox)
{
    install_brush_parameter_hooks();
    struct Row
    {
        short id;
        int bit;
        bool depthMask; // a bit of z_drawing_mask, else of behavior_flags
        bool asShort;   // pushed as a short 0 or 1
    };
    const Row rows[] = {
        {176, 3, false, false},  {170, 7, false, false},  {172, 8, false, false},  {168, 9, false, false},
        {160, 10, false, false}, {156, 11, false, false}, {174, 12, false, false}, {158, 13, false, false},
        {164, 14, false, false}, {166, 15, false, false}, {162, 16, false, false}, {237, 17, false, false},
        {239, 18, false, false}, {241, 19, false, false}, {178, 20, false, false}, {48, 2, false, false},
        {99, 4, false, false},   {284, 5, false, false},  {396, 21, false, true},  {326, 6, false, true},
        {216, 2, true, false},   {217, 3, true, false},
    };
    for (const Row& on : rows)
    {
        SCOPED_TRACE(on.id);
        bdef = BrushDefinition();
        bdef.radius = 10;
        if (on.depthMask)
            bdef.z_drawing_mask = int16_t(1 << on.bit);
        else
            bdef.behavior_flags = int32_t(1u << on.bit);
        DispatchCache::instance()->clear();
        reset_interface();
        for (const Row& r : rows)
        {
            const bool expected = r.id == on.id;
            if (r.asShort)
                EXPECT_EQ(DispatchCache::instance()->getShortValue(r.id), expected ? 1 : 0) << r.id;
            else
                EXPECT_EQ(DispatchCache::instance()->getBoolValue(r.id), expected) << r.id;
        }
    }
}
