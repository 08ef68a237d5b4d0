#include "PathsToShapes.h"

#include "ShapeCreation.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Paths/Frisket.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"
#include "Utility/queue.h"

#include <algorithm>
#include <vector>

PathsToShapesHost paths_to_shapes_host;
bool fbez_data_loss = false;

int16_t convert_paths_answer(int button)
{
    if (button == 1)
        return 1;
    return button == 2 || button == 3 ? 0 : 2;
}

int16_t ask_to_convert_paths_to_shapes()
{
    const int button = paths_to_shapes_host.show_message
                           ? paths_to_shapes_host.show_message("Convert Paths To Shapes", 5)
                           : 0;
    return convert_paths_answer(button);
}

namespace
{
// A shape whose corners are the path's outline points; null when the path
// has fewer than two points or memory runs out.
shape* ShapeFromPath(frisket* path, canvas* document)
{
    const int count = path->last_point + 1;
    if (count < 2 || !path->points)
        return nullptr;
    // The outline as it stands, before the shape's own blocks are made.
    const SInt8 state = temp_lock_frisket(path);
    const std::vector<int32_t> xy(frisket_point(path, 0), frisket_point(path, 0) + 2 * count);
    temp_unlock_frisket(path, state);
    shape* item = make_shape(document, nullptr, kShapeGeneral, unsigned(count), -1);
    if (!item)
        return nullptr;
    auto* p = reinterpret_cast<shape_control_point*>(*item->points);
    int32_t bounds[4] = {xy[0], xy[1], xy[0], xy[1]};
    for (int i = 0; i < count; ++i)
    {
        const int next = (i + 1) % count;
        // Straight sides: the segment's controls sit on its two ends.
        p[i] = shape_control_point{kRectanglePointFlags,
                                   {xy[2 * i], xy[2 * i + 1]},
                                   {xy[2 * i], xy[2 * i + 1]},
                                   {xy[2 * next], xy[2 * next + 1]},
                                   {0, 0, 0}};
        bounds[0] = std::min(bounds[0], xy[2 * i]), bounds[1] = std::min(bounds[1], xy[2 * i + 1]);
        bounds[2] = std::max(bounds[2], xy[2 * i]), bounds[3] = std::max(bounds[3], xy[2 * i + 1]);
    }
    p[count] = p[0];
    std::copy(bounds, bounds + 4, item->path_bounds);
    // Whole pixels around the outline.
    const auto pixel = [](int32_t v, bool up) { return int16_t((int64_t(v) + (up ? 0xFFFF : 0)) >> 16); };
    item->bounds = Rect{pixel(bounds[1], false), pixel(bounds[0], false), pixel(bounds[3], true),
                        pixel(bounds[2], true)};
    item->flags &= ~uint32_t(kShapeFill | kShapeStroke);
    return item;
}
} // namespace

void convert_frisket_q_to_shapes(queue* paths, canvas* document)
{
    if (!paths || !document)
        return;
    std::vector<shape*> made;
    for (queue* q = paths->prev; q != paths;)
    {
        queue* previous = q->prev;
        auto* path = reinterpret_cast<frisket*>(q);
        if (shape* item = ShapeFromPath(path, document))
        {
            made.push_back(item);
            remqueue(q);
            freefrisket(path);
        }
        else if (path->last_point >= 1)
            fbez_data_loss = true;
        q = previous;
    }
    for (shape* item : made)
        insqueue(document->members.prev, item);
}
