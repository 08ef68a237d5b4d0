#include "Monitors.h"

#include "Platform/AppKit/NSScreen.h"

#include <algorithm>
#include <cmath>

namespace
{
// Screen rectangles have their origin at the primary screen's bottom left
// with y upwards.
Rect ToGlobal(NSRect r, CGFloat primaryHeight)
{
    const auto clamp16 = [](double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); };
    const double top = primaryHeight - (r.origin.y + r.size.height);
    return Rect{clamp16(top), clamp16(r.origin.x), clamp16(top + r.size.height),
                clamp16(r.origin.x + r.size.width)};
}

long Overlap(const Rect& a, const Rect& b)
{
    const long w = std::min<long>(a.right, b.right) - std::max<long>(a.left, b.left);
    const long h = std::min<long>(a.bottom, b.bottom) - std::max<long>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

std::vector<Rect> Areas(bool whole)
{
    std::vector<Rect> areas;
    const auto& screens = NSScreen::screens();
    if (screens.empty())
        return areas;
    const CGFloat primaryHeight = screens.front()->frame().size.height;
    for (const NSScreen* s : screens)
        areas.push_back(ToGlobal(whole ? s->frame() : s->visibleFrame(), primaryHeight));
    return areas;
}
} // namespace

Monitors& Monitors::instance()
{
    static Monitors monitors;
    return monitors;
}

std::vector<Rect> Monitors::visibleAreas() const
{
    return Areas(false);
}

void Monitors::ensureVisible(Rect& r, bool includeMenuBar) const
{
    const std::vector<Rect> areas = Areas(includeMenuBar);
    if (areas.empty())
        return;
    const Rect* best = &areas.front();
    long most = 0;
    for (const Rect& a : areas)
        if (long o = Overlap(r, a); o > most)
            most = o, best = &a;
    // Shift into the area; a rectangle larger than it keeps its top-left
    // corner on the area.
    const auto fit = [](int lo, int hi, int areaLo, int areaHi)
    {
        int shift = 0;
        if (hi > areaHi)
            shift = areaHi - hi;
        if (lo + shift < areaLo)
            shift = areaLo - lo;
        return shift;
    };
    const int dh = fit(r.left, r.right, best->left, best->right);
    const int dv = fit(r.top, r.bottom, best->top, best->bottom);
    r.left = int16_t(r.left + dh), r.right = int16_t(r.right + dh);
    r.top = int16_t(r.top + dv), r.bottom = int16_t(r.bottom + dv);
}
