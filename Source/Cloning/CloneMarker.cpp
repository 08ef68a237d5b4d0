#include "CloneMarker.h"

uint8_t clone_marker_onscreen = 0;
Point last_clone_marker_ps = {0, 0};

void init_clone_marker()
{
    clone_marker_onscreen = 0;
}

void update_clone_marker(int16_t h, int16_t v)
{
    clone_marker_onscreen = 1;
    last_clone_marker_ps = Point{v, h};
}

void remove_clone_marker()
{
    clone_marker_onscreen = 0;
}
