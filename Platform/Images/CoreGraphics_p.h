// The objects behind the Core Graphics references, shared by the image
// coders and the effects.
#pragma once

#include "CoreGraphics.h"

#include <vector>

struct CGColorSpace
{
    int refs = 1;
};

struct CGDataProvider
{
    int refs = 1;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    void* info = nullptr;
    CGDataProviderReleaseDataCallback release = nullptr;
    std::vector<uint8_t> owned;
};

namespace CGPrivate
{
// Where each channel sits in a 4-byte pixel, and what alpha means.
struct PixelLayout
{
    int r = 0, g = 1, b = 2, a = 3;
    enum Alpha
    {
        None, // the alpha byte is skipped: opaque
        Premultiplied,
        Straight
    } alpha = Straight;
};

// False for layouts that are not 8-bit RGB with a 4th byte.
bool LayoutFor(CGBitmapInfo info, PixelLayout& layout);

// One pixel as premultiplied floats 0..1, and back.
struct Float4
{
    float r, g, b, a;
};
Float4 Load(const uint8_t* p, const PixelLayout& layout);
void Store(uint8_t* p, const PixelLayout& layout, Float4 v);

// width x height x 4 bytes (or rows of bytesPerRow) within limits: no side
// above 65535, no buffer above 1 GiB.
bool SizeIsSane(size_t width, size_t height, size_t bytesPerRow);

// An image of straight RGBA bytes (rows packed) with this layout.
CGImageRef MakeImage(size_t width, size_t height, std::vector<uint8_t>&& rgba, CGImageAlphaInfo alpha);
// The image's pixels as straight RGBA bytes, rows packed.
bool ReadStraightRGBA(CGImageRef image, std::vector<uint8_t>& rgba);
// The image's pixels as premultiplied floats, rows packed.
bool ReadPremultiplied(CGImageRef image, std::vector<Float4>& pixels);
} // namespace CGPrivate

struct CGImage
{
    int refs = 1;
    size_t width = 0;
    size_t height = 0;
    size_t bytesPerRow = 0;
    CGBitmapInfo bitmapInfo = 0;
    CGPrivate::PixelLayout layout;
    CGDataProviderRef provider = nullptr;
    bool interpolate = true;
};
