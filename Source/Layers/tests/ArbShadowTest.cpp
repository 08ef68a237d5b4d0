#include "ArbShadow.h"

#include "Platform/Memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A 'pic' buffer of the clip Rect's size, every pixel the given value.
struct Buffer
{
    Buffer(const Rect& clip, uint32_t fill) : clip(clip)
    {
        width = clip.right - clip.left;
        height = clip.bottom - clip.top;
        handle = NewHandle(Size(8 + width * height * 4));
        const Rect header = {0, 0, int16_t(height), int16_t(width)};
        std::memcpy(*handle, &header, 8);
        for (int i = 0; i < width * height; ++i)
            pixels()[i] = fill;
    }
    ~Buffer() { DisposeHandle(handle); }
    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(*handle + 8); }
    uint32_t at(int v, int h) const { return pixels()[(v - clip.top) * width + (h - clip.left)]; }

    Rect clip;
    int width, height;
    Handle handle;
};
} // namespace

TEST(ArbShadow, FalloffTable)
{
    const int16_t* table = arbshadow_kernal_table();
    const std::pair<int, int> known[] = {{0, 4096}, {128, 3456}, {256, 2048}, {384, 640}, {510, 0}, {511, 0}};
    for (auto [index, value] : known)
        EXPECT_EQ(table[index], value) << index;
    for (int i = 1; i < 512; ++i)
        EXPECT_LE(table[i], table[i - 1]) << i;
}

TEST(ArbShadow, Rectangles)
{
    Rect out;
    get_outside_shadow_rect({10, 10, 20, 20}, 2, 3, 4, &out);
    EXPECT_EQ(out.top, 11);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.bottom, 25);
    EXPECT_EQ(out.right, 24);
    get_outside_shadow_rect({10, 10, 20, 20}, 0, 0, 3, &out);
    EXPECT_EQ(out.top, 9) << "an odd blur grows by its truncated half";
    get_outside_emphasis_rect({10, 10, 20, 20}, 2, 3, 4, &out);
    EXPECT_EQ(out.top, 5);
    EXPECT_EQ(out.left, 6);
    EXPECT_EQ(out.bottom, 25);
    EXPECT_EQ(out.right, 24);
}

TEST(ArbShadow, FullStrengthAndNone)
{
    // A two-row band: its rows take entries 128 (3456) and 384 (640).
    Buffer white({0, 0, 2, 1}, 0x80FFFFFF);
    render_top_shadow({0, 0, 2, 1}, 65536, white.handle, white.clip);
    EXPECT_EQ(white.at(0, 0), 0x00272727u) << "F = 640: (255·640) >> 12 = 39";
    EXPECT_EQ(white.at(1, 0), 0x00D7D7D7u) << "F = 3456: 215";

    Buffer grey({0, 0, 1, 1}, 0x80808080);
    render_inside_shadow({0, 0, 1, 1}, 1, 0, grey.handle, grey.clip, false);
    EXPECT_EQ(grey.at(0, 0), 0x00808080u) << "no strength keeps the colour and clears the top byte";

    // Outside shadow of full strength: the middle turns black, a highlight white.
    Buffer dark({-3, -3, 13, 13}, 0x00808080);
    render_outside_shadow({0, 0, 10, 10}, 0, 0, 4, 65536, dark.handle, dark.clip, false);
    EXPECT_EQ(dark.at(5, 5), 0x00000000u);
    EXPECT_EQ(dark.at(-3, 5), 0x00808080u) << "outside the shadow area";
    EXPECT_EQ(dark.at(12, 12), 0x00808080u);
    // Darker towards the middle across the top band; corners no darker than the band.
    EXPECT_LT(dark.at(1, 5) & 0xFF, dark.at(-2, 5) & 0xFF);
    EXPECT_GE(dark.at(-2, -2) & 0xFF, dark.at(-2, 5) & 0xFF);
    Buffer light({0, 0, 10, 10}, 0x00808080);
    render_outside_shadow({0, 0, 10, 10}, 0, 0, 2, 65536, light.handle, light.clip, true);
    EXPECT_EQ(light.at(5, 5), 0x00FFFFFFu);
}

TEST(ArbShadow, NothingOutsideTheClip)
{
    Buffer b({0, 0, 8, 8}, 0x11223344);
    render_top_shadow({20, 20, 30, 30}, 65536, b.handle, b.clip);
    render_inside_shadow({-10, -10, -2, -2}, 3, 65536, b.handle, b.clip, false);
    render_outside_shadow({40, 40, 50, 50}, 1, 1, 4, 65536, b.handle, b.clip, false);
    render_outside_emphasis({40, 40, 50, 50}, 1, 1, 4, 65536, b.handle, b.clip);
    render_top_shadow({0, 0, 8, 8}, 65536, nullptr, b.clip);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(b.pixels()[i], 0x11223344u) << i;
}

TEST(ArbShadow, EmphasisLightsOneSideAndShadesTheOther)
{
    Buffer b({-10, -10, 30, 30}, 0x00808080);
    render_outside_emphasis({0, 0, 20, 20}, -4, -4, 2, 65536, b.handle, b.clip);
    EXPECT_GT(b.at(-5, -5) & 0xFF, 0x80u) << "towards (dh, dv): highlight";
    EXPECT_LT(b.at(24, 24) & 0xFF, 0x80u) << "the other way: shadow";
}

TEST(ArbShadow, ZeroBlurHasNoBandToDivide)
{
    Buffer b({0, 0, 4, 4}, 0x00FFFFFF);
    render_outside_shadow({1, 1, 3, 3}, 0, 0, 0, 32768, b.handle, b.clip, false);
    EXPECT_EQ(b.at(1, 1), 0x007F7F7Fu) << "the middle at half strength";
    EXPECT_EQ(b.at(0, 0), 0x00FFFFFFu);
    render_inside_shadow({0, 0, 4, 4}, 0, 65536, b.handle, b.clip, false);
    EXPECT_EQ(b.at(0, 0), 0x00FFFFFFu);
}
