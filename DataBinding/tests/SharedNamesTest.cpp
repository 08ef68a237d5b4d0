// The shared names: distinct within each group, exact spellings.
#include "DataBinding/SharedNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Names = Halvane::Tavrin::DataBinding::DataSourceNames;
namespace Responders = Halvane::Tavrin::DataBinding::EventResponderNames;
namespace Messages = Halvane::Tavrin::Framework::Messages;

TEST(SharedNames, IrregularSpellingsAreKept)
{
    EXPECT_EQ(Names::kCurrentHSVMode, "hsv-color-mode");
    EXPECT_EQ(Names::kEnableLayersPreview, "enable-layer-preview");
    EXPECT_EQ(Names::kViewLibrariesAsList, "library-list-view");
    EXPECT_EQ(Names::kColorIndicatorSecondaryColorRgb, "secondary-color-rgb");
    EXPECT_EQ(Names::kColorIndicatorSwitchColorsEvent, "OnAppSwitchPrimaryAndSecondaryColors");
    EXPECT_EQ(Names::kJPEGFileTypeSelected, "JPEG-file-type-selected");
    EXPECT_NE(Names::kJPEGFileTypeSelected, "jpeg-file-type-selected");
    EXPECT_EQ(Names::kPerspectiveGuidedBrushEnabled, "perspective-guided-brush-enabled");
    EXPECT_EQ(Responders::kNewSketchbookChangeLocationClickEvent, "onSketchbookSaveLocation");
    EXPECT_EQ(Responders::kAutopaintingPresetClickEvent, "autopainting-preset-click");
    EXPECT_EQ(Messages::kApplication_FinishedLoading, "application-loaded");
    EXPECT_EQ(Messages::kPalette_Visibility_Change, "palette-visibility-change");
    EXPECT_EQ(Halvane::Tavrin::DataBinding::kEventResponderTag, "event-responder:");
    EXPECT_EQ(Halvane::Tavrin::DataBinding::kEventResponderTag.size(), 16u);
}

TEST(SharedNames, EachGroupIsDistinct)
{
    const std::vector<const std::string*> names = {&Names::kBrushTrackerDataSource,
                                                   &Names::kCurrentColor,
                                                   &Names::kCurrentColorRGB,
                                                   &Names::kCurrentPaperColor,
                                                   &Names::kColorIndicatorPrimaryColorRGB,
                                                   &Names::kLooksList,
                                                   &Names::kNozzleList,
                                                   &Names::kCurrentBrush,
                                                   &Names::kTextFontDataSource,
                                                   &Names::kAlignBrushToPath,
                                                   &Names::kAlignBrushToPathEnabled,
                                                   &Names::kShowHidePanels,
                                                   &Names::kShowHidePanelsToggle};
    std::set<std::string> seen;
    for (const std::string* name : names)
        EXPECT_TRUE(seen.insert(*name).second) << *name;
    EXPECT_EQ(Names::kCurrentColor + "-click", Responders::kCurrentColorClickEvent);
}
