#include "Feature.h"

namespace Halvane::Tavrin
{
namespace
{
class FeatureMapAccessor final : public Feature
{
};
} // namespace

Feature* Feature::mpInstance = nullptr;

Feature& Feature::Instance()
{
    // Lives until the process ends.
    if (!mpInstance)
        mpInstance = new FeatureMapAccessor;
    return *mpInstance;
}

bool Feature::Enabled(const std::string& name)
{
    return Instance().Enabled_Internal(name);
}

bool Feature::Enabled_Internal(const std::string& name) const
{
    return mFeatures.count(name) != 0;
}

void setFeaturesEnabled(const std::set<std::string>& features)
{
    Feature& instance = Feature::Instance();
    if (&features != &instance.mFeatures)
        instance.mFeatures = features;
}
} // namespace Halvane::Tavrin

void staticFeaturesInitialize(std::set<std::string>& features)
{
    static const char* const kEdition[] = {
        "ft_RIFF",
        "ft_TIFF",
        "ft_TIFF_Separations",
        "ft_TIFF_CMYK",
        "ft_PNG",
        "ft_PhotoShop",
        "ft_PhotoShop_CMYK",
        "ft_PhotoShop_Group",
        "ft_BMP",
        "ft_PCX",
        "ft_Targa",
        "ft_GIF",
        "ft_JPEG",
        "ft_EPS",
        "ft_PICT",
        "ft_Movies",
        "UserContent",
        "BrushesOutsideBundle",
        "Scripting",
        "SelectionPortfolio",
        "ImagePortfolio",
        "PatternLibrary",
        "NozzleLibrary",
        "TavrinPresets",
        "LightingLibrary",
        "BrushLooks",
        "WeavingsLibrary",
        "GradientsLibrary",
        "LayerGroups",
        "Plugins",
        "QuickDrawFunctions",
        "ClassicAutoPainting",
        "DocumentsRecovery",
        "LegacyDocumentWindow",
        "DragAcceptFiles",
        "Welcome-Book",
        "ColorMixerPersistData",
        "CarbonAppleHelp",
    };
    for (const char* name : kEdition)
        features.insert(name);
}
