#include "Align.h"

#include "Convert.h"
#include "PluginFloater.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/DocumentLayerBounds.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Shapes/ShapeGeometry.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include "Platform/Memory/Memory.h"
#include "Platform/Menus/Menus.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

AlignHost align_host;
int16_t last_hjust = kAlignStart;
int16_t last_vjust = kAlignNone;
int16_t current_hjust = kAlignStart;
int16_t current_vjust = kAlignNone;

namespace
{
constexpr int32_t kFixedOne = 0x10000;
constexpr int16_t kAlignLabel = 106;
constexpr int32_t kAlignTokenBytes = 12;

// The union being collected (16.16 left, top, right, bottom).
int32_t csfb_bounds[4] = {0, 0, 0, 0};
bool csfb_first = true;
int32_t align_bounds[4] = {0, 0, 0, 0};
Rect align_rect = {0, 0, 0, 0};
int16_t align_hjust = kAlignNone;
int16_t align_vjust = kAlignNone;

bool IsPixelKind(int16_t kind)
{
    return kind == kCruiserPixels || kind == kCruiserWaterColor || kind == kCruiserLiquidInk;
}

// A layer's rectangle in whole pixels as aligning measures it; false for
// kinds that take no part.
bool PixelRect(cruiser* c, Rect& out)
{
    if (IsPixelKind(c->kind))
    {
        if (!compute_minimum_picture_bounds(static_cast<picture*>(c), &out))
            out = c->bounds;
        return true;
    }
    if (c->kind == kCruiserGroup || c->kind == kCruiserPlugin)
    {
        out = c->bounds;
        return true;
    }
    return false;
}

void AddBounds(const int32_t b[4])
{
    if (csfb_first)
    {
        std::copy(b, b + 4, csfb_bounds);
        csfb_first = false;
        return;
    }
    csfb_bounds[0] = std::min(csfb_bounds[0], b[0]);
    csfb_bounds[1] = std::min(csfb_bounds[1], b[1]);
    csfb_bounds[2] = std::max(csfb_bounds[2], b[2]);
    csfb_bounds[3] = std::max(csfb_bounds[3], b[3]);
}

void add_floater_bounds(cruiser* c)
{
    if (c->kind == kCruiserShape)
    {
        auto* s = static_cast<shape*>(c);
        int32_t b[4] = {s->path_bounds[0], s->path_bounds[1], s->path_bounds[2], s->path_bounds[3]};
        int32_t wings[4];
        if (shape_wing_rect(s, wings))
        {
            b[0] = std::min(b[0], wings[0]);
            b[1] = std::min(b[1], wings[1]);
            b[2] = std::max(b[2], wings[2]);
            b[3] = std::max(b[3], wings[3]);
        }
        AddBounds(b);
        return;
    }
    Rect r;
    if (!PixelRect(c, r))
        return;
    const int32_t b[4] = {int32_t(r.left) * kFixedOne, int32_t(r.top) * kFixedOne,
                          int32_t(r.right) * kFixedOne, int32_t(r.bottom) * kFixedOne};
    AddBounds(b);
}

// 16.16 rounded outwards to whole pixels.
void TakeTarget()
{
    align_bounds[0] = csfb_bounds[0] & ~0xFFFF;
    align_bounds[1] = csfb_bounds[1] & ~0xFFFF;
    align_bounds[2] = int32_t((int64_t(csfb_bounds[2]) + 0xFFFF) & ~int64_t(0xFFFF));
    align_bounds[3] = int32_t((int64_t(csfb_bounds[3]) + 0xFFFF) & ~int64_t(0xFFFF));
    align_rect = Rect{int16_t(align_bounds[1] >> 16), int16_t(align_bounds[0] >> 16),
                      int16_t(align_bounds[3] >> 16), int16_t(align_bounds[2] >> 16)};
}

void Redraw(const Rect& r)
{
    if (align_host.inval_rect)
        align_host.inval_rect(
            Rect{int16_t(r.top - 3), int16_t(r.left - 3), int16_t(r.bottom + 3), int16_t(r.right + 3)});
}

void TranslateLayer(cruiser* c, int16_t dh, int16_t dv)
{
    c->origin_h = int16_t(c->origin_h + dh);
    c->origin_v = int16_t(c->origin_v + dv);
    c->bounds.left = int16_t(c->bounds.left + dh);
    c->bounds.right = int16_t(c->bounds.right + dh);
    c->bounds.top = int16_t(c->bounds.top + dv);
    c->bounds.bottom = int16_t(c->bounds.bottom + dv);
    if (c->is_container())
    {
        cruiser_group* g = c->as_group();
        for (queue* q = g->members.next; q != &g->members; q = q->next)
            TranslateLayer(queue_cruiser(q), dh, dv);
    }
    else if (c->kind != kCruiserGroup && c->kind != kCruiserShape && c->kind != kCruiserText)
        normalize_layer_border(static_cast<layer*>(c));
}

void align_floater(cruiser* c)
{
    canvas* document = canvas_main_buffer;
    if (c->kind == kCruiserShape)
    {
        auto* s = static_cast<shape*>(c);
        const int32_t dh =
            align_delta(align_hjust, align_bounds[0], align_bounds[2], s->path_bounds[0], s->path_bounds[2]);
        const int32_t dv =
            align_delta(align_vjust, align_bounds[1], align_bounds[3], s->path_bounds[1], s->path_bounds[3]);
        if (!dh && !dv)
            return;
        add_undo_trans_fixed(s, dh, dv);
        shape_trans_fixed(s, dh, dv);
        if (document)
            document->layers_changed = true;
        return;
    }
    Rect r;
    if (!PixelRect(c, r))
        return;
    const int32_t dh = align_delta(align_hjust, align_rect.left, align_rect.right, r.left, r.right);
    const int32_t dv = align_delta(align_vjust, align_rect.top, align_rect.bottom, r.top, r.bottom);
    if (!dh && !dv)
        return;
    add_undo_trans(c, int16_t(dh), int16_t(dv), document);
    TranslateLayer(c, int16_t(dh), int16_t(dv));
    if (document)
        document->layers_changed = true;
}

void CollectTarget(canvas* document)
{
    csfb_first = true;
    for_all_selected_floaters_on_canvas(document, add_floater_bounds);
    TakeTarget();
}

struct AlignFields
{
    int16_t values[2];
};

// The delta of the shape walk.
int32_t align_delta_h = 0;
int32_t align_delta_v = 0;

// Moves a point and each of its handles that is present.
int16_t align_cp(shape_control_point*, int32_t* before, int32_t* point, int32_t* after)
{
    for (int32_t* p : {before, point, after})
        if (p)
        {
            p[0] = int32_t(int64_t(p[0]) + align_delta_h);
            p[1] = int32_t(int64_t(p[1]) + align_delta_v);
        }
    return 0;
}

// The record after the last point repeats the first.
int16_t align_last(shape* s)
{
    const bool locked = lock_shape(s);
    if (s->points && *s->points && s->last_point >= 0 &&
        GetHandleSize(s->points) >= Size(sizeof(shape_control_point)) * (s->last_point + 1))
    {
        auto* points = reinterpret_cast<shape_control_point*>(*s->points);
        points[s->last_point] = points[0];
    }
    unlock_shape(s, locked);
    return 0;
}
} // namespace

void shape_trans_fixed(shape* item, int32_t dh, int32_t dv)
{
    if (!item)
        return;
    align_delta_h = dh;
    align_delta_v = dv;
    shape_procs procs = std_shape_procs(PROCS_BY_SEGMENT);
    procs.segment = align_cp;
    procs.last = align_last;
    process_shape(item, procs);
    shape_bounds(item);
}

int32_t align_delta(int16_t justification, int32_t target_low, int32_t target_high, int32_t low, int32_t high)
{
    switch (justification)
    {
    case kAlignStart:
        return target_low - low;
    case kAlignCentre:
        // Wider than the operands: the sums of two edges near 16,384 pixels
        // don't fit 16 bits. Division truncates towards zero.
        return int32_t((int64_t(target_low) + target_high - low - high) / 2);
    case kAlignEnd:
        return target_high - high;
    default:
        return 0;
    }
}

bool compute_minimum_picture_bounds(picture* item, Rect* out)
{
    if (!item || !out || !item->pd.present())
        return false;
    const int height = item->height, width = item->width;
    if (height <= 0 || width <= 0)
        return false;
    std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[size_t(std::max(height, width))]);
    if (!buffer)
        return false;
    IPictureDatabase* db = item->pd.database();
    auto rowHas = [&](int row)
    {
        if (!db->pb_get(int16_t(row), 0, int16_t(width), buffer.get()))
            return false;
        return std::any_of(buffer.get(), buffer.get() + width, [](uint32_t p) { return (p >> 24) != 255; });
    };
    auto columnHas = [&](int column, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
        {
            uint32_t p = 0;
            if (db->pb_get(int16_t(y), int16_t(column), 1, &p) && (p >> 24) != 255)
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < height && !rowHas(top))
        ++top;
    if (top == height)
        return false;
    int bottom = height - 1;
    while (bottom > top && !rowHas(bottom))
        --bottom;
    int left = 0;
    while (left < width - 1 && !columnHas(left, top, bottom + 1))
        ++left;
    int right = width - 1;
    while (right > left && !columnHas(right, top, bottom + 1))
        --right;
    *out = Rect{int16_t(top + item->origin_v), int16_t(left + item->origin_h),
                int16_t(bottom + 1 + item->origin_v), int16_t(right + 1 + item->origin_h)};
    return true;
}

void align_draw_item_proc(DialogRef dialog, DialogItemIndex item)
{
    if (item == kAlignPreview)
        PlotDialogItemIcon(dialog, item, SInt16(kAlignFirstIcon + 4 * current_hjust + current_vjust));
}

bool get_align(int16_t* h_just, int16_t* v_just)
{
    DialogRef dialog = NewHeadlessDialog(Rect{0, 0, 170, 300});
    if (!dialog)
        return false;
    for (DialogItemIndex i = 1; i <= kAlignPreview; ++i)
    {
        // Buttons, radio buttons, the preview's user item.
        const DialogItemType kind = i <= kAlignCancel ? 4 : i < kAlignPreview ? 6 : 0;
        AppendDialogItem(dialog, kind, Rect{int16_t(14 * i), 10, int16_t(14 * i + 14), 120}, "");
    }
    SetDialogDefaultItem(dialog, kAlignOK);
    SetDialogCancelItem(dialog, kAlignCancel);
    // A stored choice out of range shows as none.
    current_hjust = last_hjust >= 0 && last_hjust <= 3 ? last_hjust : kAlignNone;
    current_vjust = last_vjust >= 0 && last_vjust <= 3 ? last_vjust : kAlignNone;
    SetDialogItemValue(dialog, DialogItemIndex(kAlignFirstHorizontal + current_hjust), 1);
    SetDialogItemValue(dialog, DialogItemIndex(kAlignFirstVertical + current_vjust), 1);
    align_draw_item_proc(dialog, kAlignPreview);
    Platform::SetModalMenuState(true);
    bool confirmed = false;
    for (;;)
    {
        DialogItemIndex hit = 0;
        ModalDialog(dialog, &hit);
        if (hit >= kAlignFirstHorizontal && hit < kAlignFirstVertical)
        {
            SetDialogItemValue(dialog, DialogItemIndex(kAlignFirstHorizontal + current_hjust), 0);
            SetDialogItemValue(dialog, hit, 1);
            current_hjust = int16_t(hit - kAlignFirstHorizontal);
            align_draw_item_proc(dialog, kAlignPreview);
        }
        else if (hit >= kAlignFirstVertical && hit < kAlignPreview)
        {
            SetDialogItemValue(dialog, DialogItemIndex(kAlignFirstVertical + current_vjust), 0);
            SetDialogItemValue(dialog, hit, 1);
            current_vjust = int16_t(hit - kAlignFirstVertical);
            align_draw_item_proc(dialog, kAlignPreview);
        }
        else if (hit == kAlignOK)
        {
            last_hjust = current_hjust;
            last_vjust = current_vjust;
            *h_just = current_hjust;
            *v_just = current_vjust;
            confirmed = true;
            break;
        }
        else if (hit != kAlignPreview)
            break; // Cancel, or the dialog went away
    }
    DisposeDialog(dialog);
    Platform::SetModalMenuState(false);
    return confirmed;
}

void align_with(int16_t h_just, int16_t v_just)
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    CollectTarget(document);
    Redraw(align_rect);
    align_hjust = h_just;
    align_vjust = v_just;
    const bool opened = init_operations_undo(kAlignUndoOperation, document);
    for_all_selected_floaters_on_canvas(document, align_floater);
    if (opened)
        done_with_undo(document);
    document->layers_changed = true;
    CollectTarget(document);
    Redraw(align_rect);
    token_header h{kAlignToken, 0, kAlignTokenBytes};
    AlignFields f{{h_just, v_just}};
    token_put(&h, sizeof h, kFieldHeader);
    token_put(f.values, sizeof f.values, kField16);
}

void align()
{
    int16_t h = 0, v = 0;
    if (!get_align(&h, &v))
        return;
    align_with(h, v);
}

bool proc_align(short mode, session_channel* channel, token_header* header, char** text, bool)
{
    switch (mode)
    {
    case 0:
        register_keyword("align", proc_align);
        register_token(kAlignToken, proc_align, 2);
        return true;
    case 1:
    {
        AlignFields f{};
        if (!text || !kw_short(text, "h_just", &f.values[0], 0, 3) ||
            !kw_short(text, "v_just", &f.values[1], 0, 3) || !assure_eol(text))
            return false;
        token_header h{kAlignToken, 0, kAlignTokenBytes};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, f.values, sizeof f.values, kField16);
        return true;
    }
    case 2:
    case 3:
    {
        AlignFields f{};
        if (!header || session_get_bytes(channel, f.values, sizeof f.values, kField16) != 0)
            return false;
        // A recorded value out of range is refused, not carried out.
        if (f.values[0] < 0 || f.values[0] > 3 || f.values[1] < 0 || f.values[1] > 3)
            return false;
        if (mode == 3)
        {
            align_with(f.values[0], f.values[1]);
            return true;
        }
        char line[64];
        std::snprintf(line, sizeof line, "align h_just %d v_just %d\n", f.values[0], f.values[1]);
        script_output(line);
        return true;
    }
    case 4:
    {
        add_sl_short(kAlignLabel, get_session_offset(channel), 0, 3);
        int16_t value = 0;
        return session_get_bytes(channel, &value, sizeof value, kField16) == 0;
    }
    default:
        return true;
    }
}

void bind_layer_operation_script_handlers()
{
    bind_script_handler("proc_align", proc_align);
    bind_script_handler("proc_convert_to_floater", proc_convert_to_floater);
    bind_script_handler("proc_commit_to_floater", proc_commit_to_floater);
    bind_script_handler("proc_revert_to_original", proc_revert_to_original);
}
