#include "WetStore.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores.h"
#include "StandardStores_p.h"
#include "StoreContexts.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <omp.h>

#include <algorithm>

uint8_t WetModeOfVariant()
{
    return glbTavrin.bdef && glbTavrin.bdef->post_diffuse > 0 ? 0 : 2;
}

void wet_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    update_clone_offsets(a, false);
    update_grain_offsets();
    S->wet_mode = WetModeOfVariant();
    picture* P = static_cast<picture*>(target);
    Rect R;
    if (!p || !P || !StoreSteps::StoreStart(p, a, P, R))
        return;
    // Only a watercolour layer has the cells these methods paint.
    if (P->kind != kCruiserWaterColor)
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    StoreSteps::Walk(P, 1, R, S, p, wet_store_tile_proc);
}

namespace
{
// One tile of the visit, the walk's or loaded and held for the visit, and
// its undo touch; false when it cannot be loaded or the touch failed.
bool LoadAndTouch(tileinfo* t, StoreSteps::LentTiles& lent, int slot, bool undo, IPictureDatabase* saved)
{
    IPictureDatabase* d = t->database[slot];
    if (!d)
        return false;
    ITile* tile = lent.Get(slot, d);
    if (!tile)
        return false;
    // The host's touch every time: its calls are the order of the saves.
    return StoreSteps::Touch(d, t, undo, saved);
}

bool ReadsDriedCells()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    return v.pen_type == 23 || v.pen_type == 28 || v.pen_type == 29 || v.dab_type == kDabEraser;
}
} // namespace

void wet_store_tile_proc(contextinfo* request, tileinfo* t)
{
    picture* P = request->picture;
    if (!P)
        return;
    const bool undo = BrushUndoOn();
    // The wet cells are the liquid-ink layer's wd, the watercolour's fd;
    // the second database the dried cells (dd) or the water (wd).
    using Handle = picture_database undo_stack_entry::*;
    const Handle third =
        t->database[2] && t->database[2] == P->wd.database() ? &undo_stack_entry::wd : &undo_stack_entry::fd;
    const Handle second = ReadsDriedCells() ? &undo_stack_entry::dd : &undo_stack_entry::wd;
    StoreSteps::LentTiles lent(t);
    if (!LoadAndTouch(t, lent, 0, undo, StoreSteps::SavedOf(&undo_stack_entry::pd)))
        return;
    if (!LoadAndTouch(t, lent, 2, undo, StoreSteps::SavedOf(third)))
        return;
    if (!LoadAndTouch(t, lent, 1, undo, StoreSteps::SavedOf(second)))
        return;
    if (t->tile[1] && t->tile[2])
        StoreSteps::CallTileProc(tileproc, request, t);
}

void* grainwettile_getdataproc(void* data)
{
    grainwettilecontext* own =
        &grainwettilecontext_array[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
    *own = *static_cast<grainwettilecontext*>(data);
    return own;
}

void grainwettile_rowproc(int16_t r, void* context)
{
    grainwettilecontext* C = static_cast<grainwettilecontext*>(context);
    int t = r + C->pen_v;
    C->row_a = C->tile_a->Row(t);
    C->row_b = C->tile_b->Row(t);
    // Without a selection in force the selection row is database 2's.
    C->frisket_row = StoreSteps::SelectionRow(C->state, t, C->org_v, C->org_h, 240, C->row_a);
}

void grainwettile_spanproc(const uint8_t* coverage, int16_t n, int16_t k, int16_t r, void* context)
{
    grainwettilecontext* C = static_cast<grainwettilecontext*>(context);
    int x = k + C->pen_h;
    VectorBrushMessage m{};
    m.mode = uint16_t(C->mode | 0xA000);
    m.count = n;
    m.dest = C->row_b + x;
    m.coverage = coverage;
    m.frisket = C->frisket_row + x;
    m.h = int16_t(x + C->org_h);
    m.v = int16_t(r + C->pen_v + C->org_v);
    m.grain = brush_get_grain(m.h, m.v, n);
    m.aux = C->row_a + x;
    // The watercolour procedures read a grain byte for every pixel.
    if (vectorproc && m.grain)
        vectorproc(&m, C->state);
}

void grain_wet_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    if (!T->tile[1] || !T->tile[2] || !StoreSteps::Overlaps(p, c, T))
        return;
    picture* P = static_cast<picture*>(target);
    Rect clip = StoreSteps::ClipOf(T, P, 240);
    grainwettilecontext shared{};
    shared.tile_a = T->tile[1];
    shared.tile_b = T->tile[2];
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
    for_all_pen_spans(p, anchor, &clip, &shared, nullptr, grainwettile_rowproc, grainwettile_spanproc,
                      grainwettile_getdataproc);
}
