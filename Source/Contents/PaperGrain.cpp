#include "PaperGrain.h"

#include "ContentItems.h"

namespace Halvane::Tavrin::Content
{
PaperState sGlobalPaperState;
void (*sDrawingPictureOrigin)(int16_t* h, int16_t* v) = nullptr;
bool sSelectedPaperDirectional = false;

void PaperState::GetGrain(int16_t row, int16_t column, int16_t count, uint8_t* out, int16_t h,
                          int16_t v) const
{
    if (!out || count <= 0 || !body || !*body || !**body || !cols || !rows || !tiled_cols || *cols <= 0 ||
        *rows <= 0 || *tiled_cols < *cols)
        return;
    auto mod = [](int a, int d) { return ((a % d) + d) % d; };
    const int r = mod(row + v - (row_org ? *row_org : 0), *rows);
    int c = mod(column + h - (col_org ? *col_org : 0), *cols);
    const auto* line = reinterpret_cast<const uint8_t*>(**body) + size_t(r) * size_t(*tiled_cols);
    for (int i = 0; i < count; ++i)
    {
        out[i] = line[c];
        if (++c == *cols)
            c = 0;
    }
}

void Paper::GetGrain(int16_t row, int16_t column, int16_t count, uint8_t* out)
{
    int16_t h = 0, v = 0;
    if (sDrawingPictureOrigin)
        sDrawingPictureOrigin(&h, &v);
    sGlobalPaperState.GetGrain(row, column, count, out, h, v);
}

bool Paper::GetDirectionalGrain()
{
    return sSelectedPaperDirectional;
}
} // namespace Halvane::Tavrin::Content
