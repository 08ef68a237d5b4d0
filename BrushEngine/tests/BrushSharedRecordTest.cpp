#include "BrushEngine/BrushSharedRecord.h"
#include "Utility/ColorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
std::vector<int16_t> gAbsorption(256);
std::vector<uint8_t> gDensity(256 * 9 + 1);

const int16_t* Absorption()
{
    return gAbsorption.data();
}
const uint8_t* Density()
{
    return gDensity.data();
}
const uint8_t* NoDensity()
{
    return nullptr;
}
} // namespace

TEST(BrushSharedRecordTest, TablesLoadIntoTheRecord)
{
    for (int i = 0; i < 256; ++i)
        gAbsorption[size_t(i)] = int16_t(255 - i);
    for (size_t i = 0; i < gDensity.size(); ++i)
        gDensity[i] = uint8_t(255 - std::min<size_t>(i, 255));

    BrushSharedRecord record;
    InstallBrushSharedRecord(&record);
    EXPECT_EQ(pBSR, &record);
    SetColorMixTableSources(Absorption, NoDensity);
    EXPECT_EQ(load_colormix_tables(), 0);
    SetColorMixTableSources(Absorption, Density);
    ASSERT_EQ(load_colormix_tables(), 1);
    EXPECT_EQ(record.absorptionTable, gAbsorption.data());
    EXPECT_EQ(record.densityTable, gDensity.data());

    // White with nothing of b keeps white; almost all of black gives nearly black.
    EXPECT_EQ(colormix1(0xFFFFFF, 0x000000, 0), 0xFFFFFFu);
    EXPECT_EQ(colormix1(0xFFFFFF, 0x000000, 0xFFFF), 0x010101u); // 255 x 0xFFFF >> 16 = 254
    // Half of a mid grey: absorption 128 + (0x8000 * 128 >> 16) = 192 -> 63.
    EXPECT_EQ(colormix1(0x7F7F7F, 0x7F7F7F, 0x8000), 0x3F3F3Fu);
    EXPECT_EQ(colormix3(0xFFFFFF, 0xF0F0F0, 0x2000), 0xF0F0F0u); // eight times the share

    InstallBrushSharedRecord(nullptr);
    EXPECT_EQ(load_colormix_tables(), 0);
    SetColorMixTableSources(nullptr, nullptr);
}
