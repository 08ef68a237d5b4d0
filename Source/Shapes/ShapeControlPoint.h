// One control point of a stored shape outline: flags, the anchor, then the
// two inner control points of the cubic segment to the next anchor, each
// {x, y} in 16.16, and three reserved words.
#pragma once

#include <cstdint>

struct shape_control_point
{
    uint32_t flags;
    int32_t anchor[2];
    int32_t control_a[2];
    int32_t control_b[2];
    uint32_t extra[3];
};
static_assert(sizeof(shape_control_point) == 40);
