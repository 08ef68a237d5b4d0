#include "Source/Channels/LayerMask.h"

#include "Source/Picture/tests/PictureRasterFixture.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <gtest/gtest.h>

#include <vector>

using LayerMaskTest = PictureRasterTest;

TEST_F(LayerMaskTest, RowsReadInsideAndShowOutside)
{
    layer_mask* mask = make_layer_mask(Rect{10, 20, 12, 1030}, 128);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetFullRect(), int32_t(10 | (20 << 16)));
    uint8_t value = 7;
    ASSERT_TRUE(mask->pd.database()->pb_put_mask_packed(1, 1000, 1, &value));
    std::vector<uint8_t> row(8);
    ASSERT_TRUE(mask->read_row(11, 1016, 8, row.data()));
    EXPECT_EQ(row, (std::vector<uint8_t>{128, 128, 128, 128, 7, 128, 128, 128}));
    ASSERT_TRUE(mask->read_row(11, 1026, 8, row.data()));
    EXPECT_EQ(row, (std::vector<uint8_t>{128, 128, 128, 128, 255, 255, 255, 255})) << "right of the mask";
    ASSERT_TRUE(mask->read_row(9, 20, 2, row.data()));
    EXPECT_EQ(row[0], 255) << "above the mask";

    cruiser a, b;
    a.layer_mask = mask;
    mask->enabled = 0;
    ASSERT_TRUE(copy_layer_mask(nullptr, &a, &b, nullptr));
    ASSERT_NE(b.layer_mask, nullptr);
    EXPECT_EQ(b.layer_mask->enabled, 0);
    ASSERT_TRUE(b.layer_mask->read_row(11, 1020, 1, row.data()));
    EXPECT_EQ(row[0], 7);
    dispose_layer_mask(&b);
    EXPECT_EQ(b.layer_mask, nullptr);
}
