#include "MethodTable.h"

#include "CloneSpans.h"
#include "CloneStores.h"
#include "CoverProcs.h"
#include "PixelWells.h"
#include "StandardStores.h"
#include "StoreContexts.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Variants/BrushDefinition.h"

bool g_BrushEngine_MMX = false;
bool g_BrushEngine_SSE = false;

void vector_nop(VectorBrushMessage*, BrushStateRec*) {}
void tile_nop(pen_header*, Point, tileinfo*, void*, BrushStateRec*) {}
void store_nop(pen_header*, Point, int32_t*, void*, BrushStateRec*) {}

void SelectBrushEngineProcessorOptions(bool mmx, bool sse)
{
    g_BrushEngine_MMX = mmx;
    g_BrushEngine_SSE = sse;
}

BEVectorProc XLatVectorProc(BEVectorProc proc)
{
    return g_BrushEngine_SSE && proc == pen_opacity ? pen_opacity_SSE : proc;
}

namespace
{
// One method: its store, tile and vector procedures; the well forms apply
// while the variant paints from its colour well. A null entry keeps the
// pointer as it is.
struct MethodRow
{
    BEStoreProc store;
    bool grainStore; // a directional-grain paper would take its own store
    BETileProc tile;
    BEVectorProc vector;
    BEStoreProc wellStore;
    BETileProc wellTile;
    BEVectorProc wellVector;
};

// The methods built so far; the others keep the pointers as they are.
const MethodRow* RowOf(int code)
{
    static const MethodRow kFlatOverwrite = {
        pen_store, false, regular_tile, flat_overwrite, nullptr, regular_clone_tile, clone_flat_overwrite};
    static const MethodRow kOpacity = {
        pen_store, false, regular_tile, pen_opacity, nullptr, regular_clone_tile, clone_pen_opacity};
    static const MethodRow kGrainFlatOpacity = {pen_store, true,    grain_tile, grain_flat_opacity,
                                                nullptr,   nullptr, nullptr};
    static const MethodRow kGrainPenOpacity = {
        pen_store, true, grain_tile, grain_pen_opacity, pen_store, grain_clone_tile, grain_clone_opacity};
    static const MethodRow kGrainThreshold = {pen_store, true,    grain_tile, grain_threshold_overwrite,
                                              nullptr,   nullptr, nullptr};
    static const MethodRow kCloneOpacity = {
        clone_store, false, regular_clone_tile, clone_pen_opacity, nullptr, nullptr, nullptr};
    static const MethodRow kGrainCloneOpacity = {clone_store, false,   grain_clone_tile, grain_clone_opacity,
                                                 nullptr,     nullptr, nullptr};
    static const MethodRow kCloneFlatOverwrite = {
        clone_store, false, regular_clone_tile, clone_flat_overwrite, nullptr, nullptr, nullptr};
    // The clone drop paints from its store alone; the vector stays.
    static const MethodRow kCloneDrop = {clone_store, false,   drop_clone_tile, nullptr,
                                         nullptr,     nullptr, nullptr};
    switch (code)
    {
    case 1:
        return &kFlatOverwrite;
    case 2:
        return &kOpacity;
    case 4:
        return &kGrainFlatOpacity;
    case 5:
        return &kGrainPenOpacity;
    case 7:
        return &kGrainThreshold;
    case 11:
        return &kCloneOpacity;
    case 12:
        return &kGrainCloneOpacity;
    case 13:
        return &kCloneFlatOverwrite;
    case 18:
        return &kCloneDrop;
    default:
        return nullptr;
    }
}

// The warp procedure of the clone methods by clone type.
BEVectorProc WarpOf(int cloneType)
{
    if (cloneType >= 2 && cloneType <= 6)
        return affine_warpproc;
    if (cloneType == 7)
        return bilinear_warpproc;
    if (cloneType == 8)
        return perspective_warpproc;
    return nullptr;
}

bool PaintsIntoMask()
{
    canvas* document = glbTavrin.main_buffer ? *glbTavrin.main_buffer : nullptr;
    if (!document || !document->current_mask)
        return false;
    int type = static_cast<const mask_entry*>(document->current_mask)->mask_type;
    return type >= 1 && type <= 4;
}

template <typename T> void Keep(T& pointer, T value)
{
    if (value)
        pointer = value;
}
} // namespace

void set_pen_type()
{
    BrushDefinition& v = *glbTavrin.bdef;
    BEStoreProc& store = *glbTavrin.storeproc;
    warpproc = nullptr;
    impastovectorproc = nullptr;
    // The watercolour methods.
    v.wet = v.pen_type >= 22 && v.pen_type <= 30;
    if (!PaintsIntoMask())
    {
        // Colour selection. The well forms replace a method's own only
        // where the method has them.
        if (const MethodRow* row = RowOf(v.pen_type))
        {
            bool well = use_pixel_well() && (row->wellStore || row->wellTile || row->wellVector);
            Keep(store, well && row->wellStore ? row->wellStore : row->store);
            Keep(tileproc, well && row->wellTile ? row->wellTile : row->tile);
            Keep(vectorproc, well && row->wellVector ? row->wellVector : row->vector);
            if (row->grainStore && !(well && row->wellStore))
                (void)glbFunc.GetDirectionalGrain(); // asked once per grain method
        }
        if (v.pen_type >= 11 && v.pen_type <= 14)
            warpproc = WarpOf(v.clone_type);
        if (v.dab_type == kDabEraser)
        {
            vectorproc = vector_nop;
            impastostoreproc = nullptr;
            impastovectorproc = nullptr;
        }
    }
    if (v.pen_type == 16 || v.pen_type == 40)
        build_mask_table();
    if (g_BrushEngine_SSE)
    {
        vectorproc = XLatVectorProc(vectorproc);
        impastovectorproc = XLatVectorProc(impastovectorproc);
        warpproc = XLatVectorProc(warpproc);
    }
    // Never a null procedure on the dab path.
    if (!store)
        store = store_nop;
    if (!tileproc)
        tileproc = tile_nop;
    if (!vectorproc)
        vectorproc = vector_nop;
}
