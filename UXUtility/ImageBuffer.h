// The plain 32-bit image of the user interface: thumbnails, previews, icons
// and the pictures of palettes, papers and scripts.
//
// Pixel word: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31, with
// straight (not premultiplied) colour: loading, every operation and saving
// keep that one convention, so a load-save cycle changes no pixel.
#pragma once

#include "Platform/Images/CoreGraphics.h"
#include "UXUtility/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class TZkStringUTF8;

namespace Halvane::Tavrin::Utility
{
class ImageBuffer;

// A lock token on a buffer's pixels: while tokens live, the buffer counts
// as locked.
class PixelBuffer
{
public:
    PixelBuffer() = default;
    explicit PixelBuffer(ImageBuffer* buffer);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer& operator=(const PixelBuffer& other);
    ~PixelBuffer();
    void swap(PixelBuffer& other);

    ImageBuffer* buffer() const { return mBuffer; }
    unsigned width() const { return mWidth; }
    unsigned height() const { return mHeight; }
    unsigned* pixels() const { return mPixels; }

private:
    ImageBuffer* mBuffer = nullptr;
    unsigned mWidth = 0;
    unsigned mHeight = 0;
    unsigned* mPixels = nullptr;
};

class ImageBuffer
{
public:
    ImageBuffer() = default;
    ImageBuffer(const ImageBuffer& other);
    ImageBuffer& operator=(const ImageBuffer& other);
    ~ImageBuffer();
    void releaseMemory();

    unsigned getWidth() const { return mWidth; }
    unsigned getHeight() const { return mHeight; }
    const unsigned* getPixels() const { return mPixels; }
    unsigned* getPixels() { return mPixels; }
    // 0 without pixels or outside.
    unsigned getSinglePixel(unsigned column, unsigned row) const;

    PixelBuffer accessPixels() { return PixelBuffer(this); }
    bool locked() const { return mLockCount > 0; }
    void lock() { ++mLockCount; }
    void unlock() { --mLockCount; }
    void swap(ImageBuffer& other);

    void makeBlankPicture(unsigned width, unsigned height);
    void makeSolidPicture(unsigned width, unsigned height, unsigned word);
    // Red and blue bytes exchanged, then OR'ed with the mask.
    void fromRawPixels(unsigned width, unsigned height, const unsigned* source, unsigned mask);
    void fromRawPixelsInvertedAlpha(unsigned width, unsigned height, const unsigned* source);
    bool fromCGImage(CGImageRef image);
    // No bytes and length 0 give a 1 x 1 opaque white picture.
    void fromJpegEncodedBuffer(const unsigned char* bytes, size_t length);
    // A PNG or JPEG file, or the widest loadable image of a folder.
    bool fromFile(const TZkStringUTF8& path);

    // A platform image over this buffer's own pixels: keep the buffer alive
    // and unchanged while it lives. Null when empty.
    CGImageRef createCGImage() const;

    bool saveToPNG(const TZkStringUTF8& path) const;
    bool saveToJPG(const TZkStringUTF8& path) const;
    // A new byte array (delete[] by the caller).
    bool saveToPNG(unsigned char** bytes, size_t* length) const;
    bool saveToJPG(unsigned char** bytes, size_t* length) const;
    // "image/jpeg" encodes JPEG, any other type PNG. False when the image
    // could not be encoded and written completely.
    bool saveToFile(const std::wstring& type, const TZkStringUTF8& path) const;
    bool saveToBuffer(const std::wstring& type, unsigned char** bytes, size_t* length) const;

    // A deep copy the caller owns.
    ImageBuffer* clone() const;
    // The pixels as 0xAARRGGBB.
    std::shared_ptr<unsigned int> getARGBPixels() const;
    bool dumpPixels(unsigned* destination, unsigned width, unsigned height) const;

    // Screen blend with the colour (red in bits 16-23).
    void makeColorized(unsigned colour);
    void desaturate();
    void desaturate(uint8_t alpha);
    // Every pixel laid over opaque white.
    void dropTransparency();
    static unsigned mixColors(unsigned a, unsigned b, uint16_t weight);

    void rotatePointByImageCenter(double angle, Point& point) const;
    void getRotatedSize(double angle, Size& size) const;
    bool rotate(double angle);
    void rotatePointByImageCenterAdjustedForSizeChange(double angle, Point& point) const;

    // Asks the application for room, then allocates; null on failure.
    static void* malloc_checked(size_t bytes);

private:
    // Frees the pixels and takes new storage for width x height words (none
    // for an empty size); false when it can't be had.
    bool Allocate(unsigned width, unsigned height);

    unsigned mWidth = 0;
    unsigned mHeight = 0;
    unsigned* mPixels = nullptr;
    int32_t mLockCount = 0;
};
} // namespace Halvane::Tavrin::Utility
