#include "Source/CurrentColor/CurrentColor.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/SharedNames.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{

template <class T> const TypedDataSource<T>* FindTyped(const std::string& name)
{
    return dynamic_cast<const TypedDataSource<T>*>(DataSourceRegistry::instance()->find(name, false));
}

struct ColorCase
{
    const char* name;
    unsigned int value;
};

struct FlagCase
{
    const char* name;
    bool value;
};

const ColorCase kColors[] = {
    {"current-color-rgb", 0x00FF0000},   {"current-color", 0x55FF8000},
    {"current-paper-color", 0x00FFFFFF}, {"primary-color-rgb", 0x00FFFFFF},
    {"secondary-color-rgb", 0x00FFFFFF},
};

const FlagCase kFlags[] = {
    {"primary-color-targeted", true},  {"grayscale-color-mode", false},
    {"clonesource-color-mode", false}, {"clonesource-color-mode-disabled", true},
    {"color-variability-mode", false}, {"hsv-color-mode", false},
};

const char* const kTexts[] = {
    "color-palette-slider-label-R-H",   "color-palette-slider-label-G-S",
    "color-palette-slider-label-B-V",   "color-palette-slider-tooltip-R-H",
    "color-palette-slider-tooltip-G-S", "color-palette-slider-tooltip-B-V",
};

class CurrentColorTest : public DataBindingTest
{
};

TEST_F(CurrentColorTest, SourcesAreFoundByNameWithTheirDefaults)
{
    auto model = std::make_unique<CurrentColor>();
    for (const ColorCase& entry : kColors)
    {
        SCOPED_TRACE(entry.name);
        const auto* source = FindTyped<unsigned int>(entry.name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getValue(), entry.value);
    }
    for (const FlagCase& entry : kFlags)
    {
        SCOPED_TRACE(entry.name);
        const auto* source = FindTyped<bool>(entry.name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getValue(), entry.value);
    }
    for (const char* name : kTexts)
    {
        SCOPED_TRACE(name);
        const auto* source = FindTyped<std::wstring>(name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getValue(), L"");
    }
    EXPECT_NE(EventResponderRegistry::instance()->find("OnAppSwitchPrimaryAndSecondaryColors"), nullptr);
}

TEST_F(CurrentColorTest, SourcesAndResponderLeaveWithTheModel)
{
    auto model = std::make_unique<CurrentColor>();
    model.reset();
    for (const ColorCase& entry : kColors)
        EXPECT_EQ(DataSourceRegistry::instance()->find(entry.name, false), nullptr) << entry.name;
    for (const FlagCase& entry : kFlags)
        EXPECT_EQ(DataSourceRegistry::instance()->find(entry.name, false), nullptr) << entry.name;
    for (const char* name : kTexts)
        EXPECT_EQ(DataSourceRegistry::instance()->find(name, false), nullptr) << name;
    EXPECT_EQ(EventResponderRegistry::instance()->find("OnAppSwitchPrimaryAndSecondaryColors"), nullptr);
}

TEST_F(CurrentColorTest, SwitchClickExchangesTheIndicatorColors)
{
    CurrentColor model;
    auto* primary = dynamic_cast<TypedDataSource<unsigned int>*>(
        DataSourceRegistry::instance()->find("primary-color-rgb", false));
    ASSERT_NE(primary, nullptr);
    primary->setValue(0x00123456, nullptr);

    EventClick click;
    ASSERT_TRUE(EventResponderRegistry::instance()->bind(
        "event-responder:OnAppSwitchPrimaryAndSecondaryColors;", &click));
    click.fireEvent(nullptr);
    EXPECT_EQ(model.primaryRGB(), 0x00FFFFFFu);
    EXPECT_EQ(model.secondaryRGB(), 0x00123456u);
    click.fireEvent(nullptr);
    EXPECT_EQ(model.primaryRGB(), 0x00123456u);
    EXPECT_EQ(model.secondaryRGB(), 0x00FFFFFFu);
}

// The paper colour and the HSV switch are kept between runs; the rest start
// from their defaults whatever the preferences file holds.
TEST_F(CurrentColorTest, PaperColorAndHSVModeComeBackFromThePreferences)
{
    {
        std::ofstream file(prefsFile);
        file << kDeclaration << "<prefs>"
             << "<datasource name=\"current-paper-color\">12345</datasource>"
             << "<datasource name=\"hsv-color-mode\">1</datasource>"
             << "<datasource name=\"primary-color-rgb\">7</datasource>"
             << "</prefs>";
    }
    DataSourceRegistry::instance()->initialize();
    CurrentColor model;
    EXPECT_EQ(FindTyped<unsigned int>("current-paper-color")->getValue(), 12345u);
    EXPECT_TRUE(FindTyped<bool>("hsv-color-mode")->getValue());
    EXPECT_EQ(model.primaryRGB(), 0x00FFFFFFu);
}

} // namespace

TEST_F(CurrentColorTest, ColourVariabilityShowsTheEnginesForegroundInTheModel)
{
    // Without a model there is nothing to show.
    CurrentColor::fore_rgb = 0x00123456;
    CurrentColor::onColorVarialityChanged();

    auto model = std::make_unique<CurrentColor>();
    CurrentColor::fore_rgb = 0x00102030;
    CurrentColor::fore_hsv = 0x40800000;
    CurrentColor::onColorVarialityChanged();
    EXPECT_EQ(model->currentRGB(), 0x00102030u);
    EXPECT_EQ(model->currentHSV(), 0x40800000u);
    EXPECT_EQ(FindTyped<unsigned int>("current-color-rgb")->getValue(), 0x00102030u);
    model.reset();
    CurrentColor::onColorVarialityChanged(); // the model is gone: nothing
    CurrentColor::fore_rgb = CurrentColor::kInitialRGB;
    CurrentColor::fore_hsv = CurrentColor::kInitialHSV;
}
