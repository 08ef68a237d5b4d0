#include "Geometry.h"

#include "Platform/AppKit/NSScreen.h"
#include "Platform/Ostrand/AppServices.h"
#include "Platform/QuickDraw/QuickDraw.h"

#include <cmath>

namespace U = Halvane::Tavrin::Utility;

namespace
{
int32_t Trunc(CGFloat v)
{
    return int32_t(std::trunc(v));
}

const NSScreen& PrimaryScreen()
{
    static const NSScreen none(NSMakeRect(0, 0, 0, 0), NSMakeRect(0, 0, 0, 0));
    const auto& screens = NSScreen::screens();
    return screens.empty() ? none : *screens.front();
}
} // namespace

namespace Halvane::Tavrin::Utility
{
::Rect Rect::getMacRect() const
{
    ::Rect r;
    SetRect(&r, x, y, x + width, y + height);
    return r;
}

Rect Rect::fromMacRect(const ::Rect& r)
{
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect Rect::getScreenRect()
{
    return fromMacRect(*_AppServices()->getMainMonitorRect(false));
}

Rect Rect::getApplicationRect()
{
    return getScreenRect();
}

Rect Rect::getMainWindowRect()
{
    Rect r = getScreenRect();
    _AppServices()->adjustRectForScrollBars(r);
    return r;
}
} // namespace Halvane::Tavrin::Utility

// The flip: translate by (0, R.height) (for rectangles R.height - h), then
// scale by (1, -1).
U::Point HalvanePointFromNSPoint(NSPoint p, NSRect reference)
{
    NSAffineTransform flip;
    flip.translateXBy(0, reference.size.height);
    flip.scaleXBy(1, -1);
    NSPoint q = flip.transformPoint(p);
    return U::Point{Trunc(q.x), Trunc(q.y)};
}

NSPoint HalvaneMakeNSPoint(CGFloat x, CGFloat y, NSRect reference)
{
    NSAffineTransform flip;
    flip.translateXBy(0, reference.size.height);
    flip.scaleXBy(1, -1);
    return flip.transformPoint(NSMakePoint(x, y));
}

U::Rect HalvaneRectFromNSRect(NSRect r, NSRect reference)
{
    NSAffineTransform flip;
    flip.translateXBy(0, reference.size.height - r.size.height);
    flip.scaleXBy(1, -1);
    NSPoint origin = flip.transformPoint(r.origin);
    return U::Rect{Trunc(origin.x), Trunc(origin.y), Trunc(r.size.width), Trunc(r.size.height)};
}

NSRect HalvaneMakeNSRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h, NSRect reference)
{
    NSAffineTransform flip;
    flip.translateXBy(0, reference.size.height - h);
    flip.scaleXBy(1, -1);
    NSPoint origin = flip.transformPoint(NSMakePoint(x, y));
    return NSRect{origin, {w, h}};
}

NSPoint HalvaneMakeNSPoint(CGFloat x, CGFloat y, const NSObject* target)
{
    if (auto* view = dynamic_cast<const NSView*>(target))
        return HalvaneTavrinGeometry::translatedPointWithXY(*view, x, y);
    if (auto* window = dynamic_cast<const NSWindow*>(target))
        return HalvaneTavrinGeometry::translatedPointWithXY(*window, x, y);
    auto* screen = dynamic_cast<const NSScreen*>(target);
    return HalvaneTavrinGeometry::translatedPointWithXY(screen ? *screen : PrimaryScreen(), x, y);
}

NSRect HalvaneMakeNSRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h, const NSObject* target)
{
    if (auto* view = dynamic_cast<const NSView*>(target))
        return HalvaneTavrinGeometry::translatedRectWithXYWH(*view, x, y, w, h);
    if (auto* window = dynamic_cast<const NSWindow*>(target))
        return HalvaneTavrinGeometry::translatedRectWithXYWH(*window, x, y, w, h);
    auto* screen = dynamic_cast<const NSScreen*>(target);
    return HalvaneTavrinGeometry::translatedRectWithXYWH(screen ? *screen : PrimaryScreen(), x, y, w, h);
}

NSRect NSRectFromHalvaneRect(const U::Rect& r, const NSObject* target)
{
    return HalvaneMakeNSRect(CGFloat(r.x), CGFloat(r.y), CGFloat(r.width), CGFloat(r.height), target);
}

U::Point HalvanePointFromNSPoint(NSPoint p)
{
    // The flip line is the top of the visible area of the screen that holds
    // the point; a screen's area for that test reaches down to y = 0 (or
    // beyond, for screens below it).
    const NSScreen* holder = &PrimaryScreen();
    for (const NSScreen* screen : NSScreen::screens())
    {
        NSRect area = screen->visibleFrame();
        area.size.height += area.origin.y;
        if (NSPointInRect(p, area))
        {
            holder = screen;
            break;
        }
    }
    NSRect visible = holder->visibleFrame();
    return U::Point{Trunc(p.x), Trunc(visible.origin.y + visible.size.height - p.y)};
}

namespace HalvaneTavrinGeometry
{
const NSScreen& _screen_safe(const NSWindow& window)
{
    return window.screen() ? *window.screen() : PrimaryScreen();
}

NSPoint translatedPointWithXY(const NSScreen& screen, CGFloat x, CGFloat y)
{
    return HalvaneMakeNSPoint(x, y, screen.visibleFrame());
}
NSPoint translatedPointWithXY(const NSView& view, CGFloat x, CGFloat y)
{
    return HalvaneMakeNSPoint(x, y, view.frame());
}
NSPoint translatedPointWithXY(const NSWindow& window, CGFloat x, CGFloat y)
{
    return translatedPointWithXY(_screen_safe(window), x, y);
}

U::Point translatedPoint(const NSScreen& screen, NSPoint p)
{
    return HalvanePointFromNSPoint(p, screen.visibleFrame());
}
U::Point translatedPoint(const NSView& view, NSPoint p)
{
    return HalvanePointFromNSPoint(p, view.frame());
}
U::Point translatedPoint(const NSWindow& window, NSPoint p)
{
    return translatedPoint(_screen_safe(window), p);
}

NSRect translatedRectWithXYWH(const NSScreen& screen, CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return HalvaneMakeNSRect(x, y, w, h, screen.visibleFrame());
}
NSRect translatedRectWithXYWH(const NSView& view, CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return HalvaneMakeNSRect(x, y, w, h, view.frame());
}
NSRect translatedRectWithXYWH(const NSWindow& window, CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return translatedRectWithXYWH(_screen_safe(window), x, y, w, h);
}

U::Rect translatedRect(const NSScreen& screen, NSRect r)
{
    return HalvaneRectFromNSRect(r, screen.visibleFrame());
}
U::Rect translatedRect(const NSView& view, NSRect r)
{
    return HalvaneRectFromNSRect(r, view.frame());
}
U::Rect translatedRect(const NSWindow& window, NSRect r)
{
    return translatedRect(_screen_safe(window), r);
}

NSRect translatedRectFromHalvaneRect(const NSScreen& screen, const U::Rect& r)
{
    return translatedRectWithXYWH(screen, CGFloat(r.x), CGFloat(r.y), CGFloat(r.width), CGFloat(r.height));
}
NSRect translatedRectFromHalvaneRect(const NSView& view, const U::Rect& r)
{
    return translatedRectWithXYWH(view, CGFloat(r.x), CGFloat(r.y), CGFloat(r.width), CGFloat(r.height));
}
NSRect translatedRectFromHalvaneRect(const NSWindow& window, const U::Rect& r)
{
    return translatedRectFromHalvaneRect(_screen_safe(window), r);
}

U::Point translatedPointRelativeToFrame(const NSScreen& screen, NSPoint p)
{
    NSRect frame = screen.visibleFrame();
    frame.size.height += frame.origin.y;
    return HalvanePointFromNSPoint(p, frame);
}
U::Point translatedPointRelativeToFrame(const NSWindow& window, NSPoint p)
{
    return translatedPointRelativeToFrame(_screen_safe(window), p);
}

NSPoint translatedPointRelativeToPrimaryScreenWithXY(const NSScreen& screen, int32_t x, int32_t y)
{
    int32_t primaryHeight = Trunc(PrimaryScreen().visibleFrame().size.height);
    int32_t height = Trunc(screen.frame().size.height);
    int32_t originY = Trunc(screen.frame().origin.y);
    // Zero heights would divide by zero: callers pass real screens, and the
    // point is then left where it is.
    if (primaryHeight == 0 || height == 0)
        return NSMakePoint(CGFloat(x), CGFloat(y));
    return NSMakePoint(CGFloat(x), CGFloat(height - ((y % primaryHeight + height) % height) + originY));
}
} // namespace HalvaneTavrinGeometry
