#include "PaintingUndo.h"

#include "MenuHandling.h"

#include "BrushEngine/PixelWells.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Picture/Picture.h"
#include "Source/Scripts/Playback.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Undo/UndoOperations.h"

namespace
{
// "clone-flags" CloneCopySourceSelection.
constexpr uint8_t kCloneCopySourceSelection = 0x02;

bool CloneCopiesSelection()
{
    return get_methods_category() == kCloningMethodsCategory &&
           (bdef.clone_flags & kCloneCopySourceSelection);
}
} // namespace

bool start_undo_for_painting(short kind)
{
    main_drawing_undo = nullptr;
    canvas* document = main_drawing_buffer;
    if (!document)
        return false;
    const mask_entry* mask = main_drawing_mask;
    const bool withMask = mask && mask->mask_type >= 2 && mask->mask_type <= 4;
    layer* target = main_drawing_picture && main_drawing_picture != static_cast<picture*>(document)
                        ? dynamic_cast<layer*>(main_drawing_picture)
                        : nullptr;
    const bool opened = target ? init_floating_undo(document, target, withMask, kind, nullptr, true)
                               : init_undo(document, withMask, kind, nullptr);
    undo_stack_entry* entry = opened ? open_undo_entry(document) : nullptr;
    if (!entry)
        return false;
    main_drawing_undo = entry->pd.database();
    if (target)
    {
        // A layer's stroke is restored by swapping its tiles back, as a
        // document's is.
        entry->painting_stroke = 1;
        if (CloneCopiesSelection() || (mask && (mask->mask_type == 4 || mask->mask_type == 1)))
            entry->mask_entry_flag = 1;
    }
    else if (CloneCopiesSelection() && !entry->mask_entry_flag)
    {
        entry->mask_entry_flag = 1;
        entry->saved_sel_rect = document->selection_rect;
    }
    return true;
}

void open_painting_undo(canvas*, mask_entry*)
{
    start_undo_for_painting(1);
}

void end_painting_undo()
{
    constexpr short kUndoErrorsAlert = 249;
    if (undo_errors_in_operation > 0)
        stop_alert(kUndoErrorsAlert);
    done_with_undo();
    Halvane::Tavrin::Events::menu_update();
}

void install_painting_undo()
{
    stroke_drawing_host.done_with_undo = end_painting_undo;
    stroke_drawing_host.open_stroke_undo = open_painting_undo;
    playback_host.start_undo_for_painting = [](short kind) { start_undo_for_painting(kind); };
}
