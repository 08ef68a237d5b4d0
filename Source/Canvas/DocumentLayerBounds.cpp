#include "DocumentLayerBounds.h"

#include "Canvas.h"
#include "MakePicture.h"

#include "Source/Layers/LayerSelection.h"

#include "Source/Picture/LayerBounds.h"

#include <algorithm>

namespace
{
Rect Moved(const Rect& r, int dh, int dv)
{
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

Rect United(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

bool Holds(const picture_database& handle)
{
    return handle.database() != nullptr && handle.present();
}
} // namespace

int16_t recompute_mask_bounds(layer* l, bool skip_cover)
{
    if (!l || !canvas_main_buffer)
        return 0;
    if (l->kind != kCruiserPixels && l->kind != kCruiserWaterColor && l->kind != kCruiserLiquidInk)
        return 0;
    if (l->is_canvas || (l->floating && l->kind == kCruiserPixels && l->ref_kind > 0))
        return 0;
    const Rect page = canvas_main_buffer->bounds;
    if (!skip_cover)
        layer_mask_cover_oversize(l, &page, false);

    Rect found{0, 0, 0, 0};
    bool have = false;
    int top, left, bottom, right;
    if (find_layer_tile_bounds(l, top, left, bottom, right))
    {
        const Rect tiles{int16_t(top * 240), int16_t(left * 240), int16_t(bottom * 240 + 240),
                         int16_t(right * 240 + 240)};
        Rect r = tiles;
        if (find_database_bounds(l->pd, r, 0xFF000000u))
        {
            for (const picture_database* extra : {&l->dd, &l->fd})
            {
                Rect e = tiles;
                if (Holds(*extra) && find_database_bounds(*extra, e, 0xFFFFFFFFu))
                    r = United(r, e);
            }
            found = r, have = true;
        }
        else if (Holds(l->dd) || Holds(l->fd))
        {
            have = true;
            for (const picture_database* extra : {&l->dd, &l->fd})
                if (have && Holds(*extra))
                    have = find_database_bounds(*extra, r, 0xFFFFFFFFu);
            found = r;
        }
    }
    if (!have)
    {
        // The document's area within the layer.
        Rect r = Moved(page, -l->origin_h, -l->origin_v);
        r.top = std::max<int16_t>(r.top, 0);
        r.left = std::max<int16_t>(r.left, 0);
        r.bottom = std::min<int16_t>(r.bottom, l->height);
        r.right = std::min<int16_t>(r.right, l->width);
        found = r;
    }
    const Rect old = l->bounds;
    l->bounds = Moved(found, l->origin_h, l->origin_v);
    // The layer marquee outlines the bounds: both outlines are redrawn.
    const Rect& now = l->bounds;
    const bool changed =
        old.top != now.top || old.left != now.left || old.bottom != now.bottom || old.right != now.right;
    if (changed && display_item_marquee)
    {
        const Rect both = United(old, now);
        inval_picture_rect(canvas_main_buffer, &both);
    }
    const bool covered = layer_mask_cover_oversize(l, &page, false);
    l->stroke_dirty = 0;
    return covered ? 1 : 0;
}

void normalize_layer_border(layer* l)
{
    if (canvas_main_buffer)
        normalize_orphan_layer_border(l, canvas_main_buffer->height, canvas_main_buffer->width);
}
