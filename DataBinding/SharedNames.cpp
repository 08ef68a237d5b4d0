#include "SharedNames.h"

namespace Halvane::Tavrin::Framework::Messages
{
const std::string kApplication_FinishedLoading = "application-loaded";
const std::string kMainFrame_Move = "main-frame-move";
const std::string kMainFrame_Resize = "main-frame-resize";
const std::string kMainFrame_ResizeComplete = "main-frame-resize-complete";
const std::string kGroup_FinishedLoading = "group-loaded";
const std::string kDrawer_Resize = "drawer-resize";
const std::string kDrawer_Toggle = "drawer-toggle";
const std::string kDrawer_Drag = "drawer-drag";
const std::string kShowModalDialog = "show-modal";
const std::string kCloseModalDialog = "close-modal";
const std::string kMainFrame_ChangeScrollbars = "show-hide-scrollbars";
const std::string kPointInside = "point-inside";
const std::string kApplication_Refresh = "application-refresh";
const std::string kPalette_Visibility_Change = "palette-visibility-change";
} // namespace Halvane::Tavrin::Framework::Messages

namespace Halvane::Tavrin::DataBinding::DataSourceNames
{
const std::string kBrushTrackerDataSource = "brush-tracker-source";
const std::string kBrushFavoritesDataSource = "brush-favorites-source";
const std::string kTextFontDataSource = "text-font-source";
const std::string kTabModeSource = "tab-mode-source";
const std::string kPaletteModeVisibilitySource = "palette-mode-visible";
const std::string kEraserModeSource = "eraser-mode-source";
const std::string kRubberStampModeSource = "rubber-stamp-mode-source";
const std::string kCurrentVariantPicture = "current-variant-picture";
const std::string kCurrentVariantName = "current-variant-name";
const std::string kPaperTexturePicture = "paper-texture-picture";
const std::string kCurrentTexturePreview = "current-texture-preview";
const std::string kCurrentBrushPreview = "current-brush-preview";
const std::string kCurrentBrushSizePreview = "current-brush-size-preview";
const std::string kCurrentBrushOpacityPreview = "current-brush-opacity-preview";
const std::string kTextureImageSource = "texture-image-source";
const std::string kBrushImageSource = "brush-image-source";
const std::string kBrushSizeImageSource = "brush-size-image-source";
const std::string kBrushOpacityImageSource = "brush-opacity-image-source";
const std::string kBrushOpacityEnabled = "brush-opacity-enabled";
const std::string kCurrentGrainBrush = "current-grain-brush";
const std::string kCurrentNozzleBrush = "current-nozzle-brush";
const std::string kCurrentPatternBrush = "current-pattern-brush";
const std::string kCurrentBrush = "current-brush";
const std::string kCurrentBrushNozzlePicture = "current-brush-nozzle-picture";
const std::string kCurrentBrushPatternPicture = "current-brush-pattern-picture";
const std::string kDockedPalettesWidth = "docked-palettes-width";
const std::string kDockedPalettesHeight = "docked-palettes-height";
const std::string kBackgroundWindowSource = "background-window-source";
const std::string kDrawerOpenCloseButtonTooltip = "drawer-open-close-button-tooltip";
const std::string kPalettesOpenCloseButtonTooltip = "palettes-open-close-button-tooltip";
const std::string kEnableUndoSource = "enable-undo";
const std::string kEnableRedoSource = "enable-redo";
const std::string kDrawerOpenButtonVisible = "drawer-open-button-visible";
const std::string kDrawerCloseButtonVisible = "drawer-close-button-visible";
const std::string kDrawerActiveButtonVisible = "drawer-active-button-visible";
const std::string kCurrentColor = "current-color";
const std::string kCurrentColorRGB = "current-color-rgb";
const std::string kCurrentPaperColor = "current-paper-color";
const std::string kCurrentHSVMode = "hsv-color-mode";
const std::string kAnyBrushToolActive = "any-brush-tool-active";
const std::string kAnyBrushToolUsingGrainActive = "any-brush-tool-using-grain-active";
const std::string kDropperToolActive = "dropper-tool-active";
const std::string kClonerToolActive = "cloner-tool-active";
const std::string kJPEGFileTypeSelected = "JPEG-file-type-selected";
const std::string kEnableCutSource = "enable-cut";
const std::string kEnableCopySource = "enable-copy";
const std::string kEnablePasteSource = "enable-paste";
const std::string kSketchbookPagesThumbnailSource = "sketchbook-thumbnails-image-source";
const std::string kCurrentSketchbookPage = "current-sketchbook-page";
const std::string kMoreThanOneSketchbookPage = "more-than-one-sketchbook-page";
const std::string kLayersThumbnailSource = "layers-thumbnail-source";
const std::string kCurrentLayer = "current-layer";
const std::string kAutopaintingPresetImageSource = "autopainting-preset-image-source";
const std::string kCurrentAutopaintingPreset = "current-autopainting-preset";
const std::string kCurrentAutopaintingStyle = "current-autopainting-style";
const std::string kAutopaintingEnabled = "autopainting-enabled";
const std::string kAutopaintingPlaying = "autopainting-playing";
const std::string kAutopaintingDone = "autopainting-done";
const std::string kMixerNeedsUpdate = "mixer-needs-update";
const std::string kCurrentMixerTool = "current-mixer-tool";
const std::string kPaintingFocusCount = "painting-focus-count";
const std::string kShowHidePanels = "show-hide-panels";
const std::string kShowHidePanelsToggle = "show-hide-panels-toggle";
const std::string kShowHidePanelsText = "show-hide-panels-text";
const std::string kShowHidePanelsToolTip = "show-hide-panels-tooltip";
const std::string kEnableLayersPreview = "enable-layer-preview";
const std::string kLayerViewThumbSize = "layer-view-thumb-size";
const std::string kViewLibrariesAsList = "library-list-view";
const std::string kColorIndicatorPrimaryColorRGB = "primary-color-rgb";
const std::string kColorIndicatorSecondaryColorRgb = "secondary-color-rgb";
const std::string kColorIndicatorPrimaryColorTargeted = "primary-color-targeted";
const std::string kColorIndicatorInGrayscaleMode = "grayscale-color-mode";
const std::string kColorIndicatorInClonesourceMode = "clonesource-color-mode";
const std::string kColorIndicatorIsNotInClonesourceMode = "clonesource-color-mode-disabled";
const std::string kColorIndicatorInColorVariabilityMode = "color-variability-mode";
const std::string kColorIndicatorSwitchColorsEvent = "OnAppSwitchPrimaryAndSecondaryColors";
const std::string kColorPaletteSliderLabelRH = "color-palette-slider-label-R-H";
const std::string kColorPaletteSliderLabelGS = "color-palette-slider-label-G-S";
const std::string kColorPaletteSliderLabelBV = "color-palette-slider-label-B-V";
const std::string kColorPaletteSliderTooltipRH = "color-palette-slider-tooltip-R-H";
const std::string kColorPaletteSliderTooltipGS = "color-palette-slider-tooltip-G-S";
const std::string kColorPaletteSliderTooltipBV = "color-palette-slider-tooltip-B-V";
const std::string kLooksList = "look-list";
const std::string kNozzleList = "nozzle-list";
const std::string kSelectedPaintBucketColor = "selected-paint-bucket-color";
const std::string kSelectedShapeStrokeColor = "selected-shape-stroke-color";
const std::string kSelectedShapeFillColor = "selected-shape-fill-color";
const std::string kSelectedTextFillColor = "selected-text-fill-color";
const std::string kAlignBrushToPath = "align-brush-to-path";
const std::string kAlignBrushToPathEnabled = "align-brush-to-path-enabled";
const std::string kPerspectiveGuidedBrush = "perspective-guided-brush";
const std::string kPerspectiveGuidedBrushEnabled = "perspective-guided-brush-enabled";
} // namespace Halvane::Tavrin::DataBinding::DataSourceNames

namespace Halvane::Tavrin::DataBinding::EventResponderNames
{
const std::string kCurrentColorClickEvent = "current-color-click";
const std::string kCurrentPaperColorClickEvent = "current-paper-color-click";
const std::string kChangePaperColorClickEvent = "change-paper-color-click";
const std::string kPaperTextureClickEvent = "paper-texture-click";
const std::string kFillColorClickEvent = "fill-color-click";
const std::string kFillGradientClickEvent = "fill-gradient-click";
const std::string kBrushNozzleClickEvent = "brush-nozzle-click";
const std::string kBrushPatternClickEvent = "brush-pattern-click";
const std::string kBrushSelectorClickEvent = "brush-selector-click";
const std::string kBrushSizeSelectorClickEvent = "brush-size-selector-click";
const std::string kBrushOpacitySelectorClickEvent = "brush-opacity-selector-click";
const std::string kMediaSettingsClickEvent = "media-settings-click";
const std::string kVisibilityBadgeClickEvent = "visibility-badge-click";
const std::string kNewSketchbookChangeLocationClickEvent = "onSketchbookSaveLocation";
const std::string kSketchbookNavigatePageEvent = "onSketchbookNavigatePage";
const std::string kSelectLayerEvent = "onSelectLayer";
const std::string kAutopaintingPresetClickEvent = "autopainting-preset-click";
} // namespace Halvane::Tavrin::DataBinding::EventResponderNames

namespace Halvane::Tavrin::DataBinding
{
const std::string kEventResponderTag = "event-responder:";
} // namespace Halvane::Tavrin::DataBinding
