#include "LayerCreation.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Layers/LayerNaming.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/Session.h"
#include "Source/Selection/SelectionEdges.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Workspace/DisplayNames.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

LayerCreationHost layer_creation_host;

namespace
{
constexpr int kFloatingMargin = 50;
constexpr int16_t kDyeMethod = 1;
constexpr int16_t kNormalMethod = 8;
constexpr int32_t kCreateFloaterBytes = 16;

// The auxiliary planes after the pixels, in copying order.
picture_database picture::*const kPlanes[] = {&picture::wd, &picture::fd, &picture::td, &picture::dd};

bool Empty(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

// The rectangle a new layer covers: the selection's bounds, else the current
// layer's, else the whole canvas.
Rect NewLayerArea(canvas* document)
{
    bool selected = false;
    is_selection(document, &selected);
    Rect area = {0, 0, 0, 0};
    if (selected && SelectionEdges::SelectionBounds(document, &area) && !Empty(area))
        return area;
    cruiser* current = document->selected_cruiser;
    if (current && current != static_cast<cruiser*>(document) && !Empty(current->bounds))
        return current->bounds;
    return Rect{0, 0, document->height, document->width};
}

void DeselectAll(canvas* document)
{
    for_all_floaters_of(document, [](cruiser* c) { c->selected = 0; });
    set_floating_picture(document, nullptr, true, false);
}

// Links a new layer: at the top of the document, or just above the current
// layer (above the pixel layer holding it when that is a floating item).
// The list it went into.
picture* LinkNewLayer(canvas* document, layer* made, bool above_current)
{
    cruiser* current = document->selected_cruiser;
    picture* into = document;
    if (!above_current || !current || current == static_cast<cruiser*>(document))
        insqueue(document->members.prev, static_cast<queue*>(made));
    else
    {
        if (is_floating_item(document, current))
            current = find_tightest_enclosing_group(document, current);
        cruiser_group* holder = find_tightest_enclosing_group(document, current);
        if (!holder)
            insqueue(document->members.prev, static_cast<queue*>(made));
        else
        {
            insqueue(static_cast<queue*>(current), static_cast<queue*>(made));
            into = holder->kind == kCruiserGroup || holder == document ? static_cast<picture*>(holder) : into;
        }
        DeselectAll(document);
    }
    document->layers_changed = true;
    if (layer_creation_host.layer_linked)
        layer_creation_host.layer_linked(document, made);
    return into;
}

void SelectFloater(canvas* document, layer* made, bool redraw)
{
    set_floating_picture(document, made, true, false);
    made->selected = 1;
    if (redraw && layer_creation_host.inval_floating_selection)
        layer_creation_host.inval_floating_selection(document, made);
    if (layer_creation_host.menu_update)
        layer_creation_host.menu_update();
}

// Token 288's four fields, host order: x, y, width, height.
struct CreateFloaterFields
{
    int16_t values[4];
};

void RecordCreateFloater(int16_t flags, int left, int top, int width, int height)
{
    token_header header{kCreateFloaterToken, flags, kCreateFloaterBytes};
    CreateFloaterFields fields{{int16_t(left), int16_t(top), int16_t(width), int16_t(height)}};
    token_put(&header, sizeof header, kFieldHeader);
    token_put(fields.values, sizeof fields.values, kField16);
}

bool NewDatabaseLike(picture* owner, picture_database& plane, const picture_database& model)
{
    plane.release();
    IPictureDatabase* made =
        RIP_instance()->CreatePictureDatabase(owner->width, owner->height, model.database());
    if (!made)
        return false;
    if (!made->valid)
    {
        end_picture_database(made);
        return false;
    }
    return plane.adopt(made, owner);
}

int PresentPlanes(const picture* source)
{
    int n = 0;
    for (auto plane : kPlanes)
        n += (source->*plane).present() ? 1 : 0;
    return n;
}

// Copies every plane of source into copy at the same document positions,
// making planes the copy lacks; the progress advances per row. False when
// the user cancels or memory runs short.
class PlaneCopier
{
public:
    PlaneCopier(picture* source, picture* copy) : mSource(source), mCopy(copy)
    {
        mTotal = int64_t(source->height) * (1 + PresentPlanes(source));
    }
    bool Allocate()
    {
        try
        {
            mRow.resize(size_t(std::max<int>(mSource->width, 1)));
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        return true;
    }
    bool CopyAll()
    {
        if (!CopyPlane(&picture::pd))
            return false;
        for (auto plane : kPlanes)
        {
            if (!(mSource->*plane).present())
                continue;
            if (!(mCopy->*plane).present() && !NewDatabaseLike(mCopy, mCopy->*plane, mSource->*plane))
                return false;
            if (!CopyPlane(plane))
                return false;
        }
        return true;
    }

private:
    bool CopyPlane(picture_database picture::*plane)
    {
        IPictureDatabase* from = (mSource->*plane).database();
        IPictureDatabase* to = (mCopy->*plane).database();
        // Source database columns in document terms, clipped to the copy's.
        const int left = std::max(int(mSource->origin_h), int(mCopy->origin_h));
        const int right = std::min(mSource->origin_h + mSource->width, mCopy->origin_h + mCopy->width);
        for (int r = 0; r < mSource->height; ++r)
        {
            const int docRow = r + mSource->origin_v, toRow = docRow - mCopy->origin_v;
            if (right > left && toRow >= 0 && toRow < mCopy->height)
            {
                const int count = right - left;
                from->pb_get(int16_t(r), int16_t(left - mSource->origin_h), int16_t(count), mRow.data());
                to->pb_put(int16_t(toRow), int16_t(left - mCopy->origin_h), int16_t(count), mRow.data());
            }
            ++mDone;
            if (wk_fraction(Fixed(mDone * 0x10000 / std::max<int64_t>(mTotal, 1)), true))
                return false;
        }
        return true;
    }

    picture* mSource;
    picture* mCopy;
    std::vector<uint32_t> mRow;
    int64_t mTotal = 0;
    int64_t mDone = 0;
};

void StartCopyProgress()
{
    TZkStringUTF8 title;
    GetIndexString(title, 1, kCopyLayerProgressItem);
    wk_start(title.GetUTF8());
}

void CopyAnnotations(picture* from, picture* to, int16_t dh, int16_t dv)
{
    for (queue* q = from->annotations.next; q && q != &from->annotations; q = q->next)
    {
        const auto* a = reinterpret_cast<const annotation*>(q);
        auto* made = new (std::nothrow) annotation();
        if (!made)
            return;
        made->source[0] = int16_t(a->source[0] + dv);
        made->source[1] = int16_t(a->source[1] + dh);
        made->destination[0] = int16_t(a->destination[0] + dv);
        made->destination[1] = int16_t(a->destination[1] + dh);
        made->text = a->text;
        insqueue(to->annotations.prev, &made->link);
    }
}

void CopySelectionState(picture* from, picture* to)
{
    to->selection_rendered = from->selection_rendered;
    to->mask_inverted = from->mask_inverted;
    to->mask_used = from->mask_used;
    const int16_t dh = int16_t(to->h_margin - from->h_margin), dv = int16_t(to->v_margin - from->v_margin);
    to->selection_rect =
        Rect{int16_t(from->selection_rect.top + dv), int16_t(from->selection_rect.left + dh),
             int16_t(from->selection_rect.bottom + dv), int16_t(from->selection_rect.right + dh)};
    if (layer_creation_host.copy_frisket_queue)
        layer_creation_host.copy_frisket_queue(&from->selection_paths, &to->selection_paths, dh, dv);
    CopyAnnotations(from, to, dh, dv);
}

uint32_t FillOf(const picture* p)
{
    const IPictureDatabase* db = p->pd.database();
    return db ? db->fillValue : 0;
}

cruiser* DuplicateGroup(cruiser_group* source, const Rect* area)
{
    compute_group_rect(source);
    cruiser_group* group = make_empty_cruiser_group();
    if (!group)
        return nullptr;
    for (queue* q = source->members.next; q && q != &source->members; q = q->next)
    {
        cruiser* member = queue_cruiser(q);
        Rect moved;
        const Rect* memberArea = nullptr;
        if (area)
        {
            const int dh = area->left - source->bounds.left, dv = area->top - source->bounds.top;
            moved = Rect{int16_t(member->bounds.top + dv), int16_t(member->bounds.left + dh),
                         int16_t(member->bounds.bottom + dv), int16_t(member->bounds.right + dh)};
            memberArea = &moved;
        }
        cruiser* copy = duplicate_cruiser(member, memberArea);
        if (!copy)
        {
            dispose_cruiser(group);
            return nullptr;
        }
        insqueue(group->members.prev, static_cast<queue*>(copy));
    }
    if (!source->notes.IsEmpty())
        group->notes = source->notes;
    group->open = source->open;
    return group;
}

layer* DuplicatePixels(layer* into, layer* source, const Rect* area)
{
    // The margins follow the bounds and origin.
    source->h_margin = uint16_t(source->bounds.left - source->origin_h);
    source->v_margin = uint16_t(source->bounds.top - source->origin_v);
    const uint32_t fill = FillOf(source);
    layer* copy = nullptr;
    const bool wet = source->kind == kCruiserWaterColor || source->kind == kCruiserLiquidInk;
    if (wet && !into && layer_creation_host.create_wet_layer)
        copy = layer_creation_host.create_wet_layer(source->kind, area ? *area : source->bounds, fill);
    else if (area)
    {
        copy = static_cast<layer*>(make_floating_picture(canvas_main_buffer, area, fill, false,
                                                         kFloatingMargin, kFloatingMargin, true));
        if (copy)
        {
            copy->origin_h = int16_t(area->left - copy->h_margin);
            copy->origin_v = int16_t(area->top - copy->v_margin);
        }
    }
    else
    {
        copy = into ? make_picture_scrap(into, source->height, source->width, fill, true)
                    : static_cast<layer*>(make_picture_scrap(source->height, source->width, fill, true));
        if (copy)
        {
            copy->h_margin = source->h_margin;
            copy->v_margin = source->v_margin;
            copy->origin_h = source->origin_h;
            copy->origin_v = source->origin_v;
            copy->floating = source->floating;
        }
    }
    if (!copy)
        return nullptr;
    auto discard = [&]()
    {
        if (copy != into)
            dispose_picture_scrap(copy);
        return static_cast<layer*>(nullptr);
    };
    PlaneCopier copier(source, copy);
    if (!copier.Allocate())
        return discard();
    copy->kind = source->kind;
    copy->bounds = source->bounds;
    StartCopyProgress();
    const bool copied = copier.CopyAll();
    wk_done();
    if (!copied)
        return discard();

    copy->transparency_inverted = source->transparency_inverted;
    copy->transparency_masked = source->transparency_masked;
    copy->opacity = source->opacity;
    copy->composite_method = source->composite_method;
    copy->depth_method = source->depth_method;
    CopySelectionState(source, copy);
    copy->ref_kind = source->ref_kind;
    copy->ref_flag = source->ref_flag;
    copy->ref_source = source->ref_source;
    std::copy(std::begin(source->ref_transform), std::end(source->ref_transform),
              std::begin(copy->ref_transform));
    if (copy->ref_kind == 1 && copy->ref_source)
        ++copy->ref_source->ref_count;
    for (queue* q = source->members.next; q && q != &source->members; q = q->next)
    {
        cruiser* item = duplicate_cruiser(queue_cruiser(q), nullptr);
        if (!item)
            return discard();
        insqueue(copy->members.prev, static_cast<queue*>(item));
    }
    if (!source->notes.IsEmpty())
        copy->notes = source->notes;
    if (wet && layer_creation_host.copy_wet_settings)
        layer_creation_host.copy_wet_settings(source, copy);
    if (source->kind == kCruiserWaterColor)
        copy->composite_method = kDyeMethod;
    return copy;
}

bool ReadFields(session_channel* channel, CreateFloaterFields& fields)
{
    return session_get_bytes(channel, fields.values, sizeof fields.values, kField16) == 0;
}

// Creates the layer as the New Layer command does, over the current
// selection, current layer or canvas.
layer* NewFloaterOnCurrent(bool watercolour, bool above_current, uint32_t fill)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return nullptr;
    const Rect area = NewLayerArea(document);
    layer* made = create_floater(document, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, watercolour, above_current, fill, true, true, true,
                                 false, kFloatingMargin, kFloatingMargin, true, true, true);
    if (!made)
        stop_alert(kNewLayerFailedAlert);
    return made;
}
} // namespace

layer* create_floater(canvas* document, int left, int top, int width, int height, bool watercolour,
                      bool above_current, uint32_t fill, bool select, bool with_undo, bool auto_name,
                      bool exact_bounds, int h_margin, int v_margin, bool busy_cursor, bool redraw,
                      bool record)
{
    if (layer_change_host.finish_watercolour)
        layer_change_host.finish_watercolour();
    if (width <= 0 || height <= 0)
        return nullptr;
    const Rect area{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    auto* made = static_cast<layer*>(
        make_floating_picture(document, &area, fill, exact_bounds, h_margin, v_margin, busy_cursor));
    if (!made)
        return nullptr;
    made->kind = kCruiserPixels;
    made->level = 1;
    made->fresh_layer = 1;
    made->bounds = area;
    made->origin_h = int16_t(left - made->h_margin);
    made->origin_v = int16_t(top - made->v_margin);
    made->opacity = 0xFFFF;
    made->transparency_masked = 1;
    made->transparency_inverted = 0;
    if (watercolour)
    {
        made->wd.release();
        IPictureDatabase* wet = RIP_instance()->CreatePictureDatabase(made->width, made->height, 0xFFFFFFFFu,
                                                                      tile_data_pixels, 0, 0);
        if (!wet || !wet->valid || !made->wd.adopt(wet, made))
        {
            if (wet && !wet->valid)
                end_picture_database(wet);
            dispose_picture_scrap(made);
            return nullptr;
        }
        made->kind = kCruiserWaterColor;
        made->composite_method = kDyeMethod;
    }
    if (auto_name && document)
        name_this_layer(made, document);
    // The entry is opened only once the raster exists: a failure above
    // leaves no half-filled entry.
    const bool undoing = with_undo && document && init_operations_undo(kNewLayerUndoOperation, document);
    picture* into = document ? LinkNewLayer(document, made, above_current) : nullptr;
    if (undoing)
    {
        add_undo_insert(made, into, document);
        if (record)
            RecordCreateFloater(watercolour ? kCreateWaterColorFlag : 0, left, top, width, height);
    }
    if (select && document)
        SelectFloater(document, made, redraw);
    return made;
}

layer* do_new_floater(bool watercolour, bool above_current, uint32_t fill)
{
    return NewFloaterOnCurrent(watercolour, above_current, fill);
}

bool proc_create_floater(short mode, session_channel* channel, token_header* header, char** text, bool flag)
{
    switch (mode)
    {
    case 0:
        register_keyword_alternate("create_water_color", proc_create_floater, true);
        register_keyword_alternate("create_floater", proc_create_floater, false);
        register_token(kCreateFloaterToken, proc_create_floater, 2);
        register_token_flags(kCreateFloaterToken, 2);
        return true;
    case 1:
    {
        // Read unbounded and checked here: a value out of range refuses the
        // line rather than being clamped into it.
        CreateFloaterFields f{};
        if (!text || !kw_short(text, "x", &f.values[0], 1, 0) || !kw_short(text, "y", &f.values[1], 1, 0) ||
            !kw_short(text, "width", &f.values[2], 1, 0) || !kw_short(text, "height", &f.values[3], 1, 0) ||
            !assure_eol(text))
            return false;
        if (f.values[0] < -32767 || f.values[1] < -32767 || f.values[2] < 1 || f.values[3] < 1)
            return false;
        token_header h{kCreateFloaterToken, int16_t(flag ? kCreateWaterColorFlag : 0), kCreateFloaterBytes};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, f.values, sizeof f.values, kField16);
        return true;
    }
    case 2:
    {
        CreateFloaterFields f{};
        if (!header || !ReadFields(channel, f))
            return false;
        char line[128];
        std::snprintf(line, sizeof line, "%s x %d y %d width %d height %d\n",
                      (header->parameter & kCreateWaterColorFlag) ? "create_water_color" : "create_floater",
                      f.values[0], f.values[1], f.values[2], f.values[3]);
        script_output(line);
        return true;
    }
    case 3:
    {
        CreateFloaterFields f{};
        if (!header || !ReadFields(channel, f))
            return false;
        // The layer covers the current selection or canvas, not the recorded
        // rectangle, and always goes on top.
        if (canvas_main_buffer)
            NewFloaterOnCurrent((header->parameter & kCreateWaterColorFlag) != 0, false, 0xFF000000u);
        return true;
    }
    case 4:
    {
        static const struct
        {
            int16_t label, minimum, maximum;
        } kFields[4] = {{188, -32767, 32767}, {189, -32767, 32767}, {325, 1, 32767}, {326, 1, 32767}};
        for (const auto& field : kFields)
        {
            add_sl_short(field.label, get_session_offset(channel), field.minimum, field.maximum);
            int16_t value = 0;
            if (session_get_bytes(channel, &value, sizeof value, kField16) != 0)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

void bind_layer_creation_script_handlers()
{
    bind_script_handler("proc_create_floater", proc_create_floater);
}

layer* create_layer_from_canvas(canvas* document)
{
    if (!document)
        return nullptr;
    const Rect area = Rect{0, 0, document->height, document->width};
    auto* made = static_cast<layer*>(make_floating_picture(document, &area, FillOf(document), false,
                                                           kFloatingMargin, kFloatingMargin, true));
    if (!made)
        return nullptr;
    made->kind = document->kind;
    made->bounds = document->bounds;
    made->origin_h = int16_t(area.left - made->h_margin);
    made->origin_v = int16_t(area.top - made->v_margin);
    PlaneCopier copier(document, made);
    if (!copier.Allocate())
    {
        dispose_picture_scrap(made);
        return nullptr;
    }
    StartCopyProgress();
    const bool copied = copier.CopyAll();
    wk_done();
    if (!copied)
    {
        dispose_picture_scrap(made);
        return nullptr;
    }
    made->transparency_inverted = 0;
    made->transparency_masked = 0;
    made->opacity = 0;
    made->composite_method = kNormalMethod;
    made->depth_method = 0;
    CopySelectionState(document, made);
    if (!document->notes.IsEmpty())
        made->notes = document->notes;
    made->name = document->name;
    return made;
}

void new_layer_via(const LayerToolEvent& event, bool copy)
{
    if (layer_creation_host.in_a_selection &&
        layer_creation_host.in_a_selection(event.document, event.where) &&
        layer_creation_host.set_frisket_hotspot_display)
        layer_creation_host.set_frisket_hotspot_display(event.edit_area, false);
    if (layer_creation_host.ptr_down)
        layer_creation_host.ptr_down(event, copy, true, true, false);
}

cruiser* duplicate_cruiser(cruiser* source, const Rect* area)
{
    return duplicate_cruiser(nullptr, source, area);
}

cruiser* duplicate_cruiser(layer* into, cruiser* source, const Rect* area)
{
    if (!source)
        return nullptr;
    if (into && (area || (source->kind != kCruiserPixels && source->kind != kCruiserWaterColor)))
        return nullptr;
    if (!canvas_main_buffer)
        area = nullptr;
    cruiser* copy = nullptr;
    switch (source->kind)
    {
    case kCruiserGroup:
        copy = DuplicateGroup(static_cast<cruiser_group*>(source), area);
        break;
    case kCruiserShape:
        copy = layer_creation_host.copyshape ? layer_creation_host.copyshape(source) : nullptr;
        break;
    case kCruiserText:
        copy = layer_creation_host.copytext ? layer_creation_host.copytext(source) : nullptr;
        break;
    case kCruiserPlugin:
        copy = layer_creation_host.pf_copy ? layer_creation_host.pf_copy(source) : nullptr;
        break;
    case kCruiserPixels:
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
        copy = DuplicatePixels(into, static_cast<layer*>(source), area);
        break;
    default:
        return nullptr;
    }
    if (!copy)
        return nullptr;
    copy->bounds = source->bounds;
    copy->name = source->name;
    const Rect maskArea = canvas_main_buffer ? canvas_main_buffer->bounds : source->bounds;
    copy_layer_mask(canvas_main_buffer, source, copy, &maskArea);
    return copy;
}
