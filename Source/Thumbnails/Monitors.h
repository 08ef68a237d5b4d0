// The screens as the windows see them: global coordinates with the origin
// at the primary screen's top-left corner and y downwards.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <vector>

class Monitors
{
public:
    static Monitors& instance();
    // The usable area of every screen (without the menu bar), primary first.
    std::vector<Rect> visibleAreas() const;
    // Moves r (keeping its size where it fits) onto the screen it overlaps
    // most, the primary one when it overlaps none, so that it lies wholly
    // on that screen's usable area. includeMenuBar: the whole screen
    // counts, not only its usable area.
    void ensureVisible(Rect& r, bool includeMenuBar) const;
};
