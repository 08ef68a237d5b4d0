#include "NativePicture.h"

#include "Color.h"
#include "FolderFiles_p.h"
#include "ImageEffects.h"

#include "Platform/Images/ImageIO.h"
#include "Platform/Memory/ImageLimits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Halvane::Tavrin::Utility
{
namespace
{
void FreeBytes(void*, const void* data, size_t)
{
    delete[] static_cast<const unsigned char*>(data);
}

CGImageRef DecodeBytes(CGDataProviderRef provider)
{
    CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    if (!image)
        image = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    return image;
}

// An image over a copy of raw rows; null when the bytes are too few.
CGImageRef RawImage(const unsigned char* bytes, size_t length, int width, int height, int rowPixels,
                    CGBitmapInfo info, bool reorder, bool invertAlpha)
{
    // Sizes are checked in 64 bits before anything is multiplied in 32. The
    // rows the image spans, padding included, stay within the image limit.
    if (!bytes || width <= 0 || height <= 0 || rowPixels < width ||
        !Platform::ImageSizeAllowed(uint64_t(rowPixels), uint64_t(height)))
        return nullptr;
    uint64_t rowBytes = uint64_t(rowPixels) * 4;
    uint64_t needed = rowBytes * uint64_t(height - 1) + uint64_t(width) * 4;
    if (needed > length)
        return nullptr;
    // Bytes past the last row are never read: only the rows are copied.
    length = size_t(needed);
    auto* copy = new (std::nothrow) unsigned char[length];
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes, length);
    if (reorder)
        for (size_t i = 0; i + 4 <= length; i += 4)
        {
            std::swap(copy[i], copy[i + 3]);
            std::swap(copy[i + 1], copy[i + 2]);
            if (invertAlpha)
                copy[i] ^= 0xFF;
        }
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, length, FreeBytes);
    if (!provider)
    {
        delete[] copy;
        return nullptr;
    }
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(rowBytes), space, info,
                                     provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

NativePicture* Holding(CGImageRef image)
{
    auto* picture = new (std::nothrow) NativePicture(image);
    CGImageRelease(image);
    return picture;
}
} // namespace

NativePicture::NativePicture()
{
    InitNativeBitmap();
}

NativePicture::NativePicture(CGImageRef image)
{
    InitNativeBitmap();
    TakeImage(image);
}

NativePicture::NativePicture(const NativePicture& other)
{
    InitNativeBitmap();
    TakeImage(other.mImage);
}

NativePicture::~NativePicture()
{
    DisposeNativeBitmap();
}

NativePicture& NativePicture::operator=(const NativePicture& other)
{
    if (this != &other)
    {
        CGImageRef old = mImage;
        mImage = nullptr;
        TakeImage(other.mImage);
        CGImageRelease(old);
    }
    return *this;
}

void NativePicture::TakeImage(CGImageRef image)
{
    if (!image)
        return;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    mImage = CGImageCreateCopyWithColorSpace(image, space);
    CGColorSpaceRelease(space);
}

void NativePicture::InitNativeBitmap()
{
    mRawContext = nullptr;
    mImage = nullptr;
    mRawCopy = nullptr;
    mRawSize = -1;
}

void NativePicture::DisposeNativeBitmap()
{
    CGContextRelease(mRawContext);
    mRawContext = nullptr;
    DisposeNativeBitmap(mImage);
    std::free(mRawCopy);
    mRawCopy = nullptr;
    mRawSize = -1;
}

void NativePicture::DisposeNativeBitmap(CGImageRef& image)
{
    CGImageRelease(image);
    image = nullptr;
}

int NativePicture::getWidth() const
{
    return int(CGImageGetWidth(mImage));
}

int NativePicture::getHeight() const
{
    return int(CGImageGetHeight(mImage));
}

NativePicture* NativePicture::Clone() const
{
    auto* copy = new (std::nothrow) NativePicture(mImage);
    if (copy)
        copy->mReferences = mReferences;
    return copy;
}

NativePicture* NativePicture::Load(const unsigned char* bytes, size_t length, int width, int height,
                                   int rowPixels, bool hasAlpha, bool invertedAlpha, bool rgbaOrder)
{
    CGImageRef image;
    if (width <= 0 || height <= 0)
    {
        CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes, length);
        image = provider ? DecodeBytes(provider) : nullptr;
        CGDataProviderRelease(provider);
    }
    else
    {
        CGBitmapInfo info = hasAlpha ? (rgbaOrder ? kCGImageAlphaLast : kCGImageAlphaFirst)
                                     : (rgbaOrder ? kCGImageAlphaNoneSkipLast : kCGImageAlphaNoneSkipFirst);
        image = RawImage(bytes, length, width, height, rowPixels, info, !rgbaOrder, invertedAlpha);
    }
    return image ? Holding(image) : nullptr;
}

NativePicture* NativePicture::LoadThumbnail(const unsigned char* bytes, size_t length, int width, int height,
                                            int rowPixels)
{
    if (width <= 0 || height <= 0)
        return Load(bytes, length, 0, 0, rowPixels, false, false, true);
    CGImageRef image =
        RawImage(bytes, length, width, height, rowPixels, kCGImageAlphaNoneSkipLast, false, false);
    return image ? Holding(image) : nullptr;
}

NativePicture* NativePicture::Load(const TZkStringUTF8& path, int resolution, bool byWidth)
{
    std::string file = path.GetUTF8();
    NativePicture* picture = nullptr;
    if (IsFolder(file))
    {
        picture = new (std::nothrow) NativePicture;
        if (!picture)
            return nullptr;
        int widest = 0;
        for (const std::string& entry : FolderFiles(file))
        {
            TZkStringUTF8 entryPath;
            entryPath.FromUTF8(entry.c_str());
            NativePicture* loaded = Load(entryPath, 0, true);
            if (!loaded)
                continue;
            picture->mReferences.push_back({loaded->getWidth(), loaded->getHeight(), entryPath});
            widest = std::max(widest, loaded->getWidth());
            delete loaded;
        }
        std::stable_sort(picture->mReferences.begin(), picture->mReferences.end(),
                         [](const PictureReference& a, const PictureReference& b)
                         { return a.width < b.width; });
        picture->SetResolution(resolution > 0 ? resolution : widest, byWidth);
    }
    else
    {
        CGDataProviderRef provider = CGDataProviderCreateWithFilename(file.c_str());
        CGImageRef image = nullptr;
        if (provider)
        {
            image = CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
            if (!image)
                image = CGImageCreateWithJPEGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
            CGDataProviderRelease(provider);
        }
        picture = new (std::nothrow) NativePicture(image);
        CGImageRelease(image);
    }
    if (picture && !picture->Valid())
    {
        delete picture;
        return nullptr;
    }
    return picture;
}

int NativePicture::SetResolution(int size, bool byWidth)
{
    for (const PictureReference& reference : mReferences)
    {
        if (byWidth ? reference.width < size : reference.height <= size)
            continue;
        if (!(mImage && getWidth() == reference.width))
        {
            DisposeNativeBitmap();
            if (NativePicture* loaded = Load(reference.path, 0, true))
            {
                TakeImage(loaded->mImage);
                delete loaded;
            }
        }
        break;
    }
    if (!mImage)
        return 0;
    return byWidth ? getWidth() : getHeight();
}

NativePicture* NativePicture::Crop(const NativePicture* source, int top, int left, int width, int height)
{
    if (!source || !source->mImage)
        return nullptr;
    CGRect rect = CGRectMake(CGFloat(int16_t(left)), CGFloat(int16_t(top)), CGFloat(width), CGFloat(height));
    CGImageRef part = CGImageCreateWithImageInRect(source->mImage, rect);
    return part ? Holding(part) : nullptr;
}

NativePicture* NativePicture::Crop(const NativePicture* source, int width, int height)
{
    if (!source)
        return nullptr;
    int W = source->getWidth(), H = source->getHeight();
    int left = width < W ? (W - width) / 2 : 0;
    int top = height < H ? (H - height) / 2 : 0;
    return Crop(source, top, left, width, height);
}

bool NativePicture::SaveToBuffer(const std::wstring& type, unsigned char** bytes, size_t* length) const
{
    if (!bytes || !length)
        return false;
    *bytes = nullptr;
    *length = 0;
    if (!mImage)
        return false;
    std::vector<uint8_t> data;
    CGImageDestinationRef destination =
        CGImageDestinationCreateWithData(&data, type == L"image/jpeg" ? kUTTypeJPEG : kUTTypePNG, 1);
    if (!destination)
        return false;
    CGImageDestinationAddImage(destination, mImage, nullptr);
    bool saved = CGImageDestinationFinalize(destination);
    CGImageDestinationRelease(destination);
    if (!saved)
        return false;
    *bytes = new (std::nothrow) unsigned char[data.size()];
    if (!*bytes)
        return false;
    std::memcpy(*bytes, data.data(), data.size());
    *length = data.size();
    return true;
}

bool NativePicture::SaveToJPG(unsigned char** bytes, size_t* length) const
{
    return SaveToBuffer(L"image/jpeg", bytes, length);
}

NativePicture* NativePicture::getColorized(unsigned colour) const
{
    return Holding(mImage ? colorizeImage(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                                          (colour & 0xFF) / 255.0f, mImage)
                          : nullptr);
}

NativePicture* NativePicture::getDisabled(float alpha) const
{
    return Holding(mImage ? CreateDisabledEffect(mImage, alpha) : nullptr);
}

NativePicture* NativePicture::getSelectedGlow() const
{
    return Holding(mImage ? CreateSelectedGlowEffect(mImage) : nullptr);
}

NativePicture* NativePicture::getHoverGlow() const
{
    return Holding(mImage ? CreateHoverGlowEffect(mImage) : nullptr);
}

void NativePicture::ApplyOverlay(const NativePicture* overlay, float scale, float alpha)
{
    if (!overlay || !overlay->mImage || !mImage)
        return;
    const float W = float(getWidth()), H = float(getHeight());
    const float w = float(overlay->getWidth()), h = float(overlay->getHeight());
    void* buffer = nullptr;
    CGContextRef context = CreateBitmapContext(size_t(W), size_t(H), &buffer);
    if (!context)
        return;
    CGContextDrawImage(context, CGRectMake(0, 0, W, H), mImage);
    CGContextSetAlpha(context, alpha);
    const float ow = W * scale, oh = W * scale * h / w;
    CGContextDrawImage(context, CGRectMake((W - ow) / 2, (H - oh) / 2, ow, oh), overlay->mImage);
    CGImageRef result = CGBitmapContextCreateImage(context);
    if (result)
    {
        CGImageRelease(mImage);
        mImage = result;
    }
    CGContextRelease(context);
    std::free(buffer);
}

void NativePicture::createRawBitmapData() const
{
    if (!mImage)
        return;
    if (!mRawContext)
    {
        size_t size = 0;
        mRawContext = CreateARGBBitmapContext(mImage, &size);
        if (!mRawContext)
            return;
        mRawSize = int32_t(size);
    }
    size_t width = CGBitmapContextGetWidth(mRawContext), height = CGBitmapContextGetHeight(mRawContext);
    CGRect whole = CGRectMake(0, 0, CGFloat(width), CGFloat(height));
    CGContextClearRect(mRawContext, whole);
    CGContextDrawImage(mRawContext, whole, mImage);
    mRawCopy = static_cast<unsigned*>(CGBitmapContextGetData(mRawContext));
}

const unsigned* NativePicture::getRawBitmap() const
{
    if (!mRawCopy)
        createRawBitmapData();
    return mRawCopy;
}

int NativePicture::getRawBitmapSize() const
{
    if (!mRawCopy)
        createRawBitmapData();
    return mRawSize;
}

unsigned NativePicture::getSinglePixel(int column, int row) const
{
    if (!mImage || column >= getWidth() || row >= getHeight() || column < 0 || row < 0)
        return 0;
    const unsigned* raw = getRawBitmap();
    if (!raw || size_t(column) + size_t(row) * CGBitmapContextGetWidth(mRawContext) >= size_t(mRawSize) / 4)
        return 0;
    return raw[size_t(column) + size_t(row) * CGBitmapContextGetWidth(mRawContext)];
}

bool NativePicture::operator!=(const NativePicture& other) const
{
    if (this == &other)
        return false;
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight())
        return true;
    int size = getRawBitmapSize();
    if (size <= 0 || size != other.getRawBitmapSize())
        return true;
    return std::memcmp(getRawBitmap(), other.getRawBitmap(), size_t(size)) != 0;
}

void DrawGradient(CGContextRef context, const Color& colour1, const Color& colour2, CGPoint point1,
                  CGPoint point2)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat components[8] = {colour1.red / 255.0f,   colour1.green / 255.0f, colour1.blue / 255.0f,
                                   colour1.alpha / 255.0f, colour2.red / 255.0f,   colour2.green / 255.0f,
                                   colour2.blue / 255.0f,  colour2.alpha / 255.0f};
    const CGFloat locations[2] = {0, 1};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, locations, 2);
    CGContextDrawLinearGradient(context, gradient, point1, point2, 0);
    CGGradientRelease(gradient);
    CGColorSpaceRelease(space);
}

void addRoundedRectToPath(CGContextRef context, CGRect rect, float ovalWidth, float ovalHeight)
{
    if (ovalWidth == 0 || ovalHeight == 0)
    {
        CGContextAddRect(context, rect);
        return;
    }
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
    CGContextScaleCTM(context, ovalWidth, ovalHeight);
    const CGFloat fw = rect.size.width / ovalWidth, fh = rect.size.height / ovalHeight;
    CGContextMoveToPoint(context, fw, fh / 2);
    CGContextAddArcToPoint(context, fw, fh, fw / 2, fh, 1);
    CGContextAddArcToPoint(context, 0, fh, 0, fh / 2, 1);
    CGContextAddArcToPoint(context, 0, 0, fw / 2, 0, 1);
    CGContextAddArcToPoint(context, fw, 0, fw, fh / 2, 1);
    CGContextClosePath(context);
    CGContextRestoreGState(context);
}
} // namespace Halvane::Tavrin::Utility
