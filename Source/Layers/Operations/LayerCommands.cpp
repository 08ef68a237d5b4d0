#include "LayerCommands.h"

#include "Collapse.h"
#include "Convert.h"
#include "Grouping.h"
#include "LayerOperations.h"
#include "PluginFloater.h"

#include "DataBinding/LayersDataSource/LayerListItem.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Layers/LayerWalkers.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Undo/UndoOperations.h"

LayerCommandsHost layer_commands_host;

namespace
{
using Halvane::Tavrin::DataBinding::Layers::kSuccess;
using Halvane::Tavrin::DataBinding::Layers::NameChanged;
using Halvane::Tavrin::DataBinding::Layers::OperationChangeDescription;

// A document with a selected layer.
canvas* FloatingDocument()
{
    canvas* document = canvas_main_buffer;
    return document && document->selected_cruiser ? document : nullptr;
}

constexpr int kReferenceLayerType = 8;

bool IsReferenceLayer(cruiser* item)
{
    return LayerOperations::GetCruiserType(item) == kReferenceLayerType;
}

// Header-only tokens whose line ends after the keyword.
bool ReadKeywordOnly(session_channel* channel, short token, char** text)
{
    if (!text || !assure_eol(text))
        return false;
    rec_token_direct(channel, token);
    return true;
}
} // namespace

void collapse_btn_proc(short method, short depth, bool keep_defaults, unsigned short opacity,
                       bool full_opacity, const TZkStringUTF8& group_name, bool record)
{
    canvas* document = FloatingDocument();
    if (!document)
        return;
    cruiser* current = document->selected_cruiser;
    if (count_selected_floaters(document) == 1 && current->is_group())
    {
        if (group_needs_commit(current) && !commit_all_dialog(current))
            return;
        // The collapse's own records join this entry; the result keeps the
        // group's name.
        init_operations_undo(kCollapseToken, nullptr);
        collapse_group(current->as_group(), method, depth, keep_defaults, opacity, full_opacity);
    }
    else
    {
        cruiser* topmost = nullptr;
        bool needs_commit = false;
        for (queue* q = document->members.next; q != &document->members; q = q->next)
        {
            cruiser* c = queue_cruiser(q);
            if (!c->selected)
                continue;
            topmost = c;
            needs_commit = needs_commit || group_needs_commit(c);
        }
        if (needs_commit && !commit_all_dialog(current))
            return;
        unsigned char kept[256] = {0};
        if (topmost)
            topmost->name.ToPPtr(kept);
        // One group-present entry takes back the grouping and the collapse
        // together: the collapsed layer goes, the members return.
        const bool opened = init_other_undo(document, undo_group_present, kCollapseToken, false);
        group_items(true, group_name);
        if (cruiser* grouped = document->selected_cruiser; grouped && grouped->is_group())
            collapse_group(grouped->as_group(), method, depth, keep_defaults, opacity, full_opacity);
        cruiser* made = document->selected_cruiser;
        if (opened)
            undo_keep_collapse_as_group_present(document, made, current);
        if (made && made->selected && topmost)
        {
            made->name.FromPPtr(kept);
            if (auto* item = Utility::WrapperForExistingCruiser(made))
            {
                LayerOperations::Private::ShellOperation report(
                    OperationChangeDescription(kSuccess, NameChanged, item));
                TavrinLayersDataSource().PerformOperation(report);
            }
        }
    }
    done_with_undo(document);
    if (record)
        rec_token(kCollapseToken);
}

void trim_btn_proc()
{
    canvas* document =
        layer_commands_host.edit_area_document ? layer_commands_host.edit_area_document() : nullptr;
    if (!document || !document->selected_cruiser)
        return;
    cruiser* current = document->selected_cruiser;
    if (current->kind == kCruiserShape)
        return;
    if (!init_other_undo(document, undo_canvas_trim, kTrimToken, false))
    {
        stop_alert(kTrimFailedAlert);
        return;
    }
    if (layer_commands_host.trim_proc)
        layer_commands_host.trim_proc(document, current);
    rec_token(kTrimToken);
}

void expand_btn_proc()
{
    canvas* document = FloatingDocument();
    if (!document)
        return;
    if (layer_commands_host.canvas_size)
        layer_commands_host.canvas_size();
    document->changed = true;
    if (layer_commands_host.update_layer_corner_info)
        layer_commands_host.update_layer_corner_info(false);
}

void general_commit()
{
    canvas* document = FloatingDocument();
    if (!document)
        return;
    cruiser* current = document->selected_cruiser;
    switch (current->kind)
    {
    case kCruiserPixels:
        if (IsReferenceLayer(current) && layer_commands_host.reference_to_floater)
            layer_commands_host.reference_to_floater(document, current);
        break;
    case kCruiserShape:
        convert_to_floater();
        break;
    case kCruiserPlugin:
        commit_to_floater(nullptr, false);
        break;
    case kCruiserWaterColor:
    case kCruiserLiquidInk:
        init_operations_undo(kCommitWetLayerOperation, nullptr);
        if (!static_cast<layer*>(current)->Commit())
            stop_alert(kCommitWetFailedAlert);
        // Without an entry the committed layer waits for this to be freed.
        done_with_undo(nullptr);
        break;
    case kCruiserText:
        if (convert_host.convert_text_to_layers)
            convert_host.convert_text_to_layers(current, true);
        break;
    default:
        break;
    }
}

bool proc_collapse(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kCollapseToken, proc_collapse);
    case 1:
        return ReadKeywordOnly(channel, kCollapseToken, text);
    case 2:
        script_output("collapse\n");
        return true;
    case 3:
        collapse_btn_proc(0, 0, true, 65535, true, TZkStringUTF8(), true);
        return true;
    default:
        return true;
    }
}

bool proc_trim(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kTrimToken, proc_trim);
    case 1:
        return ReadKeywordOnly(channel, kTrimToken, text);
    case 2:
        script_output("trim\n");
        return true;
    case 3:
        trim_btn_proc();
        return true;
    default:
        return true;
    }
}

void bind_layer_command_script_handlers()
{
    bind_script_handler("proc_collapse", proc_collapse);
    bind_script_handler("proc_trim", proc_trim);
}
