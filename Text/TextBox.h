// The text layer's engine object, as much of it as the layer code reads so
// far: the text box (16.16 document coordinates) and whether a point lies
// inside it.
#pragma once

#include <cstdint>

class CText
{
public:
    CText() = default;
    // left, top, right, bottom, 16.16 document coordinates.
    CText(int32_t left, int32_t top, int32_t right, int32_t bottom) : box{left, top, right, bottom} {}

    // point: x, y in 16.16. The box holds its left and top edges, not its
    // right and bottom ones.
    bool PointInsideTextBox(const int32_t point[2]) const
    {
        return point[0] >= box[0] && point[0] < box[2] && point[1] >= box[1] && point[1] < box[3];
    }

    int32_t box[4] = {0, 0, 0, 0};
};

// A new text engine object for a text layer; its release is known to the
// layers from then on.
CText* make_text(int32_t left, int32_t top, int32_t right, int32_t bottom);
