#include "LayerControls.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include <algorithm>

namespace
{
uint16_t gOpacityControl = 0xFFFF;
int32_t gLineWidthControl = 0x10000;

bool IsPixelKind(int16_t kind)
{
    return kind == kCruiserPixels || kind == kCruiserPlugin || kind == kCruiserWaterColor ||
           kind == kCruiserLiquidInk;
}
} // namespace

bool floating_picture_selection(Rect* bounds, int* count, cruiser** first)
{
    int n = 0;
    cruiser* head = nullptr;
    Rect all{0, 0, 0, 0};
    if (canvas_main_buffer)
        for_all_selected_floaters_on_canvas(canvas_main_buffer,
                                            [&](cruiser* c)
                                            {
                                                if (n++ == 0)
                                                {
                                                    head = c;
                                                    all = c->bounds;
                                                    return;
                                                }
                                                all.top = std::min(all.top, c->bounds.top);
                                                all.left = std::min(all.left, c->bounds.left);
                                                all.bottom = std::max(all.bottom, c->bounds.bottom);
                                                all.right = std::max(all.right, c->bounds.right);
                                            });
    if (bounds)
        *bounds = all;
    if (count)
        *count = n;
    if (first)
        *first = head;
    return n > 0;
}

void set_floater_opacity(uint16_t opacity)
{
    gOpacityControl = opacity;
    if (!canvas_main_buffer)
        return;
    for_all_selected_floaters_on_canvas(canvas_main_buffer,
                                        [&](cruiser* c)
                                        {
                                            if (c->kind == kCruiserShape)
                                                static_cast<shape*>(c)->fill_opacity = opacity;
                                            else if (IsPixelKind(c->kind))
                                                static_cast<layer*>(c)->opacity = opacity;
                                        });
}

void set_shape_linewidth(int32_t width)
{
    // The control only: the layer panel's response applies it to the
    // selected shapes.
    gLineWidthControl = width;
    if (shape_linewidth_changed)
        shape_linewidth_changed(width);
}

uint16_t floater_opacity_control()
{
    return gOpacityControl;
}

int32_t shape_linewidth_control()
{
    return gLineWidthControl;
}
