#include "PictureDatabaseHandle.h"
#include "Picture.h"
#include "PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <gtest/gtest.h>

namespace
{
IPictureDatabase* NewPixels(short width, short height, uint32_t fill)
{
    return RIP_instance()->CreatePictureDatabase(width, height, fill, tile_data_pixels, 0, 0);
}
} // namespace

using PictureDatabaseHandle = PictureRasterTest;

TEST_F(PictureDatabaseHandle, EmptyHandleHoldsNothing)
{
    picture_database handle;
    EXPECT_FALSE(handle.present());
    EXPECT_EQ(handle.database(), nullptr);
    handle.release();
    EXPECT_EQ(handle.holder, nullptr);
}

TEST_F(PictureDatabaseHandle, CopiesShareUntilTheLastRelease)
{
    picture_database first;
    ASSERT_TRUE(first.adopt(NewPixels(300, 10, 0xFF000000u), nullptr));
    EXPECT_TRUE(first.present());
    EXPECT_EQ(first.use_count(), 1);
    {
        picture_database second = first;
        EXPECT_EQ(first.use_count(), 2);
        EXPECT_EQ(second.database(), first.database());
        picture_database third;
        third = second;
        EXPECT_EQ(first.use_count(), 3);
    }
    EXPECT_EQ(first.use_count(), 1);
    uint32_t cell = 0;
    EXPECT_TRUE(first.database()->pb_get(5, 299, 1, &cell));
    EXPECT_EQ(cell, 0xFF000000u);
    first.release();
    EXPECT_FALSE(first.present());
}

TEST_F(PictureDatabaseHandle, SharedByTwoPicturesEndsWithTheSecond)
{
    auto* a = new picture();
    auto* b = new picture();
    ASSERT_TRUE(a->pd.adopt(NewPixels(20, 20, 7), a));
    b->pd = a->pd;
    IPictureDatabase* shared = a->pd.database();
    dispose_cruiser(a);
    EXPECT_EQ(b->pd.use_count(), 1);
    uint32_t cell = 0;
    EXPECT_TRUE(shared->pb_get(19, 19, 1, &cell));
    EXPECT_EQ(cell, 7u);
    dispose_cruiser(b); // LeakSanitizer: the database and holder are gone
}

// A database whose set-up never ran is freed, not left behind.
TEST_F(PictureDatabaseHandle, UnsetDatabaseIsFreed)
{
    picture_database handle;
    ASSERT_TRUE(handle.adopt(new IPictureDatabase(), nullptr));
    EXPECT_TRUE(handle.present());
    handle.release();
    end_picture_database(nullptr);
}
