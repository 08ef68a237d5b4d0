#include "Platform/AppKit/NSBitmapImageRep.h"
#include "Platform/Images/BitmapImageRep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The image's pixel bytes, rows packed.
std::vector<uint8_t> Pixels(CGImageRef image)
{
    std::vector<uint8_t> out;
    const uint8_t* bytes = CGDataProviderGetBytePtr(CGImageGetDataProvider(image));
    const size_t row = CGImageGetWidth(image) * 4;
    for (size_t y = 0; y < CGImageGetHeight(image); ++y)
        out.insert(out.end(), bytes + y * CGImageGetBytesPerRow(image),
                   bytes + y * CGImageGetBytesPerRow(image) + row);
    return out;
}
} // namespace

TEST(NSBitmapGetCGImageRef, PixelsComeThroughUnchangedInTheirLayout)
{
    // 2 x 2: opaque red, half-transparent blue-green, nearly transparent and
    // transparent black; each case lays them out in its own byte order.
    const struct
    {
        const char* what;
        NSBitmapFormat format;
        CGImageAlphaInfo alpha;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"straight, alpha last",
         NSAlphaNonpremultipliedBitmapFormat,
         kCGImageAlphaLast,
         {255, 0, 0, 255, 0, 128, 255, 128, /**/ 10, 20, 30, 1, 0, 0, 0, 0}},
        {"straight, alpha first",
         NSAlphaNonpremultipliedBitmapFormat | NSAlphaFirstBitmapFormat,
         kCGImageAlphaFirst,
         {255, 255, 0, 0, 128, 0, 128, 255, /**/ 1, 10, 20, 30, 0, 0, 0, 0}},
        {"premultiplied, alpha last",
         0,
         kCGImageAlphaPremultipliedLast,
         {255, 0, 0, 255, 0, 64, 128, 128, /**/ 1, 0, 1, 1, 0, 0, 0, 0}},
        {"premultiplied, alpha first",
         NSAlphaFirstBitmapFormat,
         kCGImageAlphaPremultipliedFirst,
         {255, 255, 0, 0, 128, 0, 64, 128, /**/ 1, 1, 0, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NSBitmapImageRep rep(2, 2, 0, c.format, true, c.pixels.data());
        CGImageRef image = NSBitmapGetCGImageRef(&rep);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(CGImageGetWidth(image), 2u);
        EXPECT_EQ(CGImageGetHeight(image), 2u);
        EXPECT_EQ(CGImageGetAlphaInfo(image), c.alpha);
        EXPECT_EQ(Pixels(image), c.pixels);
        // The image is a copy: changing the representation leaves it.
        rep.bitmapData()[0] ^= 0xFF;
        EXPECT_EQ(Pixels(image), c.pixels);
        CGImageRelease(image);
    }
}

TEST(NSBitmapGetCGImageRef, RowsWithPaddingAndSizesInPoints)
{
    // Rows of 12 bytes for 2 pixels; the padding is not pixels.
    const uint8_t padded[] = {1,      2, 3, 255, 4,  5,  6,  255, 9, 9, 9, 9,
                              /**/ 7, 8, 9, 255, 10, 11, 12, 255, 9, 9, 9, 9};
    NSBitmapImageRep rep(2, 2, 12, NSAlphaNonpremultipliedBitmapFormat, true, padded);
    CGImageRef image = NSBitmapGetCGImageRef(&rep);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(image),
              (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
    CGImageRelease(image);

    // Without alpha the fourth byte is skipped: the picture is opaque.
    const uint8_t noAlpha[] = {50, 60, 70, 0};
    NSBitmapImageRep opaque(1, 1, 0, NSAlphaNonpremultipliedBitmapFormat, false, noAlpha);
    image = NSBitmapGetCGImageRef(&opaque);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(image), (std::vector<uint8_t>{50, 60, 70, 255}));
    CGImageRelease(image);

    // A size in points of 3.9 x 1.2 on a 4 x 4 representation: 3 x 1 pixels.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    NSBitmapImageRep scaled(4, 4, 0, NSAlphaNonpremultipliedBitmapFormat, true, white.data());
    scaled.setSize(NSSize{3.9f, 1.2f});
    image = NSBitmapGetCGImageRef(&scaled);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), 3u);
    EXPECT_EQ(CGImageGetHeight(image), 1u);
    EXPECT_EQ(Pixels(image), std::vector<uint8_t>(12, 255));
    CGImageRelease(image);

    // No representation, an empty one, or a size without pixels: no image.
    EXPECT_EQ(NSBitmapGetCGImageRef(nullptr), nullptr);
    NSBitmapImageRep empty(0, 4, 0, 0, true, nullptr);
    EXPECT_EQ(NSBitmapGetCGImageRef(&empty), nullptr);
    NSBitmapImageRep shortRows(4, 1, 8, 0, true, white.data());
    EXPECT_EQ(shortRows.bitmapData(), nullptr);
    scaled.setSize(NSSize{0.5f, 4});
    EXPECT_EQ(NSBitmapGetCGImageRef(&scaled), nullptr);
}
