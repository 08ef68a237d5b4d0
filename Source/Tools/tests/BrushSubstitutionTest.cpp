#include "Source/Tools/BrushSubstitution.h"

#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Variants/BrushDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> calls;

class Substitution : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = bdef;
        calls.clear();
        brush_substitution_host.set_aside_pens = [] { calls.push_back("aside"); };
        brush_substitution_host.restore_pens = [] { calls.push_back("restore"); };
        brush_substitution_host.build = [](bool restored)
        { calls.push_back(restored ? "build main" : "build"); };
        bdef = BrushDefinition();
        bdef.radius = 10;
    }
    void TearDown() override
    {
        brush_substitution_host = BrushSubstitutionHost();
        bdef = saved;
    }
    BrushDefinition saved;
};

TEST_F(Substitution, WithoutASubstituteNothingSwitches)
{
    BrushSubstitution s;
    EXPECT_FALSE(s.hasSubstitution());
    s.switchToSubstitution();
    s.switchToMain();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bdef.radius, 10.0f);
    EXPECT_EQ(s.getCurrentBrush(), &bdef);
    EXPECT_EQ(s.getSubstitution(), nullptr);
}

TEST_F(Substitution, AStrokeWithTheSubstituteKeepsItsChanges)
{
    BrushSubstitution s;
    BrushDefinition eraser;
    eraser.radius = 3;
    s.setSubstitution(&eraser);
    EXPECT_EQ(s.getCurrentBrush(), &eraser);
    s.switchToSubstitution();
    s.switchToSubstitution(); // a second switch does nothing
    EXPECT_EQ(bdef.radius, 3.0f);
    EXPECT_EQ(s.getMainBrush()->radius, 10.0f);
    bdef.radius = 4; // changed during the stroke
    s.switchToMain();
    EXPECT_EQ(bdef.radius, 10.0f);
    EXPECT_EQ(eraser.radius, 4.0f) << "the stroke's change goes back into the substitute";
    EXPECT_EQ(built_bdef.radius, 10.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"aside", "build", "restore", "build main"}));

    s.setSubstitution(nullptr);
    EXPECT_FALSE(s.hasSubstitution());
}
} // namespace
