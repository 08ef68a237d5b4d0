#include "NSBitmapImageRep.h"
#include "NSScreen.h"

#include <cmath>
#include <cstring>
#include <memory>

bool NSPointInRect(NSPoint p, NSRect r)
{
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}

void NSAffineTransform::translateXBy(CGFloat dx, CGFloat dy)
{
    tX += m11 * dx + m21 * dy;
    tY += m12 * dx + m22 * dy;
}

void NSAffineTransform::scaleXBy(CGFloat sx, CGFloat sy)
{
    m11 *= sx;
    m12 *= sx;
    m21 *= sy;
    m22 *= sy;
}

void NSAffineTransform::rotateByRadians(CGFloat angle)
{
    CGFloat c = std::cos(angle), s = std::sin(angle);
    CGFloat a = m11, b = m12, cc = m21, d = m22;
    m11 = a * c + cc * s;
    m12 = b * c + d * s;
    m21 = -a * s + cc * c;
    m22 = -b * s + d * c;
}

NSPoint NSAffineTransform::transformPoint(NSPoint p) const
{
    return NSPoint{m11 * p.x + m21 * p.y + tX, m12 * p.x + m22 * p.y + tY};
}

namespace
{
struct ScreenList
{
    std::vector<std::unique_ptr<NSScreen>> owned;
    std::vector<NSScreen*> pointers;
};

ScreenList& Screens()
{
    static ScreenList list = []
    {
        ScreenList made;
        made.owned.push_back(
            std::make_unique<NSScreen>(NSMakeRect(0, 0, 1920, 1080), NSMakeRect(0, 0, 1920, 1058)));
        made.pointers.push_back(made.owned.back().get());
        return made;
    }();
    return list;
}
} // namespace

const std::vector<NSScreen*>& NSScreen::screens()
{
    return Screens().pointers;
}

void NSScreen::setScreens(const std::vector<NSScreen>& screens)
{
    ScreenList& list = Screens();
    list.owned.clear();
    list.pointers.clear();
    for (const NSScreen& screen : screens)
    {
        list.owned.push_back(std::make_unique<NSScreen>(screen));
        list.pointers.push_back(list.owned.back().get());
    }
}

NSBitmapImageRep::NSBitmapImageRep(long pixelsWide, long pixelsHigh, long bytesPerRow, NSBitmapFormat format,
                                   bool hasAlpha, const uint8_t* pixels)
    : mFormat(format), mHasAlpha(hasAlpha)
{
    if (bytesPerRow == 0)
        bytesPerRow = pixelsWide * 4;
    // Sides of at most 65535 keep every byte count well inside the types.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > 65535 || pixelsHigh > 65535 ||
        bytesPerRow < pixelsWide * 4 || bytesPerRow > 65535L * 16)
        return;
    mPixels.assign(size_t(bytesPerRow) * size_t(pixelsHigh), 0);
    if (pixels)
        std::memcpy(mPixels.data(), pixels, mPixels.size());
    mWidth = pixelsWide;
    mHeight = pixelsHigh;
    mBytesPerRow = bytesPerRow;
    mSize = NSSize{CGFloat(pixelsWide), CGFloat(pixelsHigh)};
}
