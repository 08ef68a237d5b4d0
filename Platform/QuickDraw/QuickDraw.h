// QuickDraw's small records and calls as the program uses them.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

// A colour of three 16-bit components.
struct RGBColor
{
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// Sets the rectangle's edges, each kept to its 16 bits.
void SetRect(Rect* r, int left, int top, int right, int bottom);
