// Bad and oversized inputs for the picture loaders: headers declaring more
// pixels than the image limit, raw blocks on either side of it, and picture
// folders holding things that are not regular files.
#include "UXUtility/ImageBuffer.h"
#include "UXUtility/NativePicture.h"

#include "Platform/Images/tests/CraftedImages.h"
#include "Platform/Memory/ImageLimits.h"
#include "Platform/Memory/tests/AllocationProbe.h"
#include "Platform/Memory/tests/PixelLimitOverride.h"
#include "ZkCore/TZkStringUTF8.h"

#include "Platform/Files/tests/TestWithFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace U = Halvane::Tavrin::Utility;

namespace
{
TZkStringUTF8 Utf8(const std::string& path)
{
    TZkStringUTF8 s;
    s.FromUTF8(path.c_str());
    return s;
}

struct Crafted
{
    const char* what;
    std::vector<uint8_t> bytes;
};
} // namespace

TEST(PictureLimits, HugeDeclaredSizesLoadNothingWithoutLargeBlocks)
{
    using namespace CraftedImages;
    const Crafted cases[] = {
        {"progressive JPEG 65,500 x 65,500", Jpeg(65500, 65500, 3, true)},
        {"baseline JPEG 16,384 x 16,384", Jpeg(16384, 16384, 3, false)},
        {"PNG 16,384 x 16,384", Png(16384, 16384, false)},
        {"PNG 30,000 x 30,000", Png(30000, 30000, false)},
    };
    for (const Crafted& c : cases)
    {
        SCOPED_TRACE(c.what);
        AllocationProbe probe;
        U::ImageBuffer buffer;
        buffer.fromJpegEncodedBuffer(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(buffer.getPixels(), nullptr);
        EXPECT_EQ(buffer.getWidth(), 0u);
        std::unique_ptr<U::NativePicture> picture(
            U::NativePicture::Load(c.bytes.data(), c.bytes.size(), 0, 0, 0, true, false, true));
        EXPECT_EQ(picture, nullptr);
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), CraftedImages::kRefusalBlockLimit);
    }
}

TEST(PictureLimits, PicturesAtTheLimitStillLoad)
{
    PixelLimitOverride limit(64 * 64);
    const std::vector<uint8_t> jpeg = CraftedImages::Jpeg(64, 64, 3, true);
    U::ImageBuffer buffer;
    buffer.fromJpegEncodedBuffer(jpeg.data(), jpeg.size());
    ASSERT_EQ(buffer.getWidth(), 64u);
    EXPECT_EQ(buffer.getSinglePixel(63, 63), 0xFF808080u);
    const std::vector<uint8_t> wide = CraftedImages::Jpeg(65, 64, 3, true);
    buffer.fromJpegEncodedBuffer(wide.data(), wide.size());
    EXPECT_EQ(buffer.getPixels(), nullptr);

    const std::vector<uint8_t> png = CraftedImages::Png(64, 64, true);
    std::unique_ptr<U::NativePicture> picture(
        U::NativePicture::Load(png.data(), png.size(), 0, 0, 0, true, false, true));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 64);
    const std::vector<uint8_t> tall = CraftedImages::Png(64, 65, true);
    EXPECT_EQ(U::NativePicture::Load(tall.data(), tall.size(), 0, 0, 0, true, false, true), nullptr);
}

TEST(PictureLimits, RawBlocksCountTheRowsTheySpan)
{
    PixelLimitOverride limit(64 * 64);
    const std::vector<unsigned char> block(65 * 64 * 4, 0x7F);
    const struct
    {
        int width, height, rowPixels;
        bool loads;
    } cases[] = {
        {64, 64, 64, true},                           // the whole limit
        {65, 64, 65, false},                          // one column more
        {32, 32, 128, true},                          // padded rows, 4,096 pixels spanned
        {32, 33, 128, false}, {1, 1, 1 << 30, false}, // a row step no block can have
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " step " +
                     std::to_string(c.rowPixels));
        std::unique_ptr<U::NativePicture> picture(U::NativePicture::Load(
            block.data(), block.size(), c.width, c.height, c.rowPixels, false, false, true));
        EXPECT_EQ(picture != nullptr, c.loads);
        if (picture)
        {
            EXPECT_EQ(picture->getWidth(), c.width);
            EXPECT_EQ(picture->getSinglePixel(c.width - 1, c.height - 1) & 0xFFFFFF, 0x7F7F7Fu);
        }
    }
}

namespace
{
class PictureFolders : public TestWithFolder
{
protected:
    std::string Path(const std::string& name) const { return (folder / name).string(); }
};
} // namespace

TEST_F(PictureFolders, OnlyRegularFilesWithinTheSizeCapAreLoaded)
{
    // One good picture among things a loader must not wait on or swallow.
    const std::vector<uint8_t> png = CraftedImages::Png(3, 2, true);
    std::ofstream(Path("b-good.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), long(png.size()));
    ASSERT_EQ(mkfifo(Path("a-pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("c-zero.png"));
    std::filesystem::create_directory(Path("d-folder.png"));
    int descriptor = open(Path("e-huge.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, off_t(Platform::ImageFileByteLimit() + 1)), 0);
    close(descriptor);

    for (const char* name : {"a-pipe.png", "c-zero.png", "d-folder.png", "e-huge.png", "missing.png"})
    {
        SCOPED_TRACE(name);
        AllocationProbe probe;
        U::ImageBuffer buffer;
        // A folder path is a picture folder: this one holds nothing.
        EXPECT_FALSE(buffer.fromFile(Utf8(Path(name))));
        EXPECT_EQ(buffer.getPixels(), nullptr);
        std::unique_ptr<U::NativePicture> picture(U::NativePicture::Load(Utf8(Path(name)), 0, true));
        EXPECT_EQ(picture, nullptr);
        if (AllocationProbe::Available())
            EXPECT_LT(probe.LargestBlock(), size_t(1) << 20);
    }

    U::ImageBuffer buffer;
    ASSERT_TRUE(buffer.fromFile(Utf8(folder.string())));
    EXPECT_EQ(buffer.getWidth(), 3u);
    EXPECT_EQ(buffer.getSinglePixel(2, 1), 0xFF3264C8u);
    std::unique_ptr<U::NativePicture> picture(U::NativePicture::Load(Utf8(folder.string()), 0, true));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 3);
    EXPECT_EQ(picture->getHeight(), 2);
}
