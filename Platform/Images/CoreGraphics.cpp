#include "CoreGraphics_p.h"

#include "Platform/Files/PosixFile.h"
#include "Platform/Memory/ImageLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

using namespace CGPrivate;

const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};
const char* const kCGColorSpaceGenericRGB = "kCGColorSpaceGenericRGB";

namespace CGPrivate
{
bool LayoutFor(CGBitmapInfo info, PixelLayout& layout)
{
    CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big &&
        order != kCGBitmapByteOrder32Little)
        return false;
    bool alphaFirst;
    switch (info & kCGBitmapAlphaInfoMask)
    {
    case kCGImageAlphaPremultipliedLast:
        alphaFirst = false;
        layout.alpha = PixelLayout::Premultiplied;
        break;
    case kCGImageAlphaPremultipliedFirst:
        alphaFirst = true;
        layout.alpha = PixelLayout::Premultiplied;
        break;
    case kCGImageAlphaLast:
        alphaFirst = false;
        layout.alpha = PixelLayout::Straight;
        break;
    case kCGImageAlphaFirst:
        alphaFirst = true;
        layout.alpha = PixelLayout::Straight;
        break;
    case kCGImageAlphaNoneSkipLast:
        alphaFirst = false;
        layout.alpha = PixelLayout::None;
        break;
    case kCGImageAlphaNoneSkipFirst:
        alphaFirst = true;
        layout.alpha = PixelLayout::None;
        break;
    default:
        return false;
    }
    // Positions in the 32-bit word read big-endian, then reversed for
    // little-endian words.
    int pos[4]; // r g b a
    if (alphaFirst)
        pos[3] = 0, pos[0] = 1, pos[1] = 2, pos[2] = 3;
    else
        pos[0] = 0, pos[1] = 1, pos[2] = 2, pos[3] = 3;
    if (order == kCGBitmapByteOrder32Little)
        for (int& p : pos)
            p = 3 - p;
    layout.r = pos[0];
    layout.g = pos[1];
    layout.b = pos[2];
    layout.a = pos[3];
    return true;
}

Float4 Load(const uint8_t* p, const PixelLayout& layout)
{
    constexpr float k = 1.0f / 255.0f;
    Float4 v{p[layout.r] * k, p[layout.g] * k, p[layout.b] * k, 1.0f};
    if (layout.alpha == PixelLayout::None)
        return v;
    v.a = p[layout.a] * k;
    if (layout.alpha == PixelLayout::Straight)
    {
        v.r *= v.a;
        v.g *= v.a;
        v.b *= v.a;
    }
    else
    {
        // A premultiplied colour above its alpha is not valid: clamp it.
        v.r = std::min(v.r, v.a);
        v.g = std::min(v.g, v.a);
        v.b = std::min(v.b, v.a);
    }
    return v;
}

void Store(uint8_t* p, const PixelLayout& layout, Float4 v)
{
    auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    float a = std::clamp(v.a, 0.0f, 1.0f);
    if (layout.alpha == PixelLayout::Straight)
    {
        if (a > 0.0f)
        {
            v.r /= a;
            v.g /= a;
            v.b /= a;
        }
        else
            v.r = v.g = v.b = 0.0f;
    }
    p[layout.r] = byte(v.r);
    p[layout.g] = byte(v.g);
    p[layout.b] = byte(v.b);
    p[layout.a] = layout.alpha == PixelLayout::None ? 0xFF : byte(a);
}

bool SizeIsSane(size_t width, size_t height, size_t bytesPerRow)
{
    if (width == 0 || height == 0 || !Platform::ImageSizeAllowed(width, height))
        return false;
    if (bytesPerRow < width * 4)
        return false;
    // Padded rows may not span more than the largest image's pixels.
    return bytesPerRow <= Platform::ImagePixelLimit() * 4 / height;
}

CGImageRef MakeImage(size_t width, size_t height, std::vector<uint8_t>&& rgba, CGImageAlphaInfo alpha)
{
    if (!SizeIsSane(width, height, width * 4) || rgba.size() < width * height * 4)
        return nullptr;
    CGDataProviderRef provider = new (std::nothrow) CGDataProvider;
    if (!provider)
        return nullptr;
    provider->owned = std::move(rgba);
    provider->bytes = provider->owned.data();
    provider->size = provider->owned.size();
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, space, alpha, provider, nullptr, true,
                                     kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

bool ReadPremultiplied(CGImageRef image, std::vector<Float4>& pixels)
{
    if (!image)
        return false;
    pixels.resize(image->width * image->height);
    const uint8_t* base = image->provider->bytes;
    for (size_t y = 0; y < image->height; ++y)
    {
        const uint8_t* row = base + y * image->bytesPerRow;
        for (size_t x = 0; x < image->width; ++x)
            pixels[y * image->width + x] = Load(row + x * 4, image->layout);
    }
    return true;
}

bool ReadStraightRGBA(CGImageRef image, std::vector<uint8_t>& rgba)
{
    if (!image)
        return false;
    rgba.resize(image->width * image->height * 4);
    PixelLayout straight;
    const uint8_t* base = image->provider->bytes;
    for (size_t y = 0; y < image->height; ++y)
    {
        const uint8_t* row = base + y * image->bytesPerRow;
        uint8_t* out = rgba.data() + y * image->width * 4;
        for (size_t x = 0; x < image->width; ++x)
        {
            const uint8_t* p = row + x * 4;
            if (image->layout.alpha == PixelLayout::Premultiplied)
                Store(out + x * 4, straight, Load(p, image->layout));
            else
            {
                out[x * 4 + 0] = p[image->layout.r];
                out[x * 4 + 1] = p[image->layout.g];
                out[x * 4 + 2] = p[image->layout.b];
                out[x * 4 + 3] = image->layout.alpha == PixelLayout::None ? 0xFF : p[image->layout.a];
            }
        }
    }
    return true;
}
} // namespace CGPrivate

// Colour spaces

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new (std::nothrow) CGColorSpace;
}

CGColorSpaceRef CGColorSpaceCreateWithName(const char* name)
{
    return name ? new (std::nothrow) CGColorSpace : nullptr;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    if (space && --space->refs == 0)
        delete space;
}

// Data providers

namespace
{
// The whole of a regular file of at most ImageFileByteLimit() bytes. The
// open never waits (a FIFO without a writer would block it for ever) and
// whatever is not a regular file (a FIFO, a device such as /dev/zero behind
// a symbolic link, a folder) is refused before a byte is read.
bool ReadImageFile(const char* path, std::vector<uint8_t>& bytes)
{
    bool notRegular = false;
    int descriptor = Platform::OpenRegularFile(path, O_RDONLY, notRegular);
    if (descriptor < 0)
        return false;
    struct stat info;
    bool ok = fstat(descriptor, &info) == 0 && info.st_size >= 0 &&
              uint64_t(info.st_size) <= Platform::ImageFileByteLimit();
    if (ok)
    {
        // One byte more than the size seen shows a file that grew meanwhile.
        size_t expected = size_t(info.st_size), done = 0;
        bytes.resize(expected + 1);
        while (done < bytes.size())
        {
            ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ok = got == 0;
                break;
            }
            done += size_t(got);
        }
        ok = ok && done <= expected;
        bytes.resize(ok ? done : 0);
    }
    close(descriptor);
    return ok;
}
} // namespace

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback release)
{
    auto* provider = new (std::nothrow) CGDataProvider;
    if (!provider)
        return nullptr;
    provider->bytes = static_cast<const uint8_t*>(data);
    provider->size = size;
    provider->info = info;
    provider->release = release;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, size_t size)
{
    if (!data && size)
        return nullptr;
    auto* provider = new (std::nothrow) CGDataProvider;
    if (!provider)
        return nullptr;
    provider->owned.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    provider->bytes = provider->owned.data();
    provider->size = size;
    return provider;
}

CGDataProviderRef CGDataProviderCreateWithFilename(const char* path)
{
    if (!path)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes))
        return nullptr;
    auto* provider = new (std::nothrow) CGDataProvider;
    if (!provider)
        return nullptr;
    provider->owned = std::move(bytes);
    provider->bytes = provider->owned.data();
    provider->size = provider->owned.size();
    return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider)
{
    if (provider)
        ++provider->refs;
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    if (!provider || --provider->refs > 0)
        return;
    if (provider->release)
        provider->release(provider->info, provider->bytes, provider->size);
    delete provider;
}

size_t CGDataProviderGetSize(CGDataProviderRef provider)
{
    return provider ? provider->size : 0;
}

const uint8_t* CGDataProviderGetBytePtr(CGDataProviderRef provider)
{
    return provider ? provider->bytes : nullptr;
}

// Images

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                         CGColorRenderingIntent)
{
    PixelLayout layout;
    if (!provider || bitsPerComponent != 8 || bitsPerPixel != 32 || !LayoutFor(bitmapInfo, layout))
        return nullptr;
    if (!SizeIsSane(width, height, bytesPerRow))
        return nullptr;
    // The last row needs only its pixels, not the whole row step.
    if (!provider->bytes || provider->size < (height - 1) * bytesPerRow + width * 4)
        return nullptr;
    auto* image = new (std::nothrow) CGImage;
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    image->bytesPerRow = bytesPerRow;
    image->bitmapInfo = bitmapInfo;
    image->layout = layout;
    image->provider = CGDataProviderRetain(provider);
    image->interpolate = shouldInterpolate;
    return image;
}

CGImageRef CGImageCreateCopy(CGImageRef image)
{
    if (!image)
        return nullptr;
    auto* copy = new (std::nothrow) CGImage(*image);
    if (!copy)
        return nullptr;
    copy->refs = 1;
    CGDataProviderRetain(copy->provider);
    return copy;
}

CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef image, CGColorSpaceRef space)
{
    return space ? CGImageCreateCopy(image) : nullptr;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
    if (!image)
        return nullptr;
    double left = std::floor(std::min<double>(rect.origin.x, rect.origin.x + rect.size.width));
    double top = std::floor(std::min<double>(rect.origin.y, rect.origin.y + rect.size.height));
    double right = std::ceil(std::max<double>(rect.origin.x, rect.origin.x + rect.size.width));
    double bottom = std::ceil(std::max<double>(rect.origin.y, rect.origin.y + rect.size.height));
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    right = std::min(right, double(image->width));
    bottom = std::min(bottom, double(image->height));
    if (!(right > left) || !(bottom > top))
        return nullptr;
    size_t x0 = size_t(left), y0 = size_t(top), w = size_t(right - left), h = size_t(bottom - top);
    std::vector<uint8_t> bytes(w * h * 4);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(bytes.data() + y * w * 4, image->provider->bytes + (y0 + y) * image->bytesPerRow + x0 * 4,
                    w * 4);
    CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef part = CGImageCreate(w, h, 8, 32, w * 4, space, image->bitmapInfo, provider, nullptr,
                                    image->interpolate, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return part;
}

CGImageRef CGImageRetain(CGImageRef image)
{
    if (image)
        ++image->refs;
    return image;
}

void CGImageRelease(CGImageRef image)
{
    if (!image || --image->refs > 0)
        return;
    CGDataProviderRelease(image->provider);
    delete image;
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image ? image->width : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image ? image->height : 0;
}

size_t CGImageGetBytesPerRow(CGImageRef image)
{
    return image ? image->bytesPerRow : 0;
}

CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image)
{
    return image ? image->bitmapInfo : 0;
}

CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image)
{
    return image ? CGImageAlphaInfo(image->bitmapInfo & kCGBitmapAlphaInfoMask) : kCGImageAlphaNone;
}

CGDataProviderRef CGImageGetDataProvider(CGImageRef image)
{
    return image ? image->provider : nullptr;
}

// Contexts

namespace
{
// A path segment list in device space, flattened to lines.
struct Subpath
{
    std::vector<CGPoint> points;
    bool closed = false;
};

// A box of device pixels (columns left..right, rows top..bottom, ends
// excluded), clipped to the context.
struct PixelBox
{
    long left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    long Width() const { return std::max(right - left, 0L); }
    PixelBox Intersect(const PixelBox& other) const
    {
        return PixelBox{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                        std::min(bottom, other.bottom)};
    }
};

// The device-space box around x0..x1, y0..y1 (y upwards), grown by margin
// pixels and clipped to a context of width x height; empty when a bound is
// not a number.
PixelBox BoxAround(double x0, double y0, double x1, double y1, long margin, size_t width, size_t height)
{
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
        return PixelBox{};
    auto column = [&](double x) { return long(std::clamp(x, -1.0, double(width) + 1.0)); };
    auto row = [&](double y) { return long(std::clamp(double(height) - y, -1.0, double(height) + 1.0)); };
    PixelBox box{column(std::floor(x0)) - margin, row(std::ceil(y1)) - margin, column(std::ceil(x1)) + margin,
                 row(std::floor(y0)) + margin};
    return box.Intersect(PixelBox{0, 0, long(width), long(height)});
}

// Coverage 0..1 of the pixels of a box; every pixel outside it has none.
struct CoveragePlane
{
    PixelBox box;
    std::vector<float> values; // rows of box.Width()

    float At(long x, long row) const
    {
        if (x < box.left || x >= box.right || row < box.top || row >= box.bottom)
            return 0.0f;
        return values[size_t(row - box.top) * size_t(box.Width()) + size_t(x - box.left)];
    }
};

struct GState
{
    CGAffineTransform ctm = CGAffineTransformIdentity;
    CGFloat alpha = 1;
    CGFloat fill[4] = {0, 0, 0, 1};
    CGFloat stroke[4] = {0, 0, 0, 1};
    bool clipped = false;
    CoveragePlane clip; // when clipped: nothing is drawn outside its box
};

CGPoint Apply(const CGAffineTransform& t, CGFloat x, CGFloat y)
{
    return CGPoint{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

bool Invert(const CGAffineTransform& t, CGAffineTransform& inverse)
{
    double det = double(t.a) * t.d - double(t.b) * t.c;
    if (std::fabs(det) < 1e-12)
        return false;
    inverse.a = CGFloat(t.d / det);
    inverse.b = CGFloat(-t.b / det);
    inverse.c = CGFloat(-t.c / det);
    inverse.d = CGFloat(t.a / det);
    inverse.tx = CGFloat((double(t.c) * t.ty - double(t.d) * t.tx) / det);
    inverse.ty = CGFloat((double(t.b) * t.tx - double(t.a) * t.ty) / det);
    return true;
}

// Appends step before the transform: points go through step first.
CGAffineTransform Concat(const CGAffineTransform& step, const CGAffineTransform& t)
{
    return CGAffineTransform{step.a * t.a + step.b * t.c,          step.a * t.b + step.b * t.d,
                             step.c * t.a + step.d * t.c,          step.c * t.b + step.d * t.d,
                             step.tx * t.a + step.ty * t.c + t.tx, step.tx * t.b + step.ty * t.d + t.ty};
}
} // namespace

struct CGContext
{
    int refs = 1;
    size_t width = 0, height = 0, bytesPerRow = 0;
    uint8_t* data = nullptr;
    std::vector<uint8_t> owned;
    PixelLayout layout;
    CGBitmapInfo bitmapInfo = 0;
    GState state;
    std::vector<GState> saved;
    std::vector<Subpath> path; // device space
    CGPoint current{0, 0};     // user space
    bool hasCurrent = false;

    uint8_t* Pixel(size_t x, size_t row) { return data + row * bytesPerRow + x * 4; }

    // Device pixel (x, row) covers device x..x+1 and y = height-row-1..height-row.
    CGPoint DeviceCenter(size_t x, size_t row) const
    {
        return CGPoint{CGFloat(x) + 0.5f, CGFloat(height - row) - 0.5f};
    }

    // Source-over of a premultiplied colour at a coverage, under the clip and
    // the global alpha: out = src c + dst (1 - src.a c). Where the source
    // hides the destination (src.a c = 1) the destination is not read.
    void Blend(long x, long row, Float4 src, float coverage)
    {
        if (state.clipped)
            coverage *= state.clip.At(x, row);
        coverage *= float(state.alpha);
        if (coverage <= 0.0f)
            return;
        uint8_t* p = Pixel(size_t(x), size_t(row));
        float k = 1.0f - src.a * coverage;
        Float4 out{src.r * coverage, src.g * coverage, src.b * coverage, src.a * coverage};
        if (k != 0.0f)
        {
            Float4 dst = Load(p, layout);
            out = Float4{out.r + dst.r * k, out.g + dst.g * k, out.b + dst.b * k, out.a + dst.a * k};
        }
        Store(p, layout, out);
    }

    // The pixels a drawing may touch: the box, within the clip's box.
    PixelBox UnderClip(const PixelBox& box) const
    {
        return state.clipped ? box.Intersect(state.clip.box) : box;
    }

    // Coverage of the device-space path by the non-zero rule (signed area
    // accumulation; exact for paths that do not overlap themselves), over the
    // box around its edges only. Edges with a coordinate that is not finite
    // are left out.
    CoveragePlane Coverage(const std::vector<Subpath>& subpaths) const
    {
        auto finite = [](CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
        constexpr double kNone = std::numeric_limits<double>::infinity();
        double minX = kNone, minY = kNone, maxX = -kNone, maxY = -kNone;
        for (const Subpath& s : subpaths)
            if (s.points.size() >= 2)
                for (CGPoint p : s.points)
                    if (finite(p))
                    {
                        minX = std::min(minX, double(p.x)), maxX = std::max(maxX, double(p.x));
                        minY = std::min(minY, double(p.y)), maxY = std::max(maxY, double(p.y));
                    }
        CoveragePlane plane;
        if (minX > maxX)
            return plane;
        // Two pixels of margin hold the rounding of the edges' crossings.
        plane.box = BoxAround(minX, minY, maxX, maxY, 2, width, height);
        if (plane.box.Empty())
            return plane;
        const PixelBox& box = plane.box;
        // Each row of the accumulation has two columns more than the box: an
        // edge at the box's right end (or clamped to the context's) puts
        // its share in the columns after it.
        const size_t stride = size_t(box.Width()) + 2, rows = size_t(box.bottom - box.top);
        std::vector<float> accumulation(stride * rows, 0.0f);
        auto add = [&](long row, long col, double value)
        {
            long r = row - box.top, c = col - box.left;
            assert(r >= 0 && size_t(r) < rows && c >= 0 && size_t(c) < stride);
            if (r < 0 || size_t(r) >= rows || c < 0 || size_t(c) >= stride)
                return;
            accumulation[size_t(r) * stride + size_t(c)] += float(value);
        };
        auto line = [&](CGPoint p0, CGPoint p1)
        {
            if (!finite(p0) || !finite(p1))
                return;
            // Device y up to rows: row coordinate r = height - y.
            double x0 = p0.x, y0 = double(height) - p0.y, x1 = p1.x, y1 = double(height) - p1.y;
            if (y0 == y1)
                return;
            double dir = 1.0;
            if (y0 > y1)
            {
                std::swap(x0, x1);
                std::swap(y0, y1);
                dir = -1.0;
            }
            double dxdy = (x1 - x0) / (y1 - y0);
            double yStart = std::max(y0, 0.0), yEnd = std::min(y1, double(height));
            if (yStart >= yEnd)
                return;
            for (long row = long(yStart); row < long(std::ceil(yEnd)) && row < long(height); ++row)
            {
                double top = std::max(double(row), yStart), bottom = std::min(double(row + 1), yEnd);
                double dy = bottom - top;
                if (dy <= 0)
                    continue;
                double xa = x0 + (top - y0) * dxdy, xb = x0 + (bottom - y0) * dxdy;
                double xl = std::clamp(std::min(xa, xb), 0.0, double(width)),
                       xr = std::clamp(std::max(xa, xb), 0.0, double(width));
                double d = dy * dir;
                if (long(xl) == long(xr) || xr - xl < 1e-9)
                {
                    // Within one pixel column: area right of the mean x.
                    long col = long(xl);
                    double frac = ((xl + xr) * 0.5) - col;
                    add(row, col, d * (1.0 - frac));
                    add(row, col + 1, d * frac);
                }
                else
                {
                    // Spread over the columns it crosses.
                    double span = xr - xl;
                    long c0 = long(xl), c1 = long(xr);
                    for (long col = c0; col <= c1 && col <= long(width); ++col)
                    {
                        double a = std::max(xl, double(col)), b = std::min(xr, double(col + 1));
                        if (b <= a)
                            continue;
                        double part = d * (b - a) / span;
                        double frac = (a + b) * 0.5 - col;
                        add(row, col, part * (1.0 - frac));
                        add(row, col + 1, part * frac);
                    }
                }
            }
        };
        for (const Subpath& s : subpaths)
        {
            if (s.points.size() < 2)
                continue;
            for (size_t i = 0; i + 1 < s.points.size(); ++i)
                line(s.points[i], s.points[i + 1]);
            line(s.points.back(), s.points.front()); // fills close every subpath
        }
        // Left of the box nothing was accumulated, so each row's running sum
        // starts at its left end. An edge's two shares are rounded to floats
        // apart, so right of a shape the sum is not quite zero (up to about
        // 1e-6): that much is none, or a fill would touch the rest of each
        // row it crosses (giving skipped alpha bytes 255, transparent
        // pixels of straight alpha the fill's colour).
        constexpr float kCoverageNoise = 1.0f / (1 << 19);
        const size_t boxWidth = size_t(box.Width());
        plane.values.resize(boxWidth * rows);
        for (size_t r = 0; r < rows; ++r)
        {
            double sum = 0;
            const float* acc = accumulation.data() + r * stride;
            float* out = plane.values.data() + r * boxWidth;
            for (size_t x = 0; x < boxWidth; ++x)
            {
                sum += acc[x];
                float value = float(std::min(std::fabs(sum), 1.0));
                out[x] = value < kCoverageNoise ? 0.0f : value;
            }
        }
        return plane;
    }

    void LineTo(CGFloat x, CGFloat y)
    {
        if (!hasCurrent || path.empty())
        {
            MoveTo(x, y);
            return;
        }
        path.back().points.push_back(Apply(state.ctm, x, y));
        current = CGPoint{x, y};
    }

    void MoveTo(CGFloat x, CGFloat y)
    {
        path.push_back(Subpath{{Apply(state.ctm, x, y)}, false});
        current = CGPoint{x, y};
        hasCurrent = true;
    }
};

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    PixelLayout layout;
    if (!space || bitsPerComponent != 8 || !LayoutFor(bitmapInfo, layout))
        return nullptr;
    if (bytesPerRow == 0)
        bytesPerRow = width * 4;
    if (!SizeIsSane(width, height, bytesPerRow))
        return nullptr;
    auto* context = new (std::nothrow) CGContext;
    if (!context)
        return nullptr;
    context->width = width;
    context->height = height;
    context->bytesPerRow = bytesPerRow;
    context->layout = layout;
    context->bitmapInfo = bitmapInfo;
    if (data)
        context->data = static_cast<uint8_t*>(data);
    else
    {
        context->owned.assign(bytesPerRow * height, 0);
        context->data = context->owned.data();
    }
    return context;
}

void* CGBitmapContextGetData(CGContextRef context)
{
    return context ? context->data : nullptr;
}

size_t CGBitmapContextGetWidth(CGContextRef context)
{
    return context ? context->width : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef context)
{
    return context ? context->height : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context)
{
    return context ? context->bytesPerRow : 0;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    if (!context)
        return nullptr;
    CGDataProviderRef provider =
        CGDataProviderCreateWithCopyOfData(context->data, context->bytesPerRow * context->height);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Layouts of contexts that images can't have become the plain ones.
    CGImageRef image = CGImageCreate(context->width, context->height, 8, 32, context->bytesPerRow, space,
                                     context->bitmapInfo, provider, nullptr, true, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

CGContextRef CGContextRetain(CGContextRef context)
{
    if (context)
        ++context->refs;
    return context;
}

void CGContextRelease(CGContextRef context)
{
    if (context && --context->refs == 0)
        delete context;
}

void CGContextSaveGState(CGContextRef context)
{
    if (context)
        context->saved.push_back(context->state);
}

void CGContextRestoreGState(CGContextRef context)
{
    if (!context || context->saved.empty())
        return;
    context->state = std::move(context->saved.back());
    context->saved.pop_back();
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
    if (context)
        context->state.ctm = Concat(CGAffineTransform{1, 0, 0, 1, tx, ty}, context->state.ctm);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
    if (context)
        context->state.ctm = Concat(CGAffineTransform{sx, 0, 0, sy, 0, 0}, context->state.ctm);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle)
{
    if (!context)
        return;
    CGFloat c = std::cos(angle), s = std::sin(angle);
    context->state.ctm = Concat(CGAffineTransform{c, s, -s, c, 0, 0}, context->state.ctm);
}

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
    return context ? context->state.ctm : CGAffineTransformIdentity;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
    if (context)
        context->state.alpha = std::clamp<CGFloat>(alpha, 0, 1);
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (!context)
        return;
    CGFloat* f = context->state.fill;
    f[0] = r, f[1] = g, f[2] = b, f[3] = a;
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (!context)
        return;
    CGFloat* s = context->state.stroke;
    s[0] = r, s[1] = g, s[2] = b, s[3] = a;
}

void CGContextGetRGBFillColor(CGContextRef context, CGFloat components[4])
{
    if (context && components)
        std::copy(context->state.fill, context->state.fill + 4, components);
}

void CGContextGetRGBStrokeColor(CGContextRef context, CGFloat components[4])
{
    if (context && components)
        std::copy(context->state.stroke, context->state.stroke + 4, components);
}

void CGContextBeginPath(CGContextRef context)
{
    if (!context)
        return;
    context->path.clear();
    context->hasCurrent = false;
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (context)
        context->MoveTo(x, y);
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (context)
        context->LineTo(x, y);
}

void CGContextAddCurveToPoint(CGContextRef context, CGFloat c1x, CGFloat c1y, CGFloat c2x, CGFloat c2y,
                              CGFloat x, CGFloat y)
{
    if (!context)
        return;
    if (!context->hasCurrent)
        context->MoveTo(c1x, c1y);
    CGPoint p0 = context->current;
    constexpr int kSteps = 32;
    for (int i = 1; i <= kSteps; ++i)
    {
        CGFloat t = CGFloat(i) / kSteps, u = 1 - t;
        CGFloat px = u * u * u * p0.x + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x;
        CGFloat py = u * u * u * p0.y + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y;
        context->LineTo(px, py);
    }
    context->current = CGPoint{x, y};
}

void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius)
{
    if (!context)
        return;
    if (!context->hasCurrent)
        context->MoveTo(x1, y1);
    CGPoint p0 = context->current;
    // Unit directions from the corner towards each end.
    double ax = p0.x - x1, ay = p0.y - y1, bx = x2 - x1, by = y2 - y1;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la < 1e-9 || lb < 1e-9 || radius <= 0)
    {
        context->LineTo(x1, y1);
        return;
    }
    ax /= la, ay /= la, bx /= lb, by /= lb;
    double cosTheta = ax * bx + ay * by;
    double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0)); // angle at the corner
    if (theta < 1e-6 || std::fabs(M_PI - theta) < 1e-6)
    {
        context->LineTo(x1, y1); // the lines are parallel: no arc
        return;
    }
    double distance = radius / std::tan(theta / 2); // corner to tangent points
    CGPoint t1{CGFloat(x1 + ax * distance), CGFloat(y1 + ay * distance)};
    CGPoint t2{CGFloat(x1 + bx * distance), CGFloat(y1 + by * distance)};
    // The centre lies on the bisector.
    double mx = ax + bx, my = ay + by, lm = std::hypot(mx, my);
    double centreDistance = radius / std::sin(theta / 2);
    double cx = x1 + mx / lm * centreDistance, cy = y1 + my / lm * centreDistance;
    double start = std::atan2(t1.y - cy, t1.x - cx), end = std::atan2(t2.y - cy, t2.x - cx);
    double sweep = end - start;
    while (sweep > M_PI)
        sweep -= 2 * M_PI;
    while (sweep < -M_PI)
        sweep += 2 * M_PI;
    context->LineTo(t1.x, t1.y);
    int steps = std::max(4, int(std::ceil(std::fabs(sweep) * 16)));
    for (int i = 1; i <= steps; ++i)
    {
        double angle = start + sweep * i / steps;
        context->LineTo(CGFloat(cx + radius * std::cos(angle)), CGFloat(cy + radius * std::sin(angle)));
    }
    context->current = t2;
}

void CGContextAddRect(CGContextRef context, CGRect r)
{
    if (!context)
        return;
    context->MoveTo(r.origin.x, r.origin.y);
    context->LineTo(r.origin.x + r.size.width, r.origin.y);
    context->LineTo(r.origin.x + r.size.width, r.origin.y + r.size.height);
    context->LineTo(r.origin.x, r.origin.y + r.size.height);
    CGContextClosePath(context);
}

void CGContextClosePath(CGContextRef context)
{
    if (!context || context->path.empty())
        return;
    Subpath& s = context->path.back();
    s.closed = true;
    // A new segment starts from the subpath's first point.
    CGAffineTransform inverse;
    if (Invert(context->state.ctm, inverse))
        context->current = Apply(inverse, s.points.front().x, s.points.front().y);
}

bool CGContextIsPathEmpty(CGContextRef context)
{
    return !context || context->path.empty();
}

CGRect CGContextGetPathBoundingBox(CGContextRef context)
{
    if (!context || context->path.empty())
        return CGRectMake(0, 0, 0, 0);
    CGAffineTransform inverse;
    if (!Invert(context->state.ctm, inverse))
        return CGRectMake(0, 0, 0, 0);
    CGFloat x0 = std::numeric_limits<CGFloat>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Subpath& s : context->path)
        for (CGPoint p : s.points)
        {
            CGPoint u = Apply(inverse, p.x, p.y);
            x0 = std::min(x0, u.x), y0 = std::min(y0, u.y), x1 = std::max(x1, u.x), y1 = std::max(y1, u.y);
        }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

void CGContextFillPath(CGContextRef context)
{
    if (!context)
        return;
    CoveragePlane coverage = context->Coverage(context->path);
    const CGFloat* f = context->state.fill;
    float a = std::clamp(float(f[3]), 0.0f, 1.0f);
    Float4 colour{float(f[0]) * a, float(f[1]) * a, float(f[2]) * a, a};
    PixelBox box = context->UnderClip(coverage.box);
    for (long row = box.top; row < box.bottom; ++row)
        for (long x = box.left; x < box.right; ++x)
            context->Blend(x, row, colour, coverage.At(x, row));
    CGContextBeginPath(context);
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    std::vector<Subpath> keep = std::move(context->path);
    bool hadCurrent = context->hasCurrent;
    CGPoint current = context->current;
    context->path.clear();
    CGContextAddRect(context, rect);
    CGContextFillPath(context);
    context->path = std::move(keep);
    context->hasCurrent = hadCurrent;
    context->current = current;
}

void CGContextClip(CGContextRef context)
{
    if (!context)
        return;
    CoveragePlane coverage = context->Coverage(context->path);
    GState& state = context->state;
    if (!state.clipped)
        state.clip = std::move(coverage);
    else
    {
        // The new clip is inside both boxes.
        CoveragePlane both;
        both.box = state.clip.box.Intersect(coverage.box);
        if (!both.box.Empty())
        {
            both.values.reserve(size_t(both.box.Width()) * size_t(both.box.bottom - both.box.top));
            for (long row = both.box.top; row < both.box.bottom; ++row)
                for (long x = both.box.left; x < both.box.right; ++x)
                    both.values.push_back(state.clip.At(x, row) * coverage.At(x, row));
        }
        else
            both.box = PixelBox{};
        state.clip = std::move(both);
    }
    state.clipped = true;
    CGContextBeginPath(context);
}

void CGContextClearRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    // The device-space bounds of the transformed rectangle.
    const CGAffineTransform& t = context->state.ctm;
    CGPoint corners[] = {Apply(t, rect.origin.x, rect.origin.y),
                         Apply(t, rect.origin.x + rect.size.width, rect.origin.y),
                         Apply(t, rect.origin.x, rect.origin.y + rect.size.height),
                         Apply(t, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height)};
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (CGPoint p : corners)
    {
        if (std::isnan(p.x) || std::isnan(p.y))
            return;
        x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
    }
    const PixelBox box = BoxAround(x0, y0, x1, y1, 0, context->width, context->height);
    for (long row = box.top; row < box.bottom && !box.Empty(); ++row)
        std::memset(context->Pixel(size_t(box.left), size_t(row)), 0, size_t(box.Width()) * 4);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    if (!context || !image || rect.size.width == 0 || rect.size.height == 0)
        return;
    CGAffineTransform inverse;
    if (!Invert(context->state.ctm, inverse))
        return;
    // Only pixels near the rectangle's device bounds can be inside it (two
    // pixels of margin hold the rounding of the inverse transform).
    const CGAffineTransform& t = context->state.ctm;
    CGPoint corners[] = {Apply(t, rect.origin.x, rect.origin.y),
                         Apply(t, rect.origin.x + rect.size.width, rect.origin.y),
                         Apply(t, rect.origin.x, rect.origin.y + rect.size.height),
                         Apply(t, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height)};
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (CGPoint p : corners)
    {
        if (std::isnan(p.x) || std::isnan(p.y))
            return;
        x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
    }
    const PixelBox box = context->UnderClip(BoxAround(x0, y0, x1, y1, 2, context->width, context->height));
    if (box.Empty())
        return;
    // Each sample is converted from the image's own 8-bit bytes when it is
    // needed: a premultiplied float copy of the whole image would take four
    // times the image's memory.
    const long w = long(image->width), h = long(image->height);
    const uint8_t* base = image->provider->bytes;
    const size_t bytesPerRow = image->bytesPerRow;
    const PixelLayout layout = image->layout;
    // An image over the context's own pixels is read as it was before the
    // drawing began.
    std::vector<uint8_t> before;
    const size_t imageBytes = (image->height - 1) * bytesPerRow + image->width * 4;
    const uintptr_t imageStart = uintptr_t(base), contextStart = uintptr_t(context->data);
    if (imageStart < contextStart + context->bytesPerRow * context->height &&
        contextStart < imageStart + imageBytes)
    {
        before.assign(base, base + imageBytes);
        base = before.data();
    }
    auto at = [&](long x, long y)
    {
        x = std::clamp(x, 0L, w - 1);
        y = std::clamp(y, 0L, h - 1);
        return Load(base + size_t(y) * bytesPerRow + size_t(x) * 4, layout);
    };
    const double sx = double(w) / rect.size.width, sy = double(h) / rect.size.height;
    // The image at (ix, iy), image coordinates from the top left at pixel
    // centres. A neighbour of weight 0 adds exactly nothing, so it is not
    // read: an unscaled draw reads each pixel once.
    auto sample = [&](double ix, double iy)
    {
        if (!image->interpolate)
            return at(long(std::lround(ix)), long(std::lround(iy)));
        long x0 = long(std::floor(ix)), y0 = long(std::floor(iy));
        float fx = float(ix - x0), fy = float(iy - y0);
        Float4 a = at(x0, y0);
        Float4 b = fx == 0.0f ? a : at(x0 + 1, y0);
        Float4 c = fy == 0.0f ? a : at(x0, y0 + 1);
        Float4 d = fy == 0.0f ? b : fx == 0.0f ? c : at(x0 + 1, y0 + 1);
        auto mix = [&](float p, float q, float r, float s)
        { return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + s * fx) * fy; };
        return Float4{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
                      mix(a.a, b.a, c.a, d.a)};
    };
    auto insideX = [&](CGFloat ux) { return ux >= rect.origin.x && ux < rect.origin.x + rect.size.width; };
    auto insideY = [&](CGFloat uy) { return uy >= rect.origin.y && uy < rect.origin.y + rect.size.height; };
    const bool axisAligned = t.b == 0 && t.c == 0;
    const bool separable = axisAligned && inverse.b == 0 && inverse.c == 0 && std::isfinite(inverse.a) &&
                           std::isfinite(inverse.d) && std::isfinite(inverse.tx) && std::isfinite(inverse.ty);
    if (separable)
    {
        // Without rotation a column's image x and a row's image y are the
        // same for every pixel in it (the zero terms of the inverse add
        // nothing): work them out once.
        struct Axis
        {
            bool inside;
            double position;
            long pixel; // the image column or row sampled alone, or -1
        };
        // The one image pixel a sample reads alone: the nearest, or, when
        // interpolating, one the sample falls on exactly.
        auto alone = [&](double position, long size)
        {
            if (!image->interpolate)
                return std::clamp(long(std::lround(position)), 0L, size - 1);
            long below = long(std::floor(position));
            return float(position - below) == 0.0f ? std::clamp(below, 0L, size - 1) : -1L;
        };
        std::vector<Axis> columns(size_t(box.Width())), rows(size_t(box.bottom - box.top));
        for (long x = box.left; x < box.right; ++x)
        {
            CGFloat ux = Apply(inverse, context->DeviceCenter(size_t(x), 0).x, 0).x;
            Axis& a = columns[size_t(x - box.left)];
            a = Axis{insideX(ux), (ux - rect.origin.x) * sx - 0.5, -1};
            if (a.inside)
                a.pixel = alone(a.position, w);
        }
        for (long row = box.top; row < box.bottom; ++row)
        {
            CGFloat uy = Apply(inverse, 0, context->DeviceCenter(0, size_t(row)).y).y;
            Axis& a = rows[size_t(row - box.top)];
            a = Axis{insideY(uy), (rect.origin.y + rect.size.height - uy) * sy - 0.5, -1};
            if (a.inside)
                a.pixel = alone(a.position, h);
        }
        // An opaque pixel read alone, at full alpha and without a clip,
        // comes out as its own colour bytes, opaque (its float round trip is
        // exact): it is copied so.
        const bool copyOpaque = context->state.alpha == 1 && !context->state.clipped;
        const PixelLayout& out = context->layout;
        for (long row = box.top; row < box.bottom; ++row)
        {
            const Axis& r = rows[size_t(row - box.top)];
            if (!r.inside)
                continue;
            for (long x = box.left; x < box.right; ++x)
            {
                const Axis& c = columns[size_t(x - box.left)];
                if (!c.inside)
                    continue;
                if (copyOpaque && c.pixel >= 0 && r.pixel >= 0)
                {
                    const uint8_t* s = base + size_t(r.pixel) * bytesPerRow + size_t(c.pixel) * 4;
                    if (layout.alpha == PixelLayout::None || s[layout.a] == 0xFF)
                    {
                        uint8_t* p = context->Pixel(size_t(x), size_t(row));
                        p[out.r] = s[layout.r], p[out.g] = s[layout.g], p[out.b] = s[layout.b],
                        p[out.a] = 0xFF;
                        continue;
                    }
                }
                context->Blend(x, row, sample(c.position, r.position), 1.0f);
            }
        }
        return;
    }
    // Four samples per pixel give the image's edges some smoothness under
    // rotation and scaling.
    static const float kOffsets[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
    for (long row = box.top; row < box.bottom; ++row)
        for (long x = box.left; x < box.right; ++x)
        {
            CGPoint centre = context->DeviceCenter(size_t(x), size_t(row));
            int inside = 0;
            for (int s = 0; s < (axisAligned ? 1 : 4); ++s)
            {
                CGFloat dx = axisAligned ? 0 : kOffsets[s][0], dy = axisAligned ? 0 : kOffsets[s][1];
                CGPoint u = Apply(inverse, centre.x + dx, centre.y + dy);
                if (insideX(u.x) && insideY(u.y))
                    ++inside;
            }
            if (!inside)
                continue;
            CGPoint u = Apply(inverse, centre.x, centre.y);
            double ix = (u.x - rect.origin.x) * sx - 0.5;
            double iy = (rect.origin.y + rect.size.height - u.y) * sy - 0.5;
            context->Blend(x, row, sample(ix, iy), axisAligned ? 1.0f : inside / 4.0f);
        }
}

// Gradients

struct CGGradient
{
    int refs = 1;
    std::vector<float> locations;
    std::vector<Float4> colours; // straight
};

CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat components[],
                                                  const CGFloat locations[], size_t count)
{
    if (!space || !components || count == 0)
        return nullptr;
    auto* gradient = new (std::nothrow) CGGradient;
    if (!gradient)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        gradient->locations.push_back(locations    ? float(locations[i])
                                      : count == 1 ? 0.0f
                                                   : float(i) / (count - 1));
        const CGFloat* c = components + i * 4;
        gradient->colours.push_back(Float4{float(c[0]), float(c[1]), float(c[2]), float(c[3])});
    }
    return gradient;
}

void CGGradientRelease(CGGradientRef gradient)
{
    if (gradient && --gradient->refs == 0)
        delete gradient;
}

void CGContextDrawLinearGradient(CGContextRef context, CGGradientRef gradient, CGPoint start, CGPoint end,
                                 CGGradientDrawingOptions options)
{
    if (!context || !gradient)
        return;
    CGAffineTransform inverse;
    if (!Invert(context->state.ctm, inverse))
        return;
    double vx = end.x - start.x, vy = end.y - start.y, length2 = vx * vx + vy * vy;
    const auto& loc = gradient->locations;
    const auto& col = gradient->colours;
    // The whole clip, or the whole context.
    const PixelBox box = context->UnderClip(PixelBox{0, 0, long(context->width), long(context->height)});
    for (long row = box.top; row < box.bottom; ++row)
        for (long x = box.left; x < box.right; ++x)
        {
            CGPoint centre = context->DeviceCenter(size_t(x), size_t(row));
            CGPoint u = Apply(inverse, centre.x, centre.y);
            double t = length2 > 0 ? ((u.x - start.x) * vx + (u.y - start.y) * vy) / length2 : 0.0;
            if (t < 0 && !(options & kCGGradientDrawsBeforeStartLocation))
                continue;
            if (t > 1 && !(options & kCGGradientDrawsAfterEndLocation))
                continue;
            float f = float(std::clamp(t, 0.0, 1.0));
            // The colour between the stops around f, interpolated straight.
            Float4 c = col.front();
            if (f >= loc.back())
                c = col.back();
            else if (f > loc.front())
                for (size_t i = 0; i + 1 < loc.size(); ++i)
                    if (f >= loc[i] && f <= loc[i + 1])
                    {
                        float span = loc[i + 1] - loc[i];
                        float k = span > 0 ? (f - loc[i]) / span : 0.0f;
                        c = Float4{col[i].r + (col[i + 1].r - col[i].r) * k,
                                   col[i].g + (col[i + 1].g - col[i].g) * k,
                                   col[i].b + (col[i + 1].b - col[i].b) * k,
                                   col[i].a + (col[i + 1].a - col[i].a) * k};
                        break;
                    }
            context->Blend(x, row, Float4{c.r * c.a, c.g * c.a, c.b * c.a, c.a}, 1.0f);
        }
}
