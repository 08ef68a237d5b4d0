#include "Stacking.h"

#include "Grouping.h"
#include "LayerOperations.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Text/CText.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Undo/LayerRestore.h"
#include "Source/Undo/UndoOperations.h"

StackingHost stacking_host;

namespace
{
constexpr int kFloatingItemType = 9;

// The layer to move and the list it moves in.
struct Move
{
    canvas* document = nullptr;
    cruiser* layer = nullptr;
    cruiser_group* list = nullptr;
    // Whether the layer has a row of its own in the Layers panel to move.
    bool panel_row = true;
};

bool Prepare(cruiser* layer, Move& m)
{
    m.document = canvas_main_buffer;
    m.layer = layer;
    if (!m.document || !m.layer)
        return false;
    m.list = containing_open_group_of(m.layer);
    if (!m.list)
    {
        // Inside a closed group: the layer moves within the group that
        // holds it, which the panel shows as one row.
        m.list = containing_group_of(m.layer);
        m.panel_row = false;
    }
    return m.list != nullptr;
}

void OpenEntry(const Move& m, short operation)
{
    if (!init_other_undo(m.document, undo_layer_moved, operation, false))
        return;
    if (undo_stack_entry* e = open_undo_entry(m.document))
    {
        e->saved_layer = m.layer;
        e->reference_layer = place_as_layer(place_of(m.layer));
    }
}

void LinkAfter(queue* place, cruiser* layer)
{
    remqueue(layer);
    insqueue(place, layer);
}

void Finish(const Move& m)
{
    if (m.panel_row && LayerOperations::GetCruiserType(m.layer) != kFloatingItemType)
    {
        // The row among the list's non-private members, top first.
        LayerOperations::IndexOfCruiser finder(m.layer);
        LayerOperations::Private::Utility::IterateWithPredicate(
            m.list, finder, LayerOperations::Private::Utility::kTopLevelOnly);
        if (finder.found)
        {
            if (stacking_host.move_panel_item)
                stacking_host.move_panel_item(m.layer, m.list, finder.index);
            set_floating_picture(m.document, m.layer, true, true);
        }
    }
    if (stacking_host.inval_floating_selection)
        stacking_host.inval_floating_selection(m.document, m.layer);
    if (stacking_host.redo_flo_list)
        stacking_host.redo_flo_list();
}

void ToEnd(bool front)
{
    Move m;
    if (!Prepare(canvas_main_buffer ? canvas_main_buffer->selected_cruiser : nullptr, m))
        return;
    OpenEntry(m, kFrontBackToken);
    queue* head = &m.list->members;
    if (front)
        LinkAfter(head->prev == m.layer ? m.layer->prev : head->prev, m.layer);
    else
        LinkAfter(head, m.layer);
    Finish(m);
}

void FinishWatercolor()
{
    if (stacking_host.finalize_watercolor)
        stacking_host.finalize_watercolor();
}

void Resets()
{
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(true);
    if (layer_operations_host.menu_update)
        layer_operations_host.menu_update();
}

// Header-only tokens: the line ends after the keyword; the flag of an
// alternate keyword is bit 0 of the parameter field.
bool ReadHeaderOnly(session_channel* channel, short token, char** text, bool flag)
{
    if (!text || !assure_eol(text))
        return false;
    rec_token_and_flags_direct(channel, token, flag ? 1 : 0);
    return true;
}

bool Flag(const token_header* header)
{
    return header && (header->parameter & 1) != 0;
}
} // namespace

void LayerOperations::Private::Utility::IterateWithPredicate(cruiser_group* group, IndexOfCruiser& finder,
                                                             IterationStrategy strategy)
{
    if (!group)
        return;
    queue* head = &group->members;
    for (queue* q = head->prev; q && q != head && !finder.found; q = q->prev)
    {
        cruiser* member = queue_cruiser(q);
        if (member->isPrivateLayer())
            continue;
        finder(member);
        if (finder.found)
            return;
        const bool descend =
            (member->is_group() && (strategy == kAllGroups || (strategy == kOpenGroups && member->open))) ||
            (member->kind == kCruiserPixels && member->is_container() &&
             (strategy == kAllGroups || strategy == kOpenGroups));
        if (descend)
            IterateWithPredicate(member->as_group(), finder, strategy);
    }
}

bool layers_overlap(const cruiser* a, const cruiser* b)
{
    return a->bounds.left < b->bounds.right && a->bounds.top < b->bounds.bottom &&
           b->bounds.left < a->bounds.right && b->bounds.top < a->bounds.bottom;
}

void forwards_one(cruiser* layer)
{
    Move m;
    if (!Prepare(layer, m))
        return;
    queue* head = &m.list->members;
    queue* over = nullptr;
    for (queue* q = layer->next; q != head; q = q->next)
        if (layers_overlap(layer, queue_cruiser(q)))
        {
            over = q;
            break;
        }
    OpenEntry(m, kForwardBackwardToken);
    if (over)
        LinkAfter(over, layer);
    else if (head->prev != layer)
        LinkAfter(head->prev, layer);
    Finish(m);
}

void back_one(cruiser* layer)
{
    Move m;
    if (!Prepare(layer, m))
        return;
    queue* head = &m.list->members;
    queue* under = nullptr;
    for (queue* q = layer->prev; q != head; q = q->prev)
        if (layers_overlap(layer, queue_cruiser(q)))
        {
            under = q;
            break;
        }
    OpenEntry(m, kForwardBackwardToken);
    // Directly below the overlapping member: after the link below it.
    LinkAfter(under ? under->prev : head, layer);
    Finish(m);
}

void front_btn_proc()
{
    if (!canvas_main_buffer || !canvas_main_buffer->selected_cruiser)
        return;
    ToEnd(true);
    rec_token_and_flags(kFrontBackToken, 1);
}

void back_btn_proc()
{
    if (!canvas_main_buffer || !canvas_main_buffer->selected_cruiser)
        return;
    ToEnd(false);
    rec_token_and_flags(kFrontBackToken, 0);
}

void forwards_btn_proc()
{
    if (!canvas_main_buffer || !canvas_main_buffer->selected_cruiser)
        return;
    forwards_one(canvas_main_buffer->selected_cruiser);
    rec_token_and_flags(kForwardBackwardToken, 1);
}

void backwards_btn_proc()
{
    if (!canvas_main_buffer || !canvas_main_buffer->selected_cruiser)
        return;
    back_one(canvas_main_buffer->selected_cruiser);
    rec_token_and_flags(kForwardBackwardToken, 0);
}

bool group_btn_proc(bool within_operation, const TZkStringUTF8& name)
{
    const bool grouped = group_items(within_operation, name);
    if (grouped && !within_operation)
        rec_token_and_flags(kGroupToken, 1);
    return grouped;
}

void ungroup_btn_proc()
{
    ungroup_items();
    // Recorded whatever came of it: a replay meets the same selection test.
    rec_token_and_flags(kGroupToken, 0);
}

void drop_btn_proc()
{
    canvas* document = canvas_main_buffer;
    // A document with a selected layer, unless the selection code says more.
    const bool floating = document && (stacking_host.is_floating ? stacking_host.is_floating(document)
                                                                 : document->selected_cruiser != nullptr);
    if (!floating)
        return;
    FinishWatercolor();
    if (stacking_host.drop)
        stacking_host.drop(document, true);
    rec_drop();
}

void rec_drop()
{
    rec_token(kDropToken);
}

void do_drop_all()
{
    canvas* document = canvas_main_buffer;
    if (!document || !GetAllLayersUnlocked())
        return;
    if (stacking_host.drop_all)
        stacking_host.drop_all(document, true, false);
    Resets();
}

void drop_all_btn_proc()
{
    if (!canvas_main_buffer)
        return;
    FinishWatercolor();
    do_drop_all();
    // Recorded even when a locked layer kept everything from dropping.
    rec_token(kDropAllToken);
}

void delete_btn_proc(bool force)
{
    LayerOperations::DeleteLayer operation(canvas_main_buffer, force);
    TavrinLayersDataSource().PerformOperation(operation);
}

bool dai_group(cruiser_group* group)
{
    bool changed = false;
    for (queue* q = group->members.next; q != &group->members; q = q->next)
    {
        cruiser* c = queue_cruiser(q);
        if (c->selected)
        {
            // Its own members are not visited.
            c->selected = 0;
            changed = true;
        }
        else if ((c->is_group() && c->open) || (c->kind == kCruiserPixels && c->is_container()))
            changed = dai_group(c->as_group()) || changed;
    }
    return changed;
}

void deselect_all_items()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return;
    bool changed = false;
    if (document->selected_cruiser)
    {
        if (stacking_host.deselect_floater)
            stacking_host.deselect_floater(document, false);
        changed = true;
    }
    changed = dai_group(document) || changed;
    if (changed)
    {
        if (layer_operations_host.mask_list_reset)
            layer_operations_host.mask_list_reset();
        if (layer_operations_host.flo_reset)
            layer_operations_host.flo_reset(true);
    }
    // The Layers panel drops its selection whatever changed here.
    if (layer_change_host.notify_selection_changed)
        layer_change_host.notify_selection_changed(document, nullptr);
}

void delete_empty_text_floater(canvas* document)
{
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (!current || current->kind != kCruiserText)
        return;
    auto* text = static_cast<text_cruiser*>(current);
    if (!text->text || !text->text->Empty())
        return;
    cruiser* outermost = outermost_enclosing_group(current);
    auto* row = Utility::WrapperForExistingCruiser(current);
    bool kept_by_entry = false;
    bool opened = false;
    if (check_last_undo(undo_layer_records, kTextLayerCreationOperation))
    {
        // Made and removed with nothing between: the creation leaves no
        // trace on the undo stack.
        queue* newest = document->get_undo_stack()->next;
        remqueue(newest);
        delete undo_entry_of(newest);
        update_undo_redo_state();
    }
    else if (init_operations_undo(kDeleteLayerOperation, nullptr))
    {
        // Closed once the layer is no longer read below: without a record
        // the close disposes it.
        kept_by_entry = add_undo_delete(current, document);
        opened = true;
    }
    if (!kept_by_entry)
        remqueue(static_cast<queue*>(current));
    if (row)
        Utility::ForgetWrapper(current);
    cruiser* top = emptyqueue(&document->members) ? nullptr : queue_cruiser(document->members.prev);
    set_floating_picture(document, top, true, true);
    if (outermost && outermost->is_group())
        compute_group_rect(outermost->as_group());
    if (row)
    {
        LayerOperations::Private::ShellOperation removed(LayerOperations::OperationChangeDescription(
            Halvane::Tavrin::DataBinding::Layers::kSuccess, Halvane::Tavrin::DataBinding::Layers::ItemRemoved,
            row));
        TavrinLayersDataSource().PerformOperation(removed);
        row->Dispose();
    }
    if (!kept_by_entry)
        dispose_cruiser(current);
    if (opened)
        done_with_undo(document);
    document->changed = true;
    Resets();
}

void flo_deselect(canvas* document)
{
    delete_empty_text_floater(document);
    if (stacking_host.deselect_all_floating_selections)
        stacking_host.deselect_all_floating_selections(document);
    if (layer_operations_host.mask_list_reset)
        layer_operations_host.mask_list_reset();
    if (layer_operations_host.flo_reset)
        layer_operations_host.flo_reset(false);
}

bool proc_float_front_back(short mode, session_channel* channel, token_header* header, char** text, bool flag)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kFrontBackToken, proc_float_front_back);
    case 1:
        return ReadHeaderOnly(channel, kFrontBackToken, text, flag);
    case 2:
        script_output(Flag(header) ? "floating_bring_to_front\n" : "floating_send_to_back\n");
        return true;
    case 3:
        if (canvas_main_buffer && canvas_main_buffer->selected_cruiser)
        {
            ToEnd(Flag(header));
            rec_token_and_flags(kFrontBackToken, Flag(header) ? 1 : 0);
        }
        return true;
    default:
        return true;
    }
}

bool proc_float_forward_backward(short mode, session_channel* channel, token_header* header, char** text,
                                 bool flag)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kForwardBackwardToken, proc_float_forward_backward);
    case 1:
        return ReadHeaderOnly(channel, kForwardBackwardToken, text, flag);
    case 2:
        script_output(Flag(header) ? "floating_forward_one\n" : "floating_backward_one\n");
        return true;
    case 3:
        if (canvas_main_buffer && canvas_main_buffer->selected_cruiser)
        {
            if (Flag(header))
                forwards_one(canvas_main_buffer->selected_cruiser);
            else
                back_one(canvas_main_buffer->selected_cruiser);
            rec_token_and_flags(kForwardBackwardToken, Flag(header) ? 1 : 0);
        }
        return true;
    default:
        return true;
    }
}

bool proc_float_group(short mode, session_channel* channel, token_header* header, char** text, bool flag)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kGroupToken, proc_float_group);
    case 1:
        return ReadHeaderOnly(channel, kGroupToken, text, flag);
    case 2:
        script_output(Flag(header) ? "floating_group_items\n" : "floating_ungroup_items\n");
        return true;
    case 3:
        // A script groups under the default name.
        if (Flag(header))
            group_items(false, TZkStringUTF8());
        else
            ungroup_items();
        rec_token_and_flags(kGroupToken, Flag(header) ? 1 : 0);
        return true;
    default:
        return true;
    }
}

bool proc_drop(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kDropToken, proc_drop);
    case 1:
        if (!text || !assure_eol(text))
            return false;
        rec_token_direct(channel, kDropToken);
        return true;
    case 2:
        script_output("drop_command\n");
        return true;
    case 3:
        if (canvas_main_buffer && stacking_host.drop)
            stacking_host.drop(canvas_main_buffer, true);
        rec_drop();
        return true;
    default:
        return true;
    }
}

bool proc_drop_all(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kDropAllToken, proc_drop_all);
    case 1:
        if (!text || !assure_eol(text))
            return false;
        rec_token_direct(channel, kDropAllToken);
        return true;
    case 2:
        script_output("drop_all\n");
        return true;
    case 3:
        do_drop_all();
        rec_token(kDropAllToken);
        return true;
    default:
        return true;
    }
}

void bind_stacking_script_handlers()
{
    bind_script_handler("proc_float_front_back", proc_float_front_back);
    bind_script_handler("proc_float_forward_backward", proc_float_forward_backward);
    bind_script_handler("proc_float_group", proc_float_group);
    bind_script_handler("proc_drop", proc_drop);
    bind_script_handler("proc_floatwin_dropall", proc_drop_all);
}
