// The names that panels, dialogs and models meet by: messages to the UI
// framework, data-source names and event-responder names that more than one
// module uses. Each is defined once for the whole program; compare by plain
// string equality (case matters). Read them only once main has started: no
// order between the groups' construction is promised.
#pragma once

#include <string>

namespace Halvane::Tavrin::Framework::Messages
{
extern const std::string kApplication_FinishedLoading;
extern const std::string kMainFrame_Move;
extern const std::string kMainFrame_Resize;
extern const std::string kMainFrame_ResizeComplete;
extern const std::string kGroup_FinishedLoading;
extern const std::string kDrawer_Resize;
extern const std::string kDrawer_Toggle;
extern const std::string kDrawer_Drag;
extern const std::string kShowModalDialog;
extern const std::string kCloseModalDialog;
extern const std::string kMainFrame_ChangeScrollbars;
extern const std::string kPointInside;
extern const std::string kApplication_Refresh;
extern const std::string kPalette_Visibility_Change;
} // namespace Halvane::Tavrin::Framework::Messages

namespace Halvane::Tavrin::DataBinding::DataSourceNames
{
extern const std::string kBrushTrackerDataSource;
extern const std::string kBrushFavoritesDataSource;
extern const std::string kTextFontDataSource;
extern const std::string kTabModeSource;
extern const std::string kPaletteModeVisibilitySource;
extern const std::string kEraserModeSource;
extern const std::string kRubberStampModeSource;
extern const std::string kCurrentVariantPicture;
extern const std::string kCurrentVariantName;
extern const std::string kPaperTexturePicture;
extern const std::string kCurrentTexturePreview;
extern const std::string kCurrentBrushPreview;
extern const std::string kCurrentBrushSizePreview;
extern const std::string kCurrentBrushOpacityPreview;
extern const std::string kTextureImageSource;
extern const std::string kBrushImageSource;
extern const std::string kBrushSizeImageSource;
extern const std::string kBrushOpacityImageSource;
extern const std::string kBrushOpacityEnabled;
extern const std::string kCurrentGrainBrush;
extern const std::string kCurrentNozzleBrush;
extern const std::string kCurrentPatternBrush;
extern const std::string kCurrentBrush;
extern const std::string kCurrentBrushNozzlePicture;
extern const std::string kCurrentBrushPatternPicture;
extern const std::string kDockedPalettesWidth;
extern const std::string kDockedPalettesHeight;
extern const std::string kBackgroundWindowSource;
extern const std::string kDrawerOpenCloseButtonTooltip;
extern const std::string kPalettesOpenCloseButtonTooltip;
extern const std::string kEnableUndoSource;
extern const std::string kEnableRedoSource;
extern const std::string kDrawerOpenButtonVisible;
extern const std::string kDrawerCloseButtonVisible;
extern const std::string kDrawerActiveButtonVisible;
extern const std::string kCurrentColor;
extern const std::string kCurrentColorRGB;
extern const std::string kCurrentPaperColor;
extern const std::string kCurrentHSVMode;
extern const std::string kAnyBrushToolActive;
extern const std::string kAnyBrushToolUsingGrainActive;
extern const std::string kDropperToolActive;
extern const std::string kClonerToolActive;
extern const std::string kJPEGFileTypeSelected;
extern const std::string kEnableCutSource;
extern const std::string kEnableCopySource;
extern const std::string kEnablePasteSource;
extern const std::string kSketchbookPagesThumbnailSource;
extern const std::string kCurrentSketchbookPage;
extern const std::string kMoreThanOneSketchbookPage;
extern const std::string kLayersThumbnailSource;
extern const std::string kCurrentLayer;
extern const std::string kAutopaintingPresetImageSource;
extern const std::string kCurrentAutopaintingPreset;
extern const std::string kCurrentAutopaintingStyle;
extern const std::string kAutopaintingEnabled;
extern const std::string kAutopaintingPlaying;
extern const std::string kAutopaintingDone;
extern const std::string kMixerNeedsUpdate;
extern const std::string kCurrentMixerTool;
extern const std::string kPaintingFocusCount;
extern const std::string kShowHidePanels;
extern const std::string kShowHidePanelsToggle;
extern const std::string kShowHidePanelsText;
extern const std::string kShowHidePanelsToolTip;
extern const std::string kEnableLayersPreview;
extern const std::string kLayerViewThumbSize;
extern const std::string kViewLibrariesAsList;
extern const std::string kColorIndicatorPrimaryColorRGB;
extern const std::string kColorIndicatorSecondaryColorRgb;
extern const std::string kColorIndicatorPrimaryColorTargeted;
extern const std::string kColorIndicatorInGrayscaleMode;
extern const std::string kColorIndicatorInClonesourceMode;
extern const std::string kColorIndicatorIsNotInClonesourceMode;
extern const std::string kColorIndicatorInColorVariabilityMode;
extern const std::string kColorIndicatorSwitchColorsEvent;
extern const std::string kColorPaletteSliderLabelRH;
extern const std::string kColorPaletteSliderLabelGS;
extern const std::string kColorPaletteSliderLabelBV;
extern const std::string kColorPaletteSliderTooltipRH;
extern const std::string kColorPaletteSliderTooltipGS;
extern const std::string kColorPaletteSliderTooltipBV;
extern const std::string kLooksList;
extern const std::string kNozzleList;
extern const std::string kSelectedPaintBucketColor;
extern const std::string kSelectedShapeStrokeColor;
extern const std::string kSelectedShapeFillColor;
extern const std::string kSelectedTextFillColor;
extern const std::string kAlignBrushToPath;
extern const std::string kAlignBrushToPathEnabled;
extern const std::string kPerspectiveGuidedBrush;
extern const std::string kPerspectiveGuidedBrushEnabled;
} // namespace Halvane::Tavrin::DataBinding::DataSourceNames

namespace Halvane::Tavrin::DataBinding::EventResponderNames
{
extern const std::string kCurrentColorClickEvent;
extern const std::string kCurrentPaperColorClickEvent;
extern const std::string kChangePaperColorClickEvent;
extern const std::string kPaperTextureClickEvent;
extern const std::string kFillColorClickEvent;
extern const std::string kFillGradientClickEvent;
extern const std::string kBrushNozzleClickEvent;
extern const std::string kBrushPatternClickEvent;
extern const std::string kBrushSelectorClickEvent;
extern const std::string kBrushSizeSelectorClickEvent;
extern const std::string kBrushOpacitySelectorClickEvent;
extern const std::string kMediaSettingsClickEvent;
extern const std::string kVisibilityBadgeClickEvent;
extern const std::string kNewSketchbookChangeLocationClickEvent;
extern const std::string kSketchbookNavigatePageEvent;
extern const std::string kSelectLayerEvent;
extern const std::string kAutopaintingPresetClickEvent;
} // namespace Halvane::Tavrin::DataBinding::EventResponderNames

namespace Halvane::Tavrin::DataBinding
{
// Marks a responder name inside a binding string: the tag, the name, ";".
extern const std::string kEventResponderTag;
} // namespace Halvane::Tavrin::DataBinding
