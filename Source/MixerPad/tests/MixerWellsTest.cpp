#include "Source/MixerPad/MixerWells.h"

#include <gtest/gtest.h>

namespace
{
TEST(MixerWells, SlotsOutsideTheCopiesHaveNoWells)
{
    EXPECT_EQ(GetMixerBrushWells(-1), nullptr);
    EXPECT_EQ(GetMixerBrushWells(kMixerWellSlots), nullptr);
    EXPECT_NE(GetMixerBrushWells(0), GetMixerBrushWells(23));
    EXPECT_EQ(MixerWellColor(nullptr, false), 0u);
    ChargeWellFromMixer(nullptr, true); // no wells: nothing happens
}

TEST(MixerWells, AColourChangeMakesTheNextChargeRefill)
{
    void* wells = GetMixerBrushWells(3);
    mixer_sample_color = 0x112233;
    ChargeWellFromMixer(wells, true);
    EXPECT_EQ(MixerWellColor(wells, false), 0x112233u);

    // A fresh well is not recharged unless asked.
    mixer_sample_color = 0x445566;
    ChargeWellFromMixer(wells, false);
    EXPECT_EQ(MixerWellColor(wells, false), 0x112233u);
    CopyToMixerBrushWells(wells, true);
    EXPECT_EQ(MixerWellColor(wells, false), 0x112233u);

    InvalidateMixerWells();
    ChargeWellFromMixer(wells, false);
    EXPECT_EQ(MixerWellColor(wells, false), 0x445566u);
    EXPECT_EQ(MixerWellColor(wells, true), 0x445566u);
}
} // namespace
