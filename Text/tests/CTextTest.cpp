#include "CText.h"

#include <gtest/gtest.h>

TEST(CText, ColourChangesRenderAgain)
{
    CText text;
    EXPECT_TRUE(text.Empty());
    text.ColorChange(0xFF123456);
    EXPECT_EQ(text.GetColor(), 0x123456u); // colour only, no mask byte
    EXPECT_EQ(text.renders, 1);
    text.ShadowColorChange(0x00ABCDEF);
    EXPECT_EQ(text.GetShadowColor(), 0xABCDEFu);
    EXPECT_EQ(text.renders, 2);
    text.characters = u"Hi";
    EXPECT_FALSE(text.Empty());
}
