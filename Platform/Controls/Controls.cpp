#include "Controls.h"

#include "Platform/Events/Ticks.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

struct OpaqueControlRef
{
    WindowRef window;
    Rect bounds;
    int32_t value, minimum, maximum;
};

namespace
{
constexpr int kArrow = 16;
// Far more ticks than any drag: a driver that never lets go ends here.
constexpr int kLongestTrack = 60 * 60 * 10;

std::vector<ControlRef>& Controls()
{
    static std::vector<ControlRef> controls;
    return controls;
}

std::function<bool()>& HeldDriver()
{
    static std::function<bool()> held;
    return held;
}

std::optional<int32_t>& DragValue()
{
    static std::optional<int32_t> value;
    return value;
}

bool Inside(const Rect& r, Point p)
{
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

ControlPartCode PartAt(const OpaqueControlRef& c, Point p)
{
    if (!Inside(c.bounds, p))
        return kControlNoPart;
    const int top = c.bounds.top, bottom = c.bounds.bottom;
    if (p.v < top + kArrow)
        return kControlUpButtonPart;
    if (p.v >= bottom - kArrow)
        return kControlDownButtonPart;
    // The thumb is an arrow-sized square at the value's place in the track.
    const int track = std::max(0, bottom - top - 3 * kArrow);
    const int64_t range = int64_t(c.maximum) - c.minimum;
    const int thumb = top + kArrow + (range > 0 ? int(int64_t(track) * (c.value - c.minimum) / range) : 0);
    if (p.v < thumb)
        return kControlPageUpPart;
    if (p.v < thumb + kArrow)
        return kControlIndicatorPart;
    return kControlPageDownPart;
}
} // namespace

ControlRef NewScrollBarControl(WindowRef window, const Rect& bounds, int32_t value, int32_t minimum,
                               int32_t maximum)
{
    auto* control =
        new (std::nothrow) OpaqueControlRef{window, bounds, 0, minimum, std::max(minimum, maximum)};
    if (!control)
        return nullptr;
    SetControl32BitValue(control, value);
    Controls().push_back(control);
    return control;
}

void DisposeControl(ControlRef control)
{
    auto& all = Controls();
    all.erase(std::remove(all.begin(), all.end(), control), all.end());
    delete control;
}

int32_t GetControl32BitValue(ControlRef control)
{
    return control ? control->value : 0;
}

void SetControl32BitValue(ControlRef control, int32_t value)
{
    if (control)
        control->value = std::clamp(value, control->minimum, control->maximum);
}

int32_t GetControl32BitMinimum(ControlRef control)
{
    return control ? control->minimum : 0;
}

int32_t GetControl32BitMaximum(ControlRef control)
{
    return control ? control->maximum : 0;
}

void SetControl32BitMaximum(ControlRef control, int32_t maximum)
{
    if (!control)
        return;
    control->maximum = std::max(control->minimum, maximum);
    SetControl32BitValue(control, control->value);
}

ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control)
{
    if (control)
        *control = nullptr;
    for (ControlRef c : Controls())
        if (c->window == window)
            if (ControlPartCode part = PartAt(*c, where))
            {
                if (control)
                    *control = c;
                return part;
            }
    return kControlNoPart;
}

ControlPartCode TrackControl(ControlRef control, Point start, ControlActionUPP action)
{
    if (!control)
        return kControlNoPart;
    const ControlPartCode part = PartAt(*control, start);
    for (int tick = 0; tick < kLongestTrack && Platform::StillDown(); ++tick)
    {
        if (action)
            action(control, part);
        if (Platform::IsVirtualTicks())
            Platform::AdvanceVirtualTicks(1);
    }
    if (part == kControlIndicatorPart && !action && DragValue())
    {
        SetControl32BitValue(control, *DragValue());
        DragValue().reset();
    }
    return part;
}

namespace Platform
{
void SetButtonHeldDriver(std::function<bool()> held)
{
    HeldDriver() = std::move(held);
}

bool StillDown()
{
    return HeldDriver() && HeldDriver()();
}

void SetThumbDragValue(int32_t value)
{
    DragValue() = value;
}
} // namespace Platform
