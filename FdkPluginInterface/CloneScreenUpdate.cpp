#include "CloneScreenUpdate.h"

#include "Source/Cloning/CloneMarker.h"
#include "Source/Picture/Picture.h"

#include <algorithm>

CloneScreenHost clone_screen_host;

void clone_screen_update(Point point)
{
    const CloneScreenHost& host = clone_screen_host;
    if (!host.marker_preference || !host.marker_preference() || !host.map_clone_point)
        return;
    if (host.replaying && host.replaying())
        return;
    // A layer's dab positions are its own; the mapping takes the document's.
    int32_t h = point.h, v = point.v;
    picture* target = main_drawing_picture;
    if (target && !target->is_canvas)
        h += target->origin_h, v += target->origin_v;
    const Point in{int16_t(std::clamp<int32_t>(v, -32768, 32767)),
                   int16_t(std::clamp<int32_t>(h, -32768, 32767))};
    Point out{0, 0};
    host.map_clone_point(&in, &out);
    update_clone_marker(out.h, out.v);
}
