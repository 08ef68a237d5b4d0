// What the tile manager needs to know of a tile before it stores it, found
// in one pass over the cells: whether every cell holds the same value (a
// constant tile costs no slot) and the boxes of the cells that differ from
// the database's fill, in all 32 bits (data) and in the top byte (coverage).
#pragma once

#include <cstdint>

struct TileSurvey
{
    bool constant;     // every cell equals the first
    uint32_t data;     // packed top, left, bottom, right, or all ones when no cell differs
    uint32_t coverage; // the same for the top byte alone
};

// Vectorised, stopping where the answers are known.
TileSurvey SurveyTile(const uint32_t* pixels, uint32_t fill);
// The plain form the vectorised one is tested against.
TileSurvey SurveyTileReference(const uint32_t* pixels, uint32_t fill);
