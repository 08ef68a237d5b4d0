// The panel values the simple script parameters set, as their owners keep
// them: a played-back parameter calls the owner's setter, and the panels read
// the value back.
#pragma once

namespace Halvane::Tavrin
{

class LBM_WatercolorUI
{
public:
    static void SetWetness(float value);
    static float GetWetness();
    static void SetPaperRoughness(float value);
    static float GetPaperRoughness();
    static void SetPaperPermeability(float value);
    static float GetPaperPermeability();
    static void SetEvaporation(float value);
    static float GetEvaporation();
    static void SetPaperAbsorbtion(float value);
    static float GetPaperAbsorbtion();
    static void SetViscosity(float value);
    static float GetViscosity();
    static void SetGranulation(float value);
    static float GetGranulation();
    static void SetFixtureRate(float value);
    static float GetFixtureRate();
    static void SetPigmentWeight(float value);
    static float GetPigmentWeight();
    static void SetPickupRate(float value);
    static float GetPickupRate();
    static void SetConcentration(float value);
    static float GetConcentration();
    static void SetOilBlendRate(float value);
    static float GetOilBlendRate();
    static void SetUseFlowmapAsSource(bool value);
    static bool GetUseFlowmapAsSource();

private:
    static float wetness;
    static float paperRoughness;
    static float paperPermeability;
    static float evaporation;
    static float paperAbsorbtion;
    static float viscosity;
    static float granulation;
    static float fixtureRate;
    static float pigmentWeight;
    static float pickupRate;
    static float concentration;
    static float oilBlendRate;
    static bool useFlowmapAsSource;
};

class BrushMouseControlsUI
{
public:
    static void SetMouseRotation(float value);
    static float GetMouseRotation();

private:
    static float mouseRotation;
};

class BrushDynamicSettingsPalette
{
public:
    static void SetUseStrokeAttributes(bool value);
    static bool GetUseStrokeAttributes();
    static void SetStrokeOpacity(float value);
    static float GetStrokeOpacity();
    static void SetDabOpacity(float value);
    static float GetDabOpacity();
    static void SetHardness(float value);
    static float GetHardness();

private:
    static bool useStrokeAttributes;
    static float strokeOpacity;
    static float dabOpacity;
    static float hardness;
};

namespace DataSources
{
class BrushMergeModeDataSource
{
public:
    static void SetMergeMode(short value);
    static short GetMergeMode();

private:
    static short mergeMode;
};
} // namespace DataSources

class FlowmapPalette
{
public:
    static void SetFlowMapScale(float value);
    static float GetFlowMapScale();
    static void SetFlowMapBrightness(float value);
    static float GetFlowMapBrightness();
    static void SetFlowMapContrast(float value);
    static float GetFlowMapContrast();
    static void SetFlowMapInvert(bool value);
    static bool GetFlowMapInvert();

private:
    static float flowMapScale;
    static float flowMapBrightness;
    static float flowMapContrast;
    static bool flowMapInvert;
};

class JitterUI
{
public:
    // True while any of the fourteen jitter controls is above 0; every
    // setter keeps it so.
    static bool UseJitter();
    static void UpdateUseJitter();
    static bool m_bUseJitter;

    static void SetRadiusJitter(float value);
    static float GetRadiusJitter();
    static void SetAngleJitter(float value);
    static float GetAngleJitter();
    static void SetFeatureSizeJitter(float value);
    static float GetFeatureSizeJitter();
    static void SetFlowJitter(float value);
    static float GetFlowJitter();
    static void SetOpacityJitter(float value);
    static float GetOpacityJitter();
    static void SetGrainJitter(float value);
    static float GetGrainJitter();
    static void SetGraduationJitter(float value);
    static float GetGraduationJitter();
    static void SetDepthJitter(float value);
    static float GetDepthJitter();
    static void SetMinFeatureSizeFraction(float value);
    static float GetMinFeatureSizeFraction();
    static void SetMinOpacityFraction(float value);
    static float GetMinOpacityFraction();
    static void SetMinGrainFraction(float value);
    static float GetMinGrainFraction();
    static void SetMinBleedFraction(float value);
    static float GetMinBleedFraction();
    static void SetMinResatFraction(float value);
    static float GetMinResatFraction();
    static void SetMinDepthFraction(float value);
    static float GetMinDepthFraction();

private:
    static float radiusJitter;
    static float angleJitter;
    static float featureSizeJitter;
    static float flowJitter;
    static float opacityJitter;
    static float grainJitter;
    static float graduationJitter;
    static float depthJitter;
    static float minFeatureSizeFraction;
    static float minOpacityFraction;
    static float minGrainFraction;
    static float minBleedFraction;
    static float minResatFraction;
    static float minDepthFraction;
};

} // namespace Halvane::Tavrin
