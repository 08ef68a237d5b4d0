#include "CoreGraphics_p.h"
#include "CoreImage.h"

#include "Platform/Memory/ImageLimits.h"

#include <algorithm>
#include <cmath>

using namespace CGPrivate;

const char* const kCIInputImageKey = "inputImage";
const char* const kCIOutputImageKey = "outputImage";
const char* const kCIInputColorKey = "inputColor";
const char* const kCIInputTransformKey = "inputTransform";
const char* const kCIInputRadiusKey = "inputRadius";

namespace
{
// Effect images hold 16 bytes of float a pixel, four times an 8-bit image:
// their area is kept to a quarter of the image limit so that one of them
// takes no more than the largest image does.
bool FloatExtentAllowed(size_t width, size_t height)
{
    return Platform::ImageSizeAllowed(width, height) &&
           uint64_t(width) * uint64_t(height) <= Platform::ImagePixelLimit() / 4;
}
} // namespace

std::shared_ptr<CIImage> CIImage::imageWithCGImage(CGImageRef image)
{
    std::vector<Float4> pixels;
    if (!image || !FloatExtentAllowed(CGImageGetWidth(image), CGImageGetHeight(image)) ||
        !ReadPremultiplied(image, pixels))
        return nullptr;
    auto made = std::make_shared<CIImage>();
    made->mWidth = CGImageGetWidth(image);
    made->mHeight = CGImageGetHeight(image);
    made->mPixels.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        made->mPixels[i * 4 + 0] = pixels[i].r;
        made->mPixels[i * 4 + 1] = pixels[i].g;
        made->mPixels[i * 4 + 2] = pixels[i].b;
        made->mPixels[i * 4 + 3] = pixels[i].a;
    }
    return made;
}

std::unique_ptr<CIFilter> CIFilter::filterWithName(const std::string& name)
{
    static const char* const kKnown[] = {"CIColorMatrix", "CIColorMonochrome", "CIAffineTransform",
                                         "CIGammaAdjust", "CIGaussianBlur"};
    for (const char* known : kKnown)
        if (name == known)
        {
            std::unique_ptr<CIFilter> filter(new CIFilter(name));
            filter->setDefaults();
            return filter;
        }
    return nullptr;
}

void CIFilter::setDefaults()
{
    mR = CIVector::vectorWithXYZW(1, 0, 0, 0);
    mG = CIVector::vectorWithXYZW(0, 1, 0, 0);
    mB = CIVector::vectorWithXYZW(0, 0, 1, 0);
    mA = CIVector::vectorWithXYZW(0, 0, 0, 1);
    mBias = CIVector::vectorWithXYZW(0, 0, 0, 0);
    mColour = CIColor::colorWithRed(0.6f, 0.45f, 0.3f, 1.0f);
    mIntensity = 1;
    mPower = mName == "CIGammaAdjust" ? 1.0f : 1.0f;
    mRadius = 10;
    mTransform = NSAffineTransform();
}

bool CIFilter::setValue(const std::string& key, const std::shared_ptr<CIImage>& image)
{
    if (key != kCIInputImageKey)
        return false;
    mInput = image;
    return true;
}

bool CIFilter::setValue(const std::string& key, CGFloat number)
{
    if (mName == "CIColorMonochrome" && key == "inputIntensity")
        mIntensity = number;
    else if (mName == "CIGammaAdjust" && key == "inputPower")
        mPower = number;
    else if (mName == "CIGaussianBlur" && key == kCIInputRadiusKey)
        mRadius = number;
    else
        return false;
    return true;
}

bool CIFilter::setValue(const std::string& key, const CIVector& vector)
{
    if (mName != "CIColorMatrix")
        return false;
    // A shorter vector leaves its missing components 0.
    CIVector v = vector;
    if (key == "inputRVector")
        mR = v;
    else if (key == "inputGVector")
        mG = v;
    else if (key == "inputBVector")
        mB = v;
    else if (key == "inputAVector")
        mA = v;
    else if (key == "inputBiasVector")
        mBias = v;
    else
        return false;
    return true;
}

bool CIFilter::setValue(const std::string& key, const CIColor& colour)
{
    if (mName != "CIColorMonochrome" || key != kCIInputColorKey)
        return false;
    mColour = colour;
    return true;
}

bool CIFilter::setValue(const std::string& key, const NSAffineTransform& transform)
{
    if (mName != "CIAffineTransform" || key != kCIInputTransformKey)
        return false;
    mTransform = transform;
    return true;
}

namespace
{
// Applies f to every pixel's straight colour (r, g, b, a), then
// premultiplies again.
template <class F> std::shared_ptr<CIImage> MapStraight(const CIImage& in, F f)
{
    auto out = std::make_shared<CIImage>(in);
    for (size_t i = 0; i < out->mPixels.size(); i += 4)
    {
        float* p = out->mPixels.data() + i;
        float a = p[3];
        float c[4] = {a > 0 ? p[0] / a : 0, a > 0 ? p[1] / a : 0, a > 0 ? p[2] / a : 0, a};
        f(c);
        float na = std::clamp(c[3], 0.0f, 1.0f);
        p[0] = std::clamp(c[0], 0.0f, 1.0f) * na;
        p[1] = std::clamp(c[1], 0.0f, 1.0f) * na;
        p[2] = std::clamp(c[2], 0.0f, 1.0f) * na;
        p[3] = na;
    }
    return out;
}

std::shared_ptr<CIImage> Transform(const CIImage& in, const NSAffineTransform& t)
{
    // The output extent: the transformed corners, made integral.
    const float x0 = in.mOriginX, y0 = in.mOriginY, x1 = x0 + float(in.mWidth), y1 = y0 + float(in.mHeight);
    NSPoint corners[] = {t.transformPoint({x0, y0}), t.transformPoint({x1, y0}), t.transformPoint({x0, y1}),
                         t.transformPoint({x1, y1})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (NSPoint p : corners)
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
        maxY = std::max(maxY, p.y);
    auto out = std::make_shared<CIImage>();
    out->mOriginX = std::floor(minX);
    out->mOriginY = std::floor(minY);
    const float width = std::max(0.0f, std::ceil(maxX) - out->mOriginX);
    const float height = std::max(0.0f, std::ceil(maxY) - out->mOriginY);
    // Checked as floats first: a huge scale must not wrap in the conversion.
    const float side = float(Platform::kImageSideLimit);
    if (!(width <= side && height <= side))
        return nullptr;
    out->mWidth = size_t(width);
    out->mHeight = size_t(height);
    if (!FloatExtentAllowed(out->mWidth, out->mHeight))
        return nullptr;
    out->mPixels.assign(out->mWidth * out->mHeight * 4, 0.0f);
    double det = double(t.m11) * t.m22 - double(t.m12) * t.m21;
    if (std::fabs(det) < 1e-12)
        return out;
    // Inverse mapping with bilinear sampling; outside the input is clear.
    auto sample = [&](long x, long row, int c) -> float
    {
        if (x < 0 || row < 0 || x >= long(in.mWidth) || row >= long(in.mHeight))
            return 0.0f;
        return in.mPixels[(size_t(row) * in.mWidth + size_t(x)) * 4 + c];
    };
    for (size_t row = 0; row < out->mHeight; ++row)
        for (size_t x = 0; x < out->mWidth; ++x)
        {
            double px = out->mOriginX + x + 0.5 - t.tX;
            double py = out->mOriginY + (out->mHeight - row) - 0.5 - t.tY;
            double ux = (t.m22 * px - t.m21 * py) / det;
            double uy = (-t.m12 * px + t.m11 * py) / det;
            // Input pixel coordinates from the top left, at centres.
            double ix = ux - in.mOriginX - 0.5;
            double iy = (in.mOriginY + double(in.mHeight)) - uy - 0.5;
            long bx = long(std::floor(ix)), by = long(std::floor(iy));
            float fx = float(ix - bx), fy = float(iy - by);
            for (int c = 0; c < 4; ++c)
            {
                float v = (sample(bx, by, c) * (1 - fx) + sample(bx + 1, by, c) * fx) * (1 - fy) +
                          (sample(bx, by + 1, c) * (1 - fx) + sample(bx + 1, by + 1, c) * fx) * fy;
                out->mPixels[(row * out->mWidth + x) * 4 + c] = v;
            }
        }
    return out;
}

std::shared_ptr<CIImage> Blur(const CIImage& in, float sigma)
{
    if (!(sigma > 0.0f))
        return std::make_shared<CIImage>(in);
    const long reach = long(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(size_t(2 * reach + 1));
    float sum = 0;
    for (long i = -reach; i <= reach; ++i)
        sum += kernel[size_t(i + reach)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    for (float& k : kernel)
        k /= sum;
    // The extent grows by the kernel's reach on every side.
    auto out = std::make_shared<CIImage>();
    out->mOriginX = in.mOriginX - float(reach);
    out->mOriginY = in.mOriginY - float(reach);
    out->mWidth = in.mWidth + size_t(2 * reach);
    out->mHeight = in.mHeight + size_t(2 * reach);
    if (!FloatExtentAllowed(out->mWidth, out->mHeight))
        return nullptr;
    const size_t w = out->mWidth, h = out->mHeight;
    std::vector<float> padded(w * h * 4, 0.0f), across(w * h * 4, 0.0f);
    for (size_t row = 0; row < in.mHeight; ++row)
        std::copy_n(in.mPixels.data() + row * in.mWidth * 4, in.mWidth * 4,
                    padded.data() + ((row + size_t(reach)) * w + size_t(reach)) * 4);
    for (size_t row = 0; row < h; ++row)
        for (size_t x = 0; x < w; ++x)
            for (long i = -reach; i <= reach; ++i)
            {
                long sx = long(x) + i;
                if (sx < 0 || sx >= long(w))
                    continue;
                float k = kernel[size_t(i + reach)];
                for (int c = 0; c < 4; ++c)
                    across[(row * w + x) * 4 + c] += k * padded[(row * w + size_t(sx)) * 4 + c];
            }
    out->mPixels.assign(w * h * 4, 0.0f);
    for (size_t row = 0; row < h; ++row)
        for (long i = -reach; i <= reach; ++i)
        {
            long sy = long(row) + i;
            if (sy < 0 || sy >= long(h))
                continue;
            float k = kernel[size_t(i + reach)];
            const float* src = across.data() + size_t(sy) * w * 4;
            float* dst = out->mPixels.data() + row * w * 4;
            for (size_t j = 0; j < w * 4; ++j)
                dst[j] += k * src[j];
        }
    return out;
}
} // namespace

std::shared_ptr<CIImage> CIFilter::outputImage() const
{
    if (!mInput)
        return nullptr;
    const CIImage& in = *mInput;
    if (mName == "CIColorMatrix")
    {
        auto dot = [](const CIVector& v, const float* c)
        {
            return float(v.values[0]) * c[0] + float(v.values[1]) * c[1] + float(v.values[2]) * c[2] +
                   float(v.values[3]) * c[3];
        };
        return MapStraight(in,
                           [&](float* c)
                           {
                               float out[4] = {
                                   dot(mR, c) + float(mBias.values[0]), dot(mG, c) + float(mBias.values[1]),
                                   dot(mB, c) + float(mBias.values[2]), dot(mA, c) + float(mBias.values[3])};
                               std::copy(out, out + 4, c);
                           });
    }
    if (mName == "CIColorMonochrome")
    {
        // The pixel's luminance tints the colour; intensity mixes with the original.
        return MapStraight(in,
                           [&](float* c)
                           {
                               float luminance = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
                               float k = float(mIntensity);
                               c[0] = c[0] * (1 - k) + luminance * float(mColour.red) * k;
                               c[1] = c[1] * (1 - k) + luminance * float(mColour.green) * k;
                               c[2] = c[2] * (1 - k) + luminance * float(mColour.blue) * k;
                           });
    }
    if (mName == "CIGammaAdjust")
        return MapStraight(in,
                           [&](float* c)
                           {
                               for (int i = 0; i < 3; ++i)
                                   c[i] = std::pow(std::max(c[i], 0.0f), float(mPower));
                           });
    if (mName == "CIAffineTransform")
        return Transform(in, mTransform);
    return Blur(in, float(mRadius));
}

CGImageRef CIContextCreateCGImage(const CIImage& image)
{
    if (image.mWidth == 0 || image.mHeight == 0 || image.mPixels.size() < image.mWidth * image.mHeight * 4)
        return nullptr;
    std::vector<uint8_t> bytes(image.mWidth * image.mHeight * 4);
    PixelLayout premultiplied;
    premultiplied.alpha = PixelLayout::Premultiplied;
    for (size_t i = 0; i < image.mWidth * image.mHeight; ++i)
    {
        const float* p = image.mPixels.data() + i * 4;
        float a = std::clamp(p[3], 0.0f, 1.0f);
        Store(bytes.data() + i * 4, premultiplied,
              Float4{std::clamp(p[0], 0.0f, a), std::clamp(p[1], 0.0f, a), std::clamp(p[2], 0.0f, a), a});
    }
    return MakeImage(image.mWidth, image.mHeight, std::move(bytes), kCGImageAlphaPremultipliedLast);
}
