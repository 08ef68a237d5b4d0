#include "TemporalBuddyStartup.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/UndoQueues.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Scripts/TemporalBuddy.h"
#include "Source/Undo/UndoOperations.h"
#include "Utility/queue.h"

namespace
{
// A transparent private layer of the target's size at the target's place,
// linked over it; not selected, no undo, no name, not recorded.
layer* CreateBuddy(canvas* document, cruiser* target)
{
    auto* p = dynamic_cast<picture*>(target);
    if (!document || !p || p->width <= 0 || p->height <= 0)
        return nullptr;
    const bool onLayer = target != static_cast<cruiser*>(document);
    const int left = onLayer ? target->origin_h : 0, top = onLayer ? target->origin_v : 0;
    layer* made = create_floater(document, left, top, p->width, p->height, false, true, 0xFF000000u, false,
                                 false, false, true, 0, 0, false, false, false);
    if (made)
        made->private_layer = 1;
    return made;
}

void RemoveBuddy(canvas* document, layer* buddy)
{
    if (!buddy)
        return;
    if (buddy->next && buddy->prev)
        remqueue(static_cast<queue*>(buddy));
    if (document)
    {
        if (document->selected_cruiser == buddy)
            document->selected_cruiser = nullptr;
        document->layers_changed = true;
    }
    dispose_picture(buddy);
}

void CombineSetup(layer* buddy, bool keepAlpha)
{
    float_combine_setup(buddy, keepAlpha, false);
}

// The stroke opened its entry on the buddy, which goes after the merge:
// that entry is dropped and one for painting on the target (the drawing
// target again) is opened in its place.
void UndoToTarget(canvas* document)
{
    if (undo_stack_entry* entry = open_undo_entry(document))
    {
        remqueue(static_cast<queue*>(entry));
        // The buddy and its mask are not the entry's to free.
        entry->saved_layer = nullptr;
        entry->saved_layer_mask = nullptr;
        dispose_undo_stack_entry(entry);
    }
    main_drawing_undo = nullptr;
    start_undo_stroke_start();
}

void TouchTarget(IPictureDatabase* database, int16_t column, int16_t row)
{
    touch_tile(database, column, row, true, nullptr);
}

template <class Entry> void InstallOnce(Entry& entry, Entry made)
{
    if (!entry)
        entry = made;
}
} // namespace

void InstallTemporalBuddyHost()
{
    // The creator comes only with the undo move: a buddy's entry must not
    // outlive it.
    if (!temporal_buddy_host.create)
    {
        temporal_buddy_host.create = CreateBuddy;
        temporal_buddy_host.undo_to_target = UndoToTarget;
    }
    InstallOnce(temporal_buddy_host.remove, &RemoveBuddy);
    InstallOnce(temporal_buddy_host.combine_setup, &CombineSetup);
    InstallOnce(temporal_buddy_host.touch, &TouchTarget);
}
