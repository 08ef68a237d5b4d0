// A layer's feather: the feather of the paths its mask is rendered from,
// applied with undo, and the mask rendered again from those paths.
#include "LayerPanel.h"
#include "LayerPanel_p.h"

#include "Source/Canvas/Canvas.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Paths/Frisket.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/Session.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Undo/UndoOperations.h"

using namespace layer_panel_detail;

namespace
{
frisket* AsPath(queue* q)
{
    return reinterpret_cast<frisket*>(q);
}

// Clears the layer's mask over its whole area and renders it from its paths.
void RenderFromPaths(picture* target, const Rect& area)
{
    Rect cleared = area;
    clear_friskets(target, &cleared, false);
    if (layer_panel_hooks::render_frisket_queue)
        layer_panel_hooks::render_frisket_queue(target, &target->selection_paths, &target->selection_rect);
    CCursor::set_cursor(-1);
}
} // namespace

void set_queue_feather(queue* paths, int value)
{
    if (!paths || emptyqueue(paths))
        return;
    for (queue* q = paths->next; q != paths; q = q->next)
    {
        frisket* path = AsPath(q);
        path->feather = value;
        // A path group hands the feather to its members.
        set_queue_feather(&path->sub_paths, value);
    }
}

bool new_feather_value(picture* target, int value, bool with_undo)
{
    if (!target)
        return false;
    canvas* document = canvas_main_buffer;
    if (target->feather_locked || emptyqueue(&target->selection_paths))
    {
        stop_alert(kFeatherRefusedAlert);
        set_floater_feather(old_feather);
        return false;
    }
    if (with_undo)
    {
        undo_stack_entry* entry =
            document && init_other_undo(document, undo_layer_feather, kFeatherToken, false)
                ? open_undo_entry(document)
                : nullptr;
        if (!entry)
        {
            stop_alert(kFeatherUndoAlert);
            set_floater_feather(old_feather);
            return false;
        }
        entry->reference_layer = target;
        entry->saved_value_c = target->feather;
    }
    target->paths_changed = 1;
    target->feather = value;
    set_queue_feather(&target->selection_paths, value);
    RenderFromPaths(target, Rect{0, 0, target->height, target->width});
    target->paths_rendered = 1;
    target->feather_locked = 0;
    Invalidate(target);
    MarkChanged(document);
    return true;
}

frisket* find_restore_frisket_queue(queue* paths)
{
    if (!paths || emptyqueue(paths))
        return nullptr;
    for (queue* q = paths->next; q != paths; q = q->next)
    {
        frisket* path = AsPath(q);
        if (!emptyqueue(&path->sub_paths))
        {
            if (frisket* found = find_restore_frisket_queue(&path->sub_paths))
                return found;
            continue;
        }
        if ((path->flags & kFrisketRestorable) && !(path->flags & kFrisketNotRestorable))
            return path;
    }
    return nullptr;
}

bool restore_layer_mask_from_paths()
{
    canvas* document = canvas_main_buffer;
    cruiser* current = document ? document->selected_cruiser : nullptr;
    if (!current || current->kind == kCruiserGroup || current->kind == kCruiserShape ||
        current->kind == kCruiserText)
        return false;
    auto* target = static_cast<picture*>(current);
    if (!find_restore_frisket_queue(&target->selection_paths))
    {
        stop_alert(kNoRestorablePathAlert);
        return false;
    }
    aborted = false;
    Rect bounds = target->bounds;
    save_floating_for_undo_inner(document, &bounds, true, kRestoreFrisketToken);
    save_frisket_undo(document);
    if (layer_panel_hooks::rerender_all_friskets)
        layer_panel_hooks::rerender_all_friskets(target);
    target->feather_locked = 0;
    RenderFromPaths(target, target->bounds);
    target->paths_rendered = 1;
    Invalidate(target);
    done_with_undo(document);
    return true;
}

bool proc_floatwin_restore_frisket(short mode, session_channel* channel, token_header*, char** text, bool)
{
    switch (mode)
    {
    case 0:
        return register_token_row(kRestoreFrisketToken, proc_floatwin_restore_frisket);
    case 1:
    {
        if (!text || !assure_eol(text))
            return false;
        token_header h{kRestoreFrisketToken, 0, kTokenHeaderBytes};
        token_put_inner(channel, &h, sizeof h, kFieldHeader);
        return true;
    }
    case 2:
        script_printf("floating_restore_frisket\n");
        return true;
    case 3:
    {
        (void)text;
        restore_layer_mask_from_paths();
        token_header h{kRestoreFrisketToken, 0, kTokenHeaderBytes};
        token_put(&h, sizeof h, kFieldHeader);
        return true;
    }
    default:
        return true;
    }
}
