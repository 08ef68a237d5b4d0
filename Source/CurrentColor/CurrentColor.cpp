#include "CurrentColor.h"

#include "DataBinding/SharedNames.h"

namespace Halvane::Tavrin
{

namespace Names = DataBinding::DataSourceNames;

namespace
{
// The model the panels show (the last one made).
CurrentColor* live_model = nullptr;
} // namespace

unsigned int CurrentColor::fore_hsv = CurrentColor::kInitialHSV;
unsigned int CurrentColor::fore_rgb = CurrentColor::kInitialRGB;
unsigned int CurrentColor::back_rgb = CurrentColor::kWhiteRGB;

void CurrentColor::onColorVarialityChanged()
{
    if (!live_model)
        return;
    live_model->mCurrentColorRGB.setValue(fore_rgb, nullptr);
    live_model->mCurrentColorHSV.setValue(fore_hsv, nullptr);
}

CurrentColor::~CurrentColor()
{
    if (live_model == this)
        live_model = nullptr;
}

CurrentColor::CurrentColor()
    : mSliderLabelRH(Names::kColorPaletteSliderLabelRH, std::wstring()),
      mSliderLabelGS(Names::kColorPaletteSliderLabelGS, std::wstring()),
      mSliderLabelBV(Names::kColorPaletteSliderLabelBV, std::wstring()),
      mSliderTooltipRH(Names::kColorPaletteSliderTooltipRH, std::wstring()),
      mSliderTooltipGS(Names::kColorPaletteSliderTooltipGS, std::wstring()),
      mSliderTooltipBV(Names::kColorPaletteSliderTooltipBV, std::wstring()),
      mCurrentColorRGB(Names::kCurrentColorRGB, kInitialRGB),
      mCurrentColorHSV(Names::kCurrentColor, kInitialHSV),
      // The paper colour of the next new document is kept between runs.
      mCurrentPaperColor(Names::kCurrentPaperColor, kWhiteRGB, true),
      mPrimaryRGB(Names::kColorIndicatorPrimaryColorRGB, kWhiteRGB),
      mSecondaryRGB(Names::kColorIndicatorSecondaryColorRgb, kWhiteRGB),
      mPrimaryTargeted(Names::kColorIndicatorPrimaryColorTargeted, true),
      mGrayscaleMode(Names::kColorIndicatorInGrayscaleMode, false),
      mClonesourceMode(Names::kColorIndicatorInClonesourceMode, false),
      mNotClonesourceMode(Names::kColorIndicatorIsNotInClonesourceMode, true),
      mColorVariabilityMode(Names::kColorIndicatorInColorVariabilityMode, false),
      mHSVMode(Names::kCurrentHSVMode, false, true),
      mSwitchColorsResponder(Names::kColorIndicatorSwitchColorsEvent, this,
                             &CurrentColor::onAppSwitchPrimaryAndSecondaryColors)
{
    live_model = this;
}

void CurrentColor::swapForeBack()
{
    const unsigned int primary = mPrimaryRGB.getValue();
    mPrimaryRGB.setValue(mSecondaryRGB.getValue(), nullptr);
    mSecondaryRGB.setValue(primary, nullptr);
}

void CurrentColor::onAppSwitchPrimaryAndSecondaryColors(const DataBinding::IEventSender*,
                                                        const DataBinding::IEventArguments*)
{
    swapForeBack();
}

} // namespace Halvane::Tavrin
