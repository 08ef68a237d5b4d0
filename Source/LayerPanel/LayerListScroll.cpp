// The legacy layer list's scroll position.
#include "LayerPanel.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/UIUpdate/UpdateTable.h"

#include <algorithm>

int16_t gnFloListHeight = 0;
int16_t floater_thumbnail_size = 32;

namespace
{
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
    const int row = floater_thumbnail_size + kFloaterRowPadding;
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
