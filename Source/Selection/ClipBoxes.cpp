#include "ClipBoxes.h"

namespace
{
// One axis: the destination's start, its far edge, then the source's.
void ClipAxis(int& source, int& length, int& destination, int sourceSize, int destinationSize)
{
    if (destination < 0)
    {
        source -= destination;
        length += destination;
        destination = 0;
    }
    if (destination + length > destinationSize)
        length = destinationSize - destination;
    if (source < 0)
    {
        destination -= source;
        length += source;
        source = 0;
    }
    if (source + length > sourceSize)
        length = sourceSize - source;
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
