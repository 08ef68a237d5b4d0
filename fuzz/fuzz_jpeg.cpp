// JPEG bytes through the JPEG layer's readers (the memory reader, and the
// byte-file reader that gathers ICC profiles) and through the image
// decoder of the platform layer. Oracle: the readers agree on the size and
// hand out every row they announce.
#include "FuzzSupport.h"

#include "Platform/Images/CoreGraphics.h"
#include "ZkJPEG/ZkJPEG.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
// A byte file over the input, read only.
class MemoryByteFile final : public IJpegByteFile
{
public:
    MemoryByteFile(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    ZkResult Read(void* buffer, unsigned long count, unsigned long* done) override
    {
        size_t n = std::min<size_t>(count, mSize - mPosition);
        if (n)
            std::memcpy(buffer, mData + mPosition, n);
        mPosition += n;
        if (done)
            *done = n;
        return n < count ? kZkErrEndOfFile : 0;
    }
    ZkResult Write(const void*, unsigned long, unsigned long* done) override
    {
        if (done)
            *done = 0;
        return kZkErrEndOfFile;
    }
    ZkResult Seek(long long offset, SeekOrigin origin) override
    {
        long long base = origin == kFromStart     ? 0
                         : origin == kFromCurrent ? (long long)mPosition
                                                  : (long long)mSize;
        long long target = base + offset;
        if (target < 0 || target > (long long)mSize)
            return kZkErrEndOfFile;
        mPosition = size_t(target);
        return 0;
    }
    ZkResult Flush() override { return 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

// Reads every row; false when the reader could not start. Rows after a
// codec failure are not asked for.
bool ReadAll(JpegInfo* info, uint32_t& width, uint32_t& height)
{
    if (!info)
        Fuzz::Fail("jpeg", "no reader handle");
    bool started = !info->error;
    width = info->width;
    height = info->height;
    if (started)
    {
        if (info->rowBytes < info->width)
            Fuzz::Fail("jpeg", "a row holds fewer bytes than pixels");
        std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[info->rowBytes ? info->rowBytes : 1]);
        if (!row)
            Fuzz::Fail("jpeg", "no room for one row of " + std::to_string(info->rowBytes) + " bytes");
        uint32_t rows = 0;
        while (JpegReadScanline(info, row.get()) == 0)
            ++rows;
        if (!info->error && rows != info->height)
            Fuzz::Fail("jpeg", "the reader stopped after " + std::to_string(rows) + " of " +
                                   std::to_string(info->height) + " rows without an error");
        const uint8_t* profile = nullptr;
        uint32_t length = 0;
        if (JpegReadGetColorProfileBuffer(info, &profile, &length) && (!profile || length == 0))
            Fuzz::Fail("jpeg", "an empty profile was handed out");
    }
    JpegReadDestroy(info);
    return started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t memoryWidth = 0, memoryHeight = 0;
    bool memoryRead = ReadAll(JpegReadCreate(data, size), memoryWidth, memoryHeight);

    MemoryByteFile file(data, size);
    uint32_t fileWidth = 0, fileHeight = 0;
    bool fileRead = ReadAll(JpegReadCreateByteFile(&file), fileWidth, fileHeight);
    if (memoryRead && fileRead && (memoryWidth != fileWidth || memoryHeight != fileHeight))
        Fuzz::Fail("jpeg", "the memory and byte-file readers see other sizes");

    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size, nullptr);
    CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (image)
    {
        if (memoryRead && (CGImageGetWidth(image) != memoryWidth || CGImageGetHeight(image) != memoryHeight))
            Fuzz::Fail("jpeg", "the image decoder and the JPEG layer see other sizes");
        CGImageRelease(image);
    }
    return 0;
}
