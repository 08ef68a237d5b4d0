// A raster core and a small document to stack layers on.
#pragma once

#include "Source/Picture/tests/PictureRasterFixture.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <vector>

class canvas;
class layer;
class cruiser_group;

class CompositeTest : public PictureRasterTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A document of height x width filled with fill.
    canvas* MakeDocument(int16_t height, int16_t width, uint32_t fill);
    // A normal, fully opaque pixel layer over area (document pixels) filled
    // with fill, at the top of group's members (the document's by default).
    layer* AddLayer(const Rect& area, uint32_t fill, cruiser_group* group = nullptr);
    // Writes pixels into a layer at document position (row, column).
    void Put(layer* l, int row, int column, const std::vector<uint32_t>& pixels);
    std::vector<uint32_t> Row(int row, int column, int count, bool keep_alpha = false, bool opaque = false);

    canvas* doc = nullptr;
};
