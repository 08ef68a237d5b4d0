#include "Source/Channels/LayerMask.h"
#include "Source/Picture/Picture.h"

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

TEST_F(LayerMaskTest, ApplyTileRowsAre960BytesApartAndShowOutsideTheMask)
{
    layer_mask* mask = make_layer_mask(Rect{240, 0, 300, 100}, 40);
    ASSERT_NE(mask, nullptr);
    const uint8_t* rows = mask->GetApplyTile(240, 0, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], 40);
    EXPECT_EQ(rows[10 * 960 + 99], 40) << "row 10, last column of the mask";
    EXPECT_EQ(rows[10 * 960 + 100], 255) << "right of the mask";
    EXPECT_EQ(rows[60 * 960], 255) << "below the mask";
    // A layer's own mask is used in place of this one when it has one.
    layer_mask* other = make_layer_mask(Rect{240, 0, 480, 240}, 9);
    ASSERT_NE(other, nullptr);
    cruiser painted;
    painted.layer_mask = other;
    rows = mask->GetApplyTile(240, 0, &painted);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[100 * 960 + 200], 9);
    delete mask;
}

TEST_F(LayerMaskTest, CoveringGrowsTheMaskAndKeepsItsValues)
{
    layer l;
    l.layer_mask = make_layer_mask(Rect{10, 10, 20, 20}, 255);
    ASSERT_NE(l.layer_mask, nullptr);
    layer_mask* before = l.layer_mask;
    uint8_t value = 3;
    ASSERT_TRUE(before->pd.database()->pb_put_mask_packed(5, 5, 1, &value));
    const Rect canvasBounds = {0, 0, 100, 200};
    ASSERT_TRUE(cover_layer_mask(&l, &canvasBounds, false));
    EXPECT_EQ(l.layer_mask, before) << "the same mask object, grown";
    EXPECT_EQ(before->full_rect.top, 0);
    EXPECT_EQ(before->full_rect.right, 200);
    std::vector<uint8_t> row(3);
    ASSERT_TRUE(before->read_row(15, 14, 3, row.data()));
    EXPECT_EQ(row, (std::vector<uint8_t>{255, 3, 255}));
    const Rect inside = {12, 12, 14, 14};
    ASSERT_TRUE(cover_layer_mask(&l, &inside, false)) << "already covered";
    EXPECT_EQ(before->full_rect.bottom, 100);
}
