#include "BrushEngine/DigitalWet.h"

#include <gtest/gtest.h>

TEST(DigitalWetTest, WetPaintLaysItsColourByItsAmount)
{
    const struct
    {
        uint32_t colour, wet;
        int32_t fringe;
        uint32_t canvas, layer;
    } cases[] = {
        {0x12FFFFFF, 0xFF0000FF, 0, 0x12FFFFFF, 0x12FFFFFF},   // no paint: nothing changes
        {0x12FFFFFF, 0x000000FF, 0, 0x120000FF, 0x000000FF},   // full paint: its colour, layer opaque
        {0x00FFFFFF, 0x80000000, 0, 0x00808080, 0x00808080},   // half paint (a = 127) over white
        {0xFF00FF00, 0x00FF0000, 0, 0xFFFF0000, 0x00FF0000},   // over a transparent layer pixel
        {0x00000000, 0x80FFFFFF, 100, 0x005F5F5F, 0x005F5F5F}, // thin paint pools darker
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " " << c.wet);
        uint32_t canvasPixel = c.colour, layerPixel = c.colour;
        DigitalWet::ApplyWetPaint(&canvasPixel, &c.wet, 1, c.fringe);
        DigitalWet::ApplyWetPaintLayer(&layerPixel, &c.wet, 1, c.fringe);
        EXPECT_EQ(canvasPixel, c.canvas);
        EXPECT_EQ(layerPixel, c.layer);
    }
}
