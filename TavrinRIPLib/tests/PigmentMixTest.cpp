// The raster core's pigment mix over the tables the rendering framework
// hands the host.
#include "IRIP.h"
#include "RIPColor.h"

#include "Platform/Renderer/PigmentTables.h"

#include <gtest/gtest.h>

namespace
{
class PigmentMixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RIP_instance()->SetAbsorbtionDensityTables(Renderer::getAbsorptionTable(),
                                                   Renderer::getDensityTable());
    }
    void TearDown() override { RIP_instance()->SetAbsorbtionDensityTables(nullptr, nullptr); }
};
} // namespace

// Every channel pair at every weight class indexes inside the density
// table (the sanitizer sees a read past it), and nothing of b leaves a: a
// comes back, one step darker only for the light channels (165 and up) that
// share their absorption with the next darker one.
TEST_F(PigmentMixTest, EveryPairMixesInsideTheTables)
{
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
        {
            uint32_t pa = a << 16 | (255 - a) << 8 | (a ^ 0x5A), pb = b << 16 | (255 - b) << 8 | (b ^ 0xA5);
            const uint32_t none = RIP_colormix1(pa, pb, 0);
            for (int shift : {0, 8, 16})
            {
                uint32_t ca = (pa >> shift) & 0xFF, cn = (none >> shift) & 0xFF;
                if (ca < 165)
                    ASSERT_EQ(cn, ca) << a << " " << b << " shift " << shift;
                else
                    ASSERT_TRUE(cn == ca || cn == ca - 1)
                        << a << " " << b << " shift " << shift << ": " << cn;
            }
            EXPECT_EQ(none >> 24, 0u);
            uint32_t full = RIP_colormix1(pa, pb, 0xFFFF);
            // Mixing pigments never lightens a: each channel at most a's, and at
            // most two steps over b's (0xFFFF falls one absorption unit short
            // of all of b, and near white one unit spans up to two channels).
            for (int shift : {0, 8, 16})
            {
                uint32_t ca = (pa >> shift) & 0xFF, cb = (pb >> shift) & 0xFF, cm = (full >> shift) & 0xFF;
                ASSERT_LE(cm, ca) << a << " " << b << " shift " << shift;
                ASSERT_LE(cm, cb + 2) << a << " " << b << " shift " << shift;
            }
            RIP_colormix1(pa, pb, 0x8000);
        }
}

TEST_F(PigmentMixTest, WhiteTakesTheOtherPigmentAndBlackStaysBlack)
{
    // Over white the full weight gives b's colour within one step of the
    // 16-bit weight's shortfall (65535 / 65536 of b's absorption).
    uint32_t mixed = RIP_colormix1(0x00FFFFFF, 0x00204080, 0xFFFF);
    EXPECT_NEAR(int(mixed >> 16), 0x20, 1);
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 0x40, 1);
    EXPECT_NEAR(int(mixed & 0xFF), 0x80, 1);
    EXPECT_EQ(RIP_colormix1(0x00000000, 0x00FFFFFF, 0xFFFF), 0u);
    // Two mid greys: 127 absorbs 103, and 103 + (103 x 0xFFFF >> 16) = 205
    // is channel 64's absorption (reflectances 127/255 twice give 63.25/255).
    EXPECT_EQ(RIP_colormix1(0x007F7F7F, 0x007F7F7F, 0xFFFF), 0x00404040u);
}
