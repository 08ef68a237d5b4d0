// The legacy layer list's scroll position.
#include "LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/Operations/Grouping.h"
#include "Source/UIUpdate/ScrollBarObject.h"
#include "Source/Thumbnails/ThumbListSettings.h"
#include "Source/UIUpdate/UpdateTable.h"

#include "Platform/Controls/Controls.h"
#include "Platform/Events/Events.h"

#include <algorithm>

int16_t gnFloListHeight = 0;

namespace
{
// The scroll bar's tracking state, for one mouse-down.
int16_t trk_part = 0;
int16_t trk_delta = 0;
int32_t trk_current = 0;

// The list's rows: the document's rows less its private layers, plus the
// document's own row.
int ListRows(canvas* document)
{
    if (!document)
        return 0;
    return number_of_floating_pictures(document) - number_of_private_floating_pictures(canvas_main_buffer) +
           1;
}
} // namespace

int16_t visible_floater_rows()
{
    // Rows are as tall as the thumbnails the user chose for the list.
    const int row = CThumbListSettings::GetThumbListSettings().GetFloaterThumbnailSize() + kFloaterRowPadding;
    return row > 0 ? int16_t(gnFloListHeight / row) : 0;
}

int16_t floater_page_step(int16_t visible, int32_t maximum)
{
    const int32_t half = maximum / 2;
    const int32_t step = visible - 1 < half ? visible - 1 : half;
    return int16_t(std::max<int32_t>(step, 2));
}

bool accomodate_floating_selection(canvas* document)
{
    const int visible = visible_floater_rows();
    const int total = ListRows(document);
    if (!document)
        return false;
    // The current layer's row: where an open walk stops at it, else the
    // number of rows.
    flo_list_traverse_init();
    det_pic = document->selected_cruiser;
    flo_list_traverse(document, det_proc, 1, nullptr);
    const int index = flo_list_traverse_term();
    sLayerIndex = int16_t(index);
    // Private layers on the rows up to the current one are not shown.
    sPrivateOffset = 0;
    flo_list_traverse_init();
    flo_list_traverse(document, lppbi_proc, 1, nullptr);
    flo_list_traverse_term();
    const int pos = index < sPrivateOffset ? -1 : index - sPrivateOffset;

    const int top = document->layer_list_scroll;
    if (top <= pos && pos < top + visible)
        return false;
    const int half = visible / 2;
    int next;
    if (pos < half)
        next = 0;
    else if (pos > half + (total - visible))
        next = total - visible;
    else
        next = pos - half;
    document->layer_list_scroll = int16_t(std::max(next, 0));
    return true;
}

void flo_accomodate(canvas* document)
{
    accomodate_floating_selection(document);
}

void init_flo_list()
{
    const int rows = visible_floater_rows();
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    const int n = number_of_floating_pictures(document) + 1;
    const int top = document->layer_list_scroll;
    if (n >= rows + top || top <= 0)
        return;
    const int16_t next = int16_t(std::max(n - rows, 0));
    if (next != top)
    {
        document->layer_list_scroll = next;
        update_void_dispatcher(kUpdateFloaterList, false);
    }
}

void flo_scroll_metrics(scroll_bar_object*, unsigned long* minimum, unsigned long* maximum,
                        unsigned long* value, unsigned long* page)
{
    canvas* document = canvas_main_buffer;
    if (minimum)
        *minimum = 0;
    if (maximum)
        *maximum = document ? (unsigned long)std::max(ListRows(document), 0) : 0;
    if (value)
        *value = document ? (unsigned long)std::max<int>(document->layer_list_scroll, 0) : 0;
    if (page)
        *page = (unsigned long)visible_floater_rows();
}

void floScroll(OpaqueControlRef* control, int16_t part)
{
    if (part != trk_part || !control)
        return;
    const int32_t maximum = GetControl32BitMaximum(control);
    const int32_t next = std::clamp(GetControl32BitValue(control) + trk_delta, 0, std::max(maximum, 0));
    if (next == trk_current)
        return;
    SetControl32BitValue(control, next);
    if (canvas* document = canvas_main_buffer)
        document->layer_list_scroll = int16_t(std::min<int32_t>(GetControl32BitValue(control), 32767));
    trk_current = GetControl32BitValue(control);
    update_void_dispatcher(kUpdateFloaterList, true);
}

bool flo_scroll_hit(scroll_bar_object* bar, EventRecord* event)
{
    if (!bar || !event)
        return false;
    const int16_t visible = visible_floater_rows();
    ControlRef control = nullptr;
    const ControlPartCode part = FindControl(event->where, bar->window, &control);
    if (part <= 0 || !control)
        return false;
    const int32_t maximum = GetControl32BitMaximum(control);
    const int16_t page = floater_page_step(visible, maximum);
    trk_current = GetControl32BitValue(control);
    int16_t delta = 0;
    switch (part)
    {
    case kControlUpButtonPart:
        delta = -1;
        break;
    case kControlDownButtonPart:
        delta = 1;
        break;
    case kControlPageUpPart:
        delta = int16_t(-page);
        break;
    case kControlPageDownPart:
        delta = page;
        break;
    case kControlIndicatorPart:
        TrackControl(control, event->where, nullptr);
        trk_part = kControlIndicatorPart;
        trk_delta = 0;
        floScroll(control, kControlIndicatorPart);
        return true;
    default:
        return true;
    }
    trk_delta = delta;
    trk_part = part;
    TrackControl(control, event->where, [](ControlRef c, ControlPartCode p) { floScroll(c, p); });
    return true;
}

namespace
{
bool HoldsMembers(cruiser* item)
{
    if (item->kind != kCruiserPixels)
        return false;
    const queue& members = static_cast<cruiser_group*>(item)->members;
    return members.next && members.next != &members;
}
} // namespace

int count_groups(cruiser_group* group)
{
    if (!group || !group->members.next)
        return 0;
    int rows = 0;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
    {
        ++rows;
        if (cruiser* m = queue_cruiser(q); HoldsMembers(m))
            rows += count_groups(m->as_group());
    }
    return rows;
}

int count_layers(canvas* document)
{
    if (!document || !document->members.next)
        return 0;
    int rows = 0;
    for (queue* q = document->members.next; q != &document->members; q = q->next)
    {
        ++rows;
        cruiser* m = queue_cruiser(q);
        if (m->kind == kCruiserGroup || HoldsMembers(m))
            rows += count_groups(m->as_group());
    }
    return rows;
}

void redo_floating_picture()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    cruiser* first = nullptr;
    if (floating_picture_selection(nullptr, nullptr, &first) && first)
    {
        set_floating_picture(document, first, true, true);
        accomodate_floating_selection(document);
    }
    else
        set_floating_picture(document, nullptr, true, true);
    if (layer_panel_hooks::mask_list_reset)
        layer_panel_hooks::mask_list_reset();
    flo_reset(true);
    if (layer_panel_hooks::menu_update)
        layer_panel_hooks::menu_update();
}
