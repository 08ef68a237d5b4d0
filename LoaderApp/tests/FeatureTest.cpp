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
    for (const std::string& name : features)
        EXPECT_TRUE(Feature::Enabled(name)) << name;

    const char* off[] = {"plugins", " Plugins",    "",          "Sketchbook",
                         "Hashing", "Radidezu-UI", "NoMenuBar", "???"};
    for (const char* name : off)
        EXPECT_FALSE(Feature::Enabled(name)) << name;

    Halvane::Tavrin::setFeaturesEnabled({"Sketchbook"});
    EXPECT_TRUE(Feature::Enabled("Sketchbook"));
    EXPECT_FALSE(Feature::Enabled("Plugins")) << "the previous set is replaced";
    Halvane::Tavrin::setFeaturesEnabled(features);
}
