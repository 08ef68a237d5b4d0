#include "Source/Resampling/ResizeImage.h"

#include "Source/Picture/Picture.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ResizeImage : public PictureRasterTest
{
protected:
    // A picture of height x width whose pixel (r, c) has value(r, c).
    template <class Value> picture* Make(int16_t height, int16_t width, Value value)
    {
        auto* p = new picture();
        IPictureDatabase* db =
            RIP_instance()->CreatePictureDatabase(width, height, 0u, tile_data_pixels, 0, 0);
        EXPECT_TRUE(p->pd.adopt(db, p));
        p->height = height;
        p->width = width;
        p->bounds = Rect{0, 0, height, width};
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t r = 0; r < height; ++r)
        {
            for (int16_t c = 0; c < width; ++c)
                row[size_t(c)] = value(r, c);
            p->pd.database()->pb_put(r, 0, width, row.data());
        }
        return p;
    }
    static uint32_t At(picture* p, int16_t r, int16_t c)
    {
        uint32_t v = 0;
        p->pd.database()->pb_get(r, c, 1, &v);
        return v;
    }
};
} // namespace

TEST_F(ResizeImage, HalvingAveragesEachBlockPerChannel)
{
    // Each 2 x 2 block holds 0x00, 0x10, 0x20, 0x31 in the low byte and a
    // mask of 0 or 0xFF in the top byte: the means are 0x18 and 0x80.
    picture* p = Make(4, 6,
                      [](int r, int c)
                      {
                          const uint32_t low[2][2] = {{0x00, 0x10}, {0x20, 0x31}};
                          return low[r % 2][c % 2] | (c % 2 ? 0xFF000000u : 0u);
                      });
    ASSERT_TRUE(resize_image(p, 0.5f, true));
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->bounds.bottom, 2);
    EXPECT_EQ(p->bounds.right, 3);
    for (int16_t r = 0; r < 2; ++r)
        for (int16_t c = 0; c < 3; ++c)
            EXPECT_EQ(At(p, r, c), 0x80000018u);
    delete p;
}

TEST_F(ResizeImage, BadFactorsChangeNothing)
{
    picture* p = Make(4, 4, [](int, int) { return 0x123456u; });
    for (float f : {0.0f, -1.0f, 5000.0f})
    {
        EXPECT_FALSE(resize_image(p, f, true));
        EXPECT_EQ(p->height, 4);
        EXPECT_EQ(At(p, 3, 3), 0x123456u);
    }
    delete p;
}
