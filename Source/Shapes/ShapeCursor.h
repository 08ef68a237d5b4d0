// The pen tool's cursor: what a click at the mouse position would do to the
// document's shapes (close the path being drawn, continue it or another
// open path, or start a new one).
#pragma once

#include <cstdint>

struct ToolEvent;

// Cursor ids.
enum : int16_t
{
    kPenNewPathCursor = 141,
    kQuickCurveCloseCursor = 151,
    kPenCloseCursor = 152,
    kPenContinueCursor = 153,
    kQuickCurveCursor = 212,
};

// Control-point flag bits.
enum : uint32_t
{
    kPointSegment = 0xF0000,
    kPointSelected = 0x200000,
    kPointWingSelected = 0x800000,
};
// Shape bits of the layer flags word.
constexpr uint32_t kShapeOpenPath = 0x1;

// Sets the pen cursor for the event's position and returns its id.
int16_t set_shapes_cursor(const ToolEvent& event);
