// Shape fill, the layer indicators and the drop-with-mask switch, with
// their script tokens.
#include "LayerPanel.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerSelection.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptList.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Undo/UndoRecords.h"

#include <cstdio>

bool drop_store_mask = false;

using namespace layer_panel_detail;

namespace
{
constexpr short kShapeFillToken = 210;
constexpr short kShowMarqueeParameter = 65;
constexpr short kDropWithMaskParameter = 66;
constexpr short kUpdateFloaterDropWithMask = 186;
constexpr short kUpdateFloaterShowMarquee = 196;
constexpr short kUpdateShapeFill = 303;
constexpr short kMarqueeMenuCategory = 43;
constexpr short kDropMenuCategory = 44;

void UpdateMenu(short category)
{
    if (layer_panel_hooks::menu_category_update)
        layer_panel_hooks::menu_category_update(category);
}

void RecordShapeFill(bool on)
{
    token_header h{kShapeFillToken, 0, kTokenHeaderBytes + 2};
    short value = on ? 1 : 0;
    token_put(&h, sizeof h, kFieldHeader);
    token_put(&value, 2, kField16);
}
} // namespace

void change_fill_proc(cruiser* item)
{
    if (!item || item->kind != kCruiserShape)
        return;
    add_shape_attr_swap(static_cast<shape*>(item));
    Invalidate(item);
    if (is_fill_on)
        item->flags |= kCruiserHasFill;
    else
        item->flags &= ~kCruiserHasFill;
    if (canvas_main_buffer)
        Invalidate(canvas_main_buffer->selected_cruiser);
}

void shape_fill_changeproc(short, bool fill_on)
{
    canvas* document = canvas_main_buffer;
    if (!document || !document->selected_cruiser)
        return;
    init_other_undo(document, undo_shape_attributes, kShapeFillToken, false);
    is_fill_on = fill_on;
    for_all_selected_floaters_on_canvas(document, [](cruiser* c) { change_fill_proc(c); });
    update_bool_dispatcher(kUpdateShapeFill, fill_on, false);
    MarkChanged(document);
    RecordShapeFill(fill_on);
    if (layer_panel_hooks::menu_update)
        layer_panel_hooks::menu_update();
}

void display_marquee_changeproc(short, bool show)
{
    display_item_marquee = show;
    if (canvas* document = canvas_main_buffer; document && document->selected_cruiser)
        for_all_selected_floaters_on_canvas(document, [](cruiser* c) { Invalidate(c); });
    rec_short_parameter_change(kShowMarqueeParameter, show ? 1 : 0);
    update_bool_dispatcher(kUpdateFloaterShowMarquee, show, false);
    UpdateMenu(kMarqueeMenuCategory);
}

void toggle_display_item_marquee()
{
    display_marquee_changeproc(0, !display_item_marquee);
}

const char* show_hide_marquee_key()
{
    return display_item_marquee ? "Hide Layer Indicators" : "Show Layer Indicators";
}

void store_on_drop_changeproc(short, bool value)
{
    drop_store_mask = value;
    rec_short_parameter_change(kDropWithMaskParameter, value ? 1 : 0);
    UpdateMenu(kDropMenuCategory);
}

void toggle_drop_with_mask()
{
    store_on_drop_changeproc(0, !drop_store_mask);
}

bool proc_shape_fill(short mode, session_channel* channel, token_header*, char** text, bool)
{
    short value = 0;
    switch (mode)
    {
    case 0:
        return register_token_row(kShapeFillToken, proc_shape_fill);
    case 1:
    {
        if (!text || !kw_short(text, "is_on", &value, 0, 1) || !assure_eol(text))
            return false;
        token_header h{kShapeFillToken, 0, kTokenHeaderBytes + 2};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        token_put_inner(channel, &value, 2, kField16);
        return true;
    }
    case 2:
        return session_get_bytes(channel, &value, 2, kField16) == 0 &&
               script_printf("shape_fill is_on %d\n", value) != EOF;
    case 3:
        if (session_get_bytes(channel, &value, 2, kField16) != 0)
            return false;
        shape_fill_changeproc(0, value != 0);
        return true;
    case 4:
        add_sl_short(106, kTokenHeaderBytes, 0, 1);
        return true;
    default:
        return true;
    }
}

namespace
{
bool CheckBoxParameter(short mode, session_channel* channel, char** text, short parameter,
                       const char* keyword, script_handler self, void (*play)(short))
{
    short value = 0;
    switch (mode)
    {
    case 0:
        return register_parameter_row(parameter, self);
    case 1:
        if (!text)
            return false;
        input_checkbox(channel, *text, parameter);
        return true;
    case 2:
        if (session_get_bytes(channel, &value, 2, kField16) != 0)
            return false;
        output_check_box(keyword, value);
        return true;
    case 3:
        if (session_get_bytes(channel, &value, 2, kField16) != 0)
            return false;
        play(value);
        return true;
    default:
        return true;
    }
}
} // namespace

bool proc_show_selection_marquee(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return CheckBoxParameter(mode, channel, text, kShowMarqueeParameter, "show_selection_marquee",
                             proc_show_selection_marquee,
                             [](short show) { display_marquee_changeproc(0, show != 0); });
}

bool proc_drop_with_mask(short mode, session_channel* channel, token_header*, char** text, bool)
{
    return CheckBoxParameter(mode, channel, text, kDropWithMaskParameter, "drop_with_mask",
                             proc_drop_with_mask,
                             [](short raw)
                             {
                                 drop_store_mask = raw != 0;
                                 rec_short_parameter_change(kDropWithMaskParameter, drop_store_mask ? 1 : 0);
                                 UpdateMenu(kDropMenuCategory);
                                 update_short_dispatcher(kUpdateFloaterDropWithMask, raw, true);
                             });
}
