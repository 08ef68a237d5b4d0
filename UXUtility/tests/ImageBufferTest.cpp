#include "UXUtility/ImageBuffer.h"
#include "Platform/Files/tests/FileSizeLimit.h"

#include "TestAppServices.h"

#include "Platform/Images/ImageIO.h"
#include "ZkCore/TZkStringUTF8.h"

#include "Platform/Files/tests/TestWithFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using Halvane::Tavrin::Utility::ImageBuffer;
using Halvane::Tavrin::Utility::PixelBuffer;
namespace U = Halvane::Tavrin::Utility;

namespace
{
class ImageBufferFiles : public TestWithFolder
{
protected:
    TZkStringUTF8 Path(const std::string& name) const
    {
        TZkStringUTF8 path;
        path.FromUTF8((folder / name).string().c_str());
        return path;
    }
};

ImageBuffer Solid(unsigned w, unsigned h, unsigned word)
{
    ImageBuffer b;
    b.makeSolidPicture(w, h, word);
    return b;
}
} // namespace

TEST(ImageBuffer, FillsAndPixels)
{
    ImageBuffer b;
    b.makeBlankPicture(0, 5);
    EXPECT_EQ(b.getPixels(), nullptr);
    EXPECT_EQ(b.getSinglePixel(0, 0), 0u);
    b.makeBlankPicture(2, 3);
    EXPECT_EQ(b.getSinglePixel(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(b.getSinglePixel(2, 0), 0u);

    const unsigned raw[2] = {0x11223344u, 0x00AABBCCu};
    b.fromRawPixels(2, 1, raw, 0xFF000000u);
    EXPECT_EQ(b.getSinglePixel(0, 0), 0xFF443322u);
    EXPECT_EQ(b.getSinglePixel(1, 0), 0xFFCCBBAAu);
    b.fromRawPixelsInvertedAlpha(2, 1, raw);
    EXPECT_EQ(b.getSinglePixel(0, 0), 0x11443322u);

    // Tokens lock; copies are deep and unlocked.
    {
        PixelBuffer token = b.accessPixels();
        PixelBuffer copy = token;
        EXPECT_TRUE(b.locked());
        EXPECT_EQ(token.width(), 2u);
        ImageBuffer deep(b);
        EXPECT_FALSE(deep.locked());
        EXPECT_NE(deep.getPixels(), b.getPixels());
        EXPECT_EQ(deep.getSinglePixel(1, 0), b.getSinglePixel(1, 0));
    }
    EXPECT_FALSE(b.locked());
}

TEST(ImageBuffer, AsksTheApplicationForRoomBeforeEveryPixelAllocation)
{
    TestAppServices& services = TestAppServices::Install();
    ImageBuffer b;
    b.makeSolidPicture(3, 2, 0xFF000000u);
    b.makeBlankPicture(0, 7); // no pixels, nothing to ask for
    b.makeBlankPicture(5, 4);
    ImageBuffer copy(b);
    ImageBuffer assigned;
    assigned = copy;
    std::unique_ptr<ImageBuffer> clone(b.clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(services.memoryRequests, (std::vector<unsigned long>{24, 80, 80, 80, 80}));
    void* block = ImageBuffer::malloc_checked(1000);
    EXPECT_NE(block, nullptr);
    std::free(block);
    EXPECT_EQ(services.memoryRequests.back(), 1000u);
}

TEST(ImageBuffer, PixelOperations)
{
    // Screen with pure red: red 255, green and blue up by one where below 255.
    ImageBuffer c = Solid(1, 1, 0xFF804020u);
    c.makeColorized(0x00FF0000u);
    EXPECT_EQ(c.getSinglePixel(0, 0), 0xFF8141FFu);
    ImageBuffer white = Solid(1, 1, 0xFFFFFFFFu);
    white.makeColorized(0x123456u);
    EXPECT_EQ(white.getSinglePixel(0, 0), 0xFFFFFFFFu);

    ImageBuffer red = Solid(1, 1, 0xFF0000FFu);
    red.desaturate();
    EXPECT_EQ(red.getSinglePixel(0, 0), 0xFF4C4C4Cu); // 76
    red.desaturate(0x10);
    EXPECT_EQ(red.getSinglePixel(0, 0) >> 24, 0x10u);

    ImageBuffer flat;
    const unsigned raw[3] = {0xFF102030u, 0x00102030u, 0x80000000u};
    flat.fromRawPixels(3, 1, raw, 0);
    flat.dropTransparency();
    EXPECT_EQ(flat.getSinglePixel(0, 0), 0xFF302010u); // opaque stays
    EXPECT_EQ(flat.getSinglePixel(1, 0), 0xFFFFFFFFu); // clear becomes white
    unsigned half = flat.getSinglePixel(2, 0);         // half black over white
    EXPECT_EQ(half >> 24, 0xFFu);
    EXPECT_NEAR(double(half & 0xFF), 127.0, 1.0);
    EXPECT_EQ(ImageBuffer::mixColors(0xFF000000u, 0x00FFFFFFu, 0), 0u);
}

TEST(ImageBuffer, DumpCentresOrCuts)
{
    ImageBuffer b;
    const unsigned raw[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80000000u};
    b.fromRawPixels(2, 2, raw, 0); // stored with red and blue exchanged
    unsigned out[16];
    ASSERT_TRUE(b.dumpPixels(out, 4, 4));
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[5], 0xFF0000FFu);
    EXPECT_EQ(out[6], 0xFF00FF00u);
    EXPECT_EQ(out[9], 0xFFFF0000u);
    EXPECT_EQ(out[10], 0x80000000u);
    EXPECT_EQ(out[15], 0xFFFFFFFFu);
    unsigned one;
    ASSERT_TRUE(b.dumpPixels(&one, 1, 1));
    EXPECT_EQ(one, 0xFF0000FFu);
    EXPECT_EQ(b.getARGBPixels().get()[3], 0x80000000u);
    ImageBuffer empty;
    EXPECT_FALSE(empty.dumpPixels(out, 4, 4));
}

TEST(ImageBuffer, Rotation)
{
    ImageBuffer b = Solid(10, 4, 0xFF0000FFu);
    U::Point p{10, 2};
    b.rotatePointByImageCenter(M_PI / 2, p);
    EXPECT_EQ(p, (U::Point{5, 7}));
    U::Size s;
    b.getRotatedSize(M_PI / 2, s);
    EXPECT_EQ(s, (U::Size{4, 10}));
    U::Point q{10, 2};
    b.rotatePointByImageCenterAdjustedForSizeChange(M_PI / 2, q);
    EXPECT_EQ(q, (U::Point{5 + 2 - 5, 7 + 5 - 2}));

    ImageBuffer same = Solid(6, 3, 0xFF336699u);
    ASSERT_TRUE(same.rotate(0));
    EXPECT_EQ(same.getWidth(), 7u);
    EXPECT_EQ(same.getHeight(), 4u);
    EXPECT_EQ(same.getSinglePixel(2, 1), 0xFF336699u);

    ASSERT_TRUE(b.rotate(M_PI / 2));
    EXPECT_EQ(b.getWidth(), 5u);
    EXPECT_EQ(b.getHeight(), 11u);
    EXPECT_EQ(b.getSinglePixel(2, 5), 0xFF0000FFu);
}

// A platform image is drawn into the buffer with its own byte order and
// alpha place taken into account, so the colours arrive in place whatever
// the layout: a 32-bit big-endian image needs no red and blue exchange
// afterwards (one would turn its red into blue).
TEST(ImageBuffer, PlatformImagesOfEitherByteOrderLoadTheirOwnColours)
{
    struct Case
    {
        const char* what;
        CGBitmapInfo layout;
        uint8_t bytes[4]; // one pixel in memory
    };
    const Case cases[] = {
        {"big-endian, alpha last", kCGBitmapByteOrder32Big | kCGImageAlphaLast, {0x10, 0x20, 0x30, 0xFF}},
        {"big-endian, alpha first", kCGBitmapByteOrder32Big | kCGImageAlphaFirst, {0xFF, 0x10, 0x20, 0x30}},
        {"little-endian, alpha first", kCGBitmapByteOrder32Little | kCGImageAlphaFirst, {0x30, 0x20, 0x10, 0xFF}},
        {"default order, alpha last", kCGBitmapByteOrderDefault | kCGImageAlphaLast, {0x10, 0x20, 0x30, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, c.bytes, 4, nullptr);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGImageRef image =
            CGImageCreate(1, 1, 8, 32, 4, space, c.layout, provider, nullptr, false, kCGRenderingIntentDefault);
        CGColorSpaceRelease(space);
        CGDataProviderRelease(provider);
        ASSERT_NE(image, nullptr);
        ImageBuffer b;
        EXPECT_TRUE(b.fromCGImage(image));
        EXPECT_EQ(b.getSinglePixel(0, 0), 0xFF302010u) << "red in bits 0-7, blue in 16-23";
        CGImageRelease(image);
    }
}

TEST_F(ImageBufferFiles, SaveAndLoadKeepSemiTransparentPixels)
{
    // A load-save-load cycle changes no pixel: one convention end to end.
    ImageBuffer b;
    const unsigned raw[4] = {0x80FF8040u, 0x01020304u, 0xFFFFFFFFu, 0x00000000u};
    b.fromRawPixels(2, 2, raw, 0);
    ASSERT_TRUE(b.saveToPNG(Path("a.png")));
    ImageBuffer loaded;
    ASSERT_TRUE(loaded.fromFile(Path("a.png")));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.getPixels()[i], b.getPixels()[i]) << i;
    ASSERT_TRUE(loaded.saveToPNG(Path("b.png")));
    ImageBuffer again;
    ASSERT_TRUE(again.fromFile(Path("b.png")));
    EXPECT_EQ(again.getSinglePixel(0, 0), b.getSinglePixel(0, 0));

    // JPEG through memory and back.
    unsigned char* bytes = nullptr;
    size_t length = 0;
    ImageBuffer photo = Solid(8, 8, 0xFF2080C0u);
    ASSERT_TRUE(photo.saveToJPG(&bytes, &length));
    ImageBuffer decoded;
    decoded.fromJpegEncodedBuffer(bytes, length);
    delete[] bytes;
    ASSERT_EQ(decoded.getWidth(), 8u);
    unsigned p = decoded.getSinglePixel(3, 3);
    EXPECT_NEAR(double(p & 0xFF), 0xC0, 4);
    EXPECT_EQ(p >> 24, 0xFFu);
    decoded.fromJpegEncodedBuffer(nullptr, 0);
    EXPECT_EQ(decoded.getWidth(), 1u);
    EXPECT_EQ(decoded.getSinglePixel(0, 0), 0xFFFFFFFFu);
    const unsigned char junk[] = {1, 2, 3};
    decoded.fromJpegEncodedBuffer(junk, 3);
    EXPECT_EQ(decoded.getPixels(), nullptr);
}

TEST_F(ImageBufferFiles, SavingReportsFailure)
{
    ImageBuffer b = Solid(2, 2, 0xFF000000u);
    TZkStringUTF8 missing = Path("no/such/folder.png");
    EXPECT_FALSE(b.saveToPNG(missing));
    // A write cut short (a file size limit stands in for a full disk) is a
    // failure, not a file that merely exists.
    ImageBuffer noisy;
    noisy.makeSolidPicture(64, 64, 0);
    for (unsigned i = 0; i < 64 * 64; ++i)
        noisy.getPixels()[i] = 0xFF000000u | (i * 2654435761u >> 8);
    {
        FileSizeLimit limit(300);
        EXPECT_FALSE(noisy.saveToJPG(Path("cut.jpg")));
        EXPECT_FALSE(noisy.saveToPNG(Path("cut.png")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.jpg"));
    ImageBuffer empty;
    EXPECT_FALSE(empty.saveToPNG(Path("empty.png")));
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
}

TEST_F(ImageBufferFiles, FolderLoadsTheWidestImage)
{
    std::filesystem::create_directories(folder / "set");
    for (unsigned w : {40u, 64u, 20u})
    {
        TZkStringUTF8 path;
        path.FromUTF8((folder / "set" / ("i" + std::to_string(w) + ".png")).string().c_str());
        ASSERT_TRUE(Solid(w, 5, 0xFF000000u | w).saveToPNG(path));
    }
    std::filesystem::create_directories(folder / "set" / "sub");
    std::ofstream(folder / "set" / "notes.txt") << "not an image";
    ImageBuffer b;
    ASSERT_TRUE(b.fromFile(Path("set")));
    EXPECT_EQ(b.getWidth(), 64u);
    std::filesystem::create_directories(folder / "none");
    std::ofstream(folder / "none" / "x.png") << "broken";
    EXPECT_FALSE(b.fromFile(Path("none")));
    EXPECT_EQ(b.getPixels(), nullptr);
}
