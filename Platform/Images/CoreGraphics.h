// Core Graphics as the user-interface image code uses it: colour spaces,
// data providers, images of 8-bit RGBA pixels, bitmap contexts with a
// transform, paths, fills, clips, gradients and image drawing.
//
// User space has its origin at the bottom left and y upwards; the first row
// of a bitmap is its top row. Images are 8 bits per component and 32 bits
// per pixel; the alpha layout and byte order come from the bitmap info.
// Drawing composites source-over in premultiplied float and stores in the
// context's own layout, so contexts with straight (not premultiplied) alpha
// keep their colours exactly.
#pragma once

#include <cstddef>
#include <cstdint>

typedef float CGFloat;

struct CGPoint
{
    CGFloat x;
    CGFloat y;
};
struct CGSize
{
    CGFloat width;
    CGFloat height;
};
struct CGRect
{
    CGPoint origin;
    CGSize size;
};
inline CGPoint CGPointMake(CGFloat x, CGFloat y)
{
    return CGPoint{x, y};
}
inline CGSize CGSizeMake(CGFloat w, CGFloat h)
{
    return CGSize{w, h};
}
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return CGRect{{x, y}, {w, h}};
}

// x' = a x + c y + tx, y' = b x + d y + ty
struct CGAffineTransform
{
    CGFloat a, b, c, d, tx, ty;
};
extern const CGAffineTransform CGAffineTransformIdentity;

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;
typedef struct CGGradient* CGGradientRef;

enum CGImageAlphaInfo : uint32_t
{
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7
};

typedef uint32_t CGBitmapInfo;
constexpr CGBitmapInfo kCGBitmapAlphaInfoMask = 0x1F;
constexpr CGBitmapInfo kCGBitmapByteOrderMask = 0x7000;
constexpr CGBitmapInfo kCGBitmapByteOrderDefault = 0;
constexpr CGBitmapInfo kCGBitmapByteOrder16Little = 1 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Little = 2 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder16Big = 3 << 12;
constexpr CGBitmapInfo kCGBitmapByteOrder32Big = 4 << 12;

enum CGColorRenderingIntent
{
    kCGRenderingIntentDefault = 0
};

typedef uint32_t CGGradientDrawingOptions;
constexpr CGGradientDrawingOptions kCGGradientDrawsBeforeStartLocation = 1;
constexpr CGGradientDrawingOptions kCGGradientDrawsAfterEndLocation = 2;

typedef void (*CGDataProviderReleaseDataCallback)(void* info, const void* data, size_t size);

// Colour spaces: every space here is plain RGB.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
extern const char* const kCGColorSpaceGenericRGB;
CGColorSpaceRef CGColorSpaceCreateWithName(const char* name);
void CGColorSpaceRelease(CGColorSpaceRef space);

// Data providers. The bytes of CreateWithData are used in place; the
// callback (may be null) runs when the provider goes.
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release);
// Copies the bytes.
CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, size_t size);
// The whole file, read now; null when it can't be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* path);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
size_t CGDataProviderGetSize(CGDataProviderRef provider);
const uint8_t* CGDataProviderGetBytePtr(CGDataProviderRef provider);

// Images. Only 8 bits per component and 32 bits per pixel are made; null for
// other layouts, for a provider too small for the rows, or for sizes whose
// byte counts would overflow.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
// Decoders (libpng, libjpeg); null when the bytes are not such an image.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode,
                                            bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef source, const CGFloat* decode,
                                             bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageCreateCopy(CGImageRef image);
CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image, CGColorSpaceRef space);
// The part of the image inside the rectangle (pixels, origin at the top
// left), made integral; null when nothing of the image is inside.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);

// Bitmap contexts over caller memory, or memory of their own when data is
// null (bytesPerRow 0 picks width x 4). Layouts as for images, plus
// kCGImageAlphaLast and kCGImageAlphaFirst.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
// A new image holding a copy of the context's pixels.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Graphics state: transform, alpha, colours and clip.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha);
// The colours last set (red, green, blue, alpha).
void CGContextGetRGBFillColor(CGContextRef context, CGFloat components[4]);
void CGContextGetRGBStrokeColor(CGContextRef context, CGFloat components[4]);

// Paths, in user space at the time each point is added. Curves and arcs
// are flattened finely enough for anti-aliased fills.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y,
                              CGFloat x, CGFloat y);
// A line towards the tangent point of a circle of the radius touching the
// lines from the current point to (x1, y1) and from there to (x2, y2), then
// the arc to the second tangent point.
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
// The bounds of the path in user space (the transform undone); a zero
// rectangle for an empty path.
CGRect CGContextGetPathBoundingBox(CGContextRef context);
// Fills the path by the non-zero rule with the fill colour, anti-aliased,
// and empties it.
void CGContextFillPath(CGContextRef context);
void CGContextFillRect(CGContextRef context, CGRect rect);
// Narrows the clip to the path and empties it.
void CGContextClip(CGContextRef context);
// Sets the pixels under the rectangle to zero.
void CGContextClearRect(CGContextRef context, CGRect rect);
// Draws the image scaled into the rectangle, bilinearly sampled.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// Gradients of colours given as red, green, blue, alpha per location.
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat components[],
                                                  const CGFloat locations[], size_t count);
void CGGradientRelease(CGGradientRef gradient);
// Fills the clip with the gradient from start to end; beyond them only when
// the options ask.
void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options);
