// A bitmap image representation of the window system, reduced to what the
// image code reads of it: 8-bit RGBA pixels (red, green, blue, alpha in
// memory, or alpha first), their size, the bytes of a row, whether alpha is
// premultiplied, and a size in points for drawing.
#pragma once

#include "Platform/AppKit/NSScreen.h"

#include <cstddef>
#include <cstdint>
#include <vector>

typedef unsigned NSBitmapFormat;
enum : NSBitmapFormat
{
    NSAlphaFirstBitmapFormat = 1 << 0,            // alpha, then red, green, blue
    NSAlphaNonpremultipliedBitmapFormat = 1 << 1, // colour not multiplied by alpha
};

class NSBitmapImageRep : public NSObject
{
public:
    // Copies height rows of bytesPerRow bytes (0: width x 4); null pixels
    // give a transparent black picture. A row shorter than width x 4, or a
    // negative size, gives an empty representation.
    NSBitmapImageRep(long pixelsWide, long pixelsHigh, long bytesPerRow, NSBitmapFormat format, bool hasAlpha,
                     const uint8_t* pixels);

    long pixelsWide() const { return mWidth; }
    long pixelsHigh() const { return mHeight; }
    long bytesPerRow() const { return mBytesPerRow; }
    NSBitmapFormat bitmapFormat() const { return mFormat; }
    bool hasAlpha() const { return mHasAlpha; }
    const uint8_t* bitmapData() const { return mPixels.empty() ? nullptr : mPixels.data(); }
    uint8_t* bitmapData() { return mPixels.empty() ? nullptr : mPixels.data(); }
    // The size in points; the pixel size until set.
    NSSize size() const { return mSize; }
    void setSize(NSSize size) { mSize = size; }

private:
    long mWidth = 0;
    long mHeight = 0;
    long mBytesPerRow = 0;
    NSBitmapFormat mFormat = 0;
    bool mHasAlpha = true;
    NSSize mSize{0, 0};
    std::vector<uint8_t> mPixels;
};
