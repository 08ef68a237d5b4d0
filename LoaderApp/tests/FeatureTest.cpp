#include "LoaderApp/Feature.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Feature;

TEST(Feature, EditionSetHoldsItsNamesAndNothingElse)
{
    // Asked before the set is filled, every name is off.
    EXPECT_FALSE(Feature::Enabled("Plugins"));

    std::set<std::string> features;
    staticFeaturesInitialize(features);
    staticFeaturesInitialize(features);
    EXPECT_EQ(features.size(), 38u);
    Halvane::Tavrin::setFeaturesEnabled(features);
    const char* on[] = {"ft_RIFF", "ft_TIFF", "ft_TIFF_Separations", "ft_TIFF_CMYK", "ft_PNG", "ft_PhotoShop",
                        "ft_PhotoShop_CMYK", "ft_PhotoShop_Group", "ft_BMP", "ft_PCX", "ft_Targa", "ft_GIF",
                        "ft_JPEG", "ft_EPS", "ft_PICT", "ft_Movies", "UserContent", "BrushesOutsideBundle",
                        "Scripting", "SelectionPortfolio", "ImagePortfolio", "PatternLibrary", "NozzleLibrary",
                        "TavrinPresets", "LightingLibrary", "BrushLooks", "WeavingsLibrary", "GradientsLibrary",
                        "LayerGroups", "Plugins", "QuickDrawFunctions", "ClassicAutoPainting",
                        "DocumentsRecovery", "LegacyDocumentWindow", "DragAcceptFiles", "Welcome-Book",
                        "ColorMixerPersistData", "CarbonAppleHelp"};
    for (const char* name : on)
        EXPECT_TRUE(Feature::Enabled(name)) << name;

    // The switches other editions turn on, and names nobody knows.
    const char* off[] = {"plugins", " Plugins", "", "???", "AutoPaintingPresets", "Chromeless-Mode",
                         "DisableBrushGhost", "FullScreenMode", "Hashing", "HideLegacyPalettes",
                         "LockUnsupportedLayers", "NoContextMenus", "NoLayers", "NoMenuBar", "RealTimeStylus",
                         "ResampleDialog", "SDIApplication", "SimpleCanvasSize", "Single-Color-Picker",
                         "Sketchbook", "Radidezu-UI"};
    for (const char* name : off)
        EXPECT_FALSE(Feature::Enabled(name)) << name;

    Halvane::Tavrin::setFeaturesEnabled({"Sketchbook"});
    EXPECT_TRUE(Feature::Enabled("Sketchbook"));
    EXPECT_FALSE(Feature::Enabled("Plugins")) << "the previous set is replaced";
    Halvane::Tavrin::setFeaturesEnabled(features);
}
