#include "ImageEffects.h"

#include "Platform/Images/CoreImage.h"
#include "Platform/Memory/ImageLimits.h"

#include <cstdlib>
#include <memory>

namespace Halvane::Tavrin::Utility
{
CGContextRef CreateBitmapContext(size_t width, size_t height, void** buffer)
{
    if (buffer)
        *buffer = nullptr;
    if (!buffer || width == 0 || height == 0 || !Platform::ImageSizeAllowed(width, height))
        return nullptr;
    void* bytes = std::calloc(width * 4, height);
    if (!bytes)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    CGContextRef context =
        CGBitmapContextCreate(bytes, width, height, 8, width * 4, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    if (!context)
    {
        std::free(bytes);
        return nullptr;
    }
    *buffer = bytes;
    return context;
}

CGContextRef CreateARGBBitmapContext(CGImageRef image, size_t* size)
{
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (size)
        *size = width * 4 * height;
    if (!image || !Platform::ImageSizeAllowed(width, height))
        return nullptr;
    void* bytes = std::malloc(width * 4 * height);
    if (!bytes)
        return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(bytes, width, height, 8, width * 4, space, kCGImageAlphaNoneSkipLast);
    CGColorSpaceRelease(space);
    if (!context)
        std::free(bytes);
    return context;
}

CGImageRef applyFilters(CGImageRef image, const std::vector<CIFilter*>& filters)
{
    std::shared_ptr<CIImage> current = CIImage::imageWithCGImage(image);
    for (CIFilter* filter : filters)
    {
        if (!current || !filter)
            return nullptr;
        filter->setValue(kCIInputImageKey, current);
        current = filter->outputImage();
    }
    return current ? CIContextCreateCGImage(*current) : nullptr;
}

CGImageRef CreateDisabledEffect(CGImageRef image, float alpha)
{
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    matrix->setValue("inputAVector", CIVector::vectorWithXYZW(0, 0, 0, alpha));
    return applyFilters(image, {matrix.get()});
}

CGImageRef colorizeImage(float red, float green, float blue, CGImageRef image)
{
    auto matrix = CIFilter::filterWithName("CIColorMatrix");
    matrix->setValue("inputBiasVector", CIVector::vectorWithXYZ(red, green, blue));
    return applyFilters(image, {matrix.get()});
}

CGImageRef glowImage(CGImageRef image, const float colour[4], float scale, float radius)
{
    auto monochrome = CIFilter::filterWithName("CIColorMonochrome");
    monochrome->setValue(kCIInputColorKey, CIColor::colorWithRed(colour[0], colour[1], colour[2], colour[3]));
    auto transform = CIFilter::filterWithName("CIAffineTransform");
    NSAffineTransform t;
    t.scaleXBy(scale, scale);
    t.translateXBy(radius * radius, radius * radius);
    transform->setValue(kCIInputTransformKey, t);
    auto gamma = CIFilter::filterWithName("CIGammaAdjust");
    gamma->setValue("inputPower", 0.5f);
    auto blur = CIFilter::filterWithName("CIGaussianBlur");
    blur->setValue(kCIInputRadiusKey, radius);
    return applyFilters(image, {monochrome.get(), transform.get(), gamma.get(), blur.get()});
}

CGImageRef CreateHoverGlowEffect(CGImageRef image)
{
    const float colour[4] = {1.0f, 0.58262980f, 0.022082910f, 1.0f};
    return glowImage(image, colour, 1.1f, 3.0f);
}

CGImageRef CreateSelectedGlowEffect(CGImageRef image)
{
    const float colour[4] = {0.062941030f, 0.35509071f, 0.93772048f, 1.0f};
    return glowImage(image, colour, 1.08f, 4.0f);
}
} // namespace Halvane::Tavrin::Utility
