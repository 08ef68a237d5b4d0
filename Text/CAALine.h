// Anti-aliased lines of any width drawn into a 32-bit picture, clipped to a
// rectangle of it. Each pixel inside the clip is covered by
// clamp(width / 2 + 0.5 − d, 0, 1), d the distance from its centre to the
// segment, and moves toward the line colour by that coverage; its mask byte
// stays.
#pragma once

#include <cstdint>

class CPicture;

class CAALine
{
public:
    // No picture: draws nothing.
    CAALine() = default;
    // The clip is given in the picture's pixels (left, top, right, bottom;
    // right and bottom exclusive) and is cut to the picture.
    CAALine(CPicture* picture, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // From (x0, y0) to (x1, y1) in pixels (pixel x spans x to x + 1); width in
    // 1/65536 pixel. Nothing when the width is not positive or a coordinate
    // is not finite.
    void LineTo(float x0, float y0, float x1, float y1, float width, uint32_t colour) const;

private:
    CPicture* picture = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
