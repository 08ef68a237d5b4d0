#include "SimpleParamKinds.h"

#include "SimpleParamOwners.h"

#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

using namespace Halvane::Tavrin;

namespace
{
void SkipBlanks(char*& p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
}

// The word ends at a blank, the line's end or the text's end.
bool WordEnds(const char* p)
{
    return *p == 0 || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
}

const char* LineEnd(const char* p)
{
    while (*p && *p != '\n')
        ++p;
    return p;
}

// The payload of a parameter change of that token and byte count; false for
// any other header.
bool ReadValue(session_channel* ch, const token_header* h, short token, void* value, short bytes, short type)
{
    if (!h || h->token != token || h->length != kTokenHeaderBytes + bytes)
    {
        if (h)
            skip_token(ch, h);
        return false;
    }
    return session_get_bytes(ch, value, bytes, type) == 0;
}

bool ParseInteger(char** text, long& value)
{
    char* p = *text;
    SkipBlanks(p);
    const char* end = LineEnd(p);
    auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc() || !WordEnds(next))
        return false;
    *text = const_cast<char*>(next);
    return true;
}
} // namespace

int32_t DecimalToFixed(double value)
{
    if (std::isnan(value))
        return 0;
    double fixed = std::trunc(value * 65536.0 + 0.5);
    if (fixed >= 2147483647.0)
        return INT32_MAX;
    if (fixed <= -2147483648.0)
        return INT32_MIN;
    return int32_t(fixed);
}

SimpleFloatParam::SimpleFloatParam(int number, const char* keyword, float minimum, float maximum,
                                   void (*setter)(float))
    : SimpleParam(number, keyword), minimum(minimum), maximum(maximum), setter(setter)
{
}

bool SimpleFloatParam::Parse(session_channel* ch, char** text)
{
    char* p = *text;
    SkipBlanks(p);
    double value = 0;
    auto [next, ec] = std::from_chars(p, LineEnd(p), value);
    if (ec != std::errc() || !WordEnds(next))
        return false;
    *text = const_cast<char*>(next);
    rec_long_parameter_change_direct(ch, short(number), DecimalToFixed(value));
    return true;
}

bool SimpleFloatParam::Print(session_channel* ch, token_header* h, FILE* out)
{
    int32_t v = 0;
    if (!ReadValue(ch, h, 5, &v, 4, kField32Fixed))
        return false;
    std::fprintf(out, "%s %10.5f\n", keyword.c_str(), double(v) / 65536.0);
    return true;
}

bool SimpleFloatParam::Play(session_channel* ch, char**, token_header* h)
{
    int32_t v = 0;
    if (!ReadValue(ch, h, 5, &v, 4, kField32Fixed))
        return false;
    setter(float(double(v) / 65536.0));
    return true;
}

SimpleShortParam::SimpleShortParam(int number, const char* keyword, short minimum, short maximum,
                                   void (*setter)(short))
    : SimpleParam(number, keyword), minimum(minimum), maximum(maximum), setter(setter)
{
}

bool SimpleShortParam::Parse(session_channel* ch, char** text)
{
    long value = 0;
    if (!ParseInteger(text, value) || value < INT16_MIN || value > INT16_MAX)
        return false;
    rec_short_parameter_change_direct(ch, short(number), short(value));
    return true;
}

bool SimpleShortParam::Print(session_channel* ch, token_header* h, FILE* out)
{
    short v = 0;
    if (!ReadValue(ch, h, 6, &v, 2, kField16))
        return false;
    std::fprintf(out, "%s %d\n", keyword.c_str(), int(v));
    return true;
}

bool SimpleShortParam::Play(session_channel* ch, char**, token_header* h)
{
    short v = 0;
    if (!ReadValue(ch, h, 6, &v, 2, kField16))
        return false;
    setter(v);
    return true;
}

SimpleBoolParam::SimpleBoolParam(int number, const char* keyword, void (*setter)(bool))
    : SimpleParam(number, keyword), setter(setter)
{
}

bool SimpleBoolParam::Parse(session_channel* ch, char** text)
{
    char* p = *text;
    SkipBlanks(p);
    short value;
    if (std::strncmp(p, "checked", 7) == 0 && WordEnds(p + 7))
    {
        value = 1;
        p += 7;
    }
    else if (std::strncmp(p, "unchecked", 9) == 0 && WordEnds(p + 9))
    {
        value = 0;
        p += 9;
    }
    else
        return false;
    *text = p;
    rec_short_parameter_change_direct(ch, short(number), value);
    return true;
}

bool SimpleBoolParam::Print(session_channel* ch, token_header* h, FILE* out)
{
    short v = 0;
    if (!ReadValue(ch, h, 6, &v, 2, kField16))
        return false;
    std::fprintf(out, v ? "%s checked\n" : "%s unchecked\n", keyword.c_str());
    return true;
}

bool SimpleBoolParam::Play(session_channel* ch, char**, token_header* h)
{
    short v = 0;
    if (!ReadValue(ch, h, 6, &v, 2, kField16))
        return false;
    setter(v != 0);
    return true;
}

const SimpleParamRow kSimpleParamRows[] = {
    {194, "lbm_wetness", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetWetness, nullptr, nullptr},
    {195, "lbm_paper_roughness", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetPaperRoughness,
     nullptr, nullptr},
    {196, "lbm_paper_permeability", SimpleParamKind::Float, 0.0f, 1.0f,
     &LBM_WatercolorUI::SetPaperPermeability, nullptr, nullptr},
    {197, "lbm_evaporation", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetEvaporation, nullptr,
     nullptr},
    {198, "lbm_paper_absorbtion", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetPaperAbsorbtion,
     nullptr, nullptr},
    {199, "lbm_viscosity", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetViscosity, nullptr,
     nullptr},
    {200, "lbm_granulation", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetGranulation, nullptr,
     nullptr},
    {201, "lbm_fixture_rate", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetFixtureRate, nullptr,
     nullptr},
    {202, "lbm_pigment_weight", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetPigmentWeight,
     nullptr, nullptr},
    {203, "lbm_pickup_rate", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetPickupRate, nullptr,
     nullptr},
    {204, "lbm_concentration", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetConcentration,
     nullptr, nullptr},
    {205, "lbm_oil_blend_rate", SimpleParamKind::Float, 0.0f, 1.0f, &LBM_WatercolorUI::SetOilBlendRate,
     nullptr, nullptr},
    {206, "mouse_rotation", SimpleParamKind::Float, 0.0f, 1.0f, &BrushMouseControlsUI::SetMouseRotation,
     nullptr, nullptr},
    {207, "use_stroke_attributes", SimpleParamKind::Bool, 0, 1, nullptr, nullptr,
     &BrushDynamicSettingsPalette::SetUseStrokeAttributes},
    {208, "merge_mode", SimpleParamKind::Short, 0, 26, nullptr,
     &DataSources::BrushMergeModeDataSource::SetMergeMode, nullptr},
    {209, "stroke_opacity", SimpleParamKind::Float, 0.0f, 1.0f,
     &BrushDynamicSettingsPalette::SetStrokeOpacity, nullptr, nullptr},
    {210, "dab_opacity", SimpleParamKind::Float, 0.0f, 1.0f, &BrushDynamicSettingsPalette::SetDabOpacity,
     nullptr, nullptr},
    {211, "hardness", SimpleParamKind::Float, 0.0f, 1.0f, &BrushDynamicSettingsPalette::SetHardness, nullptr,
     nullptr},
    {212, "lbm_use_flowmap_as_source", SimpleParamKind::Bool, 0, 1, nullptr, nullptr,
     &LBM_WatercolorUI::SetUseFlowmapAsSource},
    {213, "flowmap_scale", SimpleParamKind::Float, 0.25f, 4.0f, &FlowmapPalette::SetFlowMapScale, nullptr,
     nullptr},
    {214, "flowmap_brightness", SimpleParamKind::Float, 0.0f, 1.0f, &FlowmapPalette::SetFlowMapBrightness,
     nullptr, nullptr},
    {215, "flowmap_contrast", SimpleParamKind::Float, 0.0f, 4.0f, &FlowmapPalette::SetFlowMapContrast,
     nullptr, nullptr},
    {216, "flowmap_invert", SimpleParamKind::Bool, 0, 1, nullptr, nullptr, &FlowmapPalette::SetFlowMapInvert},
    {218, "radius_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetRadiusJitter, nullptr, nullptr},
    {219, "angle_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetAngleJitter, nullptr, nullptr},
    {220, "feature_size_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetFeatureSizeJitter, nullptr,
     nullptr},
    {221, "flow_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetFlowJitter, nullptr, nullptr},
    {222, "opacity_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetOpacityJitter, nullptr,
     nullptr},
    {223, "grain_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetGrainJitter, nullptr, nullptr},
    {224, "graduation_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetGraduationJitter, nullptr,
     nullptr},
    {225, "depth_jitter", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetDepthJitter, nullptr, nullptr},
    {226, "min_feature_size_fraction", SimpleParamKind::Float, 0.0f, 1.0f,
     &JitterUI::SetMinFeatureSizeFraction, nullptr, nullptr},
    {227, "min_opacity_fraction", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetMinOpacityFraction,
     nullptr, nullptr},
    {228, "min_grain_fraction", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetMinGrainFraction, nullptr,
     nullptr},
    {229, "min_bleed_fraction", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetMinBleedFraction, nullptr,
     nullptr},
    {230, "min_resat_fraction", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetMinResatFraction, nullptr,
     nullptr},
    {231, "min_depth_fraction", SimpleParamKind::Float, 0.0f, 1.0f, &JitterUI::SetMinDepthFraction, nullptr,
     nullptr},
};
const int kSimpleParamRowCount = int(sizeof kSimpleParamRows / sizeof kSimpleParamRows[0]);

void MakeSimpleParams()
{
    for (const SimpleParamRow& r : kSimpleParamRows)
    {
        std::unique_ptr<SimpleParam> p;
        switch (r.kind)
        {
        case SimpleParamKind::Float:
            p = std::make_unique<SimpleFloatParam>(r.number, r.keyword, r.minimum, r.maximum, r.setFloat);
            break;
        case SimpleParamKind::Short:
            p = std::make_unique<SimpleShortParam>(r.number, r.keyword, short(r.minimum), short(r.maximum),
                                                   r.setShort);
            break;
        case SimpleParamKind::Bool:
            p = std::make_unique<SimpleBoolParam>(r.number, r.keyword, r.setBool);
            break;
        }
        RegisterSimpleParam(std::move(p));
    }
}

void InstallSimpleParams()
{
    set_simple_params_maker(&MakeSimpleParams);
}
