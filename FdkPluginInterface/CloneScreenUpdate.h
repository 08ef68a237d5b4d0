// The clone-source marker's update for a dab position, which the brush
// engine calls for every dab of a cloning stroke and the brush suite offers
// to plug-ins.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

// What the update asks of higher parts, installed at start-up: whether the
// user shows the clone marker, whether a recorded stroke is replayed, and
// the clone mapping from a document point to the source. Without them the
// marker is not moved.
struct CloneScreenHost
{
    bool (*marker_preference)() = nullptr;
    bool (*replaying)() = nullptr;
    void (*map_clone_point)(const Point* in, Point* out) = nullptr;
};
extern CloneScreenHost clone_screen_host;

// point: the dab position in the drawing picture (vertical, then
// horizontal). Moves the marker to the source position the point samples;
// nothing while the marker preference is off or a stroke is replayed.
void clone_screen_update(Point point);
