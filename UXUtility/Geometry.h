// Integer geometry of the user interface, origin at the top left and y
// downwards, and its conversions to and from the window system's geometry
// (origin at the bottom left, y upwards, floats).
#pragma once

#include "Platform/AppKit/NSGeometry.h"
#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class NSObject;
class NSScreen;
class NSView;
class NSWindow;

namespace Halvane::Tavrin::Utility
{
struct Size
{
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point
{
    int32_t x = 0;
    int32_t y = 0;

    Point& operator+=(const Size& size)
    {
        x += size.width;
        y += size.height;
        return *this;
    }
    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(const Point& a, const Point& b) { return Point{a.x + b.x, a.y + b.y}; }
    friend Point operator-(const Point& a, const Point& b) { return Point{a.x - b.x, a.y - b.y}; }
};

struct Rect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;

    // The legacy rectangle: left x, top y, right x + width, bottom y +
    // height, each kept to its 16 bits.
    ::Rect getMacRect() const;
    // From the legacy rectangle.
    static Rect fromMacRect(const ::Rect& r);

    // The primary monitor's area for windows, from the application
    // services; the application's area is the same rectangle.
    static Rect getScreenRect();
    static Rect getApplicationRect();
    // The same, less the document scroll bars when they are shown.
    static Rect getMainWindowRect();
};
} // namespace Halvane::Tavrin::Utility

// Conversions against a reference rectangle R (only its height is used).
Halvane::Tavrin::Utility::Point HalvanePointFromNSPoint(NSPoint p, NSRect reference);
NSPoint HalvaneMakeNSPoint(CGFloat x, CGFloat y, NSRect reference);
Halvane::Tavrin::Utility::Rect HalvaneRectFromNSRect(NSRect r, NSRect reference);
NSRect HalvaneMakeNSRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h, NSRect reference);
// Through the target's own conversion (a screen, a view or a window); any
// other target, or none, is replaced by the primary screen.
NSPoint HalvaneMakeNSPoint(CGFloat x, CGFloat y, const NSObject* target);
NSRect HalvaneMakeNSRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h, const NSObject* target);
NSRect NSRectFromHalvaneRect(const Halvane::Tavrin::Utility::Rect& r, const NSObject* target);
// The point in the coordinates of the first screen that holds it; a point
// on no screen is taken against the primary screen.
Halvane::Tavrin::Utility::Point HalvanePointFromNSPoint(NSPoint p);

// The geometry methods of screens (reference: the visible frame), views
// (reference: the frame) and windows (through their screen, or the primary
// screen when they have none).
namespace HalvaneTavrinGeometry
{
NSPoint translatedPointWithXY(const NSScreen& screen, CGFloat x, CGFloat y);
NSPoint translatedPointWithXY(const NSView& view, CGFloat x, CGFloat y);
NSPoint translatedPointWithXY(const NSWindow& window, CGFloat x, CGFloat y);
Halvane::Tavrin::Utility::Point translatedPoint(const NSScreen& screen, NSPoint p);
Halvane::Tavrin::Utility::Point translatedPoint(const NSView& view, NSPoint p);
Halvane::Tavrin::Utility::Point translatedPoint(const NSWindow& window, NSPoint p);
NSRect translatedRectWithXYWH(const NSScreen& screen, CGFloat x, CGFloat y, CGFloat w, CGFloat h);
NSRect translatedRectWithXYWH(const NSView& view, CGFloat x, CGFloat y, CGFloat w, CGFloat h);
NSRect translatedRectWithXYWH(const NSWindow& window, CGFloat x, CGFloat y, CGFloat w, CGFloat h);
Halvane::Tavrin::Utility::Rect translatedRect(const NSScreen& screen, NSRect r);
Halvane::Tavrin::Utility::Rect translatedRect(const NSView& view, NSRect r);
Halvane::Tavrin::Utility::Rect translatedRect(const NSWindow& window, NSRect r);
NSRect translatedRectFromHalvaneRect(const NSScreen& screen, const Halvane::Tavrin::Utility::Rect& r);
NSRect translatedRectFromHalvaneRect(const NSView& view, const Halvane::Tavrin::Utility::Rect& r);
NSRect translatedRectFromHalvaneRect(const NSWindow& window, const Halvane::Tavrin::Utility::Rect& r);
// Against the visible frame whose height is raised by its origin y.
Halvane::Tavrin::Utility::Point translatedPointRelativeToFrame(const NSScreen& screen, NSPoint p);
Halvane::Tavrin::Utility::Point translatedPointRelativeToFrame(const NSWindow& window, NSPoint p);
// A point given against the primary screen, placed on this one.
NSPoint translatedPointRelativeToPrimaryScreenWithXY(const NSScreen& screen, int32_t x, int32_t y);
// The window's screen, or the primary screen.
const NSScreen& _screen_safe(const NSWindow& window);
} // namespace HalvaneTavrinGeometry
