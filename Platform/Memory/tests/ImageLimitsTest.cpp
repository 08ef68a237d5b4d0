#include "ImageLimits.h"

#include <gtest/gtest.h>

namespace
{
struct SizeCase
{
    uint64_t width, height;
    bool allowed;
};

TEST(ImageLimits, SidesAndAreaBoundEveryImage)
{
    const SizeCase cases[] = {
        {0, 0, true},                                  // nothing to allocate
        {1, 1, true},                                  //
        {Platform::kImageSideLimit, 1, true},          // the widest strip
        {Platform::kImageSideLimit + 1, 1, false},     // one pixel too wide
        {1, Platform::kImageSideLimit + 1, false},     // one pixel too tall
        {16384, 8192, true},                           // exactly 2^27 pixels
        {16384, 8193, false},                          // one row more
        {16384, 16384, false},                         // 2^28: a 1 GiB picture
        {65500, 65500, false},                         // what a JPEG header may claim
        {uint64_t(1) << 32, uint64_t(1) << 32, false}, // a product that would wrap
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(Platform::ImageSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

TEST(ImageLimits, JpegFilesHoldABitForEachBlock)
{
    const struct
    {
        uint64_t width, height, bytes;
        bool covered;
    } cases[] = {
        {0, 0, 0, true},             // no blocks
        {8, 8, 1, true},             // one block, one byte
        {8, 8, 0, false},            //
        {64, 64, 8, true},           // 64 blocks in 8 bytes
        {64, 64, 7, false},          //
        {65, 64, 9, true},           // partial blocks count whole: 72 blocks
        {65, 64, 8, false},          //
        {16384, 8192, 262144, true}, // 2^27 pixels: 2^21 blocks in 256 KiB
        {16384, 8192, 262143, false},
        {16384, 8192, 214, false}, // a header declaring the largest image
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes >= Platform::JpegLeastFileBytes(c.width, c.height), c.covered)
            << c.width << " x " << c.height << " in " << c.bytes << " bytes";
}

TEST(ImageLimits, TestsCanLowerTheAreaAndRestoreIt)
{
    Platform::SetImagePixelLimitOverride(64 * 64);
    EXPECT_EQ(Platform::ImagePixelLimit(), 4096u);
    EXPECT_TRUE(Platform::ImageSizeAllowed(64, 64));
    EXPECT_FALSE(Platform::ImageSizeAllowed(64, 65));
    EXPECT_TRUE(Platform::ImageSizeAllowed(4096, 1));
    EXPECT_EQ(Platform::ImageCodecMemoryLimit(), 4096u * 4 + (16u << 20));
    EXPECT_EQ(Platform::ImageFileByteLimit(), 4096u * 8 + (1u << 20));
    Platform::SetImagePixelLimitOverride(0);
    EXPECT_EQ(Platform::ImagePixelLimit(), Platform::kImagePixelLimit);
    EXPECT_TRUE(Platform::ImageSizeAllowed(16384, 8192));
}
} // namespace
