#include "ImageBuffer.h"

#include "FolderFiles_p.h"
#include "ZkCore/TZkStringUTF8.h"

#include "Platform/Ostrand/AppServices.h"
#include "Platform/Images/ImageIO.h"
#include "Platform/Memory/ImageLimits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Halvane::Tavrin::Utility
{
namespace
{
// The buffer's words are RGBA bytes in memory: straight alpha, last.
constexpr CGBitmapInfo kBufferLayout = kCGImageAlphaLast;

unsigned ToARGB(unsigned p)
{
    return (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
}

CGImageRef DecodeFile(const std::string& path)
{
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
    if (!provider)
        return nullptr;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    if (!image)
        image = CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}
} // namespace

// Tokens

PixelBuffer::PixelBuffer(ImageBuffer* buffer) : mBuffer(buffer)
{
    if (!mBuffer)
        return;
    mBuffer->lock();
    mWidth = mBuffer->getWidth();
    mHeight = mBuffer->getHeight();
    mPixels = mBuffer->getPixels();
}

PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : mBuffer(other.mBuffer), mWidth(other.mWidth), mHeight(other.mHeight), mPixels(other.mPixels)
{
    if (mBuffer)
        mBuffer->lock();
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other)
{
    if (this == &other)
        return *this;
    if (other.mBuffer)
        other.mBuffer->lock();
    if (mBuffer)
        mBuffer->unlock();
    mBuffer = other.mBuffer;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mPixels = other.mPixels;
    return *this;
}

PixelBuffer::~PixelBuffer()
{
    if (mBuffer)
        mBuffer->unlock();
}

void PixelBuffer::swap(PixelBuffer& other)
{
    std::swap(mBuffer, other.mBuffer);
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mPixels, other.mPixels);
}

// Buffer

void* ImageBuffer::malloc_checked(size_t bytes)
{
    // The raster core gives memory back before the user interface takes it;
    // its answer is advisory.
    _AppServices()->memoryPrepare(bytes);
    return std::malloc(bytes);
}

bool ImageBuffer::Allocate(unsigned width, unsigned height)
{
    releaseMemory();
    uint64_t count = uint64_t(width) * height;
    if (count == 0)
        return true;
    if (!Platform::ImageSizeAllowed(width, height))
        return false;
    auto* pixels = static_cast<unsigned*>(malloc_checked(size_t(count) * 4));
    if (!pixels)
        return false;
    mPixels = pixels;
    mWidth = width;
    mHeight = height;
    return true;
}

ImageBuffer::ImageBuffer(const ImageBuffer& other)
{
    if (other.mPixels && Allocate(other.mWidth, other.mHeight))
        std::memcpy(mPixels, other.mPixels, size_t(mWidth) * mHeight * 4);
}

ImageBuffer& ImageBuffer::operator=(const ImageBuffer& other)
{
    if (this == &other)
        return *this;
    mLockCount = 0;
    if (other.mPixels && Allocate(other.mWidth, other.mHeight))
        std::memcpy(mPixels, other.mPixels, size_t(mWidth) * mHeight * 4);
    else
        releaseMemory();
    return *this;
}

ImageBuffer::~ImageBuffer()
{
    releaseMemory();
}

void ImageBuffer::releaseMemory()
{
    std::free(mPixels);
    mPixels = nullptr;
    mWidth = mHeight = 0;
}

unsigned ImageBuffer::getSinglePixel(unsigned column, unsigned row) const
{
    if (!mPixels || column >= mWidth || row >= mHeight)
        return 0;
    return mPixels[size_t(row) * mWidth + column];
}

void ImageBuffer::swap(ImageBuffer& other)
{
    std::swap(mWidth, other.mWidth);
    std::swap(mHeight, other.mHeight);
    std::swap(mPixels, other.mPixels);
    std::swap(mLockCount, other.mLockCount);
}

void ImageBuffer::makeBlankPicture(unsigned width, unsigned height)
{
    if (Allocate(width, height) && mPixels)
        std::memset(mPixels, 0xFF, size_t(width) * height * 4);
}

void ImageBuffer::makeSolidPicture(unsigned width, unsigned height, unsigned word)
{
    if (Allocate(width, height) && mPixels)
        std::fill(mPixels, mPixels + size_t(width) * height, word);
}

void ImageBuffer::fromRawPixels(unsigned width, unsigned height, const unsigned* source, unsigned mask)
{
    if (!Allocate(width, height) || !mPixels)
        return;
    if (!source)
    {
        releaseMemory();
        return;
    }
    size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned p = source[i];
        mPixels[i] = ((p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF)) | mask;
    }
}

void ImageBuffer::fromRawPixelsInvertedAlpha(unsigned width, unsigned height, const unsigned* source)
{
    fromRawPixels(width, height, source, 0);
}

bool ImageBuffer::fromCGImage(CGImageRef image)
{
    if (!image)
        return false;
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (!Platform::ImageSizeAllowed(width, height) || !Allocate(unsigned(width), unsigned(height)) ||
        !mPixels)
    {
        releaseMemory();
        return false;
    }
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        space ? CGBitmapContextCreate(mPixels, width, height, 8, width * 4, space, kBufferLayout) : nullptr;
    CGColorSpaceRelease(space);
    if (!context)
    {
        releaseMemory();
        return false;
    }
    CGRect whole = CGRectMake(0, 0, CGFloat(width), CGFloat(height));
    CGContextClearRect(context, whole);
    // The drawing converts from the image's own byte order and alpha place,
    // whichever they are: red and blue arrive in place, with nothing to
    // exchange afterwards.
    CGContextDrawImage(context, whole, image);
    CGContextRelease(context);
    return true;
}

void ImageBuffer::fromJpegEncodedBuffer(const unsigned char* bytes, size_t length)
{
    releaseMemory();
    if (!bytes && length == 0)
    {
        makeSolidPicture(1, 1, 0xFFFFFFFFu);
        return;
    }
    if (!bytes)
        return;
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes, length, nullptr);
    CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (image)
        fromCGImage(image);
    CGImageRelease(image);
}

bool ImageBuffer::fromFile(const TZkStringUTF8& path)
{
    releaseMemory();
    std::string file = path.GetUTF8();
    if (IsFolder(file))
    {
        std::string widest;
        unsigned widestWidth = 0;
        for (const std::string& entry : FolderFiles(file))
        {
            ImageBuffer scratch;
            TZkStringUTF8 entryPath;
            entryPath.FromUTF8(entry.c_str());
            if (scratch.fromFile(entryPath) && scratch.getWidth() > widestWidth)
            {
                widest = entry;
                widestWidth = scratch.getWidth();
            }
        }
        if (widest.empty())
            return false;
        file = widest;
    }
    CGImageRef image = DecodeFile(file);
    bool loaded = fromCGImage(image);
    CGImageRelease(image);
    return loaded;
}

CGImageRef ImageBuffer::createCGImage() const
{
    if (!mPixels)
        return nullptr;
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, mPixels, size_t(mWidth) * mHeight * 4, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(mWidth, mHeight, 8, 32, size_t(mWidth) * 4, space, kBufferLayout,
                                     provider, nullptr, false, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

bool ImageBuffer::saveToFile(const std::wstring& type, const TZkStringUTF8& path) const
{
    CGImageRef image = createCGImage();
    if (!image)
        return false;
    CGImageDestinationRef destination = CGImageDestinationCreateWithFilename(
        path.GetUTF8(), type == L"image/jpeg" ? kUTTypeJPEG : kUTTypePNG, 1);
    bool saved = false;
    if (destination)
    {
        CGImageDestinationAddImage(destination, image, nullptr);
        // Only a finished encoder counts: an existing file proves nothing.
        saved = CGImageDestinationFinalize(destination);
        CGImageDestinationRelease(destination);
    }
    CGImageRelease(image);
    return saved;
}

bool ImageBuffer::saveToBuffer(const std::wstring& type, unsigned char** bytes, size_t* length) const
{
    if (!bytes || !length)
        return false;
    *bytes = nullptr;
    *length = 0;
    CGImageRef image = createCGImage();
    if (!image)
        return false;
    std::vector<uint8_t> data;
    CGImageDestinationRef destination =
        CGImageDestinationCreateWithData(&data, type == L"image/jpeg" ? kUTTypeJPEG : kUTTypePNG, 1);
    bool saved = false;
    if (destination)
    {
        CGImageDestinationAddImage(destination, image, nullptr);
        saved = CGImageDestinationFinalize(destination);
        CGImageDestinationRelease(destination);
    }
    CGImageRelease(image);
    if (!saved)
        return false;
    *bytes = new (std::nothrow) unsigned char[data.size()];
    if (!*bytes)
        return false;
    std::memcpy(*bytes, data.data(), data.size());
    *length = data.size();
    return true;
}

bool ImageBuffer::saveToPNG(const TZkStringUTF8& path) const
{
    return saveToFile(L"image/png", path);
}

bool ImageBuffer::saveToJPG(const TZkStringUTF8& path) const
{
    return saveToFile(L"image/jpeg", path);
}

bool ImageBuffer::saveToPNG(unsigned char** bytes, size_t* length) const
{
    return saveToBuffer(L"image/png", bytes, length);
}

bool ImageBuffer::saveToJPG(unsigned char** bytes, size_t* length) const
{
    return saveToBuffer(L"image/jpeg", bytes, length);
}

ImageBuffer* ImageBuffer::clone() const
{
    return new (std::nothrow) ImageBuffer(*this);
}

std::shared_ptr<unsigned int> ImageBuffer::getARGBPixels() const
{
    size_t count = size_t(mWidth) * mHeight;
    std::shared_ptr<unsigned int> pixels(new (std::nothrow) unsigned int[count ? count : 1],
                                         std::default_delete<unsigned int[]>());
    if (pixels)
        dumpPixels(pixels.get(), mWidth, mHeight);
    return pixels;
}

bool ImageBuffer::dumpPixels(unsigned* destination, unsigned width, unsigned height) const
{
    if (!mPixels || !destination)
        return false;
    std::fill(destination, destination + size_t(width) * height, 0xFFFFFFFFu);
    unsigned rows = std::min(mHeight, height), columns = std::min(mWidth, width);
    unsigned left = width > mWidth ? (width - mWidth) >> 1 : 0;
    unsigned top = height > mHeight ? (height - mHeight) >> 1 : 0;
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < columns; ++x)
            destination[size_t(top + y) * width + left + x] = ToARGB(mPixels[size_t(y) * mWidth + x]);
    return true;
}

void ImageBuffer::makeColorized(unsigned colour)
{
    const unsigned inverse[3] = {255 - ((colour >> 16) & 0xFF), 255 - ((colour >> 8) & 0xFF),
                                 255 - (colour & 0xFF)};
    size_t count = size_t(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned p = mPixels[i];
        unsigned out = p & 0xFF000000u;
        for (int k = 0; k < 3; ++k)
        {
            unsigned channel = (p >> (8 * k)) & 0xFF;
            out |= (255 - (((255 - channel) * inverse[k]) >> 8)) << (8 * k);
        }
        mPixels[i] = out;
    }
}

namespace
{
unsigned Grey(unsigned p)
{
    double grey =
        double((p >> 8) & 0xFF) * 0.587 + double((p >> 16) & 0xFF) * 0.114 + double(p & 0xFF) * 0.299;
    return unsigned(grey) & 0xFF;
}
} // namespace

void ImageBuffer::desaturate()
{
    size_t count = size_t(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned g = Grey(mPixels[i]);
        mPixels[i] = (mPixels[i] & 0xFF000000u) | (g << 16) | (g << 8) | g;
    }
}

void ImageBuffer::desaturate(uint8_t alpha)
{
    size_t count = size_t(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned g = Grey(mPixels[i]);
        mPixels[i] = (unsigned(alpha) << 24) | (g << 16) | (g << 8) | g;
    }
}

unsigned ImageBuffer::mixColors(unsigned a, unsigned b, uint16_t weight)
{
    // a + floor(((b - a) (t >> 1) + 0x3FFF) / 32768) per colour byte; alpha 0.
    unsigned out = 0;
    const int t = weight >> 1;
    for (int k = 0; k < 3; ++k)
    {
        int ak = int((a >> (8 * k)) & 0xFF), bk = int((b >> (8 * k)) & 0xFF);
        int numerator = (bk - ak) * t + 0x3FFF;
        int quotient = numerator >= 0 ? numerator / 32768 : -((-numerator + 32767) / 32768);
        out |= unsigned((ak + quotient) & 0xFF) << (8 * k);
    }
    return out;
}

void ImageBuffer::dropTransparency()
{
    size_t count = size_t(mWidth) * mHeight;
    for (size_t i = 0; i < count; ++i)
    {
        unsigned p = mPixels[i];
        if (p < 0xFF000000u)
            mPixels[i] = mixColors(0xFFFFFFFFu, p, uint16_t(((p >> 24) * 65535) >> 8)) | 0xFF000000u;
    }
}

void ImageBuffer::rotatePointByImageCenter(double angle, Point& point) const
{
    int cx = int(mWidth / 2), cy = int(mHeight / 2);
    double dx = point.x - cx, dy = point.y - cy;
    point.x = int32_t(dx * std::cos(angle) - dy * std::sin(angle)) + cx;
    point.y = int32_t(dx * std::sin(angle) + dy * std::cos(angle)) + cy;
}

void ImageBuffer::getRotatedSize(double angle, Size& size) const
{
    Point corners[4] = {
        {0, 0}, {int32_t(mWidth), 0}, {0, int32_t(mHeight)}, {int32_t(mWidth), int32_t(mHeight)}};
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (Point& p : corners)
    {
        rotatePointByImageCenter(angle, p);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    size = Size{maxX - minX, maxY - minY};
}

void ImageBuffer::rotatePointByImageCenterAdjustedForSizeChange(double angle, Point& point) const
{
    rotatePointByImageCenter(angle, point);
    Size rotated;
    getRotatedSize(angle, rotated);
    point.x += rotated.width / 2 - int32_t(mWidth / 2);
    point.y += rotated.height / 2 - int32_t(mHeight / 2);
}

bool ImageBuffer::rotate(double angle)
{
    Size rotated;
    getRotatedSize(angle, rotated);
    CGImageRef image = createCGImage();
    if (!image)
        return false;
    size_t W = size_t(rotated.width) + 1, H = size_t(rotated.height) + 1;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, W, H, 8, 0, space, kCGImageAlphaFirst);
    CGColorSpaceRelease(space);
    if (!context)
    {
        CGImageRelease(image);
        return false;
    }
    CGContextTranslateCTM(context, CGFloat(W / 2), CGFloat(H / 2));
    CGContextRotateCTM(context, CGFloat(-angle));
    CGContextTranslateCTM(context, -CGFloat(W / 2), -CGFloat(H / 2));
    // Signed halves: a turned image may be narrower than the original.
    const int left = (int(W) - int(mWidth)) >> 1, top = (int(H) - int(mHeight)) >> 1;
    CGContextDrawImage(context, CGRectMake(CGFloat(left), CGFloat(top), CGFloat(mWidth), CGFloat(mHeight)),
                       image);
    CGImageRelease(image); // it reads this buffer's pixels: gone before they are replaced
    CGImageRef result = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    bool loaded = fromCGImage(result);
    CGImageRelease(result);
    return loaded;
}
} // namespace Halvane::Tavrin::Utility
