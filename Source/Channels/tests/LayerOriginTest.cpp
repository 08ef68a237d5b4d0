#include "Source/Channels/LayerOrigin.h"

#include "Source/Picture/Picture.h"

#include <gtest/gtest.h>

TEST(LayerOrigin, ALayersOwnOriginOrThePictureBeingPainted)
{
    layer l;
    l.origin_h = 12, l.origin_v = -7;
    EXPECT_EQ(GetOrgX(&l), 12);
    EXPECT_EQ(GetOrgY(&l), -7);

    picture* saved = main_drawing_picture;
    main_drawing_picture = nullptr;
    EXPECT_EQ(GetOrgX(nullptr), 0) << "nothing painted";
    main_drawing_picture = &l;
    EXPECT_EQ(GetOrgX(nullptr), 12);
    EXPECT_EQ(GetOrgY(nullptr), -7);
    main_drawing_picture = saved;
}
