// Select all, deselect all, and moving the selected layers into a group.
#include "LayerPanel.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/ActiveLayer.h"
#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Layers/Operations/LayerPanelDataSources.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace layer_panel_detail;

int16_t des_elts = 0;

namespace
{
// The rows of an open walk, top first; the walk's visitor has no room for a
// pointer of its own.
std::vector<cruiser*>* row_sink = nullptr;

short CollectRow(cruiser_group*, cruiser* item, short, short, int*)
{
    try
    {
        row_sink->push_back(item);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    return 1;
}

std::vector<cruiser*> Rows(canvas* document, bool deep)
{
    std::vector<cruiser*> rows;
    row_sink = &rows;
    flo_list_traverse_init();
    if (deep)
        flo_list_traverse_deep(document, CollectRow, 1, nullptr);
    else
        flo_list_traverse(document, CollectRow, 1, nullptr);
    flo_list_traverse_term();
    row_sink = nullptr;
    return rows;
}

bool HasEditArea()
{
    return layer_list_host.has_current_edit_area && layer_list_host.has_current_edit_area();
}

void UniteInto(Rect& into, const Rect& r, bool first)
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
} // namespace

void select_all_floating_selections()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    des_elts = number_of_floating_pictures(document);
    cruiser* top = des_elts > 0 ? get_indexed_floating_picture(0) : nullptr;
    // Without layers the document itself (null here) becomes current.
    set_floating_picture(document, top, true, true);
    for (cruiser* row : Rows(document, false))
    {
        if (row->selected)
            continue;
        row->selected = 1;
        if (auto* item = Utility::WrapperForExistingCruiser(row))
        {
            LayerOperations::Private::ShellOperation selected(LayerOperations::OperationChangeDescription(
                Halvane::Tavrin::DataBinding::Layers::kSuccess,
                Halvane::Tavrin::DataBinding::Layers::ItemSelected, item));
            TavrinLayersDataSource().PerformOperation(selected);
        }
        if (layer_panel_hooks::select_all_control_points_in)
            layer_panel_hooks::select_all_control_points_in(row);
        Invalidate(row);
    }
    if (layer_panel_hooks::rec_item_selection_path)
        layer_panel_hooks::rec_item_selection_path(true);
    flo_accomodate(document);
    if (layer_panel_hooks::mask_list_reset)
        layer_panel_hooks::mask_list_reset();
    flo_reset(true);
}

void deselect_all_floating_selections(canvas* document)
{
    flo_list_traverse_init();
    des_elts = 0;
    if (!document)
        return;
    des_elts = number_of_floating_pictures(document);
    // Every layer of the tree, closed groups included.
    for (cruiser* item : Rows(document, true))
    {
        if (!item->selected)
            continue;
        item->selected = 0;
        if (layer_panel_hooks::deselect_all_control_points_in)
            layer_panel_hooks::deselect_all_control_points_in(item);
    }
}

queue* group_selected_floating_pictures(cruiser_group* group, Rect* bounds)
{
    canvas* document = canvas_main_buffer;
    if (!document || !group || !HasEditArea())
        return nullptr;
    Rect united = {0, 0, 0, 0};
    queue* first_next = nullptr;
    bool any = false;
    // Top first; each one goes below those already moved, so the group
    // keeps the panel's order.
    for (cruiser* item : Rows(document, false))
    {
        if (!item->selected || item == group)
            continue;
        Rect r;
        cruiser_inval_rect(item, &r);
        UniteInto(united, r, !any);
        if (!any)
            // What was directly above the topmost selected layer (its list's
            // head when it was the top member): the group goes below it.
            first_next = static_cast<queue*>(item)->next;
        any = true;
        // Records go into this operation's open entry only; without one
        // nothing is recorded.
        add_undo_move(item, document);
        remqueue(static_cast<queue*>(item));
        insqueue(&group->members, static_cast<queue*>(item));
        item->selected = 0;
        if (layer_panel_hooks::deselect_all_control_points_in)
            layer_panel_hooks::deselect_all_control_points_in(item);
    }
    if (any && bounds)
        *bounds = united;
    return first_next;
}
