// The selected layers by kind, for enabling the layer panel's and menus'
// items, and the small per-layer toggles.
#include "LayerPanel.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/SelectionLoad.h"
#include "Source/Layers/Operations/Convert.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"

#include <algorithm>
#include <vector>

namespace
{
struct GroupContents
{
    bool shapes = false, pictures = false, plugins = false, locked = false;
    bool all_shapes = true, all_pictures = true, all_plugins = true;
};

GroupContents Contents(cruiser_group* group)
{
    GroupContents c;
    bool any = false;
    fafg_group(
        group,
        [&](cruiser* m)
        {
            any = true;
            const bool shape = m->kind == kCruiserShape;
            const bool picture =
                m->kind == kCruiserPixels || m->kind == kCruiserWaterColor || m->kind == kCruiserLiquidInk;
            const bool plugin = m->kind == kCruiserPlugin;
            c.shapes |= shape;
            c.pictures |= picture;
            c.plugins |= plugin;
            c.all_shapes &= shape;
            c.all_pictures &= picture;
            c.all_plugins &= plugin;
            c.locked |= (m->flags & kCruiserLocked) != 0;
        },
        false);
    if (!any)
        c.all_shapes = c.all_pictures = c.all_plugins = false;
    return c;
}

selection_stats* g_stats = nullptr;

void Unite(Rect& into, const Rect& r, bool first)
{
    if (first)
    {
        into = r;
        return;
    }
    into.top = std::min(into.top, r.top);
    into.left = std::min(into.left, r.left);
    into.bottom = std::max(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
}

short StatsProc(cruiser_group*, cruiser* m, short, short, int*)
{
    selection_stats& s = *g_stats;
    if (!m->selected)
        return 1;
    ++s.selection_count;
    switch (m->kind)
    {
    case kCruiserPixels:
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
        ++s.picture_count;
        s.has_pictures = true;
        s.shapes_only = s.pfloaters_only = false;
        break;
    case kCruiserGroup:
    {
        ++s.group_count;
        const GroupContents c = Contents(m->as_group());
        s.has_shapes |= c.shapes;
        s.has_pictures |= c.pictures;
        s.has_pfloaters |= c.plugins;
        s.shapes_only = s.shapes_only && c.all_shapes && s.has_shapes;
        s.pictures_only = s.pictures_only && c.all_pictures && s.has_pictures;
        s.pfloaters_only = s.pfloaters_only && c.all_plugins && s.has_pfloaters;
        if (c.locked)
            s.all_writable = false;
        if (m->open)
            s.has_open_group = true;
        break;
    }
    case kCruiserShape:
    {
        ++s.shape_count;
        s.has_shapes = true;
        s.pictures_only = s.pfloaters_only = false;
        const queue& children = static_cast<shape*>(m)->children;
        if (children.next && children.next != &children)
            ++s.compound_count;
        break;
    }
    case kCruiserPlugin:
        s.has_pfloaters = true;
        s.pictures_only = s.shapes_only = false;
        break;
    case kCruiserText:
        ++s.text_count;
        break;
    default:
        break;
    }
    Rect r;
    cruiser_inval_rect(m, &r);
    Unite(s.bounds, r, s.selection_count == 1);
    if (m->flags & kCruiserLocked)
        s.all_writable = false;
    return 1;
}
} // namespace

bool floating_selection_stats(selection_stats& stats)
{
    stats = selection_stats();
    canvas* document = canvas_main_buffer;
    if (!document)
        return false;
    if (!layer_list_host.has_current_edit_area || !layer_list_host.has_current_edit_area())
        return false;
    g_stats = &stats;
    flo_list_traverse_init();
    flo_list_traverse_deep(document, StatsProc, 1, nullptr);
    flo_list_traverse_term();
    g_stats = nullptr;
    return stats.selection_count > 0;
}

void cruiser_inval_rect(cruiser* item, Rect* out)
{
    if (!item || !out)
        return;
    *out = item->bounds;
    const bool reference = item->kind == kCruiserPixels && static_cast<layer*>(item)->ref_kind != 0;
    if (item->kind == kCruiserShape || reference)
    {
        out->top = int16_t(out->top - 5);
        out->left = int16_t(out->left - 5);
        out->bottom = int16_t(out->bottom + 5);
        out->right = int16_t(out->right + 5);
    }
}

void toggle_cruiser_visibility(cruiser* item)
{
    if (!item)
        return;
    item->flags ^= kCruiserHidden;
    if (item->kind != kCruiserGroup)
        layer_panel_detail::Invalidate(item);
    layer_panel_detail::MarkChanged(canvas_main_buffer);
}

void set_lock_proc(cruiser* item)
{
    if (item)
        item->flags |= kCruiserLocked;
}

void set_unlock_proc(cruiser* item)
{
    if (item)
        item->flags &= ~kCruiserLocked;
}

mask_entry* get_floater_layer_mask(canvas* document)
{
    if (!document || !document->masks.next)
        return nullptr;
    constexpr int16_t kLayerMaskEntry = 4;
    for (queue* q = document->masks.next; q != &document->masks; q = q->next)
        if (auto* entry = static_cast<mask_entry*>(static_cast<base_cruiser*>(q));
            entry->mask_type == kLayerMaskEntry)
            return entry;
    return nullptr;
}

bool select_layer_or_group_transparency(canvas* document, cruiser* item, short op)
{
    if (!document || op > mask_intersect || op < mask_replace)
        return false;
    std::vector<cruiser*> merge;
    const std::vector<cruiser*>& selected = document->GetSelectedLayers();
    if (selected.size() >= 2 || (item && item->kind == kCruiserGroup))
        merge = selected;
    else if (item && IsLayerMaskSelected(item, document))
    {
        // A stand-in entry for the layer's mask, never linked into the
        // document's list.
        mask_entry entry;
        entry.mask_type = 4;
        entry.owner = document;
        entry.mask = item->layer_mask;
        load_mask_to_selection(document, &entry, op);
        return true;
    }
    else if (item && (item->kind == kCruiserPixels || item->kind == kCruiserWaterColor ||
                      item->kind == kCruiserLiquidInk || item->kind == kCruiserPlugin))
    {
        // The document itself is a picture too, but holds no transparency
        // of its own to select.
        if (item == static_cast<cruiser*>(document))
            return false;
        select_layer_transparency(document, static_cast<picture*>(item), op);
        return true;
    }
    else if (item && item != static_cast<cruiser*>(document))
        merge.push_back(item);
    if (merge.empty())
        return false;
    std::vector<picture*> rasters, temporaries;
    bool done = false;
    if (rasterize_layers_list(merge, rasters, temporaries))
        if (picture* merged = merge_alpha_channels(document, rasters))
        {
            select_layer_transparency(document, merged, op);
            dispose_picture(merged);
            done = true;
        }
    for (picture* p : temporaries)
        dispose_picture(p);
    return done;
}
