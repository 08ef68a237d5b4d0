// Layer, shape, text and plug-in layer change records.
#include "UndoRecords.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"

#include "Platform/Memory/Memory.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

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
