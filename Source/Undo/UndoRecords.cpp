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
#include "TavrinRIPLib/ITileManager.h"
#include "Text/CText.h"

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

plugin_state_record::~plugin_state_record()
{
    if (data)
        DisposeHandle(data);
}

text_curve_parameters::~text_curve_parameters()
{
    if (curve)
        DisposePtr(curve);
}

namespace
{
CText* TextOf(cruiser* item)
{
    return item && item->kind == kCruiserText ? static_cast<text_cruiser*>(item)->text : nullptr;
}

// A block for a packed curve, after asking the tile manager for room.
Ptr CurveBlock(int32_t bytes)
{
    if (bytes <= 0)
        return nullptr;
    if (IRIP* rip = RIP_instance())
        if (ITileManager* manager = rip->GetTileManager())
            manager->memory_prep(uint64_t(bytes));
    return NewPtr(bytes);
}

// The layer's value goes into the record, the record's is set through the
// setter.
template <class T, class Set> void Exchange(T& kept, T live, Set set)
{
    const T applied = kept;
    kept = live;
    set(applied);
}
} // namespace

bool add_undo_plugin_floater(PFloaterControlUndo* request)
{
    if (!request || !request->layer || request->layer->kind != kCruiserPlugin)
        return false;
    undo_stack_entry* entry = OpenEntry();
    if (!entry || !Ready(entry->layer_changes))
        return false;
    auto* record = Make<plugin_state_record>(kChangePluginState, request->layer);
    if (!record)
        return false;
    record->data = request->pack_data;
    record->value = request->value;
    record->rect = request->rect;
    record->rerender = request->flag;
    Append(entry->layer_changes, record);
    return true;
}

void save_text_parameters(text_cruiser* layer, text_parameters& r)
{
    const CText* t = layer ? layer->text : nullptr;
    if (!t)
        return;
    t->GetCenter(r.center_x, r.center_y);
    r.font = t->GetFont();
    r.justification = t->justification;
    r.point_size = t->point_size;
    r.ratio = t->ratio;
    r.angle = t->angle;
    r.slant = t->slant;
    r.tracking = t->tracking;
    r.leading = t->leading;
    r.shadow_method = t->shadow_method;
    r.curve_mode = t->curve_mode;
    r.text_offset = t->GetTextOffset();
    r.color = t->GetColor();
    r.opacity = t->opacity;
    r.composite_method = t->composite_method;
    r.blur_amount = t->blur_amount;
    r.blur_method = t->blur_method;
    r.blur_direction = t->blur_direction;
    r.shadow_color = t->GetShadowColor();
    r.shadow_opacity = t->shadow_opacity;
    r.shadow_composite_method = t->shadow_composite_method;
    r.shadow_blur_amount = t->shadow_blur_amount;
    r.shadow_blur_method = t->shadow_blur_method;
    r.shadow_blur_direction = t->shadow_blur_direction;
    t->GetShadowOffset(r.shadow_offset_x, r.shadow_offset_y);
}

void swap_text_parameters(text_cruiser* layer, text_parameters& r)
{
    CText* t = layer ? layer->text : nullptr;
    if (!t)
        return;
    float x, y;
    t->GetCenter(x, y);
    const float cx = r.center_x, cy = r.center_y;
    r.center_x = x;
    r.center_y = y;
    t->SetCenter(cx, cy);
    Exchange(r.font, t->GetFont(), [t](CFont* v) { t->ChangeFont(v); });
    Exchange(r.justification, t->justification, [t](int32_t v) { t->SetJustification(v); });
    Exchange(r.point_size, t->point_size, [t](float v) { t->SetPointSize(v); });
    Exchange(r.ratio, t->ratio, [t](float v) { t->SetRatio(v); });
    Exchange(r.angle, t->angle, [t](float v) { t->SetAngle(v); });
    Exchange(r.slant, t->slant, [t](float v) { t->SetSlant(v); });
    Exchange(r.tracking, t->tracking, [t](float v) { t->SetTracking(v); });
    Exchange(r.leading, t->leading, [t](float v) { t->SetLeading(v); });
    Exchange(r.shadow_method, t->shadow_method, [t](int32_t v) { t->SetShadowMethod(v); });
    Exchange(r.curve_mode, t->curve_mode, [t](int32_t v) { t->SetCurveMode(v); });
    Exchange(r.text_offset, t->GetTextOffset(), [t](float v) { t->SetTextOffset(v); });
    Exchange(r.color, t->GetColor(), [t](uint32_t v) { t->ColorChange(v); });
    Exchange(r.opacity, t->opacity, [t](float v) { t->SetOpacity(v); });
    Exchange(r.composite_method, t->composite_method, [t](int16_t v) { t->SetCompositeMethod(v); });
    Exchange(r.blur_amount, t->blur_amount, [t](float v) { t->SetBlurAmount(v); });
    Exchange(r.blur_method, t->blur_method, [t](int32_t v) { t->SetBlurMethod(v); });
    Exchange(r.blur_direction, t->blur_direction, [t](float v) { t->SetBlurDirection(v); });
    Exchange(r.shadow_color, t->GetShadowColor(), [t](uint32_t v) { t->ShadowColorChange(v); });
    Exchange(r.shadow_opacity, t->shadow_opacity, [t](float v) { t->SetShadowOpacity(v); });
    Exchange(r.shadow_composite_method, t->shadow_composite_method,
             [t](int16_t v) { t->SetShadowCompositeMethod(v); });
    Exchange(r.shadow_blur_amount, t->shadow_blur_amount, [t](float v) { t->SetShadowBlurAmount(v); });
    Exchange(r.shadow_blur_method, t->shadow_blur_method, [t](int32_t v) { t->SetShadowBlurMethod(v); });
    Exchange(r.shadow_blur_direction, t->shadow_blur_direction,
             [t](float v) { t->SetShadowBlurDirection(v); });
    t->GetShadowOffset(x, y);
    const float sx = r.shadow_offset_x, sy = r.shadow_offset_y;
    r.shadow_offset_x = x;
    r.shadow_offset_y = y;
    t->SetShadowOffset(sx, sy);
}

void save_text_curve_parameters(text_cruiser* layer, text_curve_parameters& r)
{
    const CText* t = layer ? layer->text : nullptr;
    if (!t)
        return;
    Ptr block = CurveBlock(t->GetPackedCurveSize());
    if (!block)
        return;
    t->PackCurveData(reinterpret_cast<uint8_t*>(block));
    if (r.curve)
        DisposePtr(r.curve);
    r.curve = block;
    t->GetCenter(r.center_x, r.center_y);
}

void swap_text_curve_parameters(text_cruiser* layer, text_curve_parameters& r)
{
    CText* t = layer ? layer->text : nullptr;
    if (!t || !r.curve)
        return;
    Ptr block = CurveBlock(t->GetPackedCurveSize());
    if (!block)
        return;
    t->PackCurveData(reinterpret_cast<uint8_t*>(block));
    // A block that does not read back leaves the layer and the record as
    // they were.
    if (!t->UnpackCurveData(reinterpret_cast<const uint8_t*>(r.curve), size_t(GetPtrSize(r.curve))))
    {
        DisposePtr(block);
        return;
    }
    DisposePtr(r.curve);
    r.curve = block;
    float x, y;
    t->GetCenter(x, y);
    t->SetCenter(r.center_x, r.center_y);
    r.center_x = x;
    r.center_y = y;
}

void add_undo_text_parameters(cruiser* layer)
{
    if (!TextOf(layer))
        return;
    auto* record = Make<text_parameters>(kChangeTextParameters, layer);
    if (!record)
        return;
    save_text_parameters(static_cast<text_cruiser*>(layer), *record);
    AppendLayerRecord(record);
}

void add_undo_text_curve_parameters(cruiser* layer)
{
    if (!TextOf(layer))
        return;
    auto* record = Make<text_curve_parameters>(kChangeTextCurveParameters, layer);
    if (!record)
        return;
    save_text_curve_parameters(static_cast<text_cruiser*>(layer), *record);
    AppendLayerRecord(record);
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
    case kChangePluginState:
    {
        auto& r = static_cast<plugin_state_record&>(record);
        if (!l || l->kind != kCruiserPlugin)
            break;
        auto* item = static_cast<cruiser_plugin*>(l);
        const bool had = item->plugin_data != nullptr;
        const bool holds = r.data != nullptr;
        if (holds)
            std::swap(r.data, item->plugin_data);
        if (r.rerender)
            do_pf_rerender = true;
        if ((holds || had) && undo_record_hooks::pf_private_undo)
            undo_record_hooks::pf_private_undo(item, r, !backward);
        break;
    }
    case kChangeTextParameters:
        if (CText* t = TextOf(l))
        {
            swap_text_parameters(static_cast<text_cruiser*>(l), static_cast<text_parameters&>(record));
            t->TotalUpdate();
        }
        break;
    case kChangeTextCurveParameters:
        if (CText* t = TextOf(l))
        {
            swap_text_curve_parameters(static_cast<text_cruiser*>(l),
                                       static_cast<text_curve_parameters&>(record));
            t->TotalUpdate();
        }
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

void exchange_shape_data_records(undo_stack_entry* entry)
{
    if (!entry || !Ready(entry->shape_data_swaps))
        return;
    queue& head = entry->shape_data_swaps;
    for (queue* q = head.prev; q != &head; q = q->prev)
        SwapShapeData(*static_cast<shape_data_record*>(q));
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
