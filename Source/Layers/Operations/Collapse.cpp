#include "Collapse.h"

#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Channels/LayerMask.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Startup/Preferences.h"
#include "Source/WetLayers/Impasto.h"

#include "BrushEngine/DigitalWet.h"
#include "DataBinding/DataSource.h"
#include "Platform/FixMath/FixMath.h"
#include "Platform/Renderer/Impasto.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

CollapseHost collapse_host;
uint16_t collapse_object = 0;
int16_t collapse_n_objects = -1;

namespace
{
constexpr int16_t kDissolveMethod = 9;
constexpr int kFloatingMargin = 50;
constexpr uint32_t kEmptyFill = 0xFF000000u;

bool EmptyRect(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

Rect Union(const Rect& a, const Rect& b)
{
    if (EmptyRect(a))
        return b;
    if (EmptyRect(b))
        return a;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
}

// The document area a picture's tile grid covers.
Rect GridArea(const picture* p)
{
    return Rect{p->origin_v, p->origin_h, int16_t(p->origin_v + p->height), int16_t(p->origin_h + p->width)};
}

IPictureDatabase* Plane(const picture* p, picture_database picture::*plane)
{
    return (p->*plane).present() ? (p->*plane).database() : nullptr;
}

bool ReadRow(const picture* p, picture_database picture::*plane, int row, int column, int count,
             uint32_t* out)
{
    IPictureDatabase* db = Plane(p, plane);
    return db && db->pb_get(int16_t(row - p->origin_v), int16_t(column - p->origin_h), int16_t(count), out);
}

bool WriteRow(picture* p, picture_database picture::*plane, int row, int column, int count,
              const uint32_t* in)
{
    IPictureDatabase* db = Plane(p, plane);
    return db && db->pb_put(int16_t(row - p->origin_v), int16_t(column - p->origin_h), int16_t(count), in);
}

bool MaskEnabled(const cruiser* c)
{
    return c->layer_mask && c->layer_mask->enabled;
}

// The layer mask laid onto a row read from a layer (never onto the layer
// itself): coverage scaled by the mask value m, exactly, so a full mask
// leaves the pixel as it was.
void ApplyMaskToRow(const layer_mask* mask, bool inverted, int row, int column, int count, uint32_t* pixels,
                    std::vector<uint8_t>& values)
{
    values.resize(size_t(count));
    if (!mask->read_row(row, column, count, values.data()))
        return;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t byte = pixels[i] >> 24;
        const uint32_t covered = inverted ? byte : 255 - byte;
        const uint32_t shown = (uint32_t(values[size_t(i)]) * covered + 127) / 255;
        const uint32_t out = inverted ? shown : 255 - shown;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (out << 24);
    }
}

void CountStep(bool report_progress)
{
    ++collapse_object;
    if (collapse_n_objects > 0 && report_progress)
        wk_fraction(FixRatio(int16_t(std::min<int>(collapse_object, collapse_n_objects)), collapse_n_objects),
                    false);
}

// One row blend: the plain rule without the combine procedure; with it, the
// pixels that need the procedure go through it in runs, each run told its
// document column when coordinates are known.
void Scan(const uint32_t* src, uint32_t* dst, int count, bool use_mask, bool invert_mask, uint16_t opacity,
          bool use_combine, bool copy_when_empty, const int* row_column)
{
    RIPCombineProc proc = use_combine ? IRIP::GetFloatCombineProc() : nullptr;
    int run_start = -1;
    auto flush = [&](int end)
    {
        if (run_start < 0)
            return;
        if (row_column)
            IRIP::SetCombineCoordinates(row_column[1] + run_start, row_column[0]);
        proc(dst + run_start, const_cast<uint32_t*>(src) + run_start, int16_t(end - run_start));
        run_start = -1;
    };
    for (int i = 0; i < count; ++i)
    {
        const uint32_t s = src[i], d = dst[i];
        const uint32_t c = !use_mask ? 255u : invert_mask ? (s >> 24) : 255u - (s >> 24);
        const uint32_t a = (c * opacity + 0x8000u) >> 16;
        const uint32_t t = 255u - (d >> 24);
        if (a == 0)
        {
            flush(i);
            continue;
        }
        if (use_combine)
        {
            if (t == 0 && copy_when_empty)
            {
                flush(i);
                dst[i] = (s & 0x00FFFFFFu) | ((255u - a) << 24);
            }
            else if (proc && run_start < 0)
                run_start = i;
            continue;
        }
        if (a == 255 || t == 0)
        {
            dst[i] = (s & 0x00FFFFFFu) | ((255u - a) << 24);
            continue;
        }
        uint32_t r, f;
        if (t == 255)
        {
            r = 255;
            f = a * 257;
        }
        else
        {
            r = uint16_t(a + (((255u - a) * t * 257u) >> 16));
            f = (a << 16) / r;
        }
        uint32_t out = (255u - r) << 24;
        for (int shift = 16; shift >= 0; shift -= 8)
        {
            const int32_t xs = int32_t((s >> shift) & 0xFF), xd = int32_t((d >> shift) & 0xFF);
            // Arithmetic floor of the scaled difference, a quarter added.
            const int32_t moved = int32_t((int64_t(xs - xd) * int64_t(f) + 0x3FFF) >> 16);
            out |= uint32_t(uint16_t(xd + moved) & 0xFF) << shift;
        }
        dst[i] = out;
    }
    flush(count);
}

// A temporary layer (a shape's fill or stroke, a text's raster) onto the
// target, with the owner's mask when asked.
void CompositeTemporary(layer* item, const cruiser* owner, picture* target, bool apply_masks)
{
    const Rect area = Intersect(Intersect(item->bounds, GridArea(item)), GridArea(target));
    if (EmptyRect(area))
        return;
    const int width = area.right - area.left;
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(width) * 2]);
    if (!rows)
        return;
    uint32_t* src = rows.get();
    uint32_t* dst = src + width;
    std::vector<uint8_t> values;
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!ReadRow(item, &picture::pd, y, area.left, width, src) ||
            !ReadRow(target, &picture::pd, y, area.left, width, dst))
            continue;
        if (apply_masks && MaskEnabled(owner))
            ApplyMaskToRow(owner->layer_mask, item->transparency_inverted, y, area.left, width, src, values);
        Scan(src, dst, width, item->transparency_masked, item->transparency_inverted, item->opacity, false,
             true, nullptr);
        WriteRow(target, &picture::pd, y, area.left, width, dst);
    }
}

void CollapseShape(shape* item, picture* target, bool apply_masks, bool report_progress)
{
    const bool stroked = (item->flags & kCruiserHasStroke) && item->stroke_width > 0;
    if (item->last_point <= 1 || (!(item->flags & kCruiserHasFill) && !stroked))
        return;
    if (!composite_host.rasterize_shape_into_floaters)
        return;
    layer* fill = nullptr;
    layer* stroke = nullptr;
    if (!composite_host.rasterize_shape_into_floaters(item, &fill, &stroke))
    {
        stop_alert(kCollapseFailedAlert);
        return;
    }
    for (layer* part : {fill, stroke})
    {
        if (!part)
            continue;
        CompositeTemporary(part, item, target, apply_masks);
        CountStep(report_progress);
        dispose_cruiser(part);
    }
}

void CollapseText(text_cruiser* item, picture* target, bool apply_masks, bool report_progress)
{
    if (!collapse_host.rasterize_text)
        return;
    layer* first = nullptr;
    layer* second = nullptr;
    bool order = false;
    if (!collapse_host.rasterize_text(item, &first, &second, &order))
        return;
    layer* sequence[2] = {order ? second : first, order ? first : second};
    for (layer* part : sequence)
    {
        if (!part)
            continue;
        CompositeTemporary(part, item, target, apply_masks);
        CountStep(report_progress);
        dispose_cruiser(part);
    }
}

void CollapsePixels(layer* item, picture* target, bool apply_masks, bool report_progress)
{
    const Rect area = Intersect(Intersect(item->bounds, GridArea(item)), GridArea(target));
    if (!EmptyRect(area))
    {
        const int width = area.right - area.left;
        std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[size_t(width) * 3]);
        if (rows)
        {
            uint32_t* src = rows.get();
            uint32_t* dst = src + width;
            uint32_t* extra = dst + width;
            std::vector<uint8_t> values;
            float_combine_setup(item, true, false);
            const bool wet = item->digital_wet && item->fd.present() && !item->digital_wet->AllDry();
            const bool copy_when_empty = item->composite_method != kDissolveMethod;
            const bool depth = item->dd.present() && target->dd.present() &&
                               item->kind != kCruiserWaterColor && item->kind != kCruiserLiquidInk;
            for (int y = area.top; y < area.bottom; ++y)
            {
                if (!ReadRow(item, &picture::pd, y, area.left, width, src))
                    continue;
                if (wet && ReadRow(item, &picture::fd, y, area.left, width, extra))
                {
                    if (item->is_canvas)
                        DigitalWet::ApplyWetPaint(src, extra, width, global_wet_fringe);
                    else
                        DigitalWet::ApplyWetPaintLayer(src, extra, width, global_wet_fringe);
                }
                if (apply_masks && MaskEnabled(item))
                    ApplyMaskToRow(item->layer_mask, item->transparency_inverted, y, area.left, width, src,
                                   values);
                if (!ReadRow(target, &picture::pd, y, area.left, width, dst))
                    continue;
                const int row_column[2] = {y, area.left};
                Scan(src, dst, width, item->transparency_masked, item->transparency_inverted, item->opacity,
                     true, copy_when_empty, row_column);
                WriteRow(target, &picture::pd, y, area.left, width, dst);
                if (depth && ReadRow(item, &picture::dd, y, area.left, width, extra) &&
                    ReadRow(target, &picture::dd, y, area.left, width, dst))
                {
                    Renderer::depth_composite_add(dst, extra, src, 0, width);
                    WriteRow(target, &picture::dd, y, area.left, width, dst);
                }
            }
        }
    }
    CountStep(report_progress);
}

bool HoldsWaterColor(cruiser* c)
{
    bool found = false;
    if (c->is_container())
        fafg_group(
            c->as_group(), [&](cruiser* m) { found = found || m->kind == kCruiserWaterColor; }, false);
    return found;
}

canvas* CurrentDocument()
{
    return canvas_main_buffer;
}

bool DocumentHasCurrentLayer(canvas* document)
{
    return document && document->selected_cruiser &&
           document->selected_cruiser != static_cast<cruiser*>(document);
}

// The members' union (stored in a group's bounds and origin) and the steps.
// A pixel layer's floating items are collapsed with it, so their bounds join
// the union too.
int GroupRect(cruiser_group* group, Rect* members_union = nullptr)
{
    Rect all = {0, 0, 0, 0};
    int steps = 0;
    for (queue* q = group->members.next; q && q != &group->members; q = q->next)
    {
        cruiser* m = queue_cruiser(q);
        if (m->is_container())
        {
            Rect inner = {0, 0, 0, 0};
            steps += GroupRect(m->as_group(), &inner);
            all = Union(all, inner);
        }
        all = Union(all, m->bounds);
        switch (m->kind)
        {
        case kCruiserShape:
        {
            auto* s = static_cast<shape*>(m);
            if (s->last_point > 1)
                steps += ((s->flags & kCruiserHasFill) ? 1 : 0) +
                         (((s->flags & kCruiserHasStroke) && s->stroke_width > 0) ? 1 : 0);
            break;
        }
        case kCruiserText:
            steps += collapse_host.text_steps ? collapse_host.text_steps(static_cast<text_cruiser*>(m)) : 0;
            break;
        case kCruiserGroup:
            break;
        default:
            ++steps;
        }
    }
    if (group->kind == kCruiserGroup && !emptyqueue(&group->members) && !EmptyRect(all))
    {
        group->bounds = all;
        group->origin_h = all.left;
        group->origin_v = all.top;
    }
    if (members_union)
        *members_union = all;
    return steps;
}
} // namespace

void collapse_scan(const uint32_t* src, uint32_t* dst, int16_t count, bool use_mask, bool invert_mask,
                   uint16_t opacity, bool use_combine, bool copy_when_empty)
{
    if (!src || !dst || count <= 0)
        return;
    Scan(src, dst, count, use_mask, invert_mask, opacity, use_combine, copy_when_empty, nullptr);
}

void collapse_proc(cruiser* source, picture* target, bool apply_masks, bool report_progress)
{
    if (!source || !target)
        return;
    switch (source->kind)
    {
    case kCruiserGroup:
    {
        auto* group = static_cast<cruiser_group*>(source);
        for (queue* q = group->members.next; q && q != &group->members; q = q->next)
            collapse_proc(queue_cruiser(q), target, apply_masks, true);
        compute_group_rect(group);
        // The current layer's area shows what became of it.
        if (canvas_main_buffer && canvas_main_buffer->selected_cruiser == source)
            inval_picture_rect(canvas_main_buffer, &group->bounds);
        return;
    }
    case kCruiserShape:
        CollapseShape(static_cast<shape*>(source), target, apply_masks, report_progress);
        return;
    case kCruiserText:
        CollapseText(static_cast<text_cruiser*>(source), target, apply_masks, report_progress);
        return;
    default:
        CollapsePixels(static_cast<layer*>(source), target, apply_masks, report_progress);
        // Floating items held in a pixel layer lie above it: the group they
        // leave goes away, so their pixels must come along.
        if (source->kind == kCruiserPixels && source->is_container())
        {
            auto* holder = source->as_group();
            for (queue* q = holder->members.next; q && q != &holder->members; q = q->next)
                collapse_proc(queue_cruiser(q), target, apply_masks, true);
        }
        return;
    }
}

int collapsed_group_rect(cruiser_group* group)
{
    return group ? GroupRect(group) : 0;
}

layer* collapse_group_2(cruiser_group* group)
{
    if (!group || group->kind != kCruiserGroup)
        return nullptr;
    GroupRect(group);
    if (EmptyRect(group->bounds))
        return nullptr;
    canvas* document = CurrentDocument();
    auto* made = static_cast<layer*>(make_floating_picture(document, &group->bounds, kEmptyFill, false,
                                                           kFloatingMargin, kFloatingMargin, true));
    if (!made)
        return nullptr;
    made->bounds = group->bounds;
    made->origin_h = int16_t(group->bounds.left - made->h_margin);
    made->origin_v = int16_t(group->bounds.top - made->v_margin);
    made->selection_rendered = 1;
    made->transparency_masked = 1;
    if (document && document->dd.present() && create_impasto_db(made))
        made->depth_method = 1;
    collapse_object = 0;
    collapse_n_objects = -1;
    collapse_proc(group, made, true, true);
    made->selected = group->selected;
    made->name = group->name;
    made->level = group->level;
    made->open = group->open;
    made->selection_rect = made->bounds;
    made->opacity = 0xFFFF;
    made->transparency_masked = 1;
    made->transparency_inverted = 0;
    if (document && group->selected && document->selected_cruiser == group)
        set_floating_picture(document, made, true, true);
    return made;
}

picture* build_lm_cache(cruiser* item)
{
    if (!item)
        return nullptr;
    if (item->kind == kCruiserPixels)
        return dynamic_cast<picture*>(item);
    canvas* document = CurrentDocument();
    auto* made = static_cast<layer*>(make_floating_picture(document, &item->bounds, kEmptyFill, true,
                                                           kFloatingMargin, kFloatingMargin, true));
    if (!made)
        return nullptr;
    made->origin_h = int16_t(item->bounds.left - made->h_margin);
    made->origin_v = int16_t(item->bounds.top - made->v_margin);
    made->bounds = item->bounds;
    made->selection_rendered = 1;
    made->transparency_masked = 1;
    if (document && document->dd.present() && create_impasto_db(made))
        made->depth_method = 1;
    // The mask is applied when the cache is drawn, not baked into it.
    collapse_object = 0;
    collapse_n_objects = -1;
    const uint8_t viewMask = item->view_mask;
    item->view_mask = 0;
    collapse_proc(item, made, false, false);
    item->view_mask = viewMask;
    if (item->kind == kCruiserShape)
        made->composite_method = int16_t((item->flags >> 26) & 0x3F);
    made->selected = item->selected;
    made->name = item->name;
    made->level = item->level;
    made->open = item->open;
    made->notes = TZkStringUTF8();
    made->selection_rect = made->bounds;
    made->opacity = 0xFFFF;
    made->transparency_masked = 1;
    made->transparency_inverted = 0;
    return made;
}

bool collapsable_group(cruiser* group)
{
    canvas* document = CurrentDocument();
    if (!DocumentHasCurrentLayer(document))
        return false;
    if (!group)
        group = document->selected_cruiser;
    if (!group || group->kind != kCruiserGroup)
        return false;
    return !HoldsWaterColor(group);
}

bool group_needs_commit(cruiser* item)
{
    if (!item)
        return false;
    if (item->kind == kCruiserGroup)
    {
        auto* group = static_cast<cruiser_group*>(item);
        for (queue* q = group->members.next; q && q != &group->members; q = q->next)
            if (group_needs_commit(queue_cruiser(q)))
                return true;
        return false;
    }
    if (item->kind != kCruiserPixels)
        return true;
    const auto* pixels = static_cast<const layer*>(item);
    return pixels->floating && pixels->ref_kind > 0;
}

bool commit_all_dialog(cruiser* item)
{
    using Halvane::Tavrin::DataBinding::DataSource;
    const bool skip = !item || prefs.commit_without_asking;
    auto checkbox =
        std::make_unique<DataSource<bool>>("commit-layers-checkbox", prefs.commit_without_asking != 0);
    bool result = false;
    if (!skip && collapse_host.run_modal_dialog && collapse_host.run_modal_dialog("Commit Layers") == 1)
    {
        prefs.commit_without_asking = checkbox->getValue() ? 1 : 0;
        result = true;
    }
    checkbox.reset();
    return skip || result;
}
