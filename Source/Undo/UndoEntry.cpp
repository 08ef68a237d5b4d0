// The entry record, its exchange with the live document, and group entries.
#include "UndoOperations.h"
#include "UndoRecords.h"

#include "LayerRestore.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Layers/OwnedPart.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketModes.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Selection/MarqueeEdges.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cstdlib>

Rect undo_redraw = {0, 0, 0, 0};
bool do_pf_rerender = false;
undo_stack_entry* undo_plugin_limit = nullptr;
undo_stack_entry* redo_plugin_limit = nullptr;
int32_t undo_errors_in_operation = 0;
uint32_t rubberlast[2] = {0, 0};

namespace
{
constexpr short kUndoToken = 35;
constexpr short kRedoToken = 154;

// Set while a group applies its members: the group records one token for
// the whole step, not one per member.
bool g_inside_group = false;

struct GroupScope
{
    bool previous = g_inside_group;
    GroupScope() { g_inside_group = true; }
    ~GroupScope() { g_inside_group = previous; }
};

// A slot refers to a live database: held, present, and set up.
bool Live(const picture_database& handle)
{
    IPictureDatabase* d = handle.database();
    return d && d->valid;
}

void DisposeSlot(picture_database& handle)
{
    if (Live(handle))
    {
        handle.database()->dispose_database();
        handle.holder->database = nullptr;
    }
    handle.release();
}

void MakeInvertedEmpty(Rect& r)
{
    r = Rect{32767, 32767, -32767, -32767};
}

bool EmptyRect(const Rect& r)
{
    return r.top >= r.bottom || r.left >= r.right;
}

void OffsetRectBy(Rect& r, int16_t dh, int16_t dv)
{
    if (r.top > r.bottom)
        return; // inverted-empty stays empty
    r.top = int16_t(r.top + dv);
    r.bottom = int16_t(r.bottom + dv);
    r.left = int16_t(r.left + dh);
    r.right = int16_t(r.right + dh);
}

// Destroys every entry of a member queue (oldest first).
void DisposeMembers(queue& members)
{
    while (!emptyqueue(&members))
    {
        queue* oldest = members.prev;
        remqueue(oldest);
        delete undo_entry_of(oldest);
    }
}
} // namespace

int16_t undo_partner_kind(int16_t kind)
{
    switch (kind)
    {
    case undo_layer_added:
        return undo_layer_removed;
    case undo_layer_removed:
        return undo_layer_added;
    case undo_pixels_layer_added:
        return undo_pixels_layer_removed;
    case undo_pixels_layer_removed:
        return undo_pixels_layer_added;
    case undo_pixels_layers_kept:
        return undo_pixels_layers_dropped;
    case undo_pixels_layers_dropped:
        return undo_pixels_layers_kept;
    case undo_group_absent:
        return undo_group_present;
    case undo_group_present:
        return undo_group_absent;
    case undo_mosaic_laid:
        return undo_mosaic_erased;
    case undo_mosaic_erased:
        return undo_mosaic_laid;
    case undo_layer_records:
        return undo_layer_records_undone;
    case undo_layer_records_undone:
        return undo_layer_records;
    case undo_channel_added:
        return undo_channel_removed;
    case undo_channel_removed:
        return undo_channel_added;
    case undo_layer_mask_added:
        return undo_layer_mask_removed;
    case undo_layer_mask_removed:
        return undo_layer_mask_added;
    case undo_transparency_mask_removed:
        return undo_transparency_mask_added;
    case undo_transparency_mask_added:
        return undo_transparency_mask_removed;
    default:
        return (kind >= 1 && kind <= 42 && kind != 11 && kind != 14 && kind != 15 && kind != 29) ? kind : 0;
    }
}

bool undo_frame_has_ud(undo_stack_entry* entry)
{
    if (!entry)
        return false;
    switch (entry->kind)
    {
    case 1:
    case 6:
    case 7:
    case 9:
    case 10:
    case 27:
        return true;
    default:
        return false;
    }
}

bool undo_frame_has_allocated_saved_picture(undo_stack_entry* entry)
{
    return entry && (entry->kind == 4 || entry->kind == 7 || entry->kind == 8);
}

void dispose_picture_data_swaps(picture_data_swap* record)
{
    if (!record)
        return;
    DisposeSlot(record->main_db);
    picture* p = record->picture_saved;
    if (!p || Live(p->wd))
        DisposeSlot(record->media_db);
    if (!p || Live(p->dd))
        DisposeSlot(record->depth_db);
    if (!p || Live(p->fd))
        DisposeSlot(record->wet_db);
    DisposeSlot(record->source_db);
    auto drain = [](queue& list, auto release)
    {
        if (!list.prev)
            return;
        while (!emptyqueue(&list))
        {
            queue* element = list.next;
            remqueue(element);
            release(element);
        }
    };
    // Deep path copies, freed by the selection-path code that made them.
    drain(record->selection_paths,
          [](queue* q) { OwnedPartRelease<frisket>::Run(reinterpret_cast<frisket*>(q)); });
    drain(record->annotations, [](queue* q) { delete reinterpret_cast<annotation*>(q); });
    drain(record->mosaic_tiles,
          [](queue* q) { OwnedPartRelease<mosaic_tile>::Run(reinterpret_cast<mosaic_tile*>(q)); });
    drain(record->mosaic_attributes, [](queue* q)
          { OwnedPartRelease<::mosaic_attributes>::Run(reinterpret_cast<::mosaic_attributes*>(q)); });
    delete record;
}

undo_stack_entry::undo_stack_entry() : base_undo_stack_entry(0)
{
    // Every field has its value from its initialiser: nothing starts
    // indeterminate, so an entry destroyed before its opener finished
    // disposes nothing it does not hold.
    clean();
}

picture_database& undo_stack_entry::saved_db(int slot)
{
    switch (slot)
    {
    case 0:
        return pd;
    case 1:
        return wd;
    case 2:
        return dd;
    case 3:
        return fd;
    case 4:
        return td;
    default:
        return sim_db[std::clamp(slot, 5, 16) - 5];
    }
}

void undo_stack_entry::clean()
{
    open_ticks = 0;
    layer_entry = painting_stroke = saved_item_protect = saved_item_inverted = 0;
    mask_entry_flag = saving = 0;
    has_media_db = has_depth_db = has_wet_db = has_wet_state_db = 0;
    has_sim_a = has_sim_b = has_sim_c = 0;
    sim_picture = nullptr;
    new_oil_layer = undo_watercolor_hooks::is_new_oil_layer && undo_watercolor_hooks::is_new_oil_layer();
    cleanup_pending = 0;
    kind = operation = 0;
    saved_handle = nullptr;
    document = nullptr;
    target = nullptr;
    saved_height = saved_width = saved_extent_c = saved_extent_d = saved_left = saved_top = 0;
    for (int slot = 0; slot < kSavedSlots; ++slot)
        DisposeSlot(saved_db(slot));
    saved_mask = nullptr;
    mask_entry_ref = nullptr;
    removed_mask = nullptr;
    rubber_rect[0] = rubber_rect[1] = 0;
    saved_paths = {nullptr, nullptr};
    saved_bounds = saved_doc_rect = saved_sel_rect = Rect{0, 0, 0, 0};
    marquee_rect_saved = 0;
    owned_layers = layer_pairs = data_swaps = layer_changes = {nullptr, nullptr};
    shape_data_swaps = shape_attr_swaps = {nullptr, nullptr};
    saved_name = TZkStringUTF8();
    saved_note = TZkStringUTF8();
    note_saved = 0;
    saved_value_a = saved_value_b = saved_pencil = 0;
    saved_composite_method = 0;
    composite_method_saved = 0;
    saved_real = 0.0;
    mosaic_moves = mosaic_colours = {nullptr, nullptr};
    saved_mask_params = mask_parameters_to_save();
    attr_mask = nullptr;
    layer_mask_opacity = 0;
    layer_mask_colour = 0;
    layer_mask_enabled = 0;
    saved_layer_mask = nullptr;
    mask_layer = nullptr;
    DisposeSlot(extra_db);
    description.clear();
}

undo_stack_entry::~undo_stack_entry()
{
    if (undo_plugin_limit == this)
        undo_plugin_limit = nullptr;
    if (redo_plugin_limit == this)
        redo_plugin_limit = nullptr;
    layer_entry = painting_stroke = 0;
    if (document)
    {
        if (undo_frame_has_ud(this))
            DisposeSlot(pd);
        if (has_media_db)
            DisposeSlot(wd);
        if (has_depth_db)
            DisposeSlot(dd);
        if (has_wet_db)
            DisposeSlot(fd);
        if (has_wet_state_db)
            DisposeSlot(td);
        for (int slot = 5; slot < kSavedSlots; ++slot)
        {
            const bool held = slot <= 7 ? has_sim_a : slot <= 11 ? has_sim_b : has_sim_c;
            if (held)
                DisposeSlot(saved_db(slot));
        }
        if (undo_frame_has_allocated_saved_picture(this) && saved_layer)
        {
            dispose_cruiser(saved_layer);
            saved_layer = nullptr;
        }
        if (owned_layers.prev)
            while (!emptyqueue(&owned_layers))
            {
                queue* node = owned_layers.next;
                remqueue(node);
                dispose_cruiser(queue_cruiser(node));
            }
        if (data_swaps.prev)
            while (!emptyqueue(&data_swaps))
            {
                queue* node = data_swaps.next;
                remqueue(node);
                dispose_picture_data_swaps(reinterpret_cast<picture_data_swap*>(node));
            }
        if (saved_handle)
        {
            DisposeHandle(saved_handle);
            saved_handle = nullptr;
        }
        saved_doc_rect = Rect{0, 0, 0, 0};
        marquee_rect_saved = 0;
        if (kind == undo_layer_mask_applied)
            DisposeSlot(extra_db);
        document = nullptr;
        target = nullptr;
        update_undo_redo_state();
    }
    if (saved_paths.prev)
    {
        if (!emptyqueue(&saved_paths))
            free_frisket_queue(&saved_paths);
        saved_paths = {nullptr, nullptr};
    }
    // Layers a layer operation took out (or an undone one put in) are the
    // entry's.
    dispose_layer_changes(this);
    dispose_change_records(this);
    dispose_restore_holdings(this);
    // A channel out of the document is the entry's, as the document frees
    // its listed ones.
    if (kind == undo_channel_removed && removed_mask)
        delete static_cast<base_cruiser*>(removed_mask);
    removed_mask = nullptr;
    // The handles drop their own references as members.
}

void undo_stack_entry::done_with_undo()
{
    open = false;
    if (!cleanup_pending)
        return;
    auto cleanup = [](picture_database& handle)
    {
        if (IPictureDatabase* d = handle.database())
            undo_errors_in_operation += d->cleanup_aliased_pdb();
    };
    if (undo_frame_has_ud(this))
        cleanup(pd);
    if (has_media_db)
        cleanup(wd);
    if (has_depth_db)
        cleanup(dd);
    if (has_wet_db)
        cleanup(fd);
    if (has_wet_state_db)
        cleanup(td);
    for (int slot = 5; slot < kSavedSlots; ++slot)
        if (slot <= 7 ? has_sim_a : slot <= 11 ? has_sim_b : has_sim_c)
            cleanup(saved_db(slot));
    undo_errors_in_operation += cleanup_change_records(this);
    cleanup_pending = 0;
}

namespace
{
// The embedded clone source of the document being edited is rebuilt before
// its next stroke: the undone pixels may be what it was made from.
void MarkCloneSourceStale()
{
    if (canvas_host.current_edit_area_document)
        if (canvas* shown = canvas_host.current_edit_area_document())
            shown->clone_source_stale = true;
}

Rect Moved(const Rect& r, int16_t dh, int16_t dv)
{
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}
} // namespace

void undo_stack_entry::RedisplayAndRecord(short token)
{
    canvas* doc = document;
    if (!doc)
        return;
    picture* t = target;
    cruiser* sel = doc->selected_cruiser;
    auto* plugin = sel && sel->kind == kCruiserPlugin ? dynamic_cast<cruiser_plugin*>(sel) : nullptr;
    // The pixels a plug-in layer is computed from changed: it renders again.
    if (t != doc && t != sel && plugin && plugin->source_layer == t)
        do_pf_rerender = true;
    if (do_pf_rerender && plugin)
    {
        if (undo_redisplay_hooks::pf_render)
            undo_redisplay_hooks::pf_render(
                plugin, Moved(undo_redraw, int16_t(-sel->origin_h), int16_t(-sel->origin_v)));
    }
    else if (t == doc)
        doc->Invalidate(undo_redraw);
    else if (canvas_host.inval_back)
        canvas_host.inval_back(doc, t, &undo_redraw, true, true);
    if (t != doc)
        if (auto* l = dynamic_cast<layer*>(t))
            recompute_mask_bounds(l, false);
    doc->changed = true;
    inval_marquee_bits();
    if (undo_redisplay_hooks::menu_update)
        undo_redisplay_hooks::menu_update();
    if (!g_inside_group)
        rec_token(token);
}

void undo_stack_entry::undo(bool dispose, queue* destination, queue* context, bool* wet_done)
{
    if (canvas* current = canvas_main_buffer)
        undo_redraw = Rect{0, 0, current->height, current->width};
    undo_redo_inner(true, context, wet_done);
    if (destination)
        remqueue(this);
    if (dispose)
        delete this;
    else
    {
        RedisplayAndRecord(kUndoToken);
        if (destination)
            insqueue(destination, this);
    }
    MarkCloneSourceStale();
}

void undo_stack_entry::redo(queue* destination, queue* context, bool* wet_done)
{
    if (destination)
    {
        remqueue(this);
        insqueue(destination, this);
    }
    if (canvas* current = canvas_main_buffer)
        undo_redraw = Rect{0, 0, current->height, current->width};
    undo_redo_inner(false, context, wet_done);
    RedisplayAndRecord(kRedoToken);
    MarkCloneSourceStale();
}

void undo_stack_entry::undo_redo_inner(bool undoing, queue* context, bool* wet_done)
{
    switch (kind)
    {
    case undo_pixels:
    case undo_pixels_layer_added:
    case undo_pixels_layer_removed:
    case undo_pixels_layers_kept:
    case undo_pixels_layers_dropped:
    case undo_mosaic_pixels:
        PixelRestore(undoing, context, wet_done);
        // A flip's layers and shapes flip back with the pixels: a flip is
        // its own inverse, so both directions replay backward.
        if (kind == undo_pixels && (operation == 45 || operation == 46) && layer_changes.prev &&
            !emptyqueue(&layer_changes))
            replay_change_records(this, true);
        restore_layer_structure(this, undoing);
        break;
    case undo_paths:
        PathsRestore();
        break;
    case undo_layer_records:
    case undo_layer_records_undone:
        // The kind, not the direction, says which way the records go: an
        // entry still open has nothing to replay and keeps its kind.
        if (!replay_layer_changes(kind == undo_layer_records))
            return;
        break;
    default:
        if (!restore_layer_structure(this, undoing))
            restore_canvas_state(this, undoing);
        break;
    }
    // The layer, channel and mosaic restores of the toggling kinds leave
    // the entry holding the other state: it now goes the other way.
    if (kind != undo_pixels && kind != undo_mosaic_pixels)
        if (int16_t partner = undo_partner_kind(kind))
            kind = partner;
}

namespace
{
using wc = undo_watercolor_hooks;

void FinalizeSimulation()
{
    if (wc::finalize)
        wc::finalize(true, false);
}

bool BrushSimulated(int low_method, int high_method)
{
    int dab_type = -1, method = -1;
    if (wc::brush)
        wc::brush(&dab_type, &method);
    return undo_variant_is_simulated(dab_type, method) && method >= low_method && method <= high_method;
}

picture_database* SimulationDb(int slot)
{
    return wc::database ? wc::database(slot) : nullptr;
}

// Gives layer to the entries along the queue from first towards older ones
// that wait for their deleted watercolour-oil layer; the first that does
// not, a group or the queue's head ends the walk.
void GiveRecreatedLayer(queue* head, queue* first, picture* layer)
{
    for (queue* q = first; q && q != head; q = q->next)
    {
        base_undo_stack_entry* b = undo_entry_of(q);
        if (!b || b->entry_type != 0)
            return;
        auto* e = static_cast<undo_stack_entry*>(b);
        if (e->target || !e->has_sim_c)
            return;
        e->target = layer;
    }
}
} // namespace

bool undo_stack_entry::UndoRedoSwapFloatingDatabases(queue* context)
{
    auto swap = [](picture_database& live, picture_database& saved)
    {
        if (Live(live) && Live(saved))
            live.database()->SwapTileArrays(saved.database(), false, undo_redraw);
    };
    auto swap_simulation = [&](int slot)
    {
        if (picture_database* live = SimulationDb(slot))
            swap(*live, saved_db(slot));
    };
    const bool pending = context != nullptr;
    if (!target && has_sim_c)
    {
        // The watercolour-oil layer was deleted: it comes back once, and
        // every neighbouring entry that waits for it gets it.
        if (context)
            FinalizeSimulation();
        picture* made =
            wc::create_water_color_layer ? wc::create_water_color_layer(document, sim_picture) : nullptr;
        if (!made)
            return false;
        if (wc::is_new_oil_layer)
            wc::is_new_oil_layer();
        target = made;
        if (context)
            GiveRecreatedLayer(context, next, made);
        else if (document)
        {
            GiveRecreatedLayer(&document->undo_queue, next, made);
            if (!emptyqueue(&document->redo_queue))
                GiveRecreatedLayer(&document->redo_queue, document->redo_queue.next, made);
        }
    }
    picture* t = target;
    if (!t)
        return false;
    if (has_sim_a)
    {
        const bool created = wc::databases_are_created && wc::databases_are_created();
        if (!wc::is_ready || !wc::is_ready(t->width, t->height, false))
            return pending;
        if (!created)
            FinalizeSimulation();
        for (int slot = 5; slot <= 7; ++slot)
            swap_simulation(slot);
        if (has_sim_b)
        {
            swap(t->pd, pd);
            swap(t->wd, wd);
            swap(t->fd, fd);
            swap(t->dd, dd);
            for (int slot = 8; slot <= 11; ++slot)
                swap_simulation(slot);
            if (BrushSimulated(25, 29))
            {
                if (wc::undo_wc_reset)
                    wc::undo_wc_reset();
            }
            else
                FinalizeSimulation();
            return pending;
        }
        if (has_sim_c)
        {
            swap_simulation(12);
            swap(t->wd, wd);
            swap(t->fd, fd);
            for (int slot = 13; slot <= 16; ++slot)
                swap_simulation(slot);
            if (BrushSimulated(30, 30))
            {
                if (wc::undo_oil_reset)
                    wc::undo_oil_reset();
                return pending;
            }
            return true;
        }
        return pending;
    }
    swap(t->pd, pd);
    if (has_media_db)
        swap(t->wd, wd);
    if (has_depth_db)
        swap(t->dd, dd);
    if (has_wet_db)
        swap(t->fd, fd);
    if (has_wet_state_db)
        swap(t->td, td);
    return false;
}

// The layer takes back its position and bounds; the group around it grows
// or shrinks with it.
void undo_stack_entry::ExchangePlace(picture* t)
{
    std::swap(saved_left, t->origin_h);
    std::swap(saved_top, t->origin_v);
    std::swap(saved_bounds, t->bounds);
    if (cruiser_group* outer = undo_outermost_enclosing_group(document, t))
        if (outer->kind == kCruiserGroup)
            compute_group_rect(outer);
}

namespace
{
// The saved tiles of a channel back into it (and its tiles into the entry);
// packed: four values to a stored pixel, for the redraw rectangle.
void SwapMaskTiles(undo_stack_entry* e, bool packed)
{
    IPictureDatabase* live = e->saved_mask->pd.database();
    IPictureDatabase* saved = e->pd.database();
    if (live && saved && live->valid && saved->valid)
        live->SwapTileArrays(saved, packed, undo_redraw);
}
} // namespace

void undo_stack_entry::PixelRestore(bool undoing, queue* context, bool* wet_done)
{
    canvas* doc = document;
    // A layer entry may wait for its deleted watercolour-oil layer, which the
    // exchange makes again.
    const bool awaits_layer = !target && has_sim_c;
    if (!doc || (!target && !awaits_layer))
        return;
    ExchangeMarqueeRect();
    if (!EmptyRect(saved_sel_rect))
        std::swap(saved_sel_rect, doc->selection_rect);
    auto settle = [&](bool due, bool at_once)
    {
        if (new_oil_layer && undoing)
        {
            if (wc::undo_temp_wc_layer)
                wc::undo_temp_wc_layer();
        }
        else if (due)
        {
            if (wet_done && !at_once)
                *wet_done = true;
            else
                FinalizeSimulation();
        }
    };
    if (!layer_entry || painting_stroke)
    {
        std::swap(rubber_rect[0], rubberlast[0]);
        std::swap(rubber_rect[1], rubberlast[1]);
        MakeInvertedEmpty(undo_redraw);
        if (mask_entry_flag && saved_mask)
        {
            // A channel: its packed tiles, four values to a stored pixel.
            SwapMaskTiles(this, true);
            if (target && target != doc)
                OffsetRectBy(undo_redraw, target->origin_h, target->origin_v);
            settle(false, true);
            return;
        }
        const bool due = UndoRedoSwapFloatingDatabases(context);
        picture* t = target;
        if (!t)
            return;
        if (mask_entry_flag && !layer_entry)
        {
            // The selection comes back with the pixels: paths, path mode
            // and whether the selection is active. The document's own
            // values are taken first, so that the entry holds them after:
            // the paths' restore sets both from the entry.
            const int16_t path_mode = saved_pencil;
            const bool was_active = doc->selection_active;
            const uint8_t was_drawing = doc->paths_active;
            if (saved_paths.prev)
                undo_friskets(this, true, false);
            if (!doc->selection_paths.prev || emptyqueue(&doc->selection_paths))
            {
                // No paths to trace: the mask bytes are the selection, and
                // its marquee is drawn again from them.
                doc->paths_rendered = 0;
                doc->selection_rendered = 1;
                if (undo_restore_hooks::dirty_selection)
                    undo_restore_hooks::dirty_selection(doc);
            }
            if (path_mode != 0)
            {
                doc->paths_active = 1;
                doc->draw_inside = 1;
                external_set_pencil(kFrisketInside);
            }
            else
            {
                external_set_pencil(kFrisketAnywhere);
                doc->paths_active = 0;
            }
            saved_pencil = was_drawing;
            doc->selection_active = saved_value_b != 0;
            saved_value_b = was_active;
        }
        if (t != doc)
            OffsetRectBy(undo_redraw, t->origin_h, t->origin_v);
        settle(due, true);
        return;
    }
    // A layer entry: same size exchanges tiles, another size whole databases.
    if (awaits_layer || (saved_width == target->width && saved_height == target->height))
    {
        MakeInvertedEmpty(undo_redraw);
        bool due = false;
        if (saved_mask)
            SwapMaskTiles(this, false);
        else
            due = UndoRedoSwapFloatingDatabases(context);
        picture* t = target;
        if (!t)
            return;
        OffsetRectBy(undo_redraw, t->origin_h, t->origin_v);
        ExchangePlace(t);
        settle(due, false);
        return;
    }
    picture* t = target;
    {
        auto exchange = [&](picture_database& live, picture_database& saved)
        {
            std::swap(live, saved);
            live.owner = t;
            saved.owner = doc;
        };
        if (saved_mask)
        {
            // The mask's own database goes, not the layer's.
            exchange(saved_mask->pd, pd);
        }
        else
        {
            exchange(t->pd, pd);
            if (has_media_db)
                exchange(t->wd, wd);
            if (has_depth_db)
                exchange(t->dd, dd);
            if (has_wet_db)
                exchange(t->fd, fd);
            if (has_wet_state_db)
                exchange(t->td, td);
        }
        std::swap(saved_height, t->height);
        std::swap(saved_width, t->width);
        int16_t h_margin = int16_t(t->h_margin), v_margin = int16_t(t->v_margin);
        std::swap(saved_extent_c, h_margin);
        std::swap(saved_extent_d, v_margin);
        t->h_margin = uint16_t(h_margin);
        t->v_margin = uint16_t(v_margin);
    }
    ExchangePlace(t);
    settle(false, false);
}

void undo_stack_entry::PathsRestore()
{
    canvas* doc = document;
    if (!doc)
        return;
    // Paths that could not be kept are not taken from the document.
    if (saved_paths.prev)
        undo_friskets(this, false, true);
    ExchangeMarqueeRect();
    if (canvas_main_buffer && canvas_main_buffer->GetEditArea())
        redo_fri_list(canvas_main_buffer);
}

group_undo_stack_entry::group_undo_stack_entry(int16_t operation)
    : base_undo_stack_entry(1), operation(operation)
{
    next = prev = nullptr;
    initqueue(&members);
}

group_undo_stack_entry::~group_undo_stack_entry()
{
    DisposeMembers(members);
}

void group_undo_stack_entry::undo(bool dispose, queue* destination, queue*, bool* wet_done)
{
    {
        // Newest first; each member stays in the group and finalises the
        // watercolour simulation itself when it has to.
        GroupScope scope;
        for (queue* q = members.next; q != &members; q = q->next)
            undo_entry_of(q)->undo(false, nullptr, &members, nullptr);
    }
    if (next && prev)
        remqueue(this);
    if (dispose)
        delete this;
    else
    {
        if (!g_inside_group)
            rec_token(kUndoToken);
        if (destination)
            insqueue(destination, this);
    }
    if (wet_done && *wet_done)
        FinalizeSimulation();
}

void group_undo_stack_entry::redo(queue* destination, queue*, bool* wet_done)
{
    {
        // Oldest first; the members report a pending finalisation through
        // the flag, and the group finalises once for all of them.
        GroupScope scope;
        for (queue* q = members.prev; q != &members; q = q->prev)
            undo_entry_of(q)->redo(nullptr, &members, wet_done);
    }
    if (next && prev)
        remqueue(this);
    if (!g_inside_group)
        rec_token(kRedoToken);
    if (destination)
        insqueue(destination, this);
    if (wet_done && *wet_done)
        FinalizeSimulation();
}

void group_undo_stack_entry::done_with_undo()
{
    for (queue* q = members.next; q != &members; q = q->next)
        undo_entry_of(q)->done_with_undo();
}

void group_undo_stack_entry::undo_redo_inner(bool undoing, queue*, bool* wet_done)
{
    for (queue* q = members.next; q != &members; q = q->next)
        undo_entry_of(q)->undo_redo_inner(undoing, &members, wet_done);
}
