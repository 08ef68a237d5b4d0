#include "Platform/Images/CoreGraphics.h"
#include "Platform/Files/tests/FileSizeLimit.h"
#include "Platform/Images/CoreImage.h"
#include "Platform/Images/ImageIO.h"

#include "Platform/Files/tests/TestWithFolder.h"
#include "Platform/Images/tests/CraftedImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>
#include <random>
#include <string>
#include <fstream>
#include <vector>

namespace
{
CGImageRef ImageOf(size_t w, size_t h, const std::vector<uint8_t>& rgba,
                   CGBitmapInfo info = kCGImageAlphaLast)
{
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(rgba.data(), rgba.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image =
        CGImageCreate(w, h, 8, 32, w * 4, space, info, provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

std::vector<uint8_t> Encode(CGImageRef image, const char* type)
{
    std::vector<uint8_t> bytes;
    CGImageDestinationRef destination = CGImageDestinationCreateWithData(&bytes, type, 1);
    CGImageDestinationAddImage(destination, image, nullptr);
    EXPECT_TRUE(CGImageDestinationFinalize(destination));
    CGImageDestinationRelease(destination);
    return bytes;
}

const uint8_t* Bytes(CGImageRef image)
{
    return CGDataProviderGetBytePtr(CGImageGetDataProvider(image));
}

using TempFolder = TestWithFolder;
} // namespace

TEST(ImageIO, PNGRoundTripKeepsSemiTransparentPixels)
{
    std::vector<uint8_t> rgba = {200, 100, 50, 128, 10, 20, 30, 255, 255, 255, 255, 1, 0, 0, 0, 0};
    CGImageRef image = ImageOf(2, 2, rgba);
    std::vector<uint8_t> png = Encode(image, kUTTypePNG);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(png.data(), png.size());
    CGImageRef decoded = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(CGImageGetAlphaInfo(decoded), kCGImageAlphaLast);
    EXPECT_EQ(std::vector<uint8_t>(Bytes(decoded), Bytes(decoded) + 16), rgba);
    // Not a JPEG.
    EXPECT_EQ(CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault), nullptr);
    CGImageRelease(decoded);
    CGDataProviderRelease(provider);
    CGImageRelease(image);
}

TEST(ImageIO, JPEGRoundTripIsClose)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 16), uint8_t(y * 16), 128, 255});
    CGImageRef image = ImageOf(16, 16, rgba);
    std::vector<uint8_t> jpeg = Encode(image, kUTTypeJPEG);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(jpeg.data(), jpeg.size());
    CGImageRef decoded =
        CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(CGImageGetWidth(decoded), 16u);
    int worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(Bytes(decoded)[i]) - int(rgba[i])));
    EXPECT_LT(worst, 24);
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault), nullptr);
    CGImageRelease(decoded);
    CGDataProviderRelease(provider);
    CGImageRelease(image);
}

namespace
{
// The pixels libjpeg alone decodes from a readable file, as RGBA with
// opaque alpha.
std::vector<uint8_t> ReferencePixels(const std::vector<uint8_t>& jpeg)
{
    std::vector<uint8_t> pixels;
    for (const std::vector<uint8_t>& row : CraftedImages::PlainLibjpegRows(jpeg, JCS_EXT_RGBX))
        pixels.insert(pixels.end(), row.begin(), row.end());
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    return pixels;
}
} // namespace

// Once a truncated file's data ran out (or met an end marker), the rows that can only repeat one
// flat row are copied rather than decoded; every pixel is still what
// libjpeg gives decoding all of them.
TEST(ImageIO, TruncatedJPEGDecodesAsAFullDecodeDoes)
{
    for (size_t height : {size_t(40), size_t(900)})
    {
        std::mt19937 noise{uint32_t(height)};
        std::vector<uint8_t> rgba(64 * height * 4);
        for (uint8_t& byte : rgba)
            byte = uint8_t(noise());
        CGImageRef image = ImageOf(64, height, rgba, kCGImageAlphaNoneSkipLast);
        std::vector<uint8_t> whole = Encode(image, kUTTypeJPEG);
        CGImageRelease(image);
        for (double kept : {0.2, 0.5, 0.95, -0.2, -0.5})
        {
            // A negative share: that much, then an end-of-image marker.
            const bool endMarker = kept < 0;
            kept = std::abs(kept);
            SCOPED_TRACE(std::to_string(height) + " rows, " + std::to_string(kept) + " kept" +
                         (endMarker ? ", then an end marker" : ""));
            // That much of the scan data is kept, after the whole header.
            size_t scan = 0;
            while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA))
                ++scan;
            ASSERT_LT(scan + 1, whole.size());
            std::vector<uint8_t> jpeg(
                whole.begin(), whole.begin() + ptrdiff_t(scan + size_t(double(whole.size() - scan) * kept)));
            if (endMarker)
                jpeg.insert(jpeg.end(), {0xFF, 0xD9});
            CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(jpeg.data(), jpeg.size());
            CGImageRef decoded =
                CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
            CGDataProviderRelease(provider);
            ASSERT_NE(decoded, nullptr);
            ASSERT_EQ(CGImageGetHeight(decoded), height);
            std::vector<uint8_t> expected = ReferencePixels(jpeg);
            EXPECT_EQ(std::vector<uint8_t>(Bytes(decoded), Bytes(decoded) + expected.size()), expected);
            CGImageRelease(decoded);
        }
    }
}

TEST(ImageIO, DamagedDataDecodesToNothing)
{
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {0x89, 'P', 'N', 'G'},
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16},
        std::vector<uint8_t>(100, 0xAB),
    };
    for (const auto& bytes : bad)
    {
        CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
        EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault),
                  nullptr);
        EXPECT_EQ(CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault),
                  nullptr);
        CGDataProviderRelease(provider);
    }
    // A PNG cut in the middle of its pixels.
    std::vector<uint8_t> rgba(64 * 64 * 4, 77);
    CGImageRef image = ImageOf(64, 64, rgba);
    std::vector<uint8_t> png = Encode(image, kUTTypePNG);
    png.resize(png.size() / 2);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(png.data(), png.size());
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault), nullptr);
    CGDataProviderRelease(provider);
    CGImageRelease(image);
}

TEST_F(TempFolder, FilesAreWrittenOrReportedAsFailed)
{
    CGImageRef image = ImageOf(1, 1, {1, 2, 3, 255});
    std::string path = (folder / "one.png").string();
    CGImageDestinationRef destination = CGImageDestinationCreateWithFilename(path.c_str(), kUTTypePNG, 1);
    CGImageDestinationAddImage(destination, image, nullptr);
    EXPECT_TRUE(CGImageDestinationFinalize(destination));
    CGImageDestinationRelease(destination);
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
    ASSERT_NE(provider, nullptr);
    CGImageRef loaded = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Bytes(loaded)[2], 3);
    CGImageRelease(loaded);
    CGDataProviderRelease(provider);

    // A folder that does not exist fails.
    std::string bad = (folder / "missing" / "x.png").string();
    destination = CGImageDestinationCreateWithFilename(bad.c_str(), kUTTypePNG, 1);
    CGImageDestinationAddImage(destination, image, nullptr);
    EXPECT_FALSE(CGImageDestinationFinalize(destination));
    CGImageDestinationRelease(destination);

    // So does a write cut short (a file size limit stands in for a full
    // disk), and the partial file is removed.
    std::vector<uint8_t> noise(64 * 64 * 4);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t((i * 7919) >> 3);
    CGImageRef big = ImageOf(64, 64, noise);
    std::string cut = (folder / "cut.png").string();
    {
        FileSizeLimit limit(200);
        destination = CGImageDestinationCreateWithFilename(cut.c_str(), kUTTypePNG, 1);
        CGImageDestinationAddImage(destination, big, nullptr);
        EXPECT_FALSE(CGImageDestinationFinalize(destination));
        CGImageDestinationRelease(destination);
    }
    EXPECT_FALSE(std::filesystem::exists(cut));
    // Cut short over an existing picture, the old picture stays whole.
    {
        FileSizeLimit limit(200);
        destination = CGImageDestinationCreateWithFilename(path.c_str(), kUTTypePNG, 1);
        CGImageDestinationAddImage(destination, big, nullptr);
        EXPECT_FALSE(CGImageDestinationFinalize(destination));
        CGImageDestinationRelease(destination);
    }
    provider = CGDataProviderCreateWithFilename(path.c_str());
    ASSERT_NE(provider, nullptr);
    loaded = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(CGImageGetWidth(loaded), 1u);
    EXPECT_EQ(Bytes(loaded)[2], 3);
    CGImageRelease(loaded);
    CGDataProviderRelease(provider);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    CGImageRelease(big);
    // Without an image, or of an unknown type, nothing is written.
    destination = CGImageDestinationCreateWithFilename(path.c_str(), kUTTypePNG, 1);
    EXPECT_FALSE(CGImageDestinationFinalize(destination));
    CGImageDestinationRelease(destination);
    EXPECT_EQ(CGImageDestinationCreateWithFilename(path.c_str(), "public.tiff", 1), nullptr);
    CGImageRelease(image);
}

TEST(CoreImage, ColourMatrixAndGamma)
{
    CGImageRef image = ImageOf(1, 1, {255, 128, 0, 255});
    auto input = CIImage::imageWithCGImage(image);
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    ASSERT_TRUE(matrix);
    matrix->setValue(kCIInputImageKey, input);
    EXPECT_TRUE(matrix->setValue("inputAVector", CIVector::vectorWithXYZW(0, 0, 0, 0.5f)));
    EXPECT_TRUE(matrix->setValue("inputBiasVector", CIVector::vectorWithXYZ(0, 0, 0.25f)));
    EXPECT_FALSE(matrix->setValue("inputPower", 2.0f));
    CGImageRef out = CIContextCreateCGImage(*matrix->outputImage());
    ASSERT_NE(out, nullptr);
    // Premultiplied: (255, 128, 64) at half alpha.
    EXPECT_NEAR(Bytes(out)[0], 128, 1);
    EXPECT_NEAR(Bytes(out)[1], 64, 1);
    EXPECT_NEAR(Bytes(out)[2], 32, 1);
    EXPECT_NEAR(Bytes(out)[3], 128, 1);
    CGImageRelease(out);

    auto gamma = CIFilter::filterWithName("CIGammaAdjust");
    gamma->setValue(kCIInputImageKey, input);
    gamma->setValue("inputPower", 0.5f);
    out = CIContextCreateCGImage(*gamma->outputImage());
    EXPECT_NEAR(Bytes(out)[1], 181, 1); // sqrt(128/255)
    CGImageRelease(out);
    EXPECT_EQ(CIFilter::filterWithName("CINothing"), nullptr);
    EXPECT_EQ(CIFilter::filterWithName("CIGaussianBlur")->outputImage(), nullptr);
    CGImageRelease(image);
}

TEST(CoreImage, TransformAndBlurGrowTheExtent)
{
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    CGImageRef image = ImageOf(4, 4, rgba);
    auto input = CIImage::imageWithCGImage(image);
    auto transform = CIFilter::filterWithName("CIAffineTransform");
    NSAffineTransform t;
    t.scaleXBy(2, 2);
    t.translateXBy(1, 1);
    transform->setValue(kCIInputImageKey, input);
    transform->setValue(kCIInputTransformKey, t);
    auto scaled = transform->outputImage();
    CGRect extent = scaled->extent();
    EXPECT_EQ(extent.origin.x, 2);
    EXPECT_EQ(extent.size.width, 8);

    auto blur = CIFilter::filterWithName("CIGaussianBlur");
    blur->setValue(kCIInputImageKey, input);
    blur->setValue(kCIInputRadiusKey, 2.0f);
    auto blurred = blur->outputImage();
    EXPECT_EQ(blurred->extent().size.width, 4 + 2 * 6);
    double before = 0, after = 0;
    for (size_t i = 3; i < input->mPixels.size(); i += 4)
        before += input->mPixels[i];
    for (size_t i = 3; i < blurred->mPixels.size(); i += 4)
        after += blurred->mPixels[i];
    EXPECT_NEAR(after, before, 1e-3);

    auto mono = CIFilter::filterWithName("CIColorMonochrome");
    mono->setValue(kCIInputImageKey, input);
    mono->setValue(kCIInputColorKey, CIColor::colorWithRed(1, 0, 0));
    CGImageRef red = CIContextCreateCGImage(*mono->outputImage());
    EXPECT_EQ(Bytes(red)[0], 255);
    EXPECT_EQ(Bytes(red)[1], 0);
    CGImageRelease(red);
    CGImageRelease(image);
}
