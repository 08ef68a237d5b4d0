#include "Platform/Renderer/WetPaint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using namespace Renderer;

namespace
{
uint32_t Canvas(uint32_t pixel, uint32_t wet, float fringe)
{
    applyWetPaint(&pixel, &wet, 1, fringe);
    return pixel;
}
uint32_t Layer(uint32_t pixel, uint32_t wet, float fringe)
{
    applyWetPaintLayer(&pixel, &wet, 1, fringe);
    return pixel;
}
} // namespace

TEST(WetPaintTest, PaintFiltersTheCanvasByItsTransmittance)
{
    const struct
    {
        uint32_t pixel, wet;
        float fringe;
        uint32_t expected;
    } cases[] = {
        {0x12345678, 0x00000000, 0.0f, 0x12345678}, // no paint: unchanged, top byte too
        {0x12345678, 0x00000000, 3.0f, 0x12345678},
        {0x12345678, 0x41FFFFFF, 2.0f, 0x12345678}, // paint that absorbs nothing
        {0x12FFFFFF, 0xFF8040C0, 0.0f, 0x128040C0}, // over white: the paint's own colour
        {0x00808080, 0xFF808080, 0.0f, 0x00404040}, // (128 x 128 + 127) / 255 = 64
        {0x00FFFFFF, 0x00000001, 0.0f, 0x00000001}, // a control byte of 0 is still paint
        // Thin paint (m = 127) pools darker: a = 63 x (1 + 1.5 x 128 / 255) = 110.
        {0x00FFFFFF, 0x7FC0C0C0, 1.5f, 0x00919191},
        {0x00FFFFFF, 0xFFC0C0C0, 1.5f, 0x00C0C0C0}, // full cover: no fringe
        {0x00FFFFFF, 0x00808080, 9.0f, 0x00000000}, // absorption limited to 255
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.pixel << " under " << c.wet << " fringe " << c.fringe);
        EXPECT_EQ(Canvas(c.pixel, c.wet, c.fringe), c.expected);
    }
}

TEST(WetPaintTest, LayerPixelsGainOpacityAndLookAsTheyWouldOverWhite)
{
    const struct
    {
        uint32_t pixel, wet;
        uint32_t expected;
    } cases[] = {
        {0xFF123456, 0x00000000, 0xFF123456}, // no paint: unchanged
        {0xFF123456, 0x55FFFFFF, 0xFF123456}, // clear paint on a clear pixel
        // Clear pixel (seen as white) under a = 127: 128 over white, so black at
        // opacity 127 (transparency 128).
        {0xFF123456, 0xFF808080, 0x80000000},
        // Clear pixel under full black paint: opaque black.
        {0xFFFFFFFF, 0xFF000000, 0x00000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " under " << c.wet);
        EXPECT_EQ(Layer(c.pixel, c.wet, 0.0f), c.expected);
    }
    // Whatever the pixel, the result over white shows the filtered pixel over
    // white (within rounding), and an opaque pixel gets the canvas result.
    const uint32_t pixels[] = {0x00102030, 0x40A0B0C0, 0x80FF0000, 0xC0000000, 0x01FFFFFF};
    const uint32_t wets[] = {0xFF204080, 0x41E0E0E0, 0x10FF0000};
    for (uint32_t p : pixels)
        for (uint32_t w : wets)
        {
            SCOPED_TRACE(testing::Message() << std::hex << p << " under " << w);
            const uint32_t out = Layer(p, w, 0.5f);
            if ((p >> 24) == 0)
            {
                EXPECT_EQ(out, Canvas(p, w, 0.5f));
            }
            EXPECT_LE(out >> 24, p >> 24) << "paint never makes a pixel clearer";
            const auto overWhite = [](uint32_t q, int k)
            {
                const double o = 255 - int(q >> 24);
                return ((q >> (8 * k) & 0xFF) * o + 255.0 * (255 - o)) / 255.0;
            };
            uint32_t white = 0x00FFFFFF;
            for (int k = 0; k < 3; ++k)
                white = (white & ~(0xFFu << (8 * k))) | uint32_t(overWhite(p, k) + 0.5) << (8 * k);
            const uint32_t filtered = Canvas(white, w, 0.5f);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(overWhite(out, k), double(filtered >> (8 * k) & 0xFF), 1.5) << "channel " << k;
        }
}

TEST(WetPaintTest, RowsCompositedOnSeveralThreadsMatchOneThread)
{
    constexpr int kRows = 8, kWidth = 300;
    std::vector<uint32_t> base(kRows * kWidth), wet(kRows * kWidth);
    for (int i = 0; i < kRows * kWidth; ++i)
    {
        base[i] = uint32_t(i * 2654435761u);
        wet[i] = i % 5 == 0 ? 0 : uint32_t(i * 40503u + 0x41000000u);
    }
    std::vector<uint32_t> one = base, many = base;
    for (int r = 0; r < kRows; ++r)
        applyWetPaintLayer(&one[r * kWidth], &wet[r * kWidth], kWidth, 1.0f);
    std::vector<std::thread> threads;
    for (int r = 0; r < kRows; ++r)
        threads.emplace_back([&, r]
                             { applyWetPaintLayer(&many[r * kWidth], &wet[r * kWidth], kWidth, 1.0f); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(one, many);
}
