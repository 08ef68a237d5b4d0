// Core Image as the user-interface effects use it: images in float with an
// extent (y upwards), filters by name with their inputs, and rendering back
// to a platform image. Every filter runs as plain CPU code.
//
// Filters: "CIColorMatrix" (inputRVector, inputGVector, inputBVector,
// inputAVector, inputBiasVector, on straight colour), "CIColorMonochrome"
// (inputColor, inputIntensity), "CIAffineTransform" (inputTransform),
// "CIGammaAdjust" (inputPower, on straight colour) and "CIGaussianBlur"
// (inputRadius, the standard deviation in pixels).
#pragma once

#include "CoreGraphics.h"
#include "Platform/AppKit/NSGeometry.h"

#include <memory>
#include <string>
#include <vector>

extern const char* const kCIInputImageKey;     // "inputImage"
extern const char* const kCIOutputImageKey;    // "outputImage"
extern const char* const kCIInputColorKey;     // "inputColor"
extern const char* const kCIInputTransformKey; // "inputTransform"
extern const char* const kCIInputRadiusKey;    // "inputRadius"

// Premultiplied RGBA in float, rows from the top; the extent's origin is
// its bottom-left corner.
class CIImage
{
public:
    CGRect extent() const { return CGRectMake(mOriginX, mOriginY, CGFloat(mWidth), CGFloat(mHeight)); }

    // Null for a null image.
    static std::shared_ptr<CIImage> imageWithCGImage(CGImageRef image);

    float mOriginX = 0;
    float mOriginY = 0;
    size_t mWidth = 0;
    size_t mHeight = 0;
    std::vector<float> mPixels; // 4 per pixel
};

struct CIVector
{
    CGFloat values[4] = {0, 0, 0, 0};
    size_t count = 0;
    static CIVector vectorWithXYZW(CGFloat x, CGFloat y, CGFloat z, CGFloat w) { return {{x, y, z, w}, 4}; }
    static CIVector vectorWithXYZ(CGFloat x, CGFloat y, CGFloat z) { return {{x, y, z, 0}, 3}; }
};

struct CIColor
{
    CGFloat red = 0, green = 0, blue = 0, alpha = 1;
    static CIColor colorWithRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) { return {r, g, b, a}; }
};

class CIFilter
{
public:
    // Null for an unknown name.
    static std::unique_ptr<CIFilter> filterWithName(const std::string& name);
    const std::string& name() const { return mName; }
    // Every input back to its default.
    void setDefaults();

    // False for an unknown key of the filter.
    bool setValue(const std::string& key, const std::shared_ptr<CIImage>& image);
    bool setValue(const std::string& key, CGFloat number);
    bool setValue(const std::string& key, const CIVector& vector);
    bool setValue(const std::string& key, const CIColor& colour);
    bool setValue(const std::string& key, const NSAffineTransform& transform);

    // The filtered image; null without an input image.
    std::shared_ptr<CIImage> outputImage() const;

private:
    explicit CIFilter(std::string name) : mName(std::move(name)) {}

    std::string mName;
    std::shared_ptr<CIImage> mInput;
    CIVector mR, mG, mB, mA, mBias;
    CIColor mColour;
    CGFloat mIntensity = 1, mPower = 1, mRadius = 10;
    NSAffineTransform mTransform;
};

// Renders the image's extent (made integral) into a new platform image of
// premultiplied RGBA; null for an empty extent.
CGImageRef CIContextCreateCGImage(const CIImage& image);
