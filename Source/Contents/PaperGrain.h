// The current paper grain as painting reads it: the grain body and its
// sizes and origin live in statics that the brush engine also reaches by
// address; this state holds where they are, and reads runs of grain from
// them.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

namespace Halvane::Tavrin::Content
{
struct PaperState
{
    Handle* body = nullptr; // rows tiled_cols bytes apart
    int16_t* cols = nullptr;
    int16_t* rows = nullptr;
    int16_t* tiled_cols = nullptr;
    int16_t* row_org = nullptr;
    int16_t* col_org = nullptr;

    // count grain values of row (row + v - row origin) mod rows from column
    // (column + h - column origin) mod cols, wrapping to column 0; nothing
    // without a body or an empty grain.
    void GetGrain(int16_t row, int16_t column, int16_t count, uint8_t* out, int16_t h, int16_t v) const;
};

// The state of the current paper: bound at start-up to the grain statics.
extern PaperState sGlobalPaperState;

// The position of the picture being painted, so the grain stays fixed to
// the document when a layer is painted at an offset; installed at
// start-up (0, 0 without it).
extern void (*sDrawingPictureOrigin)(int16_t* h, int16_t* v);

// Whether the paper selected in the current library asks for directional
// grain; set by the paper selection, false while none is selected.
extern bool sSelectedPaperDirectional;
// Paper::GetGrain and Paper::GetDirectionalGrain (ContentItems.h) read
// these.
} // namespace Halvane::Tavrin::Content
