#include "BitmapImageRep.h"

#include "Platform/AppKit/NSBitmapImageRep.h"

#include <vector>

CGImageRef NSBitmapGetCGImageRef(const NSBitmapImageRep* rep)
{
    if (!rep || !rep->bitmapData())
        return nullptr;
    const NSBitmapFormat format = rep->bitmapFormat();
    const bool first = format & NSAlphaFirstBitmapFormat;
    const bool premultiplied = !(format & NSAlphaNonpremultipliedBitmapFormat);
    const CGImageAlphaInfo alpha =
        first ? (premultiplied ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaFirst)
              : (premultiplied ? kCGImageAlphaPremultipliedLast : kCGImageAlphaLast);
    const NSSize points = rep->size();
    if (!(points.width >= 1 && points.height >= 1 && points.width <= 65535 && points.height <= 65535))
        return nullptr;
    const size_t width = size_t(points.width), height = size_t(points.height);

    // The representation as an image over its own bytes; without alpha its
    // fourth byte is skipped.
    const CGImageAlphaInfo sourceAlpha =
        rep->hasAlpha() ? alpha : (first ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaNoneSkipLast);
    CGDataProviderRef provider = CGDataProviderCreateWithData(
        nullptr, rep->bitmapData(), size_t(rep->bytesPerRow()) * size_t(rep->pixelsHigh()), nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef source =
        CGImageCreate(size_t(rep->pixelsWide()), size_t(rep->pixelsHigh()), 8, 32, size_t(rep->bytesPerRow()),
                      space, sourceAlpha, provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);

    std::vector<uint8_t> buffer(4 * width * height, 0);
    CGContextRef context =
        source ? CGBitmapContextCreate(buffer.data(), width, height, 8, 4 * width, space, alpha) : nullptr;
    CGColorSpaceRelease(space);
    CGImageRef image = nullptr;
    if (context)
    {
        // Source-over onto the cleared bitmap at full opacity.
        CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), source);
        image = CGBitmapContextCreateImage(context);
        CGContextRelease(context);
    }
    CGImageRelease(source);
    return image;
}
