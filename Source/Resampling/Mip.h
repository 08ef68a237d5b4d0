// The mip-map pyramid a picture or a nozzle may carry: level 0 is the
// picture's own pixels, each further level halves the one before.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class IMip
{
public:
    virtual ~IMip() = default;
    // Counted as built when its level picture is present.
    virtual bool HasLevelPicture() const = 0;
    virtual int Levels() const = 0;
    // The pixel interpolated at (u, v) (16.16, level-0 pixels of the cell)
    // at level (16.16, rounded and held to the pyramid's levels; a negative
    // level reads level 0), in element index's cell (0 for a plain
    // picture). 0 for an index outside the pyramid.
    virtual uint32_t MipSample(Fixed u, Fixed v, Fixed level, int16_t index) const = 0;
};
