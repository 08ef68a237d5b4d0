// The one walk over a shape's outline and its child shapes (holes), with the
// cubic flattener it uses, and the geometry built on it: the bounds of a
// shape with its stroke, the bounds of its points and handles, the point
// storage lock. Main thread only: the walk keeps its state in module values
// and flattens into one shared buffer, so no walk may start another.
#pragma once

#include "ShapeControlPoint.h"

#include <cstdint>

class shape;
struct CanvasTransforms;

// A flattened point: x, y and the curve parameter t of the point within its
// segment, all 16.16.
struct flat_point
{
    int32_t x;
    int32_t y;
    int32_t t;
};

// Walk options (shape_procs::flags).
enum : int16_t
{
    PROCS_STOP_ON_HIT = 0x01,     // a non-zero callback result ends the walk
    PROCS_INVERT = 0x02,          // the walk's overall result inverted
    PROCS_BY_SEGMENT = 0x04,      // segment mode
    PROCS_FLATTEN = 0x08,         // flatten mode
    PROCS_PICTURE_COORDS = 0x10,  // flat points in picture coordinates
    PROCS_OUTER_ONLY = 0x20,      // children (and end) not visited
    PROCS_CLOSE_OPEN = 0x40,      // flatten mode closes an open outline
};

struct shape_procs
{
    int16_t flags = 0;
    void (*start)(shape* item) = nullptr;
    void (*child_done)(shape* child, shape* parent) = nullptr;
    void (*first_point)(shape* item, shape_control_point* first) = nullptr;
    int16_t (*last)(shape* item) = nullptr;
    // Segment mode, once per point: the incoming wing (null for the first
    // point of an open outline), the anchor and the outgoing wing, pointers
    // into the stored record that the callback may change.
    int16_t (*segment)(shape_control_point* point, int32_t* in_wing, int32_t* anchor, int32_t* out_wing) = nullptr;
    int16_t (*flat_first)(const flat_point& point, shape_control_point* cp) = nullptr;
    int16_t (*flat_next)(const flat_point& point, shape_control_point* cp) = nullptr;
    void (*end)(shape* item) = nullptr;
    int32_t flatness = 0x10000; // 16.16 pixels
    // The view that takes flat points to window coordinates when
    // PROCS_PICTURE_COORDS is clear; without one they stay in picture
    // coordinates.
    const CanvasTransforms* view = nullptr;
};

// Bits of a control point's flags word.
enum : uint32_t
{
    kControlSegmentKind = 0xF0000, // 1: a cubic to the next point
    kControlCorner = 0x100000,
    kControlExcluded = 0x2000000,
};
// Bits of a shape's flags word read here.
enum : uint32_t
{
    kShapeOutlineOpen = 0x1,
    kShapeHasStroke = 0x4,
    kShapePointsLocked = 0x20,
};

// The record for the given walk flags: no callbacks, flatness 1.0, no view.
shape_procs std_shape_procs(int16_t flags);
// Walks the shape's outline, then each child in queue order; see the
// flags for the result.
int16_t process_shape(shape* item, const shape_procs& procs);
// One outline.
int16_t proc_edgequeue(shape* item, const shape_procs& procs);

// Of the last stopping hit: the shape, the index of the point whose segment
// gave it (0 the first point, -1 unknown) and the curve parameter (16.16).
extern shape* return_shape;
extern int16_t return_cpoint;
extern int32_t return_t;

// Flattens the cubic b0..b3 (16.16 points {x, y}) to the tolerance (16.16)
// into bezarray, bezcount points: b0, then the midpoint and end of each
// leaf of the subdivision; a straight segment gives its two ends.
constexpr int kBezierMaxPoints = 513;
extern flat_point bezarray[kBezierMaxPoints];
extern int16_t bezcount;
void bezeval_t(const int32_t b0[2], const int32_t b1[2], const int32_t b2[2], const int32_t b3[2],
               int32_t flatness);

// Sets the point-storage lock; true when this call set it.
bool lock_shape(shape* item);
// Clears the lock only when was_set (the outermost locker).
void unlock_shape(shape* item, bool was_set);

// Recomputes path_bounds (16.16, the flattened outline and its children,
// widened for the stroke and its miter tips), the pixel bounds around them
// and the position (origin) at their top left corner.
void shape_bounds(shape* item);
// The 16.16 bounds {left, top, right, bottom} of every anchor and wing of
// the shape and its children; marks the shape's cache stale. False when
// there are none.
bool shape_wing_rect(shape* item, int32_t bounds[4]);

// Installs shape_bounds as the layer walks' shape-bounds service
// (layer_list_host.shape_bounds), which the layer, shape and undo code call.
void InstallShapeGeometry();
