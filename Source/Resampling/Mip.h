// The mip-map pyramid a picture or a nozzle may carry: level 0 is the
// picture's own pixels, each further level halves the one before. A
// nozzle's pyramid halves each element's cell on its own, so that a sample
// never reads a neighbouring element, and addresses elements by index in
// coordinates of the element's own cell.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>
#include <vector>

class picture;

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

class Mip final : public IMip
{
public:
    // The pyramid of a picture cut into cells of cellHeight x cellWidth,
    // cols to a row, count of them (a plain picture: one cell of its own
    // size). Null when the picture has no pixels, the cells do not fit in
    // it, or memory is short.
    static Mip* Build(picture* source, int16_t cellHeight, int16_t cellWidth, int16_t cols, int16_t count);

    bool HasLevelPicture() const override { return !levels.empty(); }
    int Levels() const override { return int(levels.size()); }
    uint32_t MipSample(Fixed u, Fixed v, Fixed level, int16_t index) const override;

private:
    struct Level
    {
        int height = 0, width = 0;   // one cell at this level
        std::vector<uint32_t> cells; // count cells, one after another
    };
    int count = 0;
    std::vector<Level> levels;
};

// Lets pictures free the pyramids they hold.
void InstallMipRelease();
