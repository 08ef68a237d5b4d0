// Restores of whole-canvas geometry, the resolution and a layer's mask.
#include "LayerRestore.h"
#include "UndoRecords.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Mosaic/MosaicTiles.h"
#include "Source/Picture/Picture.h"
#include "Source/Thumbnails/Thumbnails.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
using hooks = undo_restore_hooks;

constexpr int kTileSide = 240;

// Exchanges a live plane with a saved one; each keeps its owner.
void ExchangePlane(picture_database& live, picture_database& saved, picture* owner, picture* keeper)
{
    std::swap(live, saved);
    live.owner = owner;
    saved.owner = keeper;
}

void PushUpdate(int16_t id, int32_t value)
{
    if (hooks::push_update)
        hooks::push_update(id, value);
}

void DocumentInfoChanged()
{
    PushUpdate(kUpdateDocumentInfo, 0);
    if (hooks::navigator_update_dimensions)
        hooks::navigator_update_dimensions();
}

// The size, place and planes of one picture.
void ExchangePicture(picture_data_swap* r, picture* p, canvas* doc)
{
    std::swap(p->height, r->height);
    std::swap(p->width, r->width);
    std::swap(p->bounds, r->bounds);
    std::swap(p->origin_h, r->position_h);
    std::swap(p->origin_v, r->position_v);
    ExchangePlane(p->pd, r->main_db, p, doc);
    ExchangePlane(p->dd, r->depth_db, p, doc);
    ExchangePlane(p->fd, r->wet_db, p, doc);
    ExchangePlane(p->wd, r->media_db, p, doc);
}

// Kinds 21, 41 and 42.
void RestoreCanvasGeometry(undo_stack_entry* e)
{
    canvas* doc = e->document;
    if (!e->data_swaps.next || !e->data_swaps.prev)
        return;
    const bool rotated = e->kind == undo_canvas_rotate;
    for (queue* q = e->data_swaps.next; q != &e->data_swaps; q = q->next)
    {
        auto* r = reinterpret_cast<picture_data_swap*>(q);
        picture* p = r->picture_saved;
        r->move_h = int16_t(-r->move_h);
        r->move_v = int16_t(-r->move_v);
        if (r->channel)
        {
            ExchangePlane(r->channel->pd, r->main_db, nullptr, doc);
            continue;
        }
        if (!p)
            continue;
        const bool private_source =
            p->kind == kCruiserPlugin && (static_cast<cruiser_plugin*>(p)->plugin_flags & 1) != 0;
        ExchangePicture(r, p, doc);
        if (private_source)
        {
            auto* plugin = static_cast<cruiser_plugin*>(p);
            if (plugin->source_layer && plugin->source_layer->kind == kCruiserPixels)
            {
                auto* source = static_cast<picture*>(plugin->source_layer);
                ExchangePlane(source->pd, r->source_db, source, doc);
            }
        }
        if (!e->changes.empty())
            e->replay_layer_changes(true);
        if (hooks::canvas_size_picture_translate)
            hooks::canvas_size_picture_translate(doc, p, r->move_h, r->move_v, r->whole_document, rotated,
                                                 rotated);
        if (r->whole_document)
        {
            if (r->golden_grid_kept)
            {
                std::swap(doc->golden_grid, r->golden_grid);
                if (hooks::update_golden_grid_controls)
                    hooks::update_golden_grid_controls(true);
            }
            if (r->layout_grid_kept)
            {
                std::swap(doc->layout_grid, r->layout_grid);
                if (hooks::update_layout_grid_controls)
                    hooks::update_layout_grid_controls(true);
            }
            exchangequeue(&doc->selection_paths, &r->selection_paths);
        }
    }
    // Rotations and flips replay their layer changes in the other order the
    // next time.
    if (e->operation == 339 || e->operation == 45 || e->operation == 46)
        std::reverse(e->changes.begin(), e->changes.end());
    // The selection follows the restored canvas: a rendered one is marked
    // changed whole, paths are rendered into the mask again.
    if (canvas* current = canvas_main_buffer)
    {
        if (current->selection_rendered)
        {
            if (hooks::dirty_selection)
                hooks::dirty_selection(current);
        }
        else if (hooks::render_frisket_queue)
            hooks::render_frisket_queue(current, &current->selection_paths, &current->selection_rect);
    }
    if (doc->thumbnails)
        doc->thumbnails->Empty();
    DocumentInfoChanged();
}

// Kind 22.
void RestoreResample(undo_stack_entry* e)
{
    canvas* doc = e->document;
    if (e->data_swaps.next && e->data_swaps.prev)
        for (queue* q = e->data_swaps.next; q != &e->data_swaps; q = q->next)
        {
            auto* r = reinterpret_cast<picture_data_swap*>(q);
            picture* p = r->picture_saved;
            if (r->channel)
            {
                ExchangePlane(r->channel->pd, r->main_db, nullptr, doc);
                continue;
            }
            if (!p)
                continue;
            ExchangePicture(r, p, doc);
            // Queues the saver kept (its head initialised, maybe empty) are
            // exchanged; one it never kept leaves the picture's alone.
            auto exchangeKept = [](queue& live, queue& saved)
            {
                if (saved.prev)
                    exchangequeue(&live, &saved);
            };
            exchangeKept(p->annotations, r->annotations);
            if (p == doc)
            {
                exchangeKept(doc->mosaic_tiles, r->mosaic_tiles);
                exchangeKept(doc->mosaic_attributes, r->mosaic_attributes);
            }
            exchangequeue(&p->selection_paths, &r->selection_paths);
            if (p != doc)
                r->marquee_rect = p->bounds;
            else
            {
                std::swap(doc->marquee_rect, r->marquee_rect);
                if (int32_t* anchor =
                        hooks::edit_area_view_anchor ? hooks::edit_area_view_anchor(doc) : nullptr)
                {
                    std::swap(anchor[0], r->view_anchor[0]);
                    std::swap(anchor[1], r->view_anchor[1]);
                }
            }
        }
    exchange_shape_data_records(e);
    for (queue* q = doc->members.next; q && q != &doc->members; q = q->next)
        if (cruiser* c = queue_cruiser(q); c->is_group())
            compute_group_rect(c->as_group());
    // The stored value is the float the document had: exchanging through a
    // double keeps it exactly.
    const double was = doc->resolution;
    doc->resolution = float(e->saved_real);
    e->saved_real = was;
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    // The window follows the document's new size; full screen keeps its
    // size and shows the document again at its zoom.
    if (EditArea* area = doc->GetEditArea())
    {
        doc->Invalidate();
        if (!(canvas_host.edit_area_full_screen && canvas_host.edit_area_full_screen(area)))
        {
            if (canvas_host.window_resize)
                canvas_host.window_resize(doc->getWindow());
            if (canvas_host.edit_area_set_view_transform)
                canvas_host.edit_area_set_view_transform(area);
            if (canvas_host.window_update_scroll_bars)
                canvas_host.window_update_scroll_bars(doc->getWindow());
            if (hooks::navigator_frame_changed)
                hooks::navigator_frame_changed();
        }
        else if (canvas_host.zoom_window)
            canvas_host.zoom_window(doc->view_scale, area, 0);
    }
    DocumentInfoChanged();
}

void RestoreResolution(undo_stack_entry* e)
{
    canvas* doc = e->document;
    const double was = doc->resolution;
    doc->resolution = float(e->saved_real);
    e->saved_real = was;
    DocumentInfoChanged();
}

// The union of the visited tiles' bounds, re-rendered at the end when any
// tile was visited.
struct MosaicArea
{
    int32_t bounds[4] = {0, 0, 0, 0};
    bool any = false;
    void Add(const mosaic_tile* tile)
    {
        if (!any)
            std::copy(tile->bounds, tile->bounds + 4, bounds);
        else
            add_bounds_to_bounds(tile->bounds, bounds);
        any = true;
    }
    void Render(picture* target) const
    {
        if (any)
            rerender_mosaic_rect(static_cast<canvas*>(target), bounds, false);
    }
};

bool Ready(const queue& head)
{
    return head.next && head.prev;
}

// Kind 24 takes the laid tiles out, kind 25 puts them back.
void RestoreMosaicTiles(undo_stack_entry* e)
{
    if (!Ready(e->mosaic_moves))
        return;
    MosaicArea area;
    queue* head = &e->mosaic_moves;
    if (e->kind == undo_mosaic_laid)
        for (queue* q = head->next; q != head; q = q->next)
        {
            auto* r = reinterpret_cast<undo_mosaic_move*>(q);
            if (!r->tile || !r->tile->link.prev)
                continue;
            r->previous = r->tile->link.prev;
            remqueue(&r->tile->link);
            r->tile->link = {nullptr, nullptr};
            area.Add(r->tile);
        }
    else
        for (queue* q = head->prev; q != head; q = q->prev)
        {
            auto* r = reinterpret_cast<undo_mosaic_move*>(q);
            if (!r->tile || r->tile->link.prev || !r->previous)
                continue;
            insqueue(r->previous, &r->tile->link);
            area.Add(r->tile);
        }
    area.Render(e->target);
}

void RestoreMosaicColours(undo_stack_entry* e)
{
    if (!Ready(e->mosaic_colours))
        return;
    MosaicArea area;
    for (queue* q = e->mosaic_colours.prev; q != &e->mosaic_colours; q = q->prev)
    {
        auto* r = reinterpret_cast<undo_mosaic_colour*>(q);
        if (!r->tile)
            continue;
        std::swap(r->tile->colour, r->colour);
        area.Add(r->tile);
    }
    area.Render(e->target);
}

void RestoreGrout(undo_stack_entry* e)
{
    canvas* doc = e->document;
    const uint32_t was = doc->paper_color;
    doc->paper_color = uint32_t(e->saved_value_c);
    e->saved_value_c = int32_t(was);
    const int32_t whole[4] = {0, 0, int32_t(uint32_t(doc->width) << 16),
                              int32_t(uint32_t(doc->height) << 16)};
    rerender_mosaic_rect(doc, whole, true);
}

void LayerMaskChanged(undo_stack_entry* e, cruiser* l)
{
    if (hooks::layer_mask_changed)
        hooks::layer_mask_changed(e->document, l);
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    if (undo_refresh_hooks::flo_reset)
        undo_refresh_hooks::flo_reset(true);
}

// Kinds 36 and 37: the mask leaves the layer for the entry and back.
void ExchangeAttachedMask(undo_stack_entry* e)
{
    cruiser* l = e->saved_layer;
    if (!l)
        return;
    if (e->kind == undo_layer_mask_added)
    {
        e->saved_layer_mask = l->layer_mask;
        l->layer_mask = nullptr;
    }
    else
    {
        if (l->layer_mask)
            return; // the layer has another mask: keep both as they are
        l->layer_mask = e->saved_layer_mask;
        e->saved_layer_mask = nullptr;
    }
    LayerMaskChanged(e, l);
}

// Kind 38 makes the mask from the layer's transparency again; kind 39
// applies it and keeps it detached.
void ExchangeTransparencyMask(undo_stack_entry* e)
{
    cruiser* l = e->saved_layer;
    if (!l)
        return;
    if (e->kind == undo_transparency_mask_removed)
    {
        if (hooks::new_layer_mask_from_trans)
            hooks::new_layer_mask_from_trans(l);
        // The mask the entry kept is replaced by the one made again.
        if (e->saved_layer_mask && e->saved_layer_mask != l->layer_mask)
            delete e->saved_layer_mask;
        e->saved_layer_mask = nullptr;
    }
    else
    {
        layer_mask* m = l->layer_mask;
        if (hooks::apply_layer_mask)
            hooks::apply_layer_mask(l);
        l->layer_mask = nullptr;
        e->saved_layer_mask = m;
    }
    LayerMaskChanged(e, l);
}

// Kind 40: the mask and the pixels from before it was applied come back
// together, or nothing changes.
void ExchangeAppliedMask(undo_stack_entry* e)
{
    cruiser* target = e->saved_layer;
    if (!target || target->kind != kCruiserPixels)
        return;
    auto* l = static_cast<layer*>(target);
    IPictureDatabase* live = l->pd.database();
    IPictureDatabase* saved = e->extra_db.database();
    if (!live || !saved)
        return;
    const int width = kTileSide * std::max(live->tilesAcross, saved->tilesAcross);
    const int rows = kTileSide * std::max(live->tilesDown, saved->tilesDown);
    const int columns = std::min(width, 32767);
    // Both buffers first: exchanging the masks without the pixels would put
    // the mask back over pixels it already masked.
    Ptr a = hooks::allocate(Size(columns) * Size(sizeof(uint32_t)));
    Ptr b = a ? hooks::allocate(Size(columns) * Size(sizeof(uint32_t))) : nullptr;
    if (!a || !b)
    {
        if (a)
            DisposePtr(a);
        stop_alert(kUndoMemoryAlert);
        return;
    }
    std::swap(l->layer_mask, e->saved_layer_mask);
    auto* rowA = reinterpret_cast<uint32_t*>(a);
    auto* rowB = reinterpret_cast<uint32_t*>(b);
    for (int row = 0; row < std::min(rows, 32767); ++row)
    {
        std::fill(rowA, rowA + columns, 0u);
        std::fill(rowB, rowB + columns, 0u);
        live->pb_get(int16_t(row), 0, int16_t(columns), rowA);
        saved->pb_get(int16_t(row), 0, int16_t(columns), rowB);
        live->pb_put(int16_t(row), 0, int16_t(columns), rowB);
        saved->pb_put(int16_t(row), 0, int16_t(columns), rowA);
    }
    DisposePtr(a);
    DisposePtr(b);
    canvas* current = canvas_main_buffer;
    if (current)
    {
        inval_picture_rect(current, &l->bounds);
        if (hooks::update_canvas_view_mask)
            hooks::update_canvas_view_mask();
        current->changed = true;
    }
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    if (undo_refresh_hooks::flo_reset)
        undo_refresh_hooks::flo_reset(true);
}
} // namespace

bool add_undo_mosaic_move(undo_stack_entry* e, mosaic_tile* tile)
{
    auto* r = e && tile ? new (std::nothrow) undo_mosaic_move{{nullptr, nullptr}, tile, nullptr} : nullptr;
    if (!r)
        return false;
    if (!Ready(e->mosaic_moves))
        initqueue(&e->mosaic_moves);
    insqueue(e->mosaic_moves.prev, &r->link);
    return true;
}

bool add_undo_mosaic_colour(undo_stack_entry* e, mosaic_tile* tile)
{
    auto* r =
        e && tile ? new (std::nothrow) undo_mosaic_colour{{nullptr, nullptr}, tile, tile->colour} : nullptr;
    if (!r)
        return false;
    if (!Ready(e->mosaic_colours))
        initqueue(&e->mosaic_colours);
    insqueue(e->mosaic_colours.prev, &r->link);
    return true;
}

void dispose_mosaic_records(undo_stack_entry* e)
{
    if (Ready(e->mosaic_moves))
        while (!emptyqueue(&e->mosaic_moves))
        {
            auto* r = reinterpret_cast<undo_mosaic_move*>(e->mosaic_moves.next);
            remqueue(&r->link);
            // Out of the document's list, the tile is the entry's.
            if (e->kind == undo_mosaic_erased && r->tile && !r->tile->link.prev)
                free_mosaic_tile(r->tile);
            delete r;
        }
    if (Ready(e->mosaic_colours))
        while (!emptyqueue(&e->mosaic_colours))
        {
            auto* r = reinterpret_cast<undo_mosaic_colour*>(e->mosaic_colours.next);
            remqueue(&r->link);
            delete r;
        }
}

void dispose_saved_layer_mask(undo_stack_entry* e)
{
    layer_mask* m = e->saved_layer_mask;
    if (!m || (e->kind != undo_layer_mask_removed && e->kind != undo_layer_mask_applied &&
               e->kind != undo_transparency_mask_removed))
        return;
    // Still attached (an apply that never detached it): the layer's.
    if (e->saved_layer && e->saved_layer->layer_mask == m)
        return;
    e->saved_layer_mask = nullptr;
    delete m;
}

namespace
{
void MaskListReset()
{
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
}

// Kind 33 takes the channel out (the entry keeps it, and the node before
// it); kind 34 puts it back after that node.
void ExchangeChannel(undo_stack_entry* e)
{
    if (e->kind == undo_channel_added)
    {
        queue* channel = e->mask_entry_ref;
        if (!channel || !channel->prev)
            return;
        e->mask_entry_ref = channel->prev;
        remqueue(channel);
        e->removed_mask = static_cast<mask_entry*>(static_cast<base_cruiser*>(channel));
    }
    else
    {
        if (!e->removed_mask || !e->mask_entry_ref)
            return;
        insqueue(e->mask_entry_ref, e->removed_mask);
        e->mask_entry_ref = e->removed_mask;
        e->removed_mask = nullptr;
    }
    MaskListReset();
}

void ExchangeChannelAttributes(undo_stack_entry* e)
{
    layer_mask* layerMask = e->mask_layer;
    mask_entry* channel = layerMask ? nullptr : e->attr_mask;
    user_mask* values = layerMask ? layerMask : channel ? channel->mask : nullptr;
    if (layerMask)
        std::swap(layerMask->enabled, e->layer_mask_enabled);
    const mask_parameters_to_save before = e->saved_mask_params;
    if (values)
    {
        e->saved_mask_params.polarity = values->polarity;
        e->saved_mask_params.opacity = int16_t(values->opacity);
        e->saved_mask_params.colour = int32_t(values->color);
    }
    if (channel)
        e->saved_mask_params.name = channel->name;
    if (values)
    {
        // A channel's values follow its polarity; a layer mask's do not.
        if (!layerMask && values->polarity != before.polarity)
        {
            values->polarity = before.polarity;
            canvas* document = e->document;
            if (IPictureDatabase* db = values->pd.database(); db && document)
                db->invert_mask_database(document->height, document->width);
        }
        values->opacity = uint16_t(before.opacity);
        values->color = uint32_t(before.colour);
    }
    if (channel)
        channel->name = before.name;
    MaskListReset();
}
} // namespace

bool restore_canvas_state(undo_stack_entry* e, bool)
{
    if (!e || !e->document)
        return false;
    switch (e->kind)
    {
    case undo_canvas_trim:
    case undo_canvas_rotate:
    case undo_canvas_flip:
        RestoreCanvasGeometry(e);
        return true;
    case undo_resample:
        RestoreResample(e);
        return true;
    case undo_resolution:
        RestoreResolution(e);
        return true;
    case undo_mosaic_laid:
    case undo_mosaic_erased:
        RestoreMosaicTiles(e);
        return true;
    case undo_mosaic_coloured:
        RestoreMosaicColours(e);
        return true;
    case undo_mosaic_grout:
        RestoreGrout(e);
        return true;
    case undo_layer_mask_added:
    case undo_layer_mask_removed:
        ExchangeAttachedMask(e);
        return true;
    case undo_transparency_mask_removed:
    case undo_transparency_mask_added:
        ExchangeTransparencyMask(e);
        return true;
    case undo_layer_mask_applied:
        ExchangeAppliedMask(e);
        return true;
    case undo_channel_added:
    case undo_channel_removed:
        ExchangeChannel(e);
        return true;
    case undo_channel_attributes:
        ExchangeChannelAttributes(e);
        return true;
    default:
        return false;
    }
}
