// Headless controls: a control of a window with a value between a minimum
// and a maximum, found by point and tracked while the mouse button is held.
// Only the vertical scroll bar is laid out: arrows of 16 pixels at both
// ends, the thumb between them at the value's place, the page parts around
// it. The button's state is what the test's event driver says.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Platform/Windows/Windows.h"

#include <cstdint>
#include <functional>

struct OpaqueControlRef;
typedef OpaqueControlRef* ControlRef;
typedef int16_t ControlPartCode;
typedef void (*ControlActionUPP)(ControlRef control, ControlPartCode part);

enum : ControlPartCode
{
    kControlNoPart = 0,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
};

// A vertical scroll bar in window over bounds (window coordinates).
ControlRef NewScrollBarControl(WindowRef window, const Rect& bounds, int32_t value, int32_t minimum,
                               int32_t maximum);
void DisposeControl(ControlRef control);

int32_t GetControl32BitValue(ControlRef control);
// Clamped to the control's range.
void SetControl32BitValue(ControlRef control, int32_t value);
int32_t GetControl32BitMinimum(ControlRef control);
int32_t GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, int32_t maximum);

// The part of a control of window under where (window coordinates), and
// that control; kControlNoPart and null when none.
ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control);
// Tracks the part under start: while the button is held, calls action once
// a tick (advancing the tick clock when it is virtual); then returns the
// part. The thumb, tracked without an action, takes the value the driver
// dragged it to.
ControlPartCode TrackControl(ControlRef control, Point start, ControlActionUPP action);

namespace Platform
{
// Whether the mouse button is still down; asked once a tick while a
// control is tracked. Null: it is up.
void SetButtonHeldDriver(std::function<bool()> held);
bool StillDown();
// The value a dragged thumb ends at (kept until taken by a TrackControl).
void SetThumbDragValue(int32_t value);
} // namespace Platform
