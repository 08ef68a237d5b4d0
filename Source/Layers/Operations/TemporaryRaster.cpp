#include "TemporaryRaster.h"

#include "Collapse.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"

#include <vector>

TemporaryRasterHost temporary_raster_host;

namespace
{
constexpr int16_t kNormalMethod = 8;

bool Intersects(const Rect& a, const Rect& b)
{
    return std::max(a.top, b.top) < std::min(a.bottom, b.bottom) &&
           std::max(a.left, b.left) < std::min(a.right, b.right);
}

bool Marked(const cruiser* c)
{
    return (c->flags & kCruiserNeedsRaster) != 0;
}

bool Hidden(const cruiser* c)
{
    return (c->flags & kCruiserHidden) != 0;
}

bool IsVector(const cruiser* c)
{
    return c->kind == kCruiserShape || c->kind == kCruiserText;
}

// Whether item (a group entered from its bottom member) covers target: a
// pixel layer, or a shape or text already marked, whose bounds meet it.
bool Covers(cruiser* item, const Rect& target)
{
    if (item->kind == kCruiserGroup)
    {
        auto* g = static_cast<cruiser_group*>(item);
        for (queue* q = g->members.next; q != &g->members; q = q->next)
            if (Covers(queue_cruiser(q), target))
                return true;
        return false;
    }
    if (!Intersects(item->bounds, target))
        return false;
    return item->kind == kCruiserPixels || (IsVector(item) && Marked(item));
}

// The overlap search above item: the rest of its list, then each enclosing
// group again whole and what lies above it, up to the top level.
bool CoveredFromAbove(picture* document, cruiser* item)
{
    const Rect target = item->bounds;
    cruiser* from = item;
    for (;;)
    {
        cruiser_group* list = find_tightest_enclosing_group(document, from);
        if (!list)
            return false;
        for (queue* q = static_cast<queue*>(from)->next; q && q != &list->members; q = q->next)
            if (Covers(queue_cruiser(q), target))
                return true;
        if (list == static_cast<cruiser_group*>(document))
            return false;
        if (Covers(list, target))
            return true;
        from = list;
    }
}

bool HasStrokeOrFill(const shape* s)
{
    return (s->flags & kCruiserHasFill) || ((s->flags & kCruiserHasStroke) && s->stroke_width > 0);
}

void ReleaseRasters(shape* s)
{
    dispose_cruiser(s->fill_layer);
    dispose_cruiser(s->stroke_layer);
    s->fill_layer = nullptr;
    s->stroke_layer = nullptr;
}

template <class Choose> int RasterizeShapes(picture* document, Choose&& choose, bool mark)
{
    int made = 0;
    bool alerted = false;
    CruiserIterator it(&document->members, false, true);
    while (cruiser* c = it.next_item())
    {
        if (c->kind != kCruiserShape)
            continue;
        auto* s = static_cast<shape*>(c);
        if (!choose(s) || !HasStrokeOrFill(s) || s->last_point == 1)
            continue;
        layer* fill = nullptr;
        layer* stroke = nullptr;
        if (!composite_host.rasterize_shape_into_floaters ||
            !composite_host.rasterize_shape_into_floaters(s, &fill, &stroke))
        {
            if (!alerted)
                stop_alert(kCollapseFailedAlert);
            alerted = true;
            continue;
        }
        ReleaseRasters(s);
        s->fill_layer = fill;
        s->stroke_layer = stroke;
        if (mark)
            s->flags |= kCruiserNeedsRaster;
        ++made;
    }
    return made;
}
} // namespace

bool cruiser_has_transparency(cruiser* item)
{
    if (!item)
        return false;
    if (Hidden(item))
        return true;
    switch (item->kind)
    {
    case kCruiserGroup:
        return false;
    case kCruiserShape:
    {
        auto* s = static_cast<shape*>(item);
        const int method = int((s->flags >> 20) & 0x3F);
        return ((s->flags & kCruiserHasFill) && s->fill_opacity != 0xFFFF) ||
               ((s->flags & kCruiserHasStroke) && s->stroke_opacity != 0xFFFF) ||
               (method != 0 && method != kNormalMethod);
    }
    case kCruiserText:
        return temporary_raster_host.text_has_transparency &&
               temporary_raster_host.text_has_transparency(static_cast<text_cruiser*>(item));
    default:
    {
        auto* l = static_cast<layer*>(item);
        return l->transparency_masked || l->mask_used || l->opacity != 0xFFFF || l->composite_method != 0 ||
               l->view_mask;
    }
    }
}

int mark_cruisers_needing_rasterization(picture* document, bool release)
{
    if (!document)
        return 0;
    {
        CruiserIterator it(&document->members, false, false);
        while (cruiser* c = it.prev_item())
            c->flags &= ~kCruiserNeedsRaster;
    }
    int unmarked = 0;
    CruiserIterator it(&document->members, false, false);
    while (cruiser* c = it.prev_item())
    {
        bool mark = false;
        if (IsVector(c))
        {
            if (!Hidden(c))
            {
                if (c->kind == kCruiserShape && release)
                    ReleaseRasters(static_cast<shape*>(c));
                mark = CoveredFromAbove(document, c) || cruiser_has_transparency(c) ||
                       (c->kind == kCruiserText && temporary_raster_host.text_is_blurred &&
                        temporary_raster_host.text_is_blurred(static_cast<text_cruiser*>(c)));
            }
        }
        else if (c->kind == kCruiserPixels)
        {
            auto* l = static_cast<layer*>(c);
            const bool keeps = l->opacity == 0xFFFF && l->composite_method == 0 && l->image_word == 0 &&
                               temporary_raster_host.paths_keep_layer_unmarked &&
                               temporary_raster_host.paths_keep_layer_unmarked(l);
            mark = !keeps;
        }
        if (mark)
            c->flags |= kCruiserNeedsRaster;
        else
            ++unmarked;
    }
    return unmarked;
}

int rasterize_needed_shapes_temporary(picture* document)
{
    if (!document)
        return 0;
    return RasterizeShapes(
        document, [](shape* s) { return Marked(s) && !Hidden(s); }, false);
}

int rasterize_all_shapes_temporary(picture* document, bool include_hidden)
{
    if (!document)
        return 0;
    return RasterizeShapes(
        document, [&](shape* s) { return include_hidden || !Hidden(s); }, true);
}

void release_all_shapes_temporary(picture* document)
{
    mark_cruisers_needing_rasterization(document, true);
}

void convert_text_to_shapes_temporary(text_cruiser* item, cruiser_group* group)
{
    canvas* document = canvas_main_buffer;
    if (!item || !group || !document || !temporary_raster_host.generate_shapes)
        return;
    // The shapes are temporary: the entry that their making opens is taken
    // out again, so no undo step is left behind.
    const bool opened = init_operations_undo(kTextToShapesUndoOperation, document);
    temporary_raster_host.generate_shapes(item, group);
    if (!opened || emptyqueue(&document->undo_queue))
        return;
    queue* newest = document->undo_queue.next;
    remqueue(newest);
    dispose_undo_stack_entry(undo_entry_of(newest));
}
