#include "UXUtility/Color.h"
#include "UXUtility/ImageBuffer.h"
#include "UXUtility/NativePicture.h"
#include "UXUtility/TextMetrics.h"

#include "Platform/Fonts/tests/TestFonts.h"

#include "Platform/Files/tests/TestWithFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace U = Halvane::Tavrin::Utility;
using U::NativePicture;

namespace
{
class NativePictureFiles : public TestWithFolder
{
protected:
    TZkStringUTF8 Path(const std::string& name) const
    {
        TZkStringUTF8 path;
        path.FromUTF8((folder / name).string().c_str());
        return path;
    }
    void WriteImage(const std::string& name, unsigned w, unsigned h)
    {
        U::ImageBuffer b;
        b.makeSolidPicture(w, h, 0xFF000000u | w);
        ASSERT_TRUE(b.saveToPNG(Path(name)));
    }
};

std::vector<unsigned char> Gradient(int w, int h)
{
    std::vector<unsigned char> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bytes.insert(bytes.end(), {0x00, uint8_t(x * 8), uint8_t(y * 8), 0x80}); // A R G B: byte-reversed
    return bytes;
}
} // namespace

TEST(NativePicture, RawPixelsCropAndJPEG)
{
    std::vector<unsigned char> raw = Gradient(32, 32);
    ASSERT_EQ(raw.size(), 4096u);
    std::unique_ptr<NativePicture> picture(
        NativePicture::Load(raw.data(), raw.size(), 32, 32, 32, false, false, false));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getWidth(), 32);
    // Each group reversed to 0x80, y * 8, x * 8, 0, read with the first byte
    // skipped: red y * 8, green x * 8, blue 0 (red in bits 0-7 of the raw copy).
    unsigned p = picture->getSinglePixel(4, 2);
    EXPECT_EQ(p & 0xFF, 16u);
    EXPECT_EQ((p >> 8) & 0xFF, 32u);
    EXPECT_EQ((p >> 16) & 0xFF, 0u);
    EXPECT_EQ(picture->getSinglePixel(32, 0), 0u);
    EXPECT_EQ(picture->getSinglePixel(-1, 0), 0u);

    std::unique_ptr<NativePicture> cropped(NativePicture::Crop(picture.get(), 0, 0, 30, 30));
    ASSERT_TRUE(cropped);
    unsigned char* jpeg = nullptr;
    size_t length = 0;
    ASSERT_TRUE(cropped->SaveToJPG(&jpeg, &length));
    std::unique_ptr<NativePicture> back(NativePicture::Load(jpeg, length, 0, 0, 0, false, false, true));
    delete[] jpeg;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getWidth(), 30);
    EXPECT_EQ(back->getHeight(), 30);

    // Too few bytes for the rows, or sizes that would overflow: nothing.
    EXPECT_EQ(NativePicture::Load(raw.data(), raw.size() - 1, 32, 32, 32, false, false, false), nullptr);
    EXPECT_EQ(NativePicture::Load(raw.data(), raw.size(), 32, 32, 64, false, false, false), nullptr);
    EXPECT_EQ(NativePicture::Load(raw.data(), raw.size(), 0x10000, 0x10000, 0x10000, true, false, true),
              nullptr);
    EXPECT_EQ(NativePicture::Load(raw.data(), raw.size(), 32, 32, 16, true, false, true), nullptr);
    EXPECT_EQ(NativePicture::Load(raw.data(), 10, 0, 0, 0, false, false, true), nullptr);
    std::unique_ptr<NativePicture> thumb(NativePicture::LoadThumbnail(raw.data(), raw.size(), 16, 16, 32));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->getWidth(), 16);
}

TEST(NativePicture, CentredCropAndComparison)
{
    U::ImageBuffer b;
    b.makeSolidPicture(30, 20, 0xFF0000FFu);
    CGImageRef image = b.createCGImage();
    NativePicture picture(image);
    CGImageRelease(image);
    std::unique_ptr<NativePicture> centre(NativePicture::Crop(&picture, 10, 10));
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->getWidth(), 10);

    NativePicture copy(picture);
    EXPECT_FALSE(copy != picture);
    EXPECT_FALSE(picture != picture);
    NativePicture empty, other;
    EXPECT_TRUE(empty != other);
    EXPECT_EQ(empty.getRawBitmapSize(), -1);
    std::unique_ptr<NativePicture> tinted(picture.getColorized(0x00FF00));
    ASSERT_TRUE(tinted && tinted->Valid());
    EXPECT_TRUE(*tinted != picture);
    EXPECT_EQ((tinted->getSinglePixel(1, 1) >> 8) & 0xFF, 255u);
    std::unique_ptr<NativePicture> dimmed(picture.getDisabled(0.5f));
    ASSERT_TRUE(dimmed && dimmed->Valid());
    std::unique_ptr<NativePicture> glow(picture.getHoverGlow());
    ASSERT_TRUE(glow && glow->Valid());
    EXPECT_GT(glow->getWidth(), 30);
    std::unique_ptr<NativePicture> none(empty.getSelectedGlow());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->Valid());

    // An overlay of half alpha over the middle.
    U::ImageBuffer white;
    white.makeSolidPicture(10, 10, 0xFFFFFFFFu);
    CGImageRef overlayImage = white.createCGImage();
    NativePicture overlay(overlayImage);
    CGImageRelease(overlayImage);
    NativePicture base(picture);
    base.ApplyOverlay(&overlay, 0.5f, 0.5f);
    EXPECT_EQ(base.getWidth(), 30);
    NativePicture fresh(base);
    unsigned middle = fresh.getSinglePixel(15, 10), corner = fresh.getSinglePixel(0, 0);
    EXPECT_NEAR(double((middle >> 8) & 0xFF), 128.0, 2.0);
    EXPECT_EQ((corner >> 8) & 0xFF, 0u);
}

TEST_F(NativePictureFiles, ResolutionSets)
{
    std::filesystem::create_directories(folder / "set");
    WriteImage("set/b.png", 64, 64);
    WriteImage("set/a.png", 16, 16);
    WriteImage("set/c.png", 32, 32);
    std::unique_ptr<NativePicture> picture(NativePicture::Load(Path("set"), 20, true));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getWidth(), 32);
    ASSERT_EQ(picture->references().size(), 3u);
    EXPECT_EQ(picture->references()[0].width, 16);
    EXPECT_EQ(picture->references()[2].width, 64);
    std::unique_ptr<NativePicture> largest(NativePicture::Load(Path("set"), 0, true));
    EXPECT_EQ(largest->getWidth(), 64);
    EXPECT_EQ(NativePicture::Load(Path("set"), 100, true), nullptr);
    // By height a size equal to an entry's height does not select it.
    EXPECT_EQ(picture->SetResolution(32, false), 64);
    EXPECT_EQ(picture->SetResolution(16, true), 16);
    EXPECT_EQ(picture->SetResolution(16, true), 16);
    std::unique_ptr<NativePicture> clone(picture->Clone());
    EXPECT_EQ(clone->references().size(), 3u);
    EXPECT_EQ(clone->SetResolution(60, true), 64);
    EXPECT_EQ(NativePicture::Load(Path("missing.png"), 0, true), nullptr);
}

TEST(QuartzDrawing, GradientAndRoundedRectangle)
{
    U::ImageBuffer b;
    b.makeSolidPicture(20, 10, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(b.getPixels(), 20, 10, 8, 80, space, kCGImageAlphaLast);
    CGColorSpaceRelease(space);
    U::DrawGradient(context, U::Color(255, 0, 0, 0), U::Color(255, 255, 0, 0), CGPointMake(0, 0),
                    CGPointMake(20, 0));
    EXPECT_LT(b.getSinglePixel(0, 5) & 0xFF, 16u);
    EXPECT_GT(b.getSinglePixel(19, 5) & 0xFF, 240u);

    U::addRoundedRectToPath(context, CGRectMake(0, 0, 20, 10), 8, 8);
    CGRect box = CGContextGetPathBoundingBox(context);
    EXPECT_NEAR(box.size.width, 20, 0.01);
    EXPECT_NEAR(box.size.height, 10, 0.01);
    U::kRGB_Blue.SetCGContextFillColor(context);
    CGContextFillPath(context);
    EXPECT_EQ(b.getSinglePixel(10, 5), 0xFFFF0000u);
    EXPECT_LT(b.getSinglePixel(0, 0) >> 16 & 0xFF, 128u); // the corner is cut
    U::addRoundedRectToPath(context, CGRectMake(1, 1, 3, 3), 0, 4);
    EXPECT_NEAR(CGContextGetPathBoundingBox(context).size.width, 3, 0.01);
    CGContextRelease(context);
}

TEST(TextMetrics, MeasuresInTheSystemFont)
{
    TestFonts::Use();
    float plainWidth = 0, boldWidth = 0, height = 0;
    ASSERT_TRUE(MeasureSystemFont(L"Tavrin", 3, 20.0f, &plainWidth, &height));
    ASSERT_TRUE(MeasureSystemFont(L"Tavrin", 4, 20.0f, &boldWidth, nullptr));
    EXPECT_GT(boldWidth, plainWidth);
    EXPECT_NEAR(height, 20.0f * 2384.0f / 2048.0f, 0.01f);
    U::Size size = U::Mac::TextMetrics::measureString(L"Tavrin");
    EXPECT_EQ(size.width, int(plainWidth * 13.0f / 20.0f));
    EXPECT_EQ(size.height, 15);
    EXPECT_EQ(U::Mac::TextMetrics::measureString(L"").width, 0);
}
