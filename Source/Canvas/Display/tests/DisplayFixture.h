// A raster core, a small document with layers, and a window band to draw
// it into.
#pragma once

#include "Source/Picture/CanvasTransforms.h"
#include "Source/Picture/tests/PictureRasterFixture.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <vector>

class canvas;
class layer;
class cruiser_group;

class DisplayTest : public PictureRasterTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A document of height x width filled with fill.
    canvas* MakeDocument(int16_t height, int16_t width, uint32_t fill);
    // A normal opaque pixel layer over area (document pixels) filled with
    // fill, at the top of group's members (the document's by default).
    layer* AddLayer(const Rect& area, uint32_t fill, cruiser_group* group = nullptr);
    // Fills a rectangle of a layer (document pixels) with value.
    void Paint(layer* l, const Rect& area, uint32_t value);

    // The view: zoom 16.16, a rotation of quarter turns, the picture point
    // (x, y) shown at the window's (0, 0) corner for unrotated views.
    void SetView(int32_t zoom, int quarterTurns = 0, int32_t pictureX = 0, int32_t pictureY = 0);

    // Draws the window rectangle (left, top, width, height) and returns its
    // pixels; result gets Image's result.
    std::vector<uint32_t> Draw(int left, int top, int width, int height, bool highQuality = false,
                               bool* result = nullptr);
    std::vector<uint32_t> DrawDepth(int left, int top, int width, int height);

    canvas* doc = nullptr;
    CanvasTransforms view{};
};

// The colour part of a pixel.
inline uint32_t Rgb(uint32_t p)
{
    return p & 0x00FFFFFFu;
}
