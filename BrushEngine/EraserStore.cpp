#include "EraserStore.h"

#include "BrushState.h"
#include "CoverProcs.h"
#include "DigitalWet.h"
#include "DigitalWetProcs.h"
#include "DigitalWetStore.h"
#include "EraserProcs.h"
#include "ImpastoProcs.h"
#include "MaskProcs.h"
#include "Pens.h"
#include "StandardStores.h"
#include "StandardStores_p.h"
#include "StoreContexts.h"
#include "WatercolorProcs.h"
#include "WetStore.h"

#include "Source/Layers/Cruiser.h"
#include "Source/Picture/Picture.h"

#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/FixedMath.h"

void eraser_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    StoreSteps::DabOffsets(a);
    picture* P = static_cast<picture*>(target);
    Rect R;
    if (!p || !StoreSteps::StoreStart(p, a, P, R))
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    if (P && P->kind == kCruiserWaterColor)
    {
        // A watercolour layer loses density from its wet and dried cells;
        // these procedures stay until the method table sets others.
        S->wet_mode = WetModeOfVariant();
        tileproc = grain_wet_tile;
        vectorproc = wet_remove_density;
        StoreSteps::Walk(P, 1, R, S, p, wet_store_tile_proc);
        return;
    }
    // A dab inside one tile whose tiles are all resident: one pin a
    // database, no walk.
    contextinfo request = StoreSteps::Request(P, 6, R, S, p);
    tileinfo t;
    if (pin_single_tile(&request, &t))
    {
        tileinfo pinned = t;
        eraser_store_tile_proc(&request, &t);
        unpin_single_tile(&pinned);
        return;
    }
    StoreSteps::Walk(P, 6, R, S, p, eraser_store_tile_proc);
}

void eraser_store_tile_proc(contextinfo* request, tileinfo* t)
{
    IPictureDatabase* d = t->database[0];
    if (!d)
        return;
    // The walk's tiles are pinned by the walk; one it could not give is
    // loaded here, held to the end of the visit and given back, so that the
    // walk unpins only what it pinned.
    StoreSteps::LentTiles lent(t);
    ITile* tile = lent.Get(0, d);
    if (!tile)
        return;
    bool undo = BrushUndoOn();
    if (!StoreSteps::TouchPinned(d, tile, t, undo, StoreSteps::SavedOf(&undo_stack_entry::pd)))
        return;
    // The depth, wet and digital-wet databases, each present one's tile
    // loaded before its touch: depth (slot 2), wet (1), digital wet (3).
    struct Further
    {
        int slot;
        picture_database undo_stack_entry::*saved;
    };
    const Further further[] = {
        {2, &undo_stack_entry::dd}, {1, &undo_stack_entry::wd}, {3, &undo_stack_entry::fd}};
    for (const Further& f : further)
    {
        IPictureDatabase* other = t->database[f.slot];
        if (!other)
            continue;
        ITile* further = lent.Get(f.slot, other);
        if (!further)
            continue;
        if (!StoreSteps::TouchPinned(other, further, t, undo, StoreSteps::SavedOf(f.saved)))
            return;
    }
    StoreSteps::CallTileProc(tileproc, request, t);
}

namespace
{
// The depth under the eraser flattens toward 0x8000, by the eraser's
// opacity as the dab depth and without smoothing.
void EraseDepth(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    S->depth = S->opacity;
    S->depth_8_8 = uint16_t(uint32_t(S->opacity) >> 8);
    S->smoothing = 0;
    S->smoothing_8_8 = 0;
    // A 16.16 radius: the product in single precision, then widened.
    float radius = glbTavrin.bdef ? glbTavrin.bdef->radius * 0.66f : 0.0f;
    int32_t r = FixedFromPlain(double(radius)); // a radius that is not a number gives 0
    z_average = int32_t(glbFunc.load_averaged_pixel_depth(
        static_cast<picture*>(target), T->org_h + c.h + p->hot_h, T->org_v + c.v + p->hot_v, r));
    T->type = 4;
    const bool overlaps =
        !(c.h >= T->width || c.h + p->width <= 0 || c.v >= T->height || c.v + p->height <= 0);
    if (overlaps)
    {
        impastovectorproc = vp_pen_limit;
        regular_tile(p, c, T, target, S);
    }
    impastovectorproc = nullptr;
}
} // namespace

void eraser_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    // The vector procedure is the eraser's for this tile only.
    const BEVectorProc saved = vectorproc;
    T->type = 0;
    bool preserve = glbTavrin.preserve_transparency && *glbTavrin.preserve_transparency;
    if (BrushTargetIsCanvas() || preserve)
    {
        vectorproc = pen_eraser;
        regular_tile(p, c, T, target, S);
    }
    else
    {
        // A layer whose transparency is not preserved: its pixels' top byte.
        if (S)
        {
            S->mask_step = 4;
            S->mask_offset = 3;
        }
        vectorproc = mask_eraser;
        regular_mask_tile(p, c, T, target, S);
    }
    if (T->tile[2] && S && p)
        EraseDepth(p, c, T, target, S);
    // The wet paint of digital watercolour lightens under the eraser too
    // (marker paint is dried at every stroke's end and not erased here).
    picture* P = static_cast<picture*>(target);
    IPictureDatabase* wet = P && P->digital_wet ? P->fd.database() : nullptr;
    const int16_t method = glbTavrin.bdef ? glbTavrin.bdef->pen_type : 0;
    if (wet && wet->valid && method != 44 && method != 45 && p)
    {
        T->type = 0;
        if (c.h < 240 && c.h + p->width > 0 && c.v < 240 && c.v + p->height > 0)
        {
            vectorproc = digital_wet_remove_density;
            grain_digital_wet_tile(p, c, T, target, S);
        }
    }
    vectorproc = saved;
}
