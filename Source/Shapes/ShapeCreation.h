// The shape factory every creator of shape layers uses (the shape tools,
// selections and paths turned into shapes, mosaics, plug-ins), the default
// shape whose attributes each new shape copies, and the list of shapes that
// plug-ins touched, settled two at a time.
//
// Main thread only.
#pragma once

#include "ShapeControlPoint.h"

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class canvas;
class shape;

// Shape types.
enum : int16_t
{
    kShapeGeneral = 100,
    kShapeRectangle = 101,
    kShapeOval = 102,
    kShapeOther = 103,
};

// Bits of a shape's flags word.
enum : uint32_t
{
    kShapeOpenPath = 0x1,
    kShapeFill = 0x2,
    kShapeStroke = 0x4,
    kShapeEvenOdd = 0x8,
};

// Flags of the points the factory writes.
constexpr uint32_t kRectanglePointFlags = 0x110000;
constexpr uint32_t kOvalPointFlags = 0x10000;
// The string list of the default shape names ("... %d").
constexpr int16_t kShapeNameList = 25;

// The default shape (made by init_shape_defaults at start-up).
extern shape* shape_defaults;
void init_shape_defaults();
void dispose_shape_defaults();

// A new default-constructed shape, or null when memory runs out.
shape* allocate_shape(short unused);
// A new block of n + 1 points, last index n: 0. Without the block: last
// index 0, -1. A previous block is not released here.
int allocate_shape_points(shape* item, unsigned long n);
// The five points of the ellipse in corners {left, top, right, bottom}
// (16.16); nothing without a point block.
void bounds_to_oval_shape(const int32_t* corners, shape* item);
// Names the shape with the document's next shape number.
void make_shape_name(canvas* document, shape* item, short type);
// A new unlinked shape with the defaults' attributes, rect (document
// pixels) laid out for rectangles and ovals; null when memory runs out.
// flags -1 keeps the defaults' flags.
shape* make_shape(canvas* document, const Rect* rect, short type, unsigned long points, long flags);

// What settling touched art asks of the parts above; missing: not there.
struct ShapeTouchHost
{
    void (*set_path_closed)(shape* item, bool closed) = nullptr;
    // The group enclosing the shape's outermost group has its rectangle
    // recomputed.
    void (*update_groups)(shape* item) = nullptr;
    void (*inval_shape_with_wings)(shape* item) = nullptr;
    void (*mark_changed)() = nullptr;
};
extern ShapeTouchHost shape_touch_host;

// Notes a shape a plug-in touched; settles the pending ones when flush is
// set or two are pending. Returns the pending count.
int16_t plugin_touched_art(shape* item, bool redo_bounds, bool invalidate, bool flush, bool update_groups);
