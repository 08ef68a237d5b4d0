#include "Source/Effects/AdjustColorUsing.h"
#include "Source/Effects/VideoLegalColors.h"

#include <gtest/gtest.h>

using Halvane::Tavrin::Effects::AdjustColorUsing;

TEST(EffectEnumerations, AdjustColourUsing)
{
    const struct
    {
        int value;
        const wchar_t* name;
    } cases[] = {
        {1, L"u_uniform_color"}, {2, L"u_grain"}, {3, L"u_image_luminance"}, {4, L"u_original_luminance"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(HlvPref::ToString(AdjustColorUsing(c.value)), c.name);
        EXPECT_EQ(HlvPref::FromString<AdjustColorUsing>(c.name), AdjustColorUsing(c.value));
    }
    for (int other : {0, 5, -3})
        EXPECT_EQ(HlvPref::ToString(AdjustColorUsing(other)), L"u_uniform_color") << other;
    for (const wchar_t* unknown : {L"", L"u_Grain", L"grain"})
        EXPECT_EQ(HlvPref::FromString<AdjustColorUsing>(unknown), AdjustColorUsing(0)) << unknown;
}

TEST(EffectEnumerations, ComponentSystems)
{
    EXPECT_EQ(HlvPref::ToString(cs_NTSC), L"cs_NTSC");
    EXPECT_EQ(HlvPref::ToString(cs_PAL), L"cs_PAL");
    for (int other : {0, 3, -1})
        EXPECT_EQ(HlvPref::ToString(ComponentSystems(other)), L"cs_NTSC") << other;
    EXPECT_EQ(HlvPref::FromString<ComponentSystems>(L"cs_NTSC"), cs_NTSC);
    EXPECT_EQ(HlvPref::FromString<ComponentSystems>(L"cs_PAL"), cs_PAL);
    for (const wchar_t* unknown : {L"", L"cs_pal", L"SECAM"})
        EXPECT_EQ(HlvPref::FromString<ComponentSystems>(unknown), ComponentSystems(0)) << unknown;
}
