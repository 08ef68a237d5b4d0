// The selection that comes back with an entry: its paths, the marquee traced
// again or the mask rendered again from the paths, the marquee rectangle and
// the path drawing mode.
#include "LayerRestore.h"
#include "UndoOperations.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketModes.h"
#include "Source/Picture/Picture.h"
#include "Source/Selection/MarqueeEdges.h"

#include "Utility/queue.h"

namespace
{
bool EmptyRect(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

bool NoPaths(picture* p)
{
    return !p->selection_paths.next || emptyqueue(&p->selection_paths);
}
} // namespace

bool undo_friskets(undo_stack_entry* entry, bool trace_mask, bool capture)
{
    if (!entry || !entry->document || !entry->target)
        return false;
    canvas* d = entry->document;
    picture* t = entry->target;
    const bool active = entry->saved_value_b != 0;
    const int16_t pencil = entry->saved_pencil;
    if (capture)
    {
        entry->saved_value_b = d->selection_active;
        entry->saved_pencil = d->paths_active;
    }
    exchangequeue(&entry->saved_paths, &t->selection_paths);
    if (NoPaths(t))
    {
        d->paths_active = 0;
        d->selection_active = false;
        external_set_pencil(kFrisketAnywhere);
        return false;
    }
    if (trace_mask || (entry->layer_entry && !entry->painting_stroke))
    {
        invalidate_marquee(&t->selection_rect, &d->mask_outline);
        trace_marquee(d, t->pd.database(), &t->selection_rect, &d->mask_outline);
        t->paths_rendered = 1;
    }
    else
    {
        // Clearing clips its rectangle in place: the picture keeps its bounds.
        Rect area = t->bounds;
        clear_friskets(t, &area, false);
        if (undo_restore_hooks::render_frisket_queue)
            undo_restore_hooks::render_frisket_queue(t, &t->selection_paths, &t->selection_rect);
    }
    t->selection_rendered = 0;
    fri_reset(true);
    if (pencil != 0)
    {
        // Inside, whether or not the document is shown now.
        d->paths_active = 1;
        d->draw_inside = 1;
        assure_frisket_display();
    }
    else
    {
        d->paths_active = 0;
        external_set_pencil(kFrisketAnywhere);
    }
    d->selection_active = active;
    return active;
}

void undo_stack_entry::ExchangeMarqueeRect()
{
    canvas* doc = document;
    // An empty rectangle the document had goes into the entry as well, and
    // comes back on the next step.
    if (!doc || (EmptyRect(saved_doc_rect) && !marquee_rect_saved))
        return;
    std::swap(saved_doc_rect, doc->marquee_rect);
    marquee_rect_saved = 1;
    if (doc->GetEditArea())
        doc->_screen_bounding_rect(&doc->marquee_rect, doc->marquee_screen_rect);
}
