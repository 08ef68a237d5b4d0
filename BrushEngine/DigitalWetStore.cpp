#include "DigitalWetStore.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "DigitalWetProcs.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores.h"
#include "StandardStores_p.h"
#include "StoreContexts.h"

#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"

#include <omp.h>

#include <algorithm>

namespace
{
bool MarkerMethod()
{
    const int16_t code = glbTavrin.bdef ? glbTavrin.bdef->pen_type : 0;
    return code == 44 || code == 45;
}

void* GetData(void* data)
{
    grainwettilecontext* own =
        &grainwettilecontext_array[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
    *own = *static_cast<grainwettilecontext*>(data);
    return own;
}

void Row(int16_t r, void* context)
{
    grainwettilecontext* C = static_cast<grainwettilecontext*>(context);
    const int t = r + C->pen_v;
    C->row_a = C->tile_a->Row(t);
    C->row_c = C->tile_c->Row(t);
    // The selection under a masked layer comes from the canvas; otherwise
    // the picture's own row stands in (its top byte is the selection).
    if (C->state->masked_target)
    {
        uint32_t* buffer = frisket_tile_row[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
        glbFunc.fdkGetPictureRow(*glbTavrin.main_drawing_picture, 5, int16_t(t + C->org_v), C->org_h, 240,
                                 buffer);
        C->frisket_row = buffer;
    }
    else
        C->frisket_row = C->row_a;
}

void Span(const uint8_t* coverage, int16_t n, int16_t k, int16_t r, void* context)
{
    grainwettilecontext* C = static_cast<grainwettilecontext*>(context);
    const int x = k + C->pen_h;
    VectorBrushMessage m{};
    m.mode = uint16_t(C->mode | 0xA000);
    m.count = n;
    m.dest = C->row_c + x;
    m.coverage = coverage;
    m.frisket = C->frisket_row + x;
    m.h = int16_t(x + C->org_h);
    m.v = int16_t(r + C->pen_v + C->org_v);
    m.grain = brush_get_grain(m.h, m.v, n);
    m.aux = C->row_a + x;
    // Density removal reads no grain; the others read a byte per pixel.
    if (vectorproc && (m.grain || vectorproc == digital_wet_remove_density))
        vectorproc(&m, C->state);
}
} // namespace

void digital_wet_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    update_clone_offsets(a, false);
    update_grain_offsets();
    if (S && glbTavrin.bdef)
        S->wet_mode = glbTavrin.bdef->post_diffuse <= 0 ? 2 : 0;
    picture* P = static_cast<picture*>(target);
    Rect R;
    if (!p || !P || !StoreSteps::StoreStart(p, a, P, R))
        return;
    if (S && S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    StoreSteps::Walk(P, 0, R, S, p, digital_wet_store_tile_proc);
}

void digital_wet_store_tile_proc(contextinfo* request, tileinfo* t)
{
    IPictureDatabase* pixels = t->database[0];
    IPictureDatabase* wet = t->database[3];
    // A database whose creation failed is not painted; the next stroke makes it again.
    if (!pixels || !wet || !wet->valid)
        return;
    StoreSteps::LentTiles lent(t);
    ITile* pixelTile = lent.Get(0, pixels);
    ITile* wetTile = lent.Get(3, wet);
    if (!pixelTile || !wetTile)
        return;
    const bool undo = BrushUndoOn();
    if (MarkerMethod())
    {
        // Marker paint lives for one stroke: no undo copy of its own.
        if (!StoreSteps::Touch(wet, t, false, nullptr) ||
            !StoreSteps::Touch(pixels, t, undo, StoreSteps::SavedOf(&undo_stack_entry::pd)))
            return;
    }
    else if (!StoreSteps::Touch(wet, t, undo, StoreSteps::SavedOf(&undo_stack_entry::fd)))
        return;
    StoreSteps::CallTileProc(tileproc, request, t);
}

void grain_digital_wet_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    if (!p || !S || !T->tile[0] || !T->tile[3])
        return;
    if (c.h >= 240 || c.h + p->width <= 0 || c.v >= 240 || c.v + p->height <= 0)
        return;
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(static_cast<picture*>(target), &height, &width);
    Rect clip;
    clip.top = 0;
    clip.left = 0;
    clip.bottom = int16_t(std::min<int>(240, height - T->org_v));
    clip.right = int16_t(std::min<int>(240, width - T->org_h));
    grainwettilecontext shared{};
    shared.tile_a = T->tile[0];
    shared.tile_c = T->tile[3];
    shared.mode = S->mask_mode;
    shared.type = T->type;
    shared.pen_v = c.v;
    shared.pen_h = c.h;
    shared.org_h = T->org_h;
    shared.org_v = T->org_v;
    shared.state = S;
    Point anchor;
    anchor.v = int16_t(c.v + p->hot_v);
    anchor.h = int16_t(c.h + p->hot_h);
    for_all_pen_spans(p, anchor, &clip, &shared, nullptr, Row, Span, GetData);
}
