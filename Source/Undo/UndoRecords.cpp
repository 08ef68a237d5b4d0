// Layer, shape, text and plug-in layer change records.
#include "UndoRecords.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerSelection.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace
{
constexpr int kRecordTileSide = 240;

undo_stack_entry* OpenEntry()
{
    return open_undo_entry(nullptr);
}

// The three record queues exist once an opener has set the entry up.
bool Ready(const queue& head)
{
    return head.prev && head.next;
}

template <class Record> void Append(queue& head, Record* record)
{
    insqueue(head.prev, record);
}

template <class Record, class... Args> Record* Make(Args&&... args)
{
    return new (std::nothrow) Record(std::forward<Args>(args)...);
}

void AppendLayerRecord(layer_change_record* record)
{
    undo_stack_entry* entry = OpenEntry();
    if (!entry || !Ready(entry->layer_changes))
    {
        delete record;
        return;
    }
    Append(entry->layer_changes, record);
}

// A database like model of width x height, or false.
bool MakeLike(picture_database& slot, IPictureDatabase* model, int16_t width, int16_t height, picture* owner)
{
    IRIP* rip = RIP_instance();
    if (!rip || !model || !model->valid || width <= 0 || height <= 0)
        return false;
    IPictureDatabase* made = rip->CreatePictureDatabase(width, height, model);
    return made && slot.adopt(made, owner);
}
} // namespace

shape_data_record::~shape_data_record()
{
    if (points)
        DisposeHandle(points);
}

void add_undo_trans_fixed(cruiser* layer, int32_t dh, int32_t dv)
{
    if (!layer)
        return;
    auto* record = Make<translate_fixed_record>(kChangeTranslateFixed, layer);
    if (!record)
        return;
    record->dh = dh;
    record->dv = dv;
    AppendLayerRecord(record);
}

void add_ref_trans_swap(cruiser* item)
{
    if (!item || (item->kind != kCruiserPixels && item->kind != kCruiserWaterColor &&
                  item->kind != kCruiserLiquidInk && item->kind != kCruiserPlugin))
        return;
    auto* l = static_cast<layer*>(item);
    auto* record = Make<reference_transform_record>(kChangeReferenceTransform, item);
    if (!record)
        return;
    std::copy(std::begin(l->ref_transform), std::end(l->ref_transform), record->transform);
    record->reference_flag = l->ref_flag;
    record->state = l->ref_state;
    record->render = l->ref_render;
    AppendLayerRecord(record);
}

void add_undo_group_bounds(cruiser_group* group)
{
    if (!group)
        return;
    if (auto* record = Make<group_bounds_record>(kChangeGroupBounds, group))
        AppendLayerRecord(record);
}

void add_undo_text_insert(cruiser* layer, int16_t position, const TZkStringUTF8& text)
{
    if (!layer)
        return;
    auto* record = Make<text_change_record>(kChangeTextInsert, layer);
    if (!record)
        return;
    record->start = position;
    record->end = -1;
    record->text = text;
    AppendLayerRecord(record);
}

void add_undo_text_delete(cruiser* layer, int16_t start, int16_t end, const TZkStringUTF8& text)
{
    if (!layer)
        return;
    auto* record = Make<text_change_record>(kChangeTextDelete, layer);
    if (!record)
        return;
    record->start = start;
    record->end = end;
    record->text = text;
    AppendLayerRecord(record);
}

void add_shape_data_swap(shape* item)
{
    undo_stack_entry* entry = OpenEntry();
    if (!item || !entry || !Ready(entry->shape_data_swaps))
        return;
    std::unique_ptr<shape_data_record> record(Make<shape_data_record>());
    if (!record)
        return;
    record->item = item;
    record->flags = item->flags;
    record->last_point = item->last_point;
    record->bounds = item->bounds;
    std::copy(std::begin(item->path_bounds), std::end(item->path_bounds), record->path_bounds);
    // Only the points the shape holds are copied: a last index beyond its
    // handle must not read past it.
    const int32_t wanted = (int32_t(std::max<int16_t>(item->last_point, -1)) + 1) * kControlPointBytes;
    const int32_t held = item->points ? int32_t(GetHandleSize(item->points)) : 0;
    const int32_t bytes = std::min(wanted, held);
    if (bytes > 0)
    {
        record->points = NewHandle(bytes);
        if (!record->points)
            return;
        std::memcpy(*record->points, *item->points, size_t(bytes));
    }
    insqueue(&entry->shape_data_swaps, record.release());
}

void add_shape_attr_swap(shape* item)
{
    undo_stack_entry* entry = OpenEntry();
    if (!item || !entry || !Ready(entry->shape_attr_swaps))
        return;
    auto* record = Make<shape_attr_record>();
    if (!record)
        return;
    record->item = item;
    record->flags = item->flags;
    record->name = item->name;
    record->cap_join = item->cap_join;
    record->shape_byte = item->shape_byte;
    record->fill_color = item->fill_color;
    record->stroke_color = item->stroke_color;
    record->stroke_width = item->stroke_width;
    record->miter_limit = item->miter_limit;
    record->flatness = item->flatness;
    record->fill_opacity = item->fill_opacity;
    record->stroke_opacity = item->stroke_opacity;
    Append(entry->shape_attr_swaps, record);
}

bool add_undo_plugin_floater_picture(PFloaterPictureUndo* request)
{
    if (!request || !request->layer)
        return false;
    picture* target = request->layer;
    Rect r = request->rect;
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min(r.bottom, target->height);
    r.right = std::min(r.right, target->width);
    if (r.top >= r.bottom || r.left >= r.right)
        return true; // nothing to keep
    undo_stack_entry* entry = OpenEntry();
    if (!entry || !Ready(entry->layer_changes))
        return false;
    const int firstRow = r.top / kRecordTileSide, lastRow = (r.bottom - 1) / kRecordTileSide;
    const int firstColumn = r.left / kRecordTileSide, lastColumn = (r.right - 1) / kRecordTileSide;

    std::unique_ptr<plugin_picture_record> record(Make<plugin_picture_record>(kChangePluginPicture, target));
    if (!record)
        return false;
    record->size_saved = request->save_size != 0;
    if (record->size_saved)
    {
        record->height = target->height;
        record->width = target->width;
        record->h_margin = target->h_margin;
        record->v_margin = target->v_margin;
    }
    record->position_h = target->origin_h;
    record->position_v = target->origin_v;
    record->bounds = target->bounds;
    const bool alias = entry->cleanup_pending != 0;
    auto keep = [&](picture_database& live, picture_database& saved, bool& flag)
    {
        flag = true;
        if (!MakeLike(saved, live.database(), target->width, target->height, entry->document))
            return false;
        if (request->copy_now)
        {
            IPictureDatabase* from = live.database();
            IPictureDatabase* to = saved.database();
            const int rows = std::min<int>(lastRow, std::min(from->tilesDown, to->tilesDown) - 1);
            const int columns = std::min<int>(lastColumn, std::min(from->tilesAcross, to->tilesAcross) - 1);
            for (int row = firstRow; row <= rows; ++row)
                if (firstColumn <= columns && !from->alias_db(alias, to, row, firstColumn, row, columns))
                    return false;
        }
        return true;
    };
    if (request->save_pixels && !keep(target->pd, record->main_db, record->main_saved))
        return false;
    if (request->save_depth && target->dd.database() &&
        !keep(target->dd, record->depth_db, record->depth_saved))
        return false;
    if (request->save_wet && target->fd.database() && !keep(target->fd, record->wet_db, record->wet_saved))
        return false;
    Append(entry->layer_changes, record.release());
    return true;
}

void dispose_change_records(undo_stack_entry* entry)
{
    if (!entry)
        return;
    auto drain = [](queue& head, auto* tag)
    {
        using Record = std::remove_pointer_t<decltype(tag)>;
        if (!Ready(head))
            return;
        while (!emptyqueue(&head))
        {
            queue* node = head.next;
            remqueue(node);
            delete static_cast<Record*>(node);
        }
    };
    drain(entry->layer_changes, static_cast<layer_change_record*>(nullptr));
    drain(entry->shape_data_swaps, static_cast<shape_data_record*>(nullptr));
    drain(entry->shape_attr_swaps, static_cast<shape_attr_record*>(nullptr));
}

namespace
{
void SwapShapeData(shape_data_record& r)
{
    shape* s = r.item;
    if (!s)
        return;
    std::swap(r.flags, s->flags);
    std::swap(r.last_point, s->last_point);
    std::swap(r.points, s->points);
    std::swap(r.bounds, s->bounds);
    std::swap(r.path_bounds, s->path_bounds);
}

void SwapPluginPicture(undo_stack_entry* entry, plugin_picture_record& r)
{
    auto* target = static_cast<picture*>(r.layer);
    if (!target)
        return;
    auto live = [](const picture_database& handle) { return handle.database() && handle.database()->valid; };
    if (!r.size_saved)
    {
        undo_redraw = Rect{32767, 32767, -32767, -32767};
        auto swap = [&](picture_database& mine, picture_database& theirs, bool flag)
        {
            if (flag && live(mine) && live(theirs))
                theirs.database()->SwapTileArrays(mine.database(), false, undo_redraw);
        };
        swap(r.main_db, target->pd, r.main_saved);
        swap(r.depth_db, target->dd, r.depth_saved);
        swap(r.wet_db, target->fd, r.wet_saved);
        if (undo_redraw.top <= undo_redraw.bottom)
        {
            undo_redraw.left = int16_t(undo_redraw.left + target->origin_h);
            undo_redraw.right = int16_t(undo_redraw.right + target->origin_h);
            undo_redraw.top = int16_t(undo_redraw.top + target->origin_v);
            undo_redraw.bottom = int16_t(undo_redraw.bottom + target->origin_v);
        }
        return;
    }
    auto exchange = [&](picture_database& mine, picture_database& theirs, bool flag)
    {
        if (!flag)
            return;
        std::swap(mine, theirs);
        theirs.owner = target;
        mine.owner = entry->document;
    };
    exchange(r.main_db, target->pd, r.main_saved);
    exchange(r.depth_db, target->dd, r.depth_saved);
    exchange(r.wet_db, target->fd, r.wet_saved);
    std::swap(r.height, target->height);
    std::swap(r.width, target->width);
    std::swap(r.h_margin, target->h_margin);
    std::swap(r.v_margin, target->v_margin);
    std::swap(r.position_h, target->origin_h);
    std::swap(r.position_v, target->origin_v);
    std::swap(r.bounds, target->bounds);
    if (entry->reference_layer)
        entry->reference_layer->bounds = target->bounds;
    if (entry->document)
        if (cruiser_group* outer = undo_outermost_enclosing_group(entry->document, target))
            if (outer->kind == kCruiserGroup)
                compute_group_rect(outer);
}

int16_t CharacterCount(const TZkStringUTF8& text)
{
    return int16_t(std::min<size_t>(std::wstring(text).size(), 32767));
}

void ReplayRecord(undo_stack_entry* entry, layer_change_record& record, bool backward)
{
    cruiser* l = record.layer;
    switch (record.type)
    {
    case kChangeTranslateFixed:
    {
        auto& r = static_cast<translate_fixed_record&>(record);
        if (l && l->kind == kCruiserShape && undo_record_hooks::shape_trans_fixed)
            undo_record_hooks::shape_trans_fixed(static_cast<shape*>(l), backward ? -r.dh : r.dh,
                                                 backward ? -r.dv : r.dv);
        break;
    }
    case kChangeReferenceTransform:
    {
        auto& r = static_cast<reference_transform_record&>(record);
        auto* item = static_cast<layer*>(l);
        std::swap_ranges(std::begin(r.transform), std::end(r.transform), std::begin(item->ref_transform));
        const uint8_t flag = item->ref_flag;
        item->ref_flag = r.reference_flag ? 1 : 0;
        r.reference_flag = flag ? 1 : 0;
        std::swap(r.state, item->ref_state);
        std::swap(r.render, item->ref_render);
        if (undo_record_hooks::redo_reference)
            undo_record_hooks::redo_reference(l);
        break;
    }
    case kChangeGroupBounds:
        if (l && l->as_group())
            compute_group_rect(l->as_group());
        break;
    case kChangePluginPicture:
        SwapPluginPicture(entry, static_cast<plugin_picture_record&>(record));
        break;
    case kChangeTextInsert:
    case kChangeTextDelete:
    {
        auto& r = static_cast<text_change_record&>(record);
        const int16_t count = CharacterCount(r.text);
        if (r.type == kChangeTextInsert)
        {
            if (count > 0 && undo_record_hooks::text_delete)
                undo_record_hooks::text_delete(l, r.start, count);
            r.type = kChangeTextDelete;
            r.end = int16_t(std::min(32767, r.start + count));
        }
        else
        {
            if (count > 0 && undo_record_hooks::text_insert)
                undo_record_hooks::text_insert(l, r.start, r.text);
            r.type = kChangeTextInsert;
            r.end = -1;
        }
        break;
    }
    default:
        break;
    }
}
} // namespace

void replay_change_records(undo_stack_entry* entry, bool backward)
{
    if (!entry)
        return;
    // Point records are held newest first.
    if (Ready(entry->shape_data_swaps))
    {
        queue& head = entry->shape_data_swaps;
        if (backward)
            for (queue* q = head.next; q != &head; q = q->next)
                SwapShapeData(*static_cast<shape_data_record*>(q));
        else
            for (queue* q = head.prev; q != &head; q = q->prev)
                SwapShapeData(*static_cast<shape_data_record*>(q));
    }
    if (Ready(entry->layer_changes))
    {
        queue& head = entry->layer_changes;
        if (backward)
            for (queue* q = head.prev; q != &head; q = q->prev)
                ReplayRecord(entry, *static_cast<layer_change_record*>(q), true);
        else
            for (queue* q = head.next; q != &head; q = q->next)
                ReplayRecord(entry, *static_cast<layer_change_record*>(q), false);
        // A flip or rotation replays backward both ways: the next replay
        // visits the records in the other order.
        const int16_t op = entry->operation;
        if (backward && (op == 339 || op == 45 || op == 46))
            invertqueue(&head);
    }
}

cruiser* get_outmost_closed_enclosing_group(canvas* document, cruiser* item)
{
    if (!document || !item)
        return item;
    cruiser* result = item;
    cruiser_group* group = find_tightest_enclosing_group(document, item);
    // A layer the replay took out of the tree is made current by no one.
    if (!group)
        return nullptr;
    // Bounded by the depth of the tree: each step goes one level up.
    for (int depth = 0; group && group != static_cast<cruiser_group*>(document) && depth < 4096; ++depth)
    {
        if (group->kind == kCruiserGroup && !group->open)
            result = group;
        group = find_tightest_enclosing_group(document, group);
    }
    return result;
}

void finish_layer_replay(undo_stack_entry* entry, bool backward, bool membership)
{
    canvas* document = entry ? entry->document : nullptr;
    if (!document)
        return;
    constexpr int16_t kScaleSelectionOperation = 78;
    cruiser* before = entry->reference_layer;
    cruiser* selected = document->selected_cruiser;
    entry->reference_layer = selected;
    if (before && selected && before != selected && entry->operation != kScaleSelectionOperation &&
        !membership)
        std::swap(before->layer_mask, selected->layer_mask);
    if (backward && !(selected && selected->kind == kCruiserText))
        clear_all_selected(document);
    set_floating_picture(document, get_outmost_closed_enclosing_group(document, before), true, true);
    if (before && before->kind == kCruiserGroup)
        compute_group_rect(before->as_group());
    if (undo_record_hooks::mask_list_reset)
        undo_record_hooks::mask_list_reset();
    if (undo_refresh_hooks::flo_reset)
        undo_refresh_hooks::flo_reset(true);
}

int32_t cleanup_change_records(undo_stack_entry* entry)
{
    int32_t errors = 0;
    if (!entry || !Ready(entry->layer_changes))
        return 0;
    queue& head = entry->layer_changes;
    for (queue* q = head.next; q != &head; q = q->next)
    {
        auto* record = static_cast<layer_change_record*>(q);
        if (record->type != kChangePluginPicture)
            continue;
        auto* r = static_cast<plugin_picture_record*>(record);
        const std::pair<picture_database*, bool> saved[] = {
            {&r->main_db, r->main_saved}, {&r->depth_db, r->depth_saved}, {&r->wet_db, r->wet_saved}};
        for (const auto& [db, flag] : saved)
            if (flag && db->database())
                errors += db->database()->cleanup_aliased_pdb();
    }
    return errors;
}
