// A platform image for pictures shown or stored as such: icons converted
// from raw pixels, snapshots saved as JPEG, pictures loaded from files, and
// pictures in several resolutions (the image files of one folder), of which
// the picture holds the one that fits a requested size.
#pragma once

#include "Platform/Images/CoreGraphics.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Halvane::Tavrin::Utility
{
class NativePicture
{
public:
    struct PictureReference
    {
        int32_t width;
        int32_t height;
        TZkStringUTF8 path;
    };

    NativePicture();
    // A copy of the image (empty for null).
    explicit NativePicture(CGImageRef image);
    // A copy of the other's image only.
    NativePicture(const NativePicture& other);
    virtual ~NativePicture();
    // The image becomes a copy of the other's; references and raw copy stay.
    NativePicture& operator=(const NativePicture& other);

    void InitNativeBitmap();
    void DisposeNativeBitmap();
    static void DisposeNativeBitmap(CGImageRef& image);

    bool Valid() const { return mImage != nullptr; }
    int getWidth() const;
    int getHeight() const;
    CGImageRef image() const { return mImage; }
    const std::vector<PictureReference>& references() const { return mReferences; }
    // A copy with the references and the image; the caller owns it.
    NativePicture* Clone() const;

    // Raw pixels: rows of rowPixels words. A width or height not above 0
    // decodes the bytes as JPEG, then PNG. Null when the bytes are too few
    // for the rows or nothing decodes.
    static NativePicture* Load(const unsigned char* bytes, size_t length, int width, int height,
                               int rowPixels, bool hasAlpha, bool invertedAlpha, bool rgbaOrder);
    static NativePicture* LoadThumbnail(const unsigned char* bytes, size_t length, int width, int height,
                                        int rowPixels);
    // A file, or a folder of the same picture in several resolutions.
    static NativePicture* Load(const TZkStringUTF8& path, int resolution, bool byWidth);
    // Takes the first reference at least size wide (by width) or taller than
    // size (by height); answers the width or height held, 0 without an image.
    int SetResolution(int size, bool byWidth);

    static NativePicture* Crop(const NativePicture* source, int top, int left, int width, int height);
    static NativePicture* Crop(const NativePicture* source, int width, int height);

    // "image/jpeg" encodes JPEG, any other type PNG; delete[] the bytes.
    bool SaveToBuffer(const std::wstring& type, unsigned char** bytes, size_t* length) const;
    bool SaveToJPG(unsigned char** bytes, size_t* length) const;

    // New pictures the caller owns; empty when the effect fails.
    NativePicture* getColorized(unsigned colour) const;
    NativePicture* getDisabled(float alpha) const;
    NativePicture* getSelectedGlow() const;
    NativePicture* getHoverGlow() const;
    void ApplyOverlay(const NativePicture* overlay, float scale, float alpha);

    // The raw copy: width x height words, red in bits 0-7, green 8-15, blue
    // 16-23, made on first request.
    void createRawBitmapData() const;
    const unsigned* getRawBitmap() const;
    int getRawBitmapSize() const;
    unsigned getSinglePixel(int column, int row) const;
    bool operator!=(const NativePicture& other) const;

private:
    void TakeImage(CGImageRef image); // keeps a copy

    mutable CGContextRef mRawContext = nullptr;
    std::vector<PictureReference> mReferences;
    CGImageRef mImage = nullptr;
    mutable unsigned* mRawCopy = nullptr;
    mutable int32_t mRawSize = -1;
};

// A linear gradient from colour 1 at point 1 to colour 2 at point 2, not
// extended beyond them.
class Color;
void DrawGradient(CGContextRef context, const Color& colour1, const Color& colour2, CGPoint point1,
                  CGPoint point2);
// A rectangle with corners that are ellipse quarters of radii ow and oh.
void addRoundedRectToPath(CGContextRef context, CGRect rect, float ovalWidth, float ovalHeight);
} // namespace Halvane::Tavrin::Utility
