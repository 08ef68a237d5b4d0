#include "MethodTable.h"

#include "CloneSpans.h"
#include "CloneStores.h"
#include "CoverProcs.h"
#include "EraserProcs.h"
#include "DirGrainStore.h"
#include "CombStores.h"
#include "DigitalWetProcs.h"
#include "DigitalWetStore.h"
#include "DropStores.h"
#include "EraserStore.h"
#include "ImpastoProcs.h"
#include "MaskProcs.h"
#include "PixelWells.h"
#include "StandardStores.h"
#include "StoreContexts.h"
#include "SubtractiveProcs.h"
#include "WatercolorProcs.h"
#include "WetStore.h"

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
    static const MethodRow kSubtractive = {pen_store, false,   regular_tile, pen_subtractive,
                                           nullptr,   nullptr, nullptr};
    static const MethodRow kGrainPenSubtractive = {pen_store, true,    grain_tile, grain_pen_subtractive,
                                                   nullptr,   nullptr, nullptr};
    static const MethodRow kGrainBandpassOpacity = {pen_store,
                                                    true,
                                                    grain_tile,
                                                    grain_bandpass_opacity,
                                                    pen_store,
                                                    grain_clone_tile,
                                                    grain_clone_bandpass_opacity};
    static const MethodRow kGrainBandpassSubtractive = {
        pen_store, true, grain_tile, grain_bandpass_subtractive, nullptr, nullptr, nullptr};
    static const MethodRow kBandpassSubtractive = {pen_store, false,   regular_tile, bandpass_subtractive,
                                                   nullptr,   nullptr, nullptr};
    static const MethodRow kGrainCloneBandpass = {
        clone_store, false, grain_clone_tile, grain_clone_bandpass_opacity, nullptr, nullptr, nullptr};
    static const MethodRow kMaskColorize = {pen_store, false,   regular_tile, mask_colorize,
                                            nullptr,   nullptr, nullptr};
    static const MethodRow kRemoveDensity = {pen_store, false,   regular_tile, pen_remove_density,
                                             nullptr,   nullptr, nullptr};
    static const MethodRow kIncreaseDensity = {pen_store, false,   regular_tile, pen_increase_density,
                                               nullptr,   nullptr, nullptr};
    static const MethodRow kGrainThresholdSubtractive = {
        pen_store, true, grain_tile, grain_threshold_subtractive, nullptr, nullptr, nullptr};
    static const MethodRow kFrisket = {pen_mask_store, false,  regular_mask_tile, pen_mask, nullptr,
                                       nullptr,        nullptr};
    static const MethodRow kFlatFrisket = {
        pen_mask_store, false, regular_mask_tile, flat_mask_overwrite, nullptr, nullptr, nullptr};
    static const MethodRow kGrainBandpassMask = {
        pen_mask_store, false, grain_mask_tile, grain_bandpass_opacity_mask, nullptr, nullptr, nullptr};
    static const MethodRow kGrainThresholdMask = {
        pen_mask_store, false, grain_mask_tile, grain_threshold_overwrite_mask, nullptr, nullptr, nullptr};
    static const MethodRow kGrainPenOpacityMask = {
        pen_mask_store, false, grain_mask_tile, grain_pen_opacity_mask, nullptr, nullptr, nullptr};
    static const MethodRow kLinoleum = {pen_mask_store, false,  regular_mask_tile, pen_zbuf_mask, nullptr,
                                        nullptr,        nullptr};
    static const MethodRow kGrainColorize = {pen_store, true,    grain_tile, grain_colorize,
                                             nullptr,   nullptr, nullptr};
    // The watercolour methods paint the cells of a watercolour layer.
    static const MethodRow kWatercolor[] = {
        {wet_store, false, grain_wet_tile, grain_wet_subtractive, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_remove_density, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_subtractive, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_buildup, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_cover, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_replace, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_add_dried_buildup, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_add_dried_cover, nullptr, nullptr, nullptr},
        {wet_store, false, grain_wet_tile, wet_LBM_oil, nullptr, nullptr, nullptr}};
    if (code >= 22 && code <= 30)
        return &kWatercolor[code - 22];
    // Digital watercolour (41-43) and marker (44, 45).
    static const MethodRow kDigitalWetSubtractive = {
        digital_wet_store, false,  grain_digital_wet_tile, grain_digital_wet_subtractive, nullptr,
        nullptr,           nullptr};
    static const MethodRow kDigitalWetRemoveDensity = {
        digital_wet_store, false,  grain_digital_wet_tile, digital_wet_remove_density, nullptr,
        nullptr,           nullptr};
    static const MethodRow kDigitalWetDiffuse = {
        digital_wet_store, false,  grain_digital_wet_tile, digital_wet_diffuse_subtractive, nullptr,
        nullptr,           nullptr};
    static const MethodRow kMarkerOpacity = {
        digital_wet_store, false, grain_digital_wet_tile, grain_marker_opacity, nullptr, nullptr, nullptr};
    // The drops paint from their store alone; tile and vector stay.
    static const MethodRow kDrop = {drop_store, false, nullptr, nullptr, nullptr, nullptr, nullptr};
    switch (code)
    {
    case 17:
    case 31:
    case 32:
    case 33:
        return &kDrop;
    case 1:
        return &kFlatOverwrite;
    case 3:
        return &kSubtractive;
    case 6:
        return &kGrainPenSubtractive;
    case 8:
        return &kGrainBandpassOpacity;
    case 9:
        return &kGrainBandpassSubtractive;
    case 10:
        return &kBandpassSubtractive;
    case 14:
        return &kGrainCloneBandpass;
    case 16:
        return &kMaskColorize;
    case 19:
        return &kRemoveDensity;
    case 20:
        return &kIncreaseDensity;
    case 21:
        return &kGrainThresholdSubtractive;
    case 34:
        return &kFrisket;
    case 35:
        return &kFlatFrisket;
    case 36:
        return &kGrainBandpassMask;
    case 37:
        return &kGrainThresholdMask;
    case 38:
        return &kGrainPenOpacityMask;
    case 39:
        return &kLinoleum;
    case 40:
        return &kGrainColorize;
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
    case 41:
    case 44:
        return &kDigitalWetSubtractive;
    case 42:
        return &kDigitalWetRemoveDensity;
    case 43:
        return &kDigitalWetDiffuse;
    case 45:
        return &kMarkerOpacity;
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

// The eraser method: on the canvas itself or with transparency preserved it
// paints the paper colour back, on a layer otherwise it erases the top byte.
MethodRow EraserRow()
{
    bool onCanvas = BrushTargetIsCanvas();
    bool preserve = glbTavrin.preserve_transparency && *glbTavrin.preserve_transparency;
    if (onCanvas || preserve)
        return {pen_store, false, regular_tile, pen_eraser, nullptr, nullptr, nullptr};
    return {pen_mask_store, false, regular_mask_tile, mask_eraser, nullptr, nullptr, nullptr};
}

struct MaskRow
{
    BEStoreProc store;
    BETileProc tile;
    BEVectorProc vector;
};

// The brush paints into the selected mask. The marker methods 44 and 45
// take the rows of their digital-watercolour neighbours 41 to 43 (nothing
// is painted into the mask) rather than keeping procedures chosen for
// pixels. The watercolour codes 22 to 30 walk their own cells and mix nothing.
const MaskRow* MaskRowOf(int code)
{
    static const MaskRow kFlat = {pen_mask_store, regular_mask_tile, flat_mask_overwrite};
    static const MaskRow kSubtractive = {pen_mask_store, regular_mask_tile, pen_subtractive_mask};
    static const MaskRow kGrainPen = {pen_mask_store, grain_mask_tile, grain_pen_opacity_mask};
    static const MaskRow kGrainPenSubtractive = {pen_mask_store, grain_mask_tile, grain_pen_subtractive_mask};
    static const MaskRow kThreshold = {pen_mask_store, grain_mask_tile, grain_threshold_overwrite_mask};
    static const MaskRow kGrainBandpass = {pen_mask_store, grain_mask_tile, grain_bandpass_opacity_mask};
    static const MaskRow kGrainBandpassSubtractive = {pen_mask_store, grain_mask_tile,
                                                      grain_bandpass_subtractive_mask};
    static const MaskRow kBandpassSubtractive = {pen_mask_store, regular_mask_tile,
                                                 bandpass_subtractive_mask};
    static const MaskRow kEraser = {pen_mask_store, regular_mask_tile, mask_eraser};
    static const MaskRow kThresholdSubtractive = {pen_mask_store, grain_mask_tile,
                                                  grain_threshold_subtractive_mask};
    static const MaskRow kLinoleum = {pen_mask_store, regular_mask_tile, pen_zbuf_mask};
    static const MaskRow kDigitalWet = {pen_store, grain_tile, vector_nop};
    static const MaskRow kWatercolor = {wet_store, grain_wet_tile, vector_nop};
    static const MaskRow kPen = {pen_mask_store, regular_mask_tile, pen_mask};
    switch (code)
    {
    case 1:
    case 13:
    case 35:
        return &kFlat;
    case 3:
        return &kSubtractive;
    case 4:
    case 5:
    case 38:
        return &kGrainPen;
    case 6:
        return &kGrainPenSubtractive;
    case 7:
    case 37:
        return &kThreshold;
    case 8:
    case 12:
    case 14:
    case 36:
        return &kGrainBandpass;
    case 9:
        return &kGrainBandpassSubtractive;
    case 10:
        return &kBandpassSubtractive;
    case 15:
        return &kEraser;
    case 21:
        return &kThresholdSubtractive;
    case 39:
        return &kLinoleum;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
        return &kWatercolor;
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
        return &kDigitalWet;
    case 2:
    case 11:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 31:
    case 32:
    case 33:
    case 34:
    case 40:
        return &kPen;
    default:
        return nullptr;
    }
}

bool PaintsIntoMask()
{
    canvas* document = glbTavrin.main_buffer ? *glbTavrin.main_buffer : nullptr;
    if (!document || !document->current_mask)
        return false;
    int type = static_cast<const mask_entry*>(document->current_mask)->mask_type;
    return type >= 1 && type <= 4;
}

// The depth procedures by "z-drawing-type"; the depth-well forms apply
// while the variant paints depth from its well. Null keeps the pointer.
struct ImpastoRow
{
    BEStoreProc store;
    BETileProc tile;
    BEVectorProc vector;
    BETileProc wellTile;
    BEVectorProc wellVector;
};

const ImpastoRow* ImpastoRowOf(int type)
{
    static const ImpastoRow kRows[] = {
        {pen_depth_store, regular_tile, vp_pen, regular_clone_depth_tile, vp_vector},       // "Pen"
        {pen_depth_store, regular_tile, vp_pen_limit, regular_clone_depth_tile, vp_vector}, // "PenLimit"
        {pen_depth_store, grain_tile, vp_pen_grain, nullptr, nullptr},                      // "PenGrain"
        {clone_depth_store, regular_clone_depth_tile, vp_clone, nullptr, nullptr},   // "PenOriginalLum"
        {clone_depth_store, regular_clone_depth_tile, vp_weaving, nullptr, nullptr}, // "PenWeaving"
    };
    return type >= 1 && type <= 5 ? &kRows[type - 1] : nullptr;
}

bool DropMethod(int code)
{
    return code == 17 || (code >= 31 && code <= 33);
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
    if (PaintsIntoMask())
    {
        if (const MaskRow* row = MaskRowOf(v.pen_type))
        {
            store = row->store;
            tileproc = row->tile;
            vectorproc = row->vector;
        }
    }
    else
    {
        if (const ImpastoRow* row = ImpastoRowOf(v.z_drawing_type))
        {
            bool well = row->wellVector && use_pixel_well_depth();
            impastostoreproc = row->store;
            impastotileproc = well ? row->wellTile : row->tile;
            impastovectorproc = well ? row->wellVector : row->vector;
        }
        // Colour selection. The well forms replace a method's own only
        // where the method has them.
        const MethodRow eraser = EraserRow();
        if (const MethodRow* row = v.pen_type == 15 ? &eraser : RowOf(v.pen_type))
        {
            bool well = use_pixel_well() && (row->wellStore || row->wellTile || row->wellVector);
            BEStoreProc rowStore = well && row->wellStore ? row->wellStore : row->store;
            // The grain methods take the directional-grain store on a paper
            // with directional grain; the well forms keep their own.
            if (row->grainStore && glbFunc.GetDirectionalGrain() && !(well && row->wellStore))
                rowStore = dirgrain_store;
            Keep(store, rowStore);
            Keep(tileproc, well && row->wellTile ? row->wellTile : row->tile);
            Keep(vectorproc, well && row->wellVector ? row->wellVector : row->vector);
        }
        // The colorize methods read the ramp; their mask rows paint the
        // selection and never look at it.
        if (v.pen_type == 16 || v.pen_type == 40)
            build_mask_table();
        // The drops drag the depth as they drag the paint.
        if (DropMethod(v.pen_type))
            impastostoreproc = drop_depth_store;
        if (v.pen_type >= 11 && v.pen_type <= 14)
            warpproc = WarpOf(v.clone_type);
        if (v.dab_type == kDabEraser)
        {
            store = eraser_store;
            tileproc = eraser_tile;
            vectorproc = vector_nop;
            impastostoreproc = nullptr;
            impastovectorproc = nullptr;
        }
    }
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

void set_random_brush_type()
{
    *glbTavrin.storeproc = random_store;
    tileproc = tile_nop;
    vectorproc = vector_nop;
}

void set_comb_brush_type()
{
    *glbTavrin.storeproc = comb_store;
    tileproc = tile_nop;
    vectorproc = vector_nop;
}

void set_clone_comb_brush_type()
{
    *glbTavrin.storeproc = clone_comb_store;
    tileproc = tile_nop;
    vectorproc = vector_nop;
}
