#include "ZkJPEG/ZkJPEG.h"

#include "Platform/Images/tests/CraftedImages.h"
#include "Platform/Memory/ImageLimits.h"
#include "Platform/Memory/tests/AllocationProbe.h"
#include "Platform/Memory/tests/PixelLimitOverride.h"

#include "ZkCore/TZkFile.h"
#include "ZkCore/TZkStringUTF8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

extern "C"
{
#include <jerror.h>
#include <jpeglib.h>
}

namespace
{
// A byte file in memory; writes may be made to fail after a number of bytes
// (a full disk).
class MemoryFile : public IJpegByteFile
{
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t room = SIZE_MAX;
    bool failFlush = false;

    ZkResult Read(void* buffer, unsigned long count, unsigned long* done) override
    {
        size_t n = std::min<size_t>(count, bytes.size() - position);
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (done)
            *done = n;
        return n < count ? kZkErrEndOfFile : kZkNoErr;
    }
    ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) override
    {
        if (bytes.size() + count > room)
            return kZkErrBadParameter;
        auto* b = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), b, b + count);
        if (done)
            *done = count;
        return kZkNoErr;
    }
    ZkResult Seek(long long offset, SeekOrigin origin) override
    {
        long long base = origin == kFromStart     ? 0
                         : origin == kFromCurrent ? (long long)position
                                                  : (long long)bytes.size();
        position = size_t(std::clamp<long long>(base + offset, 0, (long long)bytes.size()));
        return kZkNoErr;
    }
    ZkResult Flush() override { return failFlush ? kZkErrIO : kZkNoErr; }
};

constexpr int kWidth = 40, kHeight = 30;

std::vector<uint8_t> Image()
{
    std::vector<uint8_t> rgb(size_t(kWidth * kHeight * 3));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            uint8_t* p = &rgb[size_t((y * kWidth + x) * 3)];
            p[0] = uint8_t(x * 6);
            p[1] = uint8_t(y * 8);
            p[2] = uint8_t(128);
        }
    return rgb;
}

std::vector<uint8_t> Profile(size_t length)
{
    std::vector<uint8_t> profile(length);
    std::mt19937 g{uint32_t(length)};
    for (uint8_t& b : profile)
        b = uint8_t(g());
    return profile;
}

// Writes the test image (into the file when given, else into a string stream).
std::vector<uint8_t> Write(const std::vector<uint8_t>& profile, float quality = 0.9f,
                           MemoryFile* file = nullptr, int* destroyResult = nullptr)
{
    const bool expectSuccess = destroyResult == nullptr;
    std::ostringstream stream;
    std::vector<uint8_t> rgb = Image();
    JpegInfo* info = JpegWriteCreateByteFile(
        file, file ? nullptr : &stream, kWidth, kHeight, 3, JCS_RGB, false, quality, 0.0f, 300,
        profile.empty() ? nullptr : profile.data(), uint32_t(profile.size()));
    EXPECT_NE(info, nullptr);
    if (expectSuccess)
    {
        EXPECT_EQ(info->error, 0);
    }
    for (int y = 0; y < kHeight; ++y)
    {
        int written = JpegWriteScanline(info, &rgb[size_t(y * kWidth * 3)]);
        if (expectSuccess)
        {
            EXPECT_EQ(written, 0);
        }
    }
    EXPECT_EQ(JpegWriteScanline(info, rgb.data()), 1); // past the last row
    int result = JpegWriteDestroy(info);
    if (destroyResult)
        *destroyResult = result;
    else
        EXPECT_EQ(result, kJpegWriteClean);
    if (file)
        return file->bytes;
    std::string s = stream.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

struct Marker
{
    size_t offset; // of the 0xFF
    int length;
    int sequence, count;
};

// The APP2 ICC markers in file order.
std::vector<Marker> IccMarkers(const std::vector<uint8_t>& jpeg)
{
    std::vector<Marker> markers;
    size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA)
    {
        int length = (jpeg[i + 2] << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == 0xE2 && std::memcmp(&jpeg[i + 4], "ICC_PROFILE", 12) == 0)
            markers.push_back({i, length, jpeg[i + 16], jpeg[i + 17]});
        i += 2 + size_t(length);
    }
    return markers;
}
} // namespace

TEST(ZkJPEGTest, RoundTripWithProfileOverTwoMarkers)
{
    std::vector<uint8_t> profile = Profile(100000);
    std::vector<uint8_t> jpeg = Write(profile);
    std::vector<Marker> markers = IccMarkers(jpeg);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].length, 64784);
    EXPECT_EQ(markers[0].sequence, 1);
    EXPECT_EQ(markers[0].count, 2);
    EXPECT_EQ(markers[1].length, int(100000 - 64768 + 16));
    EXPECT_EQ(markers[1].sequence, 2);
    // The profile follows the start of image and the JFIF marker.
    EXPECT_EQ(jpeg[2], 0xFF);
    EXPECT_EQ(jpeg[3], 0xE0);
    EXPECT_GT(markers[0].offset, 2u);

    MemoryFile file;
    file.bytes = jpeg;
    JpegInfo* info = JpegReadCreateByteFile(&file);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->error, 0);
    EXPECT_EQ(info->width, uint32_t(kWidth));
    EXPECT_EQ(info->height, uint32_t(kHeight));
    EXPECT_EQ(info->rowBytes, uint32_t(kWidth * 3));
    EXPECT_EQ(info->components, 3);
    const uint8_t* gathered = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(JpegReadGetColorProfileBuffer(info, &gathered, &length), 1);
    ASSERT_EQ(length, profile.size());
    EXPECT_EQ(std::memcmp(gathered, profile.data(), length), 0);
    EXPECT_EQ(JpegReadGetColorProfileBuffer(info, &gathered, nullptr), 0);

    std::vector<uint8_t> rgb = Image(), row(info->rowBytes);
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        ASSERT_EQ(JpegReadScanline(info, row.data()), 0);
        for (int i = 0; i < kWidth * 3; ++i)
            worst = std::max(worst, std::abs(int(row[size_t(i)]) - int(rgb[size_t(y * kWidth * 3 + i)])));
    }
    EXPECT_LT(worst, 24);
    EXPECT_EQ(JpegReadScanline(info, row.data()), 1);
    EXPECT_EQ(JpegReadDestroy(info), 0);

    // The same through the byte-file destination.
    MemoryFile out;
    std::vector<uint8_t> viaFile = Write(profile, 0.9f, &out);
    EXPECT_EQ(viaFile, jpeg);
}

TEST(ZkJPEGTest, ProfileChunkBoundary)
{
    std::vector<Marker> one = IccMarkers(Write(Profile(64768)));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].length, 64784);
    EXPECT_EQ(one[0].sequence, 1);
    EXPECT_EQ(one[0].count, 1);
    std::vector<Marker> two = IccMarkers(Write(Profile(64769)));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].length, 17); // one byte of profile
    EXPECT_EQ(two[1].sequence, 2);
    EXPECT_EQ(two[1].count, 2);
    EXPECT_TRUE(IccMarkers(Write({})).empty());
}

TEST(ZkJPEGTest, ChunksJoinInFileOrder)
{
    std::vector<uint8_t> profile = Profile(70000);
    std::vector<uint8_t> jpeg = Write(profile);
    std::vector<Marker> markers = IccMarkers(jpeg);
    ASSERT_EQ(markers.size(), 2u);
    jpeg[markers[0].offset + 16] = 7; // wrong sequence numbers
    jpeg[markers[1].offset + 16] = 1;
    MemoryFile file;
    file.bytes = jpeg;
    JpegInfo* info = JpegReadCreateByteFile(&file);
    ASSERT_EQ(info->error, 0);
    const uint8_t* gathered = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(JpegReadGetColorProfileBuffer(info, &gathered, &length), 1);
    EXPECT_EQ(std::vector<uint8_t>(gathered, gathered + length), profile);
    JpegReadDestroy(info);

    // A memory reader gathers no profile.
    JpegInfo* memory = JpegReadCreate(jpeg.data(), jpeg.size());
    ASSERT_EQ(memory->error, 0);
    EXPECT_EQ(JpegReadGetColorProfileBuffer(memory, &gathered, &length), 0);
    JpegReadDestroy(memory);
}

TEST(ZkJPEGTest, QualityMapsToCodecQuality)
{
    struct Case
    {
        float quality;
        int firstLuminanceStep;
    };
    // Standard table entry 16 scaled: quality 55 -> 90 %, quality 100 -> 1.
    const Case cases[] = {{0.55f, (16 * 90 + 50) / 100}, {1.0f, 1}, {0.5f, 16}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> jpeg = Write({}, c.quality);
        JpegInfo* info = JpegReadCreate(jpeg.data(), jpeg.size());
        ASSERT_EQ(info->error, 0);
        ASSERT_NE(info->decompress->quant_tbl_ptrs[0], nullptr);
        EXPECT_EQ(info->decompress->quant_tbl_ptrs[0]->quantval[0], c.firstLuminanceStep) << c.quality;
        EXPECT_EQ(info->decompress->X_density, 300);
        EXPECT_EQ(info->decompress->density_unit, 1);
        JpegReadDestroy(info);
    }
}

TEST(ZkJPEGTest, TruncatedDataWarnsAndStillDecodes)
{
    std::vector<uint8_t> jpeg = Write({});
    jpeg.resize(jpeg.size() * 2 / 3); // into the compressed data
    for (bool fromFile : {false, true})
    {
        MemoryFile file;
        file.bytes = jpeg;
        JpegInfo* info = fromFile ? JpegReadCreateByteFile(&file) : JpegReadCreate(jpeg.data(), jpeg.size());
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->error, 0);
        std::vector<uint8_t> row(info->rowBytes);
        for (uint32_t y = 0; y < info->height; ++y)
            EXPECT_EQ(JpegReadScanline(info, row.data()), 0);
        EXPECT_GT(info->decompress->err->num_warnings, 0);
        EXPECT_EQ(JpegReadDestroy(info), 0);
    }
}

TEST(ZkJPEGTest, EmptyAndBrokenInputFailsWithoutCrashing)
{
    JpegInfo* empty = JpegReadCreate(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->error, 1);
    EXPECT_EQ(empty->decompress->err->msg_code, int(JERR_INPUT_EMPTY));
    uint8_t row[16];
    EXPECT_EQ(JpegReadScanline(empty, row), 1);
    EXPECT_EQ(JpegReadDestroy(empty), 0);

    MemoryFile nothing;
    JpegInfo* emptyFile = JpegReadCreateByteFile(&nothing);
    EXPECT_EQ(emptyFile->error, 1);
    EXPECT_EQ(emptyFile->decompress->err->msg_code, int(JERR_INPUT_EMPTY));
    JpegReadDestroy(emptyFile);

    // Cut inside the header, and plain garbage.
    std::vector<uint8_t> jpeg = Write(Profile(5000));
    for (size_t keep : {size_t(1), size_t(10), size_t(3000), size_t(5100)})
    {
        JpegInfo* info = JpegReadCreate(jpeg.data(), keep);
        EXPECT_EQ(info->error, 1) << keep;
        JpegReadDestroy(info);
        MemoryFile file;
        file.bytes.assign(jpeg.begin(), jpeg.begin() + long(keep));
        JpegInfo* fromFile = JpegReadCreateByteFile(&file);
        EXPECT_EQ(fromFile->error, 1) << keep;
        JpegReadDestroy(fromFile);
    }
    std::vector<uint8_t> garbage(300, 0x5A);
    JpegInfo* info = JpegReadCreate(garbage.data(), garbage.size());
    EXPECT_EQ(info->error, 1);
    JpegReadDestroy(info);
}

TEST(ZkJPEGTest, FullDiskIsReportedByDestroy)
{
    MemoryFile small;
    small.room = 2000; // the first buffer of 65,536 bytes does not fit
    int result = 0;
    Write(Profile(100000), 0.9f, &small, &result);
    EXPECT_EQ(result, kJpegWriteFailed);

    MemoryFile flushFails;
    flushFails.failFlush = true;
    Write({}, 0.9f, &flushFails, &result);
    EXPECT_EQ(result, kJpegWriteFailed);

    // A writer that is destroyed before all rows are written does not claim success.
    std::ostringstream stream;
    JpegInfo* info = JpegWriteCreate(nullptr, &stream, 8, 8, 3, JCS_RGB, true, 0.8f, 0.1f, 72, nullptr, 0);
    ASSERT_EQ(info->error, 0);
    EXPECT_EQ(JpegWriteDestroy(info), kJpegWriteFailed);

    JpegInfo* noDestination =
        JpegWriteCreate(nullptr, nullptr, 8, 8, 3, JCS_RGB, false, 0.8f, 0.0f, 72, nullptr, 0);
    EXPECT_EQ(noDestination->error, 1);
    EXPECT_EQ(JpegWriteScanline(noDestination, nullptr), 1);
    EXPECT_EQ(JpegWriteDestroy(noDestination), kJpegWriteFailed);
}

TEST(ZkJPEGTest, ProfileSinkArguments)
{
    membuffer sink;
    EXPECT_EQ(WriteProfileToMyBuffer(nullptr, "ab", 2), 0);
    EXPECT_EQ(WriteProfileToMyBuffer(&sink, nullptr, 2), 0);
    EXPECT_EQ(WriteProfileToMyBuffer(&sink, "ab", 0), 0);
    EXPECT_EQ(WriteProfileToMyBuffer(&sink, "abc", 3), 3);
    EXPECT_EQ(WriteProfileToMyBuffer(&sink, "de", 2), 2);
    EXPECT_EQ(sink.size(), 5u);
    EXPECT_EQ(std::memcmp(sink.data(), "abcde", 5), 0);
}

TEST(ZkJPEGTest, ProgressiveGreyRoundTrip)
{
    constexpr int w = 33, h = 17;
    std::vector<uint8_t> grey(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        grey[size_t(i)] = uint8_t(100 + (i % w) * 3);
    std::ostringstream stream;
    JpegInfo* writer =
        JpegWriteCreate(nullptr, &stream, w, h, 1, JCS_GRAYSCALE, true, 0.95f, 0.0f, 96, nullptr, 0);
    ASSERT_EQ(writer->error, 0);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(JpegWriteScanline(writer, &grey[size_t(y * w)]), 0);
    ASSERT_EQ(JpegWriteDestroy(writer), kJpegWriteClean);
    std::string bytes = stream.str();

    JpegInfo* reader = JpegReadCreate(bytes.data(), bytes.size());
    ASSERT_EQ(reader->error, 0);
    EXPECT_TRUE(reader->decompress->progressive_mode);
    EXPECT_EQ(reader->components, 1);
    EXPECT_EQ(reader->rowBytes, uint32_t(w));
    std::vector<uint8_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
    {
        ASSERT_EQ(JpegReadScanline(reader, row.data()), 0);
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(int(row[size_t(x)]), int(grey[size_t(y * w + x)]), 12);
    }
    EXPECT_EQ(JpegReadDestroy(reader), 0);
}

// The core file form: a real file on disk, written and read back with its
// profile, through the file object the application's JPEG code hands in.
TEST(ZkJPEGTest, CoreFileRoundTripKeepsTheProfile)
{
    char folderTemplate[] = "/tmp/zkjpeg-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string path = std::string(folderTemplate) + "/picture.jpg";

    TZkFile* file = nullptr;
    TZkFile::Create(&file, 0, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->SetWithFullPathName(TZkStringUTF8(path.c_str()), false), kZkNoErr);
    ASSERT_EQ(file->CreateOnDisk(), kZkNoErr);
    ASSERT_EQ(file->Open(), kZkNoErr);

    std::vector<uint8_t> profile = Profile(70000); // two markers
    std::vector<uint8_t> rgb = Image();
    JpegInfo* writer = JpegWriteCreate(file, nullptr, kWidth, kHeight, 3, JCS_RGB, false, 0.9f, 0.0f, 300,
                                       profile.data(), uint32_t(profile.size()));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->error, 0);
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(JpegWriteScanline(writer, &rgb[size_t(y * kWidth * 3)]), 0);
    EXPECT_EQ(JpegWriteDestroy(writer), kJpegWriteClean);

    JpegInfo* reader = JpegReadCreateTFile(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->error, 0);
    EXPECT_EQ(reader->width, uint32_t(kWidth));
    EXPECT_EQ(reader->height, uint32_t(kHeight));
    std::vector<uint8_t> row(reader->rowBytes);
    for (int y = 0; y < kHeight; ++y)
        EXPECT_EQ(JpegReadScanline(reader, row.data()), 0);
    const uint8_t* read = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(JpegReadGetColorProfileBuffer(reader, &read, &length), 1);
    ASSERT_EQ(length, profile.size());
    EXPECT_EQ(std::memcmp(read, profile.data(), length), 0);
    JpegReadDestroy(reader);

    EXPECT_EQ(file->Close(), kZkNoErr);
    EXPECT_EQ(file->Remove(false), kZkNoErr);
    file->Release();
    rmdir(folderTemplate);

    // A null core file and no stream is a failed writer, not a crash.
    JpegInfo* nothing = JpegReadCreateTFile(static_cast<IZkFile*>(nullptr));
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->error, 1);
    JpegReadDestroy(nothing);
}

namespace
{
struct OversizedCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    int code;
};
} // namespace

TEST(ZkJPEGTest, HugeDeclaredSizesFailAtCreationWithoutLargeBlocks)
{
    using CraftedImages::Jpeg;
    const OversizedCase cases[] = {
        {"progressive 65,500 x 65,500", Jpeg(65500, 65500, 3, true), JERR_IMAGE_TOO_BIG},
        {"baseline 65,500 x 65,500", Jpeg(65500, 65500, 3, false), JERR_IMAGE_TOO_BIG},
        {"progressive 16,384 x 16,384", Jpeg(16384, 16384, 1, true), JERR_IMAGE_TOO_BIG},
        // Within the pixel limit, but its unsubsampled coefficients are more
        // than the codec may take, and there is no disk to spill them to.
        {"progressive 16,384 x 8,192, 4:4:4", Jpeg(16384, 8192, 3, true, true), JERR_NO_BACKING_STORE},
        // Within the pixel limit in a few hundred bytes: far too little data.
        {"baseline 16,384 x 8,192 of 214 bytes", Jpeg(16384, 8192, 3, false), kJpegErrTooLittleData},
        {"progressive grey 16,384 x 8,192 of 204 bytes", Jpeg(16384, 8192, 1, true), kJpegErrTooLittleData},
    };
    for (const OversizedCase& c : cases)
        for (bool fromFile : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fromFile ? ", from a file" : ", from memory"));
            MemoryFile file;
            file.bytes = c.bytes;
            AllocationProbe probe;
            JpegInfo* info =
                fromFile ? JpegReadCreateByteFile(&file) : JpegReadCreate(c.bytes.data(), c.bytes.size());
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->error, 1);
            EXPECT_EQ(info->decompress->err->msg_code, c.code);
            uint8_t row[64];
            EXPECT_EQ(JpegReadScanline(info, row), 1);
            EXPECT_EQ(JpegReadDestroy(info), 0);
            if (AllocationProbe::Available())
                EXPECT_LT(probe.LargestBlock(), CraftedImages::kRefusalBlockLimit);
        }
}

// Both readers refuse a file shorter than a bit for each 8 x 8 block of the
// size it declares, and read one that holds that much (a truncated file: the
// rest is grey).
TEST(ZkJPEGTest, FilesShorterThanTheirSizeNeedsFailAtCreation)
{
    const size_t least = size_t(Platform::JpegLeastFileBytes(512, 512));
    for (bool progressive : {false, true})
        for (bool fromFile : {false, true})
            for (size_t length : {least, least - 1})
            {
                SCOPED_TRACE(std::string(progressive ? "progressive" : "baseline") +
                             (fromFile ? ", from a file, " : ", from memory, ") + std::to_string(length) +
                             " bytes");
                const std::vector<uint8_t> whole = CraftedImages::Jpeg(512, 512, 1, progressive, true);
                MemoryFile file;
                file.bytes.assign(whole.begin(), whole.begin() + long(length));
                JpegInfo* info = fromFile ? JpegReadCreateByteFile(&file)
                                          : JpegReadCreate(file.bytes.data(), file.bytes.size());
                ASSERT_NE(info, nullptr);
                std::vector<uint8_t> row(512);
                if (length < least)
                {
                    EXPECT_EQ(info->error, 1);
                    EXPECT_EQ(info->decompress->err->msg_code, int(kJpegErrTooLittleData));
                    EXPECT_EQ(JpegReadScanline(info, row.data()), 1);
                    JpegReadDestroy(info);
                    continue;
                }
                ASSERT_EQ(info->error, 0);
                EXPECT_EQ(info->width, 512u);
                uint32_t rows = 0;
                while (JpegReadScanline(info, row.data()) == 0)
                    ++rows;
                EXPECT_EQ(rows, 512u);
                EXPECT_EQ(row[511], 128);
                JpegReadDestroy(info);
            }
}

TEST(ZkJPEGTest, ImagesAtThePixelLimitStillDecode)
{
    PixelLimitOverride limit(64 * 64);
    for (bool progressive : {false, true})
    {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        std::vector<uint8_t> inside = CraftedImages::Jpeg(64, 64, 3, progressive);
        JpegInfo* info = JpegReadCreate(inside.data(), inside.size());
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->error, 0);
        EXPECT_EQ(info->width, 64u);
        EXPECT_EQ(info->rowBytes, 64u * 3);
        std::vector<uint8_t> row(info->rowBytes);
        for (uint32_t y = 0; y < info->height; ++y)
        {
            ASSERT_EQ(JpegReadScanline(info, row.data()), 0);
            EXPECT_EQ(std::count(row.begin(), row.end(), uint8_t(128)), long(row.size())) << y;
        }
        JpegReadDestroy(info);
        std::vector<uint8_t> over = CraftedImages::Jpeg(64, 65, 3, progressive);
        info = JpegReadCreate(over.data(), over.size());
        EXPECT_EQ(info->error, 1);
        EXPECT_EQ(info->decompress->err->msg_code, int(JERR_IMAGE_TOO_BIG));
        JpegReadDestroy(info);
    }
}

namespace
{
// Noise in every channel, so that no two rows agree.
std::vector<uint8_t> WriteNoise(int w, int h, int components, bool progressive)
{
    std::mt19937 g{uint32_t(w * h + components)};
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(components));
    for (uint8_t& p : pixels)
        p = uint8_t(g());
    std::ostringstream stream;
    JpegInfo* writer =
        JpegWriteCreate(nullptr, &stream, w, h, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                        progressive, 0.9f, 0.0f, 72, nullptr, 0);
    EXPECT_EQ(writer->error, 0);
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(JpegWriteScanline(writer, &pixels[size_t(y) * size_t(w * components)]), 0);
    EXPECT_EQ(JpegWriteDestroy(writer), kJpegWriteClean);
    std::string s = stream.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Colour noise written by libjpeg itself with a restart marker after every
// MCU row (16 rows), flat mid-grey in the rows from flatFrom to flatTo.
std::vector<uint8_t> WriteNoiseWithRestarts(int w, int h, int flatFrom, int flatTo)
{
    std::mt19937 g{uint32_t(w * h)};
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const size_t y = i / (size_t(w) * 3);
        pixels[i] = y >= size_t(flatFrom) && y < size_t(flatTo) ? 128 : uint8_t(g());
    }
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.restart_in_rows = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW row = &pixels[size_t(c.next_scanline) * size_t(w) * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// Where the scan data starts: just past the start-of-scan segment.
size_t ScanDataStart(const std::vector<uint8_t>& jpeg)
{
    size_t at = 2;
    while (at + 3 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA))
        at += 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    return at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
}

// Every row as libjpeg alone decodes it (the input is known to be readable).
std::vector<std::vector<uint8_t>> ReferenceRows(const std::vector<uint8_t>& jpeg)
{
    return CraftedImages::PlainLibjpegRows(jpeg);
}
} // namespace

// Once the data of a truncated file ran out, the rest of a single-scan image
// can only repeat one flat row: those rows are copied and the codec skips to
// the end instead of decoding them, so a few hundred bytes declaring a tall
// image cost little. Every row is still what a full decode gives.
TEST(ZkJPEGTest, RowsAfterTheDataRanOutAreCopiesOfWhatAFullDecodeGives)
{
    enum Damage
    {
        kCut,         // the file ends inside the scan data
        kCutThenEnd,  // and an end-of-image marker follows the cut
        kShortSegment // the segment of MCU row 18 keeps one byte; the next ones are whole
    };
    struct Case
    {
        const char* what;
        int components;
        bool progressive;
        bool restarts;
        int height;
        double kept;
        Damage damage;
        bool copies;
    } cases[] = {
        {"colour 4:2:0, a quarter kept", 3, false, false, 1200, 0.25, kCut, true},
        {"colour 4:2:0, most kept", 3, false, false, 1200, 0.9, kCut, true},
        {"grey, half kept", 1, false, false, 1200, 0.5, kCut, true},
        {"colour, end marker after the cut", 3, false, false, 1200, 0.4, kCutThenEnd, true},
        {"restarts, end marker after the cut", 3, false, true, 1200, 0.4, kCutThenEnd, true},
        // The decoder meets a restart marker early and goes on after it;
        // the flat rows that follow must not be taken for the rest.
        {"restarts, one short segment", 3, false, true, 1200, 0.0, kShortSegment, false},
        // Ends within three MCU rows of the bottom: nothing left to copy.
        {"colour, short", 3, false, false, 40, 0.5, kCut, false},
        // The earlier scans still fill the rows after the data's end.
        {"progressive colour", 3, true, false, 400, 0.5, kCut, false},
        {"progressive grey", 1, true, false, 400, 0.3, kCut, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> jpeg = c.restarts ? WriteNoiseWithRestarts(64, c.height, 320, 640)
                                               : WriteNoise(64, c.height, c.components, c.progressive);
        const size_t data = ScanDataStart(jpeg);
        const size_t at = data + size_t(double(jpeg.size() - data) * c.kept);
        if (c.damage == kShortSegment)
        {
            // All but the first byte of the segment goes, so the decoder
            // meets the restart marker that ends it early.
            std::vector<size_t> restarts;
            for (size_t i = data; i + 1 < jpeg.size(); ++i)
                if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7)
                    restarts.push_back(i);
            ASSERT_GT(restarts.size(), 19u);
            const size_t next = restarts[19];
            const size_t from = restarts[18] + 3;
            ASSERT_LT(from, next);
            jpeg.erase(jpeg.begin() + ptrdiff_t(from), jpeg.begin() + ptrdiff_t(next));
        }
        else
        {
            jpeg.resize(at);
            if (c.damage == kCutThenEnd)
                jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        }
        std::vector<std::vector<uint8_t>> reference = ReferenceRows(jpeg);
        ASSERT_EQ(reference.size(), size_t(c.height));
        for (bool fromFile : {false, true})
        {
            SCOPED_TRACE(fromFile ? "byte file" : "memory");
            MemoryFile file;
            file.bytes = jpeg;
            JpegInfo* info =
                fromFile ? JpegReadCreateByteFile(&file) : JpegReadCreate(jpeg.data(), jpeg.size());
            ASSERT_EQ(info->error, 0);
            std::vector<uint8_t> row(info->rowBytes);
            bool skipped = false;
            for (uint32_t y = 0; y < info->height; ++y)
            {
                ASSERT_EQ(JpegReadScanline(info, row.data()), 0) << y;
                ASSERT_EQ(row, reference[y]) << "row " << y;
                if (y + 1 < info->height &&
                    info->decompress->output_scanline == info->decompress->output_height)
                    skipped = true;
            }
            EXPECT_EQ(JpegReadScanline(info, row.data()), 1);
            EXPECT_EQ(skipped, c.copies);
            EXPECT_GT(info->decompress->err->num_warnings, 0);
            EXPECT_EQ(info->error, 0);
            EXPECT_EQ(JpegReadDestroy(info), 0);
        }
    }
}

// Each scan of a progressive file walks every block of its component, so a
// small file of thousands of scans declaring a large image would cost
// minutes. Encoders write about ten; past 500 the reader fails at creation.
TEST(ZkJPEGTest, ProgressiveFilesOfTooManyScansFailAtCreation)
{
    for (int scans : {10, 500, 501, 896})
    {
        SCOPED_TRACE(scans);
        std::vector<uint8_t> jpeg = CraftedImages::JpegWithScans(scans);
        for (bool fromFile : {false, true})
        {
            MemoryFile file;
            file.bytes = jpeg;
            JpegInfo* info =
                fromFile ? JpegReadCreateByteFile(&file) : JpegReadCreate(jpeg.data(), jpeg.size());
            ASSERT_NE(info, nullptr);
            if (scans <= 500)
            {
                ASSERT_EQ(info->error, 0);
                std::vector<uint8_t> row(info->rowBytes);
                for (uint32_t y = 0; y < info->height; ++y)
                {
                    ASSERT_EQ(JpegReadScanline(info, row.data()), 0);
                    EXPECT_EQ(row, std::vector<uint8_t>(16, 128));
                }
            }
            else
            {
                EXPECT_EQ(info->error, 1);
                EXPECT_EQ(info->decompress->err->msg_code, kJpegErrTooManyScans);
                char message[JMSG_LENGTH_MAX];
                info->decompress->err->format_message(reinterpret_cast<j_common_ptr>(info->decompress),
                                                      message);
                EXPECT_STREQ(message, "Progressive JPEG image has more than 500 scans");
            }
            EXPECT_EQ(JpegReadDestroy(info), 0);
        }
    }
}
