#include "SimpleParamOwners.h"

namespace Halvane::Tavrin
{

float LBM_WatercolorUI::wetness = 0.0f;
void LBM_WatercolorUI::SetWetness(float value)
{
    wetness = value;
}
float LBM_WatercolorUI::GetWetness()
{
    return wetness;
}
float LBM_WatercolorUI::paperRoughness = 0.0f;
void LBM_WatercolorUI::SetPaperRoughness(float value)
{
    paperRoughness = value;
}
float LBM_WatercolorUI::GetPaperRoughness()
{
    return paperRoughness;
}
float LBM_WatercolorUI::paperPermeability = 0.0f;
void LBM_WatercolorUI::SetPaperPermeability(float value)
{
    paperPermeability = value;
}
float LBM_WatercolorUI::GetPaperPermeability()
{
    return paperPermeability;
}
float LBM_WatercolorUI::evaporation = 0.0f;
void LBM_WatercolorUI::SetEvaporation(float value)
{
    evaporation = value;
}
float LBM_WatercolorUI::GetEvaporation()
{
    return evaporation;
}
float LBM_WatercolorUI::paperAbsorbtion = 0.0f;
void LBM_WatercolorUI::SetPaperAbsorbtion(float value)
{
    paperAbsorbtion = value;
}
float LBM_WatercolorUI::GetPaperAbsorbtion()
{
    return paperAbsorbtion;
}
float LBM_WatercolorUI::viscosity = 0.0f;
void LBM_WatercolorUI::SetViscosity(float value)
{
    viscosity = value;
}
float LBM_WatercolorUI::GetViscosity()
{
    return viscosity;
}
float LBM_WatercolorUI::granulation = 0.0f;
void LBM_WatercolorUI::SetGranulation(float value)
{
    granulation = value;
}
float LBM_WatercolorUI::GetGranulation()
{
    return granulation;
}
float LBM_WatercolorUI::fixtureRate = 0.0f;
void LBM_WatercolorUI::SetFixtureRate(float value)
{
    fixtureRate = value;
}
float LBM_WatercolorUI::GetFixtureRate()
{
    return fixtureRate;
}
float LBM_WatercolorUI::pigmentWeight = 0.0f;
void LBM_WatercolorUI::SetPigmentWeight(float value)
{
    pigmentWeight = value;
}
float LBM_WatercolorUI::GetPigmentWeight()
{
    return pigmentWeight;
}
float LBM_WatercolorUI::pickupRate = 0.0f;
void LBM_WatercolorUI::SetPickupRate(float value)
{
    pickupRate = value;
}
float LBM_WatercolorUI::GetPickupRate()
{
    return pickupRate;
}
float LBM_WatercolorUI::concentration = 0.0f;
void LBM_WatercolorUI::SetConcentration(float value)
{
    concentration = value;
}
float LBM_WatercolorUI::GetConcentration()
{
    return concentration;
}
float LBM_WatercolorUI::oilBlendRate = 0.0f;
void LBM_WatercolorUI::SetOilBlendRate(float value)
{
    oilBlendRate = value;
}
float LBM_WatercolorUI::GetOilBlendRate()
{
    return oilBlendRate;
}
bool LBM_WatercolorUI::useFlowmapAsSource = false;
void LBM_WatercolorUI::SetUseFlowmapAsSource(bool value)
{
    useFlowmapAsSource = value;
}
bool LBM_WatercolorUI::GetUseFlowmapAsSource()
{
    return useFlowmapAsSource;
}
float BrushMouseControlsUI::mouseRotation = 0.0f;
void BrushMouseControlsUI::SetMouseRotation(float value)
{
    mouseRotation = value;
}
float BrushMouseControlsUI::GetMouseRotation()
{
    return mouseRotation;
}
bool BrushDynamicSettingsPalette::useStrokeAttributes = false;
void BrushDynamicSettingsPalette::SetUseStrokeAttributes(bool value)
{
    useStrokeAttributes = value;
}
bool BrushDynamicSettingsPalette::GetUseStrokeAttributes()
{
    return useStrokeAttributes;
}
float BrushDynamicSettingsPalette::strokeOpacity = 0.0f;
void BrushDynamicSettingsPalette::SetStrokeOpacity(float value)
{
    strokeOpacity = value;
}
float BrushDynamicSettingsPalette::GetStrokeOpacity()
{
    return strokeOpacity;
}
float BrushDynamicSettingsPalette::dabOpacity = 0.0f;
void BrushDynamicSettingsPalette::SetDabOpacity(float value)
{
    dabOpacity = value;
}
float BrushDynamicSettingsPalette::GetDabOpacity()
{
    return dabOpacity;
}
float BrushDynamicSettingsPalette::hardness = 0.0f;
void BrushDynamicSettingsPalette::SetHardness(float value)
{
    hardness = value;
}
float BrushDynamicSettingsPalette::GetHardness()
{
    return hardness;
}
short DataSources::BrushMergeModeDataSource::mergeMode = 0;
void DataSources::BrushMergeModeDataSource::SetMergeMode(short value)
{
    mergeMode = value;
}
short DataSources::BrushMergeModeDataSource::GetMergeMode()
{
    return mergeMode;
}
float FlowmapPalette::flowMapScale = 0.0f;
void FlowmapPalette::SetFlowMapScale(float value)
{
    flowMapScale = value;
}
float FlowmapPalette::GetFlowMapScale()
{
    return flowMapScale;
}
float FlowmapPalette::flowMapBrightness = 0.0f;
void FlowmapPalette::SetFlowMapBrightness(float value)
{
    flowMapBrightness = value;
}
float FlowmapPalette::GetFlowMapBrightness()
{
    return flowMapBrightness;
}
float FlowmapPalette::flowMapContrast = 0.0f;
void FlowmapPalette::SetFlowMapContrast(float value)
{
    flowMapContrast = value;
}
float FlowmapPalette::GetFlowMapContrast()
{
    return flowMapContrast;
}
bool FlowmapPalette::flowMapInvert = false;
void FlowmapPalette::SetFlowMapInvert(bool value)
{
    flowMapInvert = value;
}
bool FlowmapPalette::GetFlowMapInvert()
{
    return flowMapInvert;
}
bool JitterUI::m_bUseJitter = false;
void JitterUI::UpdateUseJitter()
{
    const float controls[] = {radiusJitter,           angleJitter,        featureSizeJitter, flowJitter,
                              opacityJitter,          grainJitter,        graduationJitter,  depthJitter,
                              minFeatureSizeFraction, minOpacityFraction, minGrainFraction,  minBleedFraction,
                              minResatFraction,       minDepthFraction};
    m_bUseJitter = false;
    for (float value : controls)
        if (value > 0.0f)
            m_bUseJitter = true;
}
bool JitterUI::UseJitter()
{
    return m_bUseJitter;
}
float JitterUI::radiusJitter = 0.0f;
void JitterUI::SetRadiusJitter(float value)
{
    radiusJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetRadiusJitter()
{
    return radiusJitter;
}
float JitterUI::angleJitter = 0.0f;
void JitterUI::SetAngleJitter(float value)
{
    angleJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetAngleJitter()
{
    return angleJitter;
}
float JitterUI::featureSizeJitter = 0.0f;
void JitterUI::SetFeatureSizeJitter(float value)
{
    featureSizeJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetFeatureSizeJitter()
{
    return featureSizeJitter;
}
float JitterUI::flowJitter = 0.0f;
void JitterUI::SetFlowJitter(float value)
{
    flowJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetFlowJitter()
{
    return flowJitter;
}
float JitterUI::opacityJitter = 0.0f;
void JitterUI::SetOpacityJitter(float value)
{
    opacityJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetOpacityJitter()
{
    return opacityJitter;
}
float JitterUI::grainJitter = 0.0f;
void JitterUI::SetGrainJitter(float value)
{
    grainJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetGrainJitter()
{
    return grainJitter;
}
float JitterUI::graduationJitter = 0.0f;
void JitterUI::SetGraduationJitter(float value)
{
    graduationJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetGraduationJitter()
{
    return graduationJitter;
}
float JitterUI::depthJitter = 0.0f;
void JitterUI::SetDepthJitter(float value)
{
    depthJitter = value;
    UpdateUseJitter();
}
float JitterUI::GetDepthJitter()
{
    return depthJitter;
}
float JitterUI::minFeatureSizeFraction = 0.0f;
void JitterUI::SetMinFeatureSizeFraction(float value)
{
    minFeatureSizeFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinFeatureSizeFraction()
{
    return minFeatureSizeFraction;
}
float JitterUI::minOpacityFraction = 0.0f;
void JitterUI::SetMinOpacityFraction(float value)
{
    minOpacityFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinOpacityFraction()
{
    return minOpacityFraction;
}
float JitterUI::minGrainFraction = 0.0f;
void JitterUI::SetMinGrainFraction(float value)
{
    minGrainFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinGrainFraction()
{
    return minGrainFraction;
}
float JitterUI::minBleedFraction = 0.0f;
void JitterUI::SetMinBleedFraction(float value)
{
    minBleedFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinBleedFraction()
{
    return minBleedFraction;
}
float JitterUI::minResatFraction = 0.0f;
void JitterUI::SetMinResatFraction(float value)
{
    minResatFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinResatFraction()
{
    return minResatFraction;
}
float JitterUI::minDepthFraction = 0.0f;
void JitterUI::SetMinDepthFraction(float value)
{
    minDepthFraction = value;
    UpdateUseJitter();
}
float JitterUI::GetMinDepthFraction()
{
    return minDepthFraction;
}

} // namespace Halvane::Tavrin
