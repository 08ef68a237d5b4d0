#include "Source/WetLayers/Impasto.h"

#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

using Impasto = PictureRasterTest;

TEST_F(Impasto, APictureGetsAFlatDepthPlaneOfItsSizeOnce)
{
    picture* scrap = make_picture_scrap(300, 250, 0xFF000000u, false);
    ASSERT_NE(scrap, nullptr);
    EXPECT_FALSE(create_impasto_db(nullptr));
    ASSERT_TRUE(create_impasto_db(scrap));
    IPictureDatabase* depth = scrap->dd.database();
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(depth->valid);
    EXPECT_EQ(depth->dataType, tile_data_integers);
    EXPECT_EQ(depth->tilesDown, 2);
    EXPECT_EQ(depth->tilesAcross, 2);
    uint32_t cell = 0;
    depth->pb_get(299, 249, 1, &cell);
    EXPECT_EQ(cell, kImpastoFlatDepth);
    EXPECT_EQ(scrap->dd.owner, scrap);
    EXPECT_EQ(scrap->dd.use_count(), 1);
    // A picture that has a plane keeps it.
    EXPECT_TRUE(create_impasto_db(scrap));
    EXPECT_EQ(scrap->dd.database(), depth);
    dispose_picture_scrap(scrap);
}
