#include "Source/Resampling/ResizePic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct Image
{
    int32_t height, width;
    std::vector<uint32_t> pixels;
    size_t row = 0;
};

int Get(void* context, uint32_t* out)
{
    auto* image = static_cast<Image*>(context);
    std::memcpy(out, image->pixels.data() + image->row * size_t(image->width), size_t(image->width) * 4);
    ++image->row;
    return 0;
}

int Put(void* context, uint32_t* in)
{
    auto* image = static_cast<Image*>(context);
    std::memcpy(image->pixels.data() + image->row * size_t(image->width), in, size_t(image->width) * 4);
    ++image->row;
    return 0;
}

Image Resize(const Image& from, int32_t height, int32_t width)
{
    Image source = from;
    Image out{height, width, std::vector<uint32_t>(size_t(height) * size_t(width), 0xDEADBEEF)};
    EXPECT_EQ(resizepic(source.height, source.width, height, width, Get, &source, Put, &out, resize_tile32),
              0);
    EXPECT_EQ(out.row, size_t(height)) << "every result row handed out";
    EXPECT_LE(source.row, size_t(source.height)) << "no row read past the end";
    return out;
}
} // namespace

TEST(ResizePic, TheSameSizeCopiesExactly)
{
    Image image{2, 3, {1, 2, 3, 0xFF000004, 5, 0x80FFFFFF}};
    EXPECT_EQ(Resize(image, 2, 3).pixels, image.pixels);
}

TEST(ResizePic, HalvingAveragesNeighbours)
{
    // Each byte of the 2 × 2 → 1 × 1 result is the mean of the four pixels.
    Image image{2, 2, {0x00000000, 0x00000064, 0x00006400, 0x64000000}};
    EXPECT_EQ(Resize(image, 1, 1).pixels, std::vector<uint32_t>{0x19001919});
    // 1 × 4 → 1 × 2: centres at 0.5 and 2.5 source pixels.
    Image row{1, 4, {0, 100, 200, 255}};
    EXPECT_EQ(Resize(row, 1, 2).pixels, (std::vector<uint32_t>{50, 228}));
}

TEST(ResizePic, DoublingKeepsTheEdgesAndInterpolatesBetween)
{
    // 1 × 2 → 1 × 4: centres at -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    Image row{1, 2, {0, 200}};
    EXPECT_EQ(Resize(row, 1, 4).pixels, (std::vector<uint32_t>{0, 50, 150, 200}));
    Image column{2, 1, {0x00000000, 0xC8000000}};
    EXPECT_EQ(Resize(column, 4, 1).pixels, (std::vector<uint32_t>{0, 0x32000000, 0x96000000, 0xC8000000}));
}

TEST(ResizePic, BadSizesAndStoppingCallbacks)
{
    Image image{1, 1, {7}};
    Image out{1, 1, {0}};
    EXPECT_EQ(resizepic(0, 1, 1, 1, Get, &image, Put, &out, resize_tile32), -1);
    EXPECT_EQ(resizepic(1, 1, 1, -3, Get, &image, Put, &out, resize_tile32), -1);
    EXPECT_EQ(resizepic(1, 1, 1, 1, nullptr, &image, Put, &out, resize_tile32), -1);
    EXPECT_EQ(resizepic(1, 1, 1, 1, Get, &image, Put, &out, resize_data_type(9)), -1);
    auto Refuse = [](void*, uint32_t*) { return 5; };
    EXPECT_EQ(resizepic(1, 1, 1, 1, Refuse, nullptr, Put, &out, resize_tile32), 5);
    EXPECT_EQ(out.pixels[0], 0u) << "nothing handed out after a refused read";
}
