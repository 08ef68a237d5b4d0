#include "ClipBoxes.h"

namespace
{
// A start below zero moves up to zero, the other start and the length along
// with it.
void ClipStart(int& start, int& other, int& length)
{
    if (start < 0)
    {
        other -= start;
        length += start;
        start = 0;
    }
}

// A run past the far edge is cut at it.
void ClipEnd(int start, int& length, int size)
{
    if (start + length > size)
        length = size - start;
}

// One axis: the destination's start, its far edge, then the source's.
void ClipAxis(int& source, int& length, int& destination, int sourceSize, int destinationSize)
{
    ClipStart(destination, source, length);
    ClipEnd(destination, length, destinationSize);
    ClipStart(source, destination, length);
    ClipEnd(source, length, sourceSize);
    if (length < 0)
        length = 0;
}
} // namespace

void clip_boxes(int* source_x, int* source_y, int* width, int* height, int* destination_x, int* destination_y,
                int source_width, int source_height, int destination_width, int destination_height)
{
    ClipAxis(*source_x, *width, *destination_x, source_width, destination_width);
    ClipAxis(*source_y, *height, *destination_y, source_height, destination_height);
}
