#include "Source/Contents/Recording/SimpleParamKinds.h"
#include "Source/Contents/Recording/SimpleParamOwners.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Halvane::Tavrin;

struct Listed
{
    int number;
    const char* keyword;
    SimpleParamKind kind;
    float minimum, maximum;
};

// The 37 simple parameters of the numbering contract.
const Listed kListed[] = {
    {194, "lbm_wetness", SimpleParamKind::Float, 0, 1},
    {195, "lbm_paper_roughness", SimpleParamKind::Float, 0, 1},
    {196, "lbm_paper_permeability", SimpleParamKind::Float, 0, 1},
    {197, "lbm_evaporation", SimpleParamKind::Float, 0, 1},
    {198, "lbm_paper_absorbtion", SimpleParamKind::Float, 0, 1},
    {199, "lbm_viscosity", SimpleParamKind::Float, 0, 1},
    {200, "lbm_granulation", SimpleParamKind::Float, 0, 1},
    {201, "lbm_fixture_rate", SimpleParamKind::Float, 0, 1},
    {202, "lbm_pigment_weight", SimpleParamKind::Float, 0, 1},
    {203, "lbm_pickup_rate", SimpleParamKind::Float, 0, 1},
    {204, "lbm_concentration", SimpleParamKind::Float, 0, 1},
    {205, "lbm_oil_blend_rate", SimpleParamKind::Float, 0, 1},
    {206, "mouse_rotation", SimpleParamKind::Float, 0, 1},
    {207, "use_stroke_attributes", SimpleParamKind::Bool, 0, 1},
    {208, "merge_mode", SimpleParamKind::Short, 0, 26},
    {209, "stroke_opacity", SimpleParamKind::Float, 0, 1},
    {210, "dab_opacity", SimpleParamKind::Float, 0, 1},
    {211, "hardness", SimpleParamKind::Float, 0, 1},
    {212, "lbm_use_flowmap_as_source", SimpleParamKind::Bool, 0, 1},
    {213, "flowmap_scale", SimpleParamKind::Float, 0.25f, 4},
    {214, "flowmap_brightness", SimpleParamKind::Float, 0, 1},
    {215, "flowmap_contrast", SimpleParamKind::Float, 0, 4},
    {216, "flowmap_invert", SimpleParamKind::Bool, 0, 1},
    {218, "radius_jitter", SimpleParamKind::Float, 0, 1},
    {219, "angle_jitter", SimpleParamKind::Float, 0, 1},
    {220, "feature_size_jitter", SimpleParamKind::Float, 0, 1},
    {221, "flow_jitter", SimpleParamKind::Float, 0, 1},
    {222, "opacity_jitter", SimpleParamKind::Float, 0, 1},
    {223, "grain_jitter", SimpleParamKind::Float, 0, 1},
    {224, "graduation_jitter", SimpleParamKind::Float, 0, 1},
    {225, "depth_jitter", SimpleParamKind::Float, 0, 1},
    {226, "min_feature_size_fraction", SimpleParamKind::Float, 0, 1},
    {227, "min_opacity_fraction", SimpleParamKind::Float, 0, 1},
    {228, "min_grain_fraction", SimpleParamKind::Float, 0, 1},
    {229, "min_bleed_fraction", SimpleParamKind::Float, 0, 1},
    {230, "min_resat_fraction", SimpleParamKind::Float, 0, 1},
    {231, "min_depth_fraction", SimpleParamKind::Float, 0, 1},
};

class SimpleParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kill_all_sessions();
        InstallSimpleParams();
        ASSERT_TRUE(initialize_scripts());
        channel = token_start(kMemoryChannel, 0);
    }
    void TearDown() override
    {
        kill_all_sessions();
        set_simple_params_maker(nullptr);
        TerminateSimpleParams();
    }
    // The channel's bytes so far, read from the start.
    session_channel* Reader()
    {
        bytes.assign(reinterpret_cast<uint8_t*>(*channel->data), channel->cursor);
        return session_init(kMemoryChannel, bytes.data(), int32_t(bytes.size()));
    }
    session_channel* channel = nullptr;
    std::vector<uint8_t> bytes;
};

TEST_F(SimpleParameters, TheTableIsTheListAndStartUpRegistersIt)
{
    ASSERT_EQ(kSimpleParamRowCount, 37);
    EXPECT_EQ(CountSimpleParams(), 37);
    for (int i = 0; i < 37; ++i)
    {
        const SimpleParamRow& row = kSimpleParamRows[i];
        const Listed& l = kListed[i];
        EXPECT_EQ(row.number, l.number);
        EXPECT_STREQ(row.keyword, l.keyword);
        EXPECT_EQ(row.kind, l.kind) << l.keyword;
        EXPECT_EQ(row.minimum, l.minimum) << l.keyword;
        EXPECT_EQ(row.maximum, l.maximum) << l.keyword;
        ASSERT_TRUE(IsSimpleParam(l.number));
        EXPECT_EQ(GetSimpleParamByKeyword(l.keyword), GetSimpleParam(l.number));
        EXPECT_EQ(pn_table[l.number].handler, nullptr) << "never in the parameter table";
        EXPECT_EQ(pn_table[l.number].flags, 0);
    }
    EXPECT_FALSE(IsSimpleParam(217));
}

TEST_F(SimpleParameters, AFloatParameterParsesPlaysAndPrints)
{
    SimpleParam* wetness = GetSimpleParamByKeyword("lbm_wetness");
    char line[] = " 1.5\n";
    char* cursor = line;
    ASSERT_TRUE(wetness->Parse(channel, &cursor));
    char negative[] = "-1.5";
    cursor = negative;
    ASSERT_TRUE(wetness->Parse(channel, &cursor));
    char bad[] = "wet";
    cursor = bad;
    EXPECT_FALSE(wetness->Parse(channel, &cursor));

    session_channel* r = Reader();
    token_header h;
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(h.token, 5);
    EXPECT_EQ(h.parameter, 194);
    ASSERT_TRUE(wetness->Play(r, nullptr, &h));
    EXPECT_EQ(LBM_WatercolorUI::GetWetness(), 1.5f);
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    char printed[64] = {};
    FILE* out = fmemopen(printed, sizeof printed, "w");
    ASSERT_TRUE(wetness->Print(r, &h, out));
    std::fclose(out);
    EXPECT_STREQ(printed, "lbm_wetness   -1.49998\n") << "-1.5 is -98303 in 16.16";
    session_free(r);
}

TEST_F(SimpleParameters, ShortAndBoolParametersTravelInToken6)
{
    char mode[] = " 12";
    char* cursor = mode;
    ASSERT_TRUE(GetSimpleParam(208)->Parse(channel, &cursor));
    char on[] = " checked";
    cursor = on;
    ASSERT_TRUE(GetSimpleParam(216)->Parse(channel, &cursor));
    char off[] = "unchecked";
    cursor = off;
    ASSERT_TRUE(GetSimpleParam(216)->Parse(channel, &cursor));

    session_channel* r = Reader();
    token_header h;
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    EXPECT_EQ(h.token, 6);
    ASSERT_TRUE(GetSimpleParam(208)->Play(r, nullptr, &h));
    EXPECT_EQ(DataSources::BrushMergeModeDataSource::GetMergeMode(), 12);
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    ASSERT_TRUE(GetSimpleParam(216)->Play(r, nullptr, &h));
    EXPECT_TRUE(FlowmapPalette::GetFlowMapInvert());
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    char printed[64] = {};
    FILE* out = fmemopen(printed, sizeof printed, "w");
    ASSERT_TRUE(GetSimpleParam(216)->Print(r, &h, out));
    std::fclose(out);
    EXPECT_STREQ(printed, "flowmap_invert unchecked\n");
    session_free(r);
}

TEST_F(SimpleParameters, ATokenOfTheWrongShapeIsRefused)
{
    rec_short_parameter_change_direct(channel, 194, 1); // token 6 for a float parameter
    session_channel* r = Reader();
    token_header h;
    ASSERT_EQ(session_get_bytes(r, &h, 8, kFieldHeader), 0);
    EXPECT_FALSE(GetSimpleParam(194)->Play(r, nullptr, &h));
    EXPECT_EQ(get_session_offset(r), 10) << "its payload is skipped";
    session_free(r);
}

TEST(DecimalToFixed, RoundsAsTheScriptsDo)
{
    EXPECT_EQ(DecimalToFixed(1.5), 98304);
    EXPECT_EQ(DecimalToFixed(-1.5), -98303);
    EXPECT_EQ(DecimalToFixed(0.25), 16384);
    EXPECT_EQ(DecimalToFixed(1e12), INT32_MAX);
    EXPECT_EQ(DecimalToFixed(-1e12), INT32_MIN);
    EXPECT_EQ(DecimalToFixed(std::nan("")), 0);
}

TEST(JitterControls, AnyControlAboveZeroTurnsJitterOn)
{
    void (*const setters[])(float) = {
        JitterUI::SetRadiusJitter,       JitterUI::SetAngleJitter,      JitterUI::SetFeatureSizeJitter,
        JitterUI::SetFlowJitter,         JitterUI::SetOpacityJitter,    JitterUI::SetGrainJitter,
        JitterUI::SetGraduationJitter,   JitterUI::SetDepthJitter,      JitterUI::SetMinFeatureSizeFraction,
        JitterUI::SetMinOpacityFraction, JitterUI::SetMinGrainFraction, JitterUI::SetMinBleedFraction,
        JitterUI::SetMinResatFraction,   JitterUI::SetMinDepthFraction};
    for (auto set : setters)
        set(0.0f);
    EXPECT_FALSE(JitterUI::UseJitter());
    for (size_t i = 0; i < std::size(setters); ++i)
    {
        setters[i](0.25f);
        EXPECT_TRUE(JitterUI::UseJitter()) << "control " << i;
        setters[i](0.0f);
        EXPECT_FALSE(JitterUI::UseJitter()) << "control " << i;
    }
}
} // namespace
