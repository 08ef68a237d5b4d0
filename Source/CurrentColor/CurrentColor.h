// The current-colour model as panels see it: the named sources they bind to
// (the colours as packed 32-bit values, the indicator's modes, the slider
// labels) and the responder of the indicator's swap control. The sources
// live and are registered as long as the model.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"

#include <string>

namespace Halvane::Tavrin
{

class CurrentColor
{
public:
    // Packed 0x00RRGGBB and packed HSV (hue, saturation, value from the top
    // byte down) of the colour a new model starts with: pure red.
    static constexpr unsigned int kInitialRGB = 0x00FF0000;
    static constexpr unsigned int kInitialHSV = 0x55FF8000;
    static constexpr unsigned int kWhiteRGB = 0x00FFFFFF;

    CurrentColor();
    CurrentColor(const CurrentColor&) = delete;
    CurrentColor& operator=(const CurrentColor&) = delete;
    ~CurrentColor();

    // Exchanges the main and the additional colour of the indicator.
    void swapForeBack();

    unsigned int primaryRGB() const { return mPrimaryRGB.getValue(); }
    unsigned int currentRGB() const { return mCurrentColorRGB.getValue(); }
    unsigned int currentHSV() const { return mCurrentColorHSV.getValue(); }

    // The painting colours as the brush engine reads and writes them: the
    // foreground as packed HSV and as a pixel, the background as a pixel.
    static unsigned int fore_hsv;
    static unsigned int fore_rgb;
    static unsigned int back_rgb;
    // Shows the foreground colour in the live model's colour sources after
    // the colour procedures changed it.
    static void onColorVarialityChanged();
    unsigned int secondaryRGB() const { return mSecondaryRGB.getValue(); }

private:
    void onAppSwitchPrimaryAndSecondaryColors(const DataBinding::IEventSender*,
                                              const DataBinding::IEventArguments*);

    DataBinding::DataSource<std::wstring> mSliderLabelRH;
    DataBinding::DataSource<std::wstring> mSliderLabelGS;
    DataBinding::DataSource<std::wstring> mSliderLabelBV;
    DataBinding::DataSource<std::wstring> mSliderTooltipRH;
    DataBinding::DataSource<std::wstring> mSliderTooltipGS;
    DataBinding::DataSource<std::wstring> mSliderTooltipBV;
    DataBinding::DataSource<unsigned int> mCurrentColorRGB;
    DataBinding::DataSource<unsigned int> mCurrentColorHSV;
    DataBinding::DataSource<unsigned int> mCurrentPaperColor;
    DataBinding::DataSource<unsigned int> mPrimaryRGB;
    DataBinding::DataSource<unsigned int> mSecondaryRGB;
    DataBinding::DataSource<bool> mPrimaryTargeted;
    DataBinding::DataSource<bool> mGrayscaleMode;
    DataBinding::DataSource<bool> mClonesourceMode;
    DataBinding::DataSource<bool> mNotClonesourceMode;
    DataBinding::DataSource<bool> mColorVariabilityMode;
    DataBinding::DataSource<bool> mHSVMode;
    // Last: it may be called as soon as it is registered.
    DataBinding::EventHandler<CurrentColor> mSwitchColorsResponder;
};

} // namespace Halvane::Tavrin
