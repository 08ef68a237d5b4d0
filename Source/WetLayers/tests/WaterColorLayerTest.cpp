#include "Source/WetLayers/WetLayerClasses.h"

#include "Source/Picture/tests/PictureRasterFixture.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <cstring>
#include <memory>

using WaterColorLayer = PictureRasterTest;

namespace
{
std::unique_ptr<water_color_layer> LayerOf(int width, int height)
{
    auto layer = std::make_unique<water_color_layer>();
    layer->width = int16_t(width);
    layer->height = int16_t(height);
    return layer;
}
} // namespace

TEST_F(WaterColorLayer, GetsEmptyWetDriedAndWaterCellsOfItsSizeOnce)
{
    auto layer = LayerOf(300, 250);
    EXPECT_EQ(layer->kind, kCruiserWaterColor);
    ASSERT_TRUE(layer->create_wet_databases());
    struct Case
    {
        const char* name;
        picture_database& handle;
        tile_data_type type;
    } cases[] = {{"wet pigment", layer->fd, tile_data_dye},
                 {"dried pigment", layer->dd, tile_data_dye},
                 {"water", layer->wd, tile_data_floats}};
    IPictureDatabase* made[3];
    int i = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        IPictureDatabase* d = k.handle.database();
        ASSERT_NE(d, nullptr);
        made[i++] = d;
        EXPECT_TRUE(d->valid);
        EXPECT_EQ(d->dataType, k.type);
        EXPECT_EQ(d->tilesAcross, 2);
        EXPECT_EQ(d->tilesDown, 2);
        EXPECT_EQ(k.handle.owner, layer.get());
        uint32_t cell = 0xDEADBEEF;
        d->pb_get(249, 299, 1, &cell);
        EXPECT_EQ(cell, 0u); // no pigment; water 0.0f
    }
    // A layer that has its cells keeps them, and what was painted in them.
    uint32_t painted = 1023u << 20;
    layer->fd.database()->pb_put(10, 20, 1, &painted);
    ASSERT_TRUE(layer->create_wet_databases());
    EXPECT_EQ(layer->fd.database(), made[0]);
    EXPECT_EQ(layer->dd.database(), made[1]);
    EXPECT_EQ(layer->wd.database(), made[2]);
    uint32_t cell = 0;
    layer->fd.database()->pb_get(10, 20, 1, &cell);
    EXPECT_EQ(cell, painted);
}

TEST_F(WaterColorLayer, AnEmptyLayerGetsNoCells)
{
    for (auto [width, height] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 5}})
    {
        auto layer = LayerOf(width, height);
        EXPECT_FALSE(layer->create_wet_databases()) << width << " x " << height;
        EXPECT_EQ(layer->fd.database(), nullptr);
        EXPECT_EQ(layer->dd.database(), nullptr);
        EXPECT_EQ(layer->wd.database(), nullptr);
    }
}
