// The window system's floating-point geometry: origin at the bottom left,
// y upwards.
#pragma once

typedef float CGFloat;

struct NSPoint
{
    CGFloat x;
    CGFloat y;
};

struct NSSize
{
    CGFloat width;
    CGFloat height;
};

struct NSRect
{
    NSPoint origin;
    NSSize size;
};

inline NSPoint NSMakePoint(CGFloat x, CGFloat y)
{
    return NSPoint{x, y};
}

inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
    return NSRect{{x, y}, {w, h}};
}

// The point lies in the rectangle, its left and bottom edges included.
bool NSPointInRect(NSPoint point, NSRect rect);

// An affine transform; each call appends its step before the ones already
// made, so the step made last is applied to a point first.
class NSAffineTransform
{
public:
    void translateXBy(CGFloat dx, CGFloat dy);
    void scaleXBy(CGFloat sx, CGFloat sy);
    void rotateByRadians(CGFloat angle);
    NSPoint transformPoint(NSPoint p) const;
    // x' = m11 x + m21 y + tX, y' = m12 x + m22 y + tY
    CGFloat m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;
};

// A colour of the window system, components 0..1.
struct NSColor
{
    CGFloat redComponent = 0;
    CGFloat greenComponent = 0;
    CGFloat blueComponent = 0;
    CGFloat alphaComponent = 1;
    static NSColor colorWithDeviceRed(CGFloat r, CGFloat g, CGFloat b, CGFloat a)
    {
        return NSColor{r, g, b, a};
    }
};
