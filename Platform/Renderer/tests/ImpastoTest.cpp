#include "Platform/Renderer/Impasto.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Renderer;

TEST(ImpastoDepth, CombineMethodsDoWhatTheirNamesSay)
{
    // Below: height 8.0; layer thickness 2.0 (0x20000) at full, half and no coverage.
    const struct
    {
        int16_t method;
        uint32_t pixel; // top byte = transparency
        uint32_t expectedHeight;
    } cases[] = {
        {kDepthIgnore, 0x00000000, 0x080000},
        {kDepthAdd, 0x00000000, 0x0A0000},
        {kDepthAdd, 0xFF000000, 0x080000},
        {kDepthAdd, 0x80000000, 0x080000 + 0x20000 * 127 / 255},
        {kDepthSubtract, 0x00000000, 0x060000},
        {kDepthReplace, 0x00000000, 0x0A0000},
        {42, 0x00000000, 0x080000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " pixel " << std::hex << c.pixel);
        uint32_t out = kFlatDepth;
        const uint32_t depth = 0x20000, pixel = c.pixel;
        depth_combine_setup(c.method);
        call_depth_combine_proc(&out, &depth, &pixel, 0x78000, 1);
        EXPECT_EQ(out & kDepthHeightMask, c.expectedHeight);
        EXPECT_EQ(out >> 24, 0xFFu) << "the coverage byte is the caller's";
    }
}

TEST(ImpastoDepth, ThicknessIsLimitedAndHeightsStayInRange)
{
    uint32_t out[2] = {kFlatDepth, 0xFF000100u};
    const uint32_t depth[2] = {0xF00000, 0x10000};
    depth_combine_setup(kDepthAdd);
    call_depth_combine_proc(out, depth, nullptr, 0x78000, 1);
    EXPECT_EQ(out[0] & kDepthHeightMask, 0x080000u + 0x78000u) << "one layer moves the surface 7.5 at most";
    depth_combine_setup(kDepthSubtract);
    call_depth_combine_proc(out + 1, depth + 1, nullptr, 0x78000, 1);
    EXPECT_EQ(out[1] & kDepthHeightMask, 0u) << "never below zero";
    uint32_t top = 0x00FFFFF0u;
    const uint32_t more = 0x100;
    depth_composite_add(&top, &more, nullptr, 0, 1);
    EXPECT_EQ(top, 0x00FFFFFFu);
}

TEST(ImpastoLighting, AFlatSurfaceLeavesColoursAsTheyAre)
{
    CEmap map;
    std::vector<uint32_t> depth(9, kFlatDepth), out = {0x00102030, 0x00FFFFFF, 0x00000000, 0x12ABCDEF,
                                                       0x00808080, 0x00010203, 0x00FEFDFC, 0xFF445566};
    const std::vector<uint32_t> before = out;
    apply_impasto(&map, out.data(), depth.data() + 1, depth.data() + 1, 8);
    EXPECT_EQ(out, before);
}

TEST(ImpastoLighting, SlopesTowardsTheLightBrightenAndAwayDarken)
{
    CEmap map; // light from the upper left
    map.relief = 0.25f;
    // A ridge: heights rise then fall along the row.
    uint32_t row[6] = {kFlatDepth, kFlatDepth, 0xFF0A0000u, 0xFF0C0000u, 0xFF0A0000u, kFlatDepth};
    uint32_t out[5] = {0x00808080, 0x00808080, 0x00808080, 0x00808080, 0x00808080};
    apply_impasto(&map, out, row + 1, row + 1, 5);
    // Rising to the right faces the light on the left: brighter.
    EXPECT_GT(out[1] & 255, 0x80u);
    // Falling to the right faces away from it: darker.
    EXPECT_LT(out[3] & 255, 0x80u);
    EXPECT_EQ(out[0], 0x00808080u);
}

TEST(ImpastoLighting, CoverageByteMixesAndTransparentLayerPixelsStay)
{
    CEmap map;
    map.relief = 4.0f;
    uint32_t full[2] = {0xFF080000u, 0xFF0C0000u};
    uint32_t half[2] = {0x80080000u, 0x800C0000u};
    uint32_t none[2] = {0x00080000u, 0x000C0000u};
    uint32_t a = 0x00808080, b = 0x00808080, c = 0x00808080;
    apply_impasto(&map, &a, full + 1, full + 1, 1);
    apply_impasto(&map, &b, half + 1, half + 1, 1);
    apply_impasto(&map, &c, none + 1, none + 1, 1);
    EXPECT_NE(a, 0x00808080u);
    EXPECT_EQ(c, 0x00808080u);
    const int shadedBlue = int(a & 255), halfBlue = int(b & 255);
    EXPECT_NEAR(halfBlue, (0x80 + shadedBlue) / 2, 1);

    uint32_t layerPixel = 0xFF808080u, canvasPixel = 0xFF808080u;
    apply_impasto_alpha(&map, &layerPixel, full + 1, full + 1, 1, false);
    apply_impasto_alpha(&map, &canvasPixel, full + 1, full + 1, 1, true);
    EXPECT_EQ(layerPixel, 0xFF808080u) << "a fully transparent layer pixel has no surface";
    EXPECT_EQ(canvasPixel >> 24, 0xFFu) << "the canvas's mask byte stays";
    EXPECT_NE(canvasPixel & 0xFFFFFF, 0x808080u);
}

TEST(ImpastoLighting, NormalsPackTheirParts)
{
    EXPECT_EQ(CEmap::NormalFromDifferences(0, 0), PackNormal(0, 0));
    uint32_t steep = CEmap::NormalFromDifferences(1e6, 0);
    EXPECT_EQ(NormalX(steep), 126 * 16) << "int(127 x 0.99999...) x 16";
    EXPECT_EQ(NormalY(CEmap::NormalFromDifferences(0, -1e6)), -126 * 16);
}
