#include "Platform/Images/CoreGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A context over its own memory in RGBA with straight alpha.
struct Canvas
{
    size_t width, height;
    std::vector<uint8_t> bytes;
    CGContextRef context;

    Canvas(size_t w, size_t h, CGBitmapInfo info = kCGImageAlphaLast)
        : width(w), height(h), bytes(w * h * 4, 0)
    {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(bytes.data(), w, h, 8, w * 4, space, info);
        CGColorSpaceRelease(space);
    }
    ~Canvas() { CGContextRelease(context); }
    const uint8_t* At(size_t x, size_t row) const { return bytes.data() + (row * width + x) * 4; }
};

CGImageRef ImageOf(size_t w, size_t h, const std::vector<uint8_t>& rgba, CGBitmapInfo info)
{
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(rgba.data(), rgba.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image =
        CGImageCreate(w, h, 8, 32, w * 4, space, info, provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}
} // namespace

TEST(CoreGraphics, ImagesRefuseBadLayoutsAndShortData)
{
    std::vector<uint8_t> bytes(16, 0);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // 2 x 2 fits 16 bytes; 3 x 2 does not.
    CGImageRef fits = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaLast, provider, nullptr, true, {});
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(CGImageCreate(3, 2, 8, 32, 12, space, kCGImageAlphaLast, provider, nullptr, true, {}), nullptr);
    EXPECT_EQ(CGImageCreate(2, 2, 16, 64, 16, space, kCGImageAlphaLast, provider, nullptr, true, {}),
              nullptr);
    EXPECT_EQ(CGImageCreate(2, 2, 8, 32, 4, space, kCGImageAlphaLast, provider, nullptr, true, {}), nullptr);
    // Sizes whose byte counts overflow are refused before any arithmetic wraps.
    EXPECT_EQ(CGImageCreate(size_t(1) << 31, size_t(1) << 31, 8, 32, size_t(1) << 33, space,
                            kCGImageAlphaLast, provider, nullptr, true, {}),
              nullptr);
    EXPECT_EQ(CGBitmapContextCreate(nullptr, 70000, 70000, 8, 0, space, kCGImageAlphaLast), nullptr);
    CGImageRelease(fits);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
}

TEST(CoreGraphics, ByteOrdersPlaceTheChannels)
{
    // One opaque orange pixel drawn into contexts of three layouts.
    CGImageRef image = ImageOf(1, 1, {255, 128, 0, 255}, kCGImageAlphaLast);
    const struct
    {
        CGBitmapInfo info;
        uint8_t expected[4];
    } cases[] = {
        {kCGImageAlphaPremultipliedLast, {255, 128, 0, 255}},
        {kCGImageAlphaPremultipliedFirst, {255, 255, 128, 0}},
        {kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, {0, 128, 255, 255}},
        {kCGImageAlphaNoneSkipLast, {255, 128, 0, 255}},
    };
    for (const auto& c : cases)
    {
        Canvas canvas(1, 1, c.info);
        CGContextDrawImage(canvas.context, CGRectMake(0, 0, 1, 1), image);
        EXPECT_EQ(std::memcmp(canvas.At(0, 0), c.expected, 4), 0) << c.info;
    }
    CGImageRelease(image);
}

TEST(CoreGraphics, DrawingAnImageOverItselfKeepsEveryPixel)
{
    // Semi-transparent pixels survive a straight-alpha round trip exactly.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 12; ++i)
        rgba.insert(rgba.end(), {uint8_t(i * 20), uint8_t(255 - i * 20), uint8_t(i * 7),
                                 uint8_t(i == 0 ? 0 : 40 + i * 18)});
    rgba[3] = 255;
    CGImageRef image = ImageOf(4, 3, rgba, kCGImageAlphaLast);
    Canvas canvas(4, 3);
    CGContextDrawImage(canvas.context, CGRectMake(0, 0, 4, 3), image);
    for (size_t i = 0; i < 12; ++i)
    {
        // Fully transparent pixels keep no colour.
        if (rgba[i * 4 + 3] == 0)
            continue;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(canvas.bytes[i * 4 + c], rgba[i * 4 + c]) << i << " " << c;
    }
    // The image's first row is the context's top row.
    CGImageRef again = CGBitmapContextCreateImage(canvas.context);
    EXPECT_EQ(CGImageGetWidth(again), 4u);
    EXPECT_EQ(CGImageGetHeight(again), 3u);
    CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 1, 2, 5));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetWidth(part), 2u);
    EXPECT_EQ(CGImageGetHeight(part), 2u);
    EXPECT_EQ(CGImageCreateWithImageInRect(image, CGRectMake(10, 0, 2, 2)), nullptr);
    CGImageRelease(part);
    CGImageRelease(again);
    CGImageRelease(image);
}

TEST(CoreGraphics, TransformsRotateAboutTheCentre)
{
    // A 2 x 1 image, red on the left, rotated a quarter turn clockwise
    // (by -pi/2 in y-up space) into a 1 x 2 context: red ends on top.
    CGImageRef image = ImageOf(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}, kCGImageAlphaLast);
    Canvas canvas(1, 2);
    CGContextTranslateCTM(canvas.context, 0.5f, 1.0f);
    CGContextRotateCTM(canvas.context, -float(M_PI) / 2);
    CGContextTranslateCTM(canvas.context, -1.0f, -0.5f);
    CGContextDrawImage(canvas.context, CGRectMake(0, 0, 2, 1), image);
    EXPECT_GT(canvas.At(0, 0)[0], 200);
    EXPECT_LT(canvas.At(0, 0)[2], 50);
    EXPECT_GT(canvas.At(0, 1)[2], 200);
    CGImageRelease(image);
}

TEST(CoreGraphics, FillsClipsAndGradients)
{
    Canvas canvas(10, 10);
    CGContextSetRGBFillColor(canvas.context, 0, 0, 1, 1);
    CGContextFillRect(canvas.context, CGRectMake(2, 2, 4, 4));
    // y up: the rectangle covers rows 4-7 from the top.
    EXPECT_EQ(canvas.At(2, 4)[2], 255);
    EXPECT_EQ(canvas.At(2, 4)[3], 255);
    EXPECT_EQ(canvas.At(2, 3)[3], 0);
    EXPECT_EQ(canvas.At(5, 7)[3], 255);
    EXPECT_EQ(canvas.At(6, 7)[3], 0);

    // A half-pixel edge gives half coverage.
    Canvas half(4, 1);
    CGContextSetRGBFillColor(half.context, 1, 1, 1, 1);
    CGContextFillRect(half.context, CGRectMake(0, 0, 1.5f, 1));
    EXPECT_EQ(half.At(0, 0)[3], 255);
    EXPECT_NEAR(half.At(1, 0)[3], 128, 1);
    EXPECT_EQ(half.At(2, 0)[3], 0);

    // A gradient clipped to the left half, not extended.
    Canvas g(10, 1);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGFloat components[] = {0, 0, 0, 1, 1, 1, 1, 1};
    CGFloat locations[] = {0, 1};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, locations, 2);
    CGContextSaveGState(g.context);
    CGContextAddRect(g.context, CGRectMake(0, 0, 5, 1));
    CGContextClip(g.context);
    CGContextDrawLinearGradient(g.context, gradient, CGPointMake(0, 0), CGPointMake(10, 0), 0);
    CGContextRestoreGState(g.context);
    EXPECT_EQ(g.At(0, 0)[0], 13); // t = 0.05
    EXPECT_EQ(g.At(4, 0)[0], 115);
    EXPECT_EQ(g.At(5, 0)[3], 0);
    // Outside the end points nothing is drawn without the extend options.
    Canvas short_(10, 1);
    CGContextDrawLinearGradient(short_.context, gradient, CGPointMake(2, 0), CGPointMake(8, 0), 0);
    EXPECT_EQ(short_.At(0, 0)[3], 0);
    EXPECT_EQ(short_.At(5, 0)[3], 255);
    CGContextDrawLinearGradient(short_.context, gradient, CGPointMake(2, 0), CGPointMake(8, 0),
                                kCGGradientDrawsBeforeStartLocation);
    EXPECT_EQ(short_.At(0, 0)[3], 255);
    EXPECT_EQ(short_.At(0, 0)[0], 0);
    CGGradientRelease(gradient);
    CGColorSpaceRelease(space);
}

TEST(CoreGraphics, ArcsRoundCorners)
{
    // A circle of radius 20 from four tangent arcs: its area is pi r^2.
    Canvas canvas(50, 50);
    CGContextRef c = canvas.context;
    CGContextMoveToPoint(c, 45, 25);
    CGContextAddArcToPoint(c, 45, 45, 25, 45, 20);
    CGContextAddArcToPoint(c, 5, 45, 5, 25, 20);
    CGContextAddArcToPoint(c, 5, 5, 25, 5, 20);
    CGContextAddArcToPoint(c, 45, 5, 45, 25, 20);
    CGContextClosePath(c);
    CGRect box = CGContextGetPathBoundingBox(c);
    EXPECT_NEAR(box.origin.x, 5, 0.01);
    EXPECT_NEAR(box.size.width, 40, 0.01);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillPath(c);
    EXPECT_TRUE(CGContextIsPathEmpty(c));
    double area = 0;
    for (size_t i = 0; i < 2500; ++i)
        area += canvas.bytes[i * 4 + 3] / 255.0;
    EXPECT_NEAR(area, M_PI * 400, 4.0);
    EXPECT_EQ(canvas.At(25, 25)[3], 255);
    EXPECT_EQ(canvas.At(7, 7)[3], 0);
}

namespace
{
// Drawings at dyadic coordinates, which stay exact when moved by whole
// pixels, for contexts whose skipped fourth byte is 0 at first: whatever a
// drawing touches gets 255 there.
using Drawing = void (*)(CGContextRef);

void FillTriangle(CGContextRef c)
{
    CGContextSetRGBFillColor(c, 0.25f, 0.5f, 1, 0.75f);
    CGContextMoveToPoint(c, 2.25f, 3.5f);
    CGContextAddLineToPoint(c, 20.75f, 1.125f);
    CGContextAddLineToPoint(c, 9.5f, 17.25f);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void FillUnderTwoClips(CGContextRef c)
{
    CGContextAddRect(c, CGRectMake(1.5f, 2.25f, 14, 9.5f));
    CGContextClip(c);
    CGContextMoveToPoint(c, 0.5f, 0.5f);
    CGContextAddLineToPoint(c, 12.25f, 0.5f);
    CGContextAddLineToPoint(c, 0.5f, 13.75f);
    CGContextClip(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 24, 24));
}

void DrawScaledImage(CGContextRef c)
{
    CGImageRef image = ImageOf(3, 2, {255, 0, 0, 255, 0,   255, 0,  128, 0,   0,   255, 255,
                                      9,   9, 9, 0,   200, 100, 50, 255, 255, 255, 255, 255},
                               kCGImageAlphaLast);
    CGContextDrawImage(c, CGRectMake(3.5f, 2.25f, 11.5f, 7.75f), image);
    CGImageRelease(image);
}

void GradientUnderClip(CGContextRef c)
{
    CGContextMoveToPoint(c, 12, 2);
    CGContextAddArcToPoint(c, 22, 2, 22, 12, 10);
    CGContextAddLineToPoint(c, 12, 12);
    CGContextClip(c);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGFloat components[] = {0, 1, 0, 1, 1, 0, 1, 0.5f};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(space, components, nullptr, 2);
    CGContextDrawLinearGradient(c, gradient, CGPointMake(10, 0), CGPointMake(24, 20),
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    CGGradientRelease(gradient);
    CGColorSpaceRelease(space);
}
} // namespace

TEST(CoreGraphics, SmallDrawingsInAHugeContextTouchOnlyTheirPixels)
{
    // Each drawing lands in a 24 x 24 window of a 4096 x 2048 context moved
    // by whole pixels, with the same bytes as in a context of the window's
    // size, and leaves every other pixel as it was.
    const struct
    {
        const char* name;
        Drawing draw;
    } cases[] = {{"fill", FillTriangle},
                 {"fill under two clips", FillUnderTwoClips},
                 {"scaled image", DrawScaledImage},
                 {"gradient under a clip", GradientUnderClip}};
    constexpr size_t kWindow = 24, kWidth = 4096, kHeight = 2048, kLeft = 3000, kBottom = 700;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Canvas small(kWindow, kWindow, kCGImageAlphaNoneSkipLast);
        c.draw(small.context);
        Canvas huge(kWidth, kHeight, kCGImageAlphaNoneSkipLast);
        CGContextTranslateCTM(huge.context, kLeft, kBottom);
        c.draw(huge.context);

        size_t touched = 0;
        for (size_t i = 3; i < small.bytes.size(); i += 4)
            touched += small.bytes[i] == 255;
        EXPECT_GT(touched, 20u);
        const size_t top = kHeight - kBottom - kWindow;
        for (size_t row = 0; row < kWindow; ++row)
            EXPECT_EQ(std::memcmp(huge.At(kLeft, top + row), small.At(0, row), kWindow * 4), 0)
                << "row " << row;
        // The window cleared, nothing may remain.
        for (size_t row = 0; row < kWindow; ++row)
            std::memset(huge.bytes.data() + ((top + row) * kWidth + kLeft) * 4, 0, kWindow * 4);
        const std::vector<uint8_t> zeros(kWidth * 4, 0);
        size_t rowsTouched = 0;
        for (size_t row = 0; row < kHeight; ++row)
            rowsTouched += std::memcmp(huge.At(0, row), zeros.data(), zeros.size()) != 0;
        EXPECT_EQ(rowsTouched, 0u);
    }
}

TEST(CoreGraphics, AFillLeavesThePixelsRightOfItsShapeAlone)
{
    // Edges at thirds of a pixel: each edge's shares of a row round apart,
    // so a row's running sum ends a little off zero right of the shape. That
    // remainder is no coverage: transparent pixels of a straight context
    // keep their colour, skipped bytes stay 0.
    const struct
    {
        CGBitmapInfo info;
        uint8_t pixel[4];
    } cases[] = {{kCGImageAlphaLast, {10, 20, 30, 0}}, {kCGImageAlphaNoneSkipLast, {10, 20, 30, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.info);
        Canvas canvas(40, 12, c.info);
        for (size_t i = 0; i < canvas.bytes.size(); i += 4)
            std::memcpy(&canvas.bytes[i], c.pixel, 4);
        CGContextSetRGBFillColor(canvas.context, 0.9f, 0.1f, 0.4f, 1);
        for (int k = 0; k < 6; ++k)
            CGContextFillRect(canvas.context, CGRectMake(1 / 3.0f + k * 1.1f, 1 / 3.0f + k * 0.7f,
                                                         5 + 1 / 3.0f + k / 7.0f, 5.7f + k / 9.0f));
        size_t changed = 0;
        for (size_t row = 0; row < canvas.height; ++row)
            for (size_t x = 0; x < canvas.width; ++x)
            {
                bool same = std::memcmp(canvas.At(x, row), c.pixel, 4) == 0;
                if (x >= 14)
                    EXPECT_TRUE(same) << x << ", " << row;
                changed += !same;
            }
        EXPECT_GT(changed, 40u);
    }
}
