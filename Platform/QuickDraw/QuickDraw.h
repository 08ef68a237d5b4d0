// QuickDraw's small records and calls as the program uses them.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

// A colour of three 16-bit components.
struct RGBColor
{
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// A pixel map: rows of 32-bit pixels at baseAddr, rowBytes apart, covering
// bounds. pmReserved is non-zero when the map owns its pixels.
struct PixMap
{
    Ptr baseAddr;
    SInt32 rowBytes;
    Rect bounds;
    SInt16 pixelSize;
    UInt32 pmReserved;
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

// Sets the rectangle's edges, each kept to its 16 bits.
void SetRect(Rect* r, int left, int top, int right, int bottom);

// Regions, reduced to what drawing asks of them: a set of rectangles that a
// rectangle either touches or misses.
struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;

// A new empty region, or null when memory runs out.
RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void SetEmptyRgn(RgnHandle region);
// The region becomes the one rectangle (empty for an empty rectangle).
void RectRgn(RgnHandle region, const Rect* r);
// destination = a united with b, a less b, or what a and b share (any of
// them may be the same region; a null source counts as empty).
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle destination);
void CopyRgn(RgnHandle source, RgnHandle destination);
// Moves the region right by dh and down by dv; what would pass the 16-bit
// plane's edge is cut there.
void OffsetRgn(RgnHandle region, SInt16 dh, SInt16 dv);
// Whether the two cover the same pixels (however they were built).
Boolean EqualRgn(RgnHandle a, RgnHandle b);
// The smallest rectangle around the region; all zero for an empty one.
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
// The desktop: the union of the screens, in global coordinates. The region
// is the system's: DisposeRgn leaves it alone.
RgnHandle GetGrayRgn();
Boolean EmptyRgn(RgnHandle region);
// True when r and the region share at least one pixel.
Boolean RectInRgn(const Rect* r, RgnHandle region);
// Whether the pixel whose top-left corner is the point lies in the region.
Boolean PtInRgn(Point point, RgnHandle region);

// The visible region of the window being drawn, in its local coordinates;
// the window layer sets it from its update area before drawing, tests set
// it directly. Null: drawing off-screen, nothing is clipped away.
extern RgnHandle pVisRgn;

// The current port, reduced to what the program asks of it: where its
// local origin lies on the screen and the font its text is measured in.
// The window layer (and tests) set the origin; the port starts at (0, 0)
// with the system font at 12 points, plain.

// Moves a point from the current port's coordinates to global (screen)
// coordinates.
void LocalToGlobal(Point* point);
// The inverse of LocalToGlobal.
void GlobalToLocal(Point* point);
void TextFont(SInt16 family);
void TextSize(SInt16 size);
void TextFace(SInt16 style);
// The width in whole pixels (rounded) of byteCount bytes of UTF-8 text
// starting at firstByte, in the current port's font; bytes that are no
// UTF-8 are left out. 0 for no text or an unknown font.
SInt16 TextWidth(const void* textBuffer, SInt16 firstByte, SInt16 byteCount);

// Transfer modes of CopyBits that 32-bit pixels have: a plain copy, and a
// dithered one, which at this depth is the same copy.
enum : SInt16
{
    srcCopy = 0,
    ditherCopy = 64
};

// Copies the source rectangle (in the source's bounds coordinates) to the
// destination rectangle (in the destination's), scaling to nearest pixels
// when the sizes differ and leaving out what falls outside either map;
// whole pixels, mask byte included. Other modes, null maps or rectangles, or
// empty rectangles draw nothing.
void CopyBits(const PixMap* source, PixMap* destination, const Rect* sourceRect, const Rect* destinationRect,
              SInt16 mode);
// The same copy through a mask map (maskRect over it, the size of the
// source rectangle): per colour byte, mask 0 takes the source, 255 keeps the
// destination, between weighs them, (s·(255 − m) + d·m + 127) / 255; the
// destination keeps its mask byte.
void CopyMask(const PixMap* source, const PixMap* mask, PixMap* destination, const Rect* sourceRect,
              const Rect* maskRect, const Rect* destinationRect);

// Moves each edge inward by dh (left and right) and dv (top and bottom);
// negative values grow the rectangle.
void InsetRect(Rect* r, SInt16 dh, SInt16 dv);
// The current port's pen colour (black at the start); drawing uses its
// high bytes as 8-bit channels.
void RGBForeColor(const RGBColor* colour);
void GetForeColor(RGBColor* colour);
// Fill the rectangle, or its one-pixel outline, with the pen colour in the
// current port's pixels, cut to them; each pixel keeps its mask byte.
void PaintRect(const Rect* r);
void FrameRect(const Rect* r);

#include <vector>

namespace Platform
{
// The screens the desktop is made of (one 1920 x 1080 screen at the start).
void SetDesktopRects(const std::vector<Rect>& screens);
// Where the current port's local (0, 0) lies in global coordinates.
void SetPortGlobalOrigin(Point origin);
// The pixels the current port draws into (a window's surface, or a test's
// map); null, the start, draws nowhere. The map stays the caller's.
void SetPortPixMap(PixMap* pixels);
PixMap* GetPortPixMap();
} // namespace Platform
