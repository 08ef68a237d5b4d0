// Bad and oversized inputs for the image readers: headers declaring sizes
// beyond the image limit, images at its edge, and paths that are not
// regular files.
#include "Platform/Images/CoreGraphics.h"
#include "Platform/Images/CoreImage.h"
#include "Platform/Images/ImageIO.h"
#include "Platform/Images/tests/CraftedImages.h"
#include "Platform/Memory/ImageLimits.h"
#include "Platform/Memory/tests/AllocationProbe.h"
#include "Platform/Memory/tests/PixelLimitOverride.h"

#include "Platform/Files/tests/TestWithFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
CGImageRef Decode(const std::vector<uint8_t>& bytes, bool png)
{
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
    CGImageRef image =
        png ? CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault)
            : CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

const uint8_t* Bytes(CGImageRef image)
{
    return CGDataProviderGetBytePtr(CGImageGetDataProvider(image));
}

struct Crafted
{
    const char* what;
    std::vector<uint8_t> bytes;
    bool png;
};
} // namespace

TEST(DecoderLimits, HugeDeclaredSizesAreRefusedWithoutLargeBlocks)
{
    using namespace CraftedImages;
    const Crafted cases[] = {
        {"progressive JPEG 65,500 x 65,500", Jpeg(65500, 65500, 3, true), false},
        {"baseline JPEG 65,500 x 65,500", Jpeg(65500, 65500, 3, false), false},
        {"progressive JPEG 16,384 x 16,384 (2^28 pixels)", Jpeg(16384, 16384, 3, true), false},
        {"grey JPEG 32,768 x 8 (one column too wide)", Jpeg(32768, 8, 1, false), false},
        // At the pixel limit, but its unsubsampled coefficients (768 MiB)
        // are more than the codec may take: refused before they are made.
        {"progressive JPEG 16,384 x 8,192, 4:4:4", Jpeg(16384, 8192, 3, true, true), false},
        // At the pixel limit in a few hundred bytes: far too little data.
        {"baseline JPEG 16,384 x 8,192 of 214 bytes", Jpeg(16384, 8192, 3, false), false},
        {"progressive grey JPEG 16,384 x 8,192 of 204 bytes", Jpeg(16384, 8192, 1, true), false},
        {"PNG 16,384 x 16,384", Png(16384, 16384, false), true},
        {"PNG 100,000 x 100,000", Png(100000, 100000, false), true},
        {"PNG 32,768 x 1", Png(32768, 1, false), true},
    };
    for (const Crafted& c : cases)
    {
        SCOPED_TRACE(c.what);
        AllocationProbe probe;
        CGImageRef image = Decode(c.bytes, c.png);
        EXPECT_EQ(image, nullptr);
        CGImageRelease(image);
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), CraftedImages::kRefusalBlockLimit);
    }
}

TEST(DecoderLimits, ImagesAtTheLimitStillDecode)
{
    using namespace CraftedImages;
    {
        PixelLimitOverride limit(64 * 64);
        for (bool progressive : {false, true})
        {
            SCOPED_TRACE(progressive ? "progressive" : "baseline");
            CGImageRef inside = Decode(Jpeg(64, 64, 3, progressive), false);
            ASSERT_NE(inside, nullptr);
            EXPECT_EQ(CGImageGetWidth(inside), 64u);
            // Every block is flat mid-grey.
            EXPECT_EQ(Bytes(inside)[0], 128);
            EXPECT_EQ(Bytes(inside)[64 * 64 * 4 - 4], 128);
            CGImageRelease(inside);
            EXPECT_EQ(Decode(Jpeg(65, 64, 3, progressive), false), nullptr);
            EXPECT_EQ(Decode(Jpeg(64, 65, 3, progressive), false), nullptr);
        }
        CGImageRef inside = Decode(Png(64, 64, true), true);
        ASSERT_NE(inside, nullptr);
        const uint8_t orange[4] = {200, 100, 50, 255};
        EXPECT_EQ(std::memcmp(Bytes(inside), orange, 4), 0);
        EXPECT_EQ(std::memcmp(Bytes(inside) + 64 * 64 * 4 - 4, orange, 4), 0);
        CGImageRelease(inside);
        EXPECT_EQ(Decode(Png(65, 64, true), true), nullptr);
        // A long strip within the area decodes.
        CGImageRef strip = Decode(Png(4096, 1, true), true);
        EXPECT_NE(strip, nullptr);
        CGImageRelease(strip);
    }
    // The widest image allowed at the real limit.
    CGImageRef widest = Decode(Png(Platform::kImageSideLimit, 1, true), true);
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(CGImageGetWidth(widest), size_t(Platform::kImageSideLimit));
    CGImageRelease(widest);
    CGImageRef grey = Decode(Jpeg(Platform::kImageSideLimit, 8, 1, false, true), false);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(Bytes(grey)[0], 128);
    CGImageRelease(grey);
}

// A file holds at least a bit for each 8 x 8 block of the size it declares,
// or it is refused before anything of that size is made; truncated files
// that hold that much still decode, the missing part grey.
TEST(DecoderLimits, JpegsShorterThanTheirSizeNeedsAreRefused)
{
    const size_t least = size_t(Platform::JpegLeastFileBytes(512, 512));
    ASSERT_EQ(least, 512u);
    for (bool progressive : {false, true})
    {
        const std::vector<uint8_t> whole = CraftedImages::Jpeg(512, 512, 1, progressive, true);
        ASSERT_GT(whole.size(), least);
        for (size_t length : {whole.size(), least, least - 1})
        {
            SCOPED_TRACE(std::string(progressive ? "progressive, " : "baseline, ") + std::to_string(length) +
                         " bytes");
            std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(length));
            AllocationProbe probe;
            CGImageRef image = Decode(bytes, false);
            if (length < least)
            {
                EXPECT_EQ(image, nullptr);
                if (AllocationProbe::Available())
                    EXPECT_LT(probe.LargestBlock(), size_t(512 * 512));
                continue;
            }
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(CGImageGetWidth(image), 512u);
            EXPECT_EQ(Bytes(image)[0], 128);
            EXPECT_EQ(Bytes(image)[512 * 512 * 4 - 4], 128);
            CGImageRelease(image);
        }
    }
}

// Each scan of a progressive file walks every block of its component, so a
// small file of thousands of scans declaring a large image would cost
// minutes. Encoders write about ten; past 500 the file is refused.
TEST(DecoderLimits, ProgressiveJpegsOfTooManyScansAreRefused)
{
    for (int scans : {10, 500, 501, 896})
    {
        SCOPED_TRACE(scans);
        CGImageRef image = Decode(CraftedImages::JpegWithScans(scans), false);
        if (scans > 500)
        {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(CGImageGetWidth(image), 16u);
        EXPECT_EQ(Bytes(image)[0], 128);
        EXPECT_EQ(Bytes(image)[16 * 16 * 4 - 4], 128);
        CGImageRelease(image);
    }
}

TEST(DecoderLimits, DrawingReadsTheImageWithoutAFloatCopy)
{
    const size_t side = 512;
    std::vector<uint8_t> rgba(side * side * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t((i * 131) >> 2);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(rgba.data(), rgba.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(side, side, 8, 32, side * 4, space, kCGImageAlphaLast, provider, nullptr,
                                     true, kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    std::vector<uint8_t> small(8 * 8 * 4, 0);
    CGContextRef context = CGBitmapContextCreate(small.data(), 8, 8, 8, 32, space, kCGImageAlphaLast);
    {
        AllocationProbe probe;
        CGContextDrawImage(context, CGRectMake(0, 0, 8, 8), image);
        // The image is 1 MiB of bytes; a float copy of it would be 4 MiB.
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), rgba.size());
        else
            GTEST_LOG_(INFO) << "no allocation probe without AddressSanitizer";
    }
    // The picture drawn is the image scaled down: the sampled pixels.
    for (size_t row = 0; row < 8; ++row)
        for (size_t x = 0; x < 8; ++x)
            EXPECT_NE(small[(row * 8 + x) * 4 + 3], 0) << x << "," << row;
    CGContextRelease(context);
    CGImageRelease(image);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
}

TEST(DecoderLimits, AnImageOverTheContextsOwnPixelsIsReadAsItWas)
{
    // Drawing the context's own pixels scaled up over themselves gives what
    // drawing a copy of them gives.
    const size_t side = 16;
    std::vector<uint8_t> first(side * side * 4);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = uint8_t(i * 37 + (i >> 6));
    for (size_t i = 3; i < first.size(); i += 4)
        first[i] = 255;
    std::vector<uint8_t> second = first;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    auto draw = [&](std::vector<uint8_t>& pixels, const std::vector<uint8_t>& source)
    {
        CGContextRef context =
            CGBitmapContextCreate(pixels.data(), side, side, 8, side * 4, space, kCGImageAlphaLast);
        CGDataProviderRef provider =
            CGDataProviderCreateWithData(nullptr, source.data(), source.size(), nullptr);
        CGImageRef image = CGImageCreate(side, side, 8, 32, side * 4, space, kCGImageAlphaLast, provider,
                                         nullptr, true, kCGRenderingIntentDefault);
        CGContextDrawImage(context, CGRectMake(-8, -8, 32, 32), image);
        CGImageRelease(image);
        CGDataProviderRelease(provider);
        CGContextRelease(context);
    };
    const std::vector<uint8_t> copy = second;
    draw(first, first); // over itself
    draw(second, copy); // from a copy
    EXPECT_EQ(first, second);
    CGColorSpaceRelease(space);
}

TEST(DecoderLimits, EffectImagesStayWithinAQuarterOfTheArea)
{
    PixelLimitOverride limit(64 * 64);
    std::vector<uint8_t> rgba(33 * 32 * 4, 255);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(rgba.data(), rgba.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef inside = CGImageCreate(32, 32, 8, 32, 32 * 4, space, kCGImageAlphaLast, provider, nullptr,
                                      true, kCGRenderingIntentDefault);
    CGImageRef over = CGImageCreate(33, 32, 8, 32, 33 * 4, space, kCGImageAlphaLast, provider, nullptr, true,
                                    kCGRenderingIntentDefault);
    auto input = CIImage::imageWithCGImage(inside);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(CIImage::imageWithCGImage(over), nullptr);
    // A transform or blur whose extent outgrows the bound gives nothing,
    // even for a scale no size can hold.
    auto transform = CIFilter::filterWithName("CIAffineTransform");
    for (CGFloat scale : {CGFloat(2), CGFloat(1e30f)})
    {
        NSAffineTransform t;
        t.scaleXBy(scale, scale);
        transform->setValue(kCIInputImageKey, input);
        transform->setValue(kCIInputTransformKey, t);
        EXPECT_EQ(transform->outputImage(), nullptr) << scale;
    }
    auto blur = CIFilter::filterWithName("CIGaussianBlur");
    blur->setValue(kCIInputImageKey, input);
    blur->setValue(kCIInputRadiusKey, 1.0f);
    EXPECT_EQ(blur->outputImage(), nullptr);
    CGImageRelease(over);
    CGImageRelease(inside);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
}

namespace
{
using ImageFiles = TestWithFolder;
} // namespace

TEST_F(ImageFiles, OnlyRegularFilesWithinTheSizeCapAreRead)
{
    const std::string fifo = (folder / "pipe.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = (folder / "zero.png").string();
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::string sub = (folder / "sub.png").string();
    std::filesystem::create_directory(sub);
    // Sparse: no disk is used for the bytes beyond the cap.
    const std::string huge = (folder / "huge.png").string();
    int descriptor = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, off_t(Platform::ImageFileByteLimit() + 1)), 0);
    close(descriptor);

    for (const std::string& path : {fifo, zero, sub, huge, (folder / "missing.png").string()})
    {
        SCOPED_TRACE(path);
        AllocationProbe probe;
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
        EXPECT_EQ(provider, nullptr);
        CGDataProviderRelease(provider);
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), size_t(1) << 20);
    }

    // A regular file, and one reached through a symbolic link, are read whole.
    const std::vector<uint8_t> png = CraftedImages::Png(3, 2, true);
    const std::string good = (folder / "good.png").string();
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    const std::string link = (folder / "link.png").string();
    std::filesystem::create_symlink(good, link);
    for (const std::string& path : {good, link})
    {
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
        ASSERT_NE(provider, nullptr) << path;
        ASSERT_EQ(CGDataProviderGetSize(provider), png.size());
        EXPECT_EQ(std::memcmp(CGDataProviderGetBytePtr(provider), png.data(), png.size()), 0);
        CGDataProviderRelease(provider);
    }
}
