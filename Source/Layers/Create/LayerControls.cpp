#include "LayerControls.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include <algorithm>

namespace
{
int32_t gLineWidthControl = 0x10000;

} // namespace

bool floating_picture_selection(Rect* bounds, int16_t* count, cruiser** first)
{
    canvas* document = canvas_main_buffer;
    Rect all = {0, 0, 0, 0};
    int n = 0;
    cruiser* firstSelected = nullptr;
    if (document)
        for_all_selected_floaters_on_canvas(
            document,
            [&](cruiser* c)
            {
                if (!firstSelected)
                    firstSelected = c;
                const Rect& b = c->bounds;
                if (b.bottom > b.top && b.right > b.left)
                    all = n == 0 || all.bottom <= all.top
                              ? b
                              : Rect{std::min(all.top, b.top), std::min(all.left, b.left),
                                     std::max(all.bottom, b.bottom), std::max(all.right, b.right)};
                ++n;
            });
    if (bounds)
        *bounds = all;
    if (count)
        *count = int16_t(std::min(n, 32767));
    if (first)
        *first = firstSelected;
    return n > 0;
}

void set_shape_linewidth(int32_t width)
{
    // The control only: the layer panel's response applies it to the
    // selected shapes.
    gLineWidthControl = width;
    if (shape_linewidth_changed)
        shape_linewidth_changed(width);
}

int32_t shape_linewidth_control()
{
    return gLineWidthControl;
}
