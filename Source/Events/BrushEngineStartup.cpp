#include "BrushEngineStartup.h"

#include "TemporalBuddyStartup.h"

#include "BrushEngine/BrushBuffers.h"
#include "BrushEngine/BrushBuild.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/ColorVariability.h"
#include "BrushEngine/MethodTable.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/Pens.h"
#include "Source/BrushLibrary/CurrentBrush.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/BrushLibrary/MethodMenus.h"
#include "Source/BrushParameters/BrushParameterState.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Canvas/UndoQueues.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Channels/LayerOrigin.h"
#include "Source/Cloning/CloneSetup.h"
#include "FdkPluginInterface/CloneScreenUpdate.h"
#include "FdkPluginInterface/FdkHostCallbacks.h"
#include "Source/ColorPicker/Separations.h"
#include "Source/Contents/ColorSetLibrary.h"
#include "Source/Contents/ContentItems.h"
#include "Source/DataSources/ApplicationDefaults.h"
#include "Source/Contents/PaperGrain.h"
#include "Source/FileIO/MemoryPrep.h"
#include "Source/Ghost/BrushGhost.h"
#include "Source/Ghost/BrushPanelTokens.h"
#include "Source/Ghost/TiltMapper.h"
#include "Source/Gradients/GradientRamp.h"
#include "Source/Resampling/CompositedPixels.h"
#include "Source/Resampling/PixelFetch.h"
#include "Source/Resampling/PixelReads.h"
#include "Source/Contents/Recording/SimpleParamOwners.h"
#include "Source/CurrentColor/CurrentColor.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/DialogUtilities/ProgressMeter.h"
#include "Source/Document/DocWindow.h"
#include "Source/Layers/Combine/LayerCombine.h"
#include "Source/Layers/Combine/CompositedReads.h"
#include "Source/MixerPad/MixerWells.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/Resampling/PixelNeighborhood.h"
#include "Source/Scripts/StrokeDrawing.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Startup/Preferences.h"
#include "Source/Scripts/Spooler.h"
#include "Source/Thumbnails/Cursor.h"
#include "Source/Tools/BrushSubstitution.h"
#include "Source/Tools/StraightLineStrokes.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Source/Variants/BrushInterfaceReset.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Utility/ColorOps.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

uint8_t clone_following = 0;
int16_t grain_x_offset = 0, grain_y_offset = 0;
int16_t sGrainCols = 0, sGrainRows = 0, sGrainTiledCols = 0, sGrainRowOrg = 0, sGrainColOrg = 0;
int16_t sGrainMin = 0, sGrainMax = 0, sGrainMedian = 0;
Handle sGrainBody = nullptr;
int16_t n_rad_steps = 0, n_ang_steps = 0, n_squeeze_steps = 0;
int16_t clone_buf_height = 0, clone_buf_width = 0;
Rect wellbuf_rect = {0, 0, 0, 0};
int16_t nvector = 0;
aa_pen** pen_vector = nullptr;
CBrushGlobals* fBrushGlobals = nullptr;
CBrush*** fBrushes = nullptr;
BrushStateRec BSR;
int32_t vpower = 0x10000, vscale = 0x10000;
uint8_t gMulticoreEnabled = 1;

// The stroke's colour procedures are kept by script recording under its own
// name for the same procedure type.
static_assert(std::is_same_v<StrokeColorModifyProc, BEColorModifyProc>);

namespace
{
// The engine's calls in the owners' own forms.
void EngineNeighborhood(picture* source, int16_t kind, Fixed x, Fixed y, uint32_t* upper, uint32_t* lower,
                        int16_t* fractionH, int16_t* fractionV, const Rect* rect, int16_t mode)
{
    pb_get_tmap_neighborhood_centered(source, kind, x, y, upper, lower, fractionH, fractionV, rect, mode);
}
void ArrowCursor()
{
    CCursor::set_cursor(CCursor::kArrow);
}
void WaitCursor()
{
    CCursor::set_cursor(CCursor::kBusy);
}
void StopAlert(int16_t number)
{
    stop_alert(number);
}
void MeterStart(const wchar_t* title)
{
    wk_start(title ? TZkStringUTF8(std::wstring(title)).GetUTF8() : std::string());
}
// fraction 0 .. 1 becomes 16.16; the redraw request is the meter's own
// business. The engine always lets the user cancel.
bool MeterFraction(float fraction, bool)
{
    float clamped = std::isfinite(fraction) ? std::fmin(std::fmax(fraction, 0.0f), 1.0f) : 0.0f;
    return wk_fraction(Fixed(clamped * 65536.0f), true);
}
void MeterDone()
{
    wk_done();
}
void CompositedRowBelow(canvas* document, layer* floater, int16_t row, int16_t column, int16_t count,
                        uint32_t* pixels)
{
    pb_get_composited_below_floater(document, floater, row, column, count, pixels);
}
// The mask-combining spans read their source only.
template <void (*Span)(uint32_t*, uint32_t*, int16_t)>
void MaskSpan(uint32_t* destination, const uint32_t* source, int16_t count)
{
    Span(destination, const_cast<uint32_t*>(source), count);
}
void SaveForUndo(canvas* document, const Rect* rect, int32_t id)
{
    if (!rect)
        return;
    Rect r = *rect;
    save_for_undo(document, &r, int16_t(id));
}
void SaveFloatingForUndo(canvas* document, const Rect* rect, int32_t id)
{
    if (!rect)
        return;
    Rect r = *rect;
    save_floating_for_undo(document, &r, int16_t(id));
}
void TouchTile(IPictureDatabase* database, int16_t column, int16_t row, bool save, IPictureDatabase* undo)
{
    touch_tile(database, column, row, save, undo);
}
void PictureSize(picture* target, int16_t* height, int16_t* width)
{
    fdkGetPictureSize(target, height, width);
}
void DoneWithUndo()
{
    done_with_undo();
}
uint32_t MaskPixel(picture* target, void* mask, int16_t kind, int32_t x, int32_t y)
{
    return load_pixel_mask(target, static_cast<user_mask*>(mask), kind, x, y);
}
uint32_t CompositedBelow(canvas* document, layer* floater, int32_t x, int32_t y)
{
    return load_pixel_composited_below_floater(document, floater, x, y);
}
uint32_t TmapCompositedBelow(canvas* document, layer* floater, Fixed x, Fixed y)
{
    return pb_get_tmap_composited_below_floater(document, floater, x, y);
}
void PaperGrain(int32_t row, int32_t column, int32_t count, uint8_t* out)
{
    Halvane::Tavrin::Content::Paper::GetGrain(int16_t(row), int16_t(column), int16_t(count), out);
}
// The grain stays fixed to the document under a layer painted at an
// offset.
void DrawingPictureOrigin(int16_t* h, int16_t* v)
{
    picture* target = main_drawing_picture;
    *h = target && target != main_drawing_buffer ? target->origin_h : 0;
    *v = target && target != main_drawing_buffer ? target->origin_v : 0;
}
// A tile about to change through the picture suite goes to the open undo
// entry: the pixels to its first slot, the depth to its depth slot when
// the entry keeps one.
void TouchForUndo(picture*, int16_t kind, IPictureDatabase* database, int16_t column, int16_t row)
{
    if (kind == kFdkLayerDepth)
    {
        undo_stack_entry* entry = main_drawing_buffer ? get_latest_undo(main_drawing_buffer) : nullptr;
        IPictureDatabase* saved =
            entry && entry->saved_db(2).present() ? entry->saved_db(2).database() : nullptr;
        touch_tile(database, column, row, saved != nullptr, saved);
        return;
    }
    touch_tile(database, column, row, true, nullptr);
}
// The stroke in progress for the mean dye read of wet media.
DyeSampleTarget StrokeDyeTarget()
{
    DyeSampleTarget t;
    t.drawing_picture = main_drawing_picture;
    t.drawing_buffer = main_drawing_buffer;
    if (main_drawing_mask)
        t.mask_kind = main_drawing_mask->mask_type, t.mask = main_drawing_mask->mask;
    if (pBSR)
    {
        t.absorption = pBSR->absorbance_table, t.density = pBSR->density_table;
        t.seen_over_below = pBSR->pick_up_underlying != 0, t.lighten = pBSR->layer_alpha != 0;
    }
    return t;
}
canvas* DocumentOf(picture*)
{
    return main_drawing_buffer ? main_drawing_buffer : canvas_main_buffer;
}
// The main variant's built dab masks while a substituted variant paints.
struct SetAsidePens
{
    aa_pen** vector = nullptr;
    int16_t counts[6] = {};
    Rect well = {0, 0, 0, 0};
} set_aside;

void SetPensAside()
{
    set_aside.vector = pen_vector;
    const int16_t counts[6] = {nvector,         n_rad_steps,      n_ang_steps,
                               n_squeeze_steps, clone_buf_height, clone_buf_width};
    std::copy(counts, counts + 6, set_aside.counts);
    set_aside.well = wellbuf_rect;
    pen_vector = nullptr;
    nvector = n_rad_steps = n_ang_steps = n_squeeze_steps = 0;
}

void RestorePens()
{
    if (pen_vector)
        dispose_brush();
    pen_vector = set_aside.vector;
    nvector = set_aside.counts[0], n_rad_steps = set_aside.counts[1], n_ang_steps = set_aside.counts[2];
    n_squeeze_steps = set_aside.counts[3], clone_buf_height = set_aside.counts[4];
    clone_buf_width = set_aside.counts[5];
    wellbuf_rect = set_aside.well;
    set_aside = SetAsidePens();
}

void BuildSubstituted(bool restored)
{
    build_current_variant(false, false, false);
    if (restored)
        allocate_brush_buffers();
}

// What the brush library asks of the engine and of the current colour.
int16_t BuildDab(bool)
{
    return build_brush(nullptr, nullptr);
}
void EnginePenType()
{
    set_pen_type();
    set_standard_store_level_procs();
    update_transform();
}
// A variant that keeps its colours makes them current: the engine paints
// with the brush state's colour and varies the HSV one, so all three follow.
void SetColours(uint32_t main, uint32_t additional)
{
    Halvane::Tavrin::CurrentColor::fore_rgb = main;
    Halvane::Tavrin::CurrentColor::fore_hsv = rgb2hsv(main);
    Halvane::Tavrin::CurrentColor::back_rgb = additional;
    if (pBSR)
    {
        set_brush_state_cur_color(main);
        set_brush_state_bkg_color(additional);
    }
}
void CurrentColours(uint32_t* main, uint32_t* additional)
{
    *main = Halvane::Tavrin::CurrentColor::fore_rgb;
    *additional = Halvane::Tavrin::CurrentColor::back_rgb;
}
float* MaxBrushRadius()
{
    return &Halvane::Tavrin::Framework::ApplicationDefaults::ValueForMaxBrushRadius();
}
bool RandomColor(uint32_t* color)
{
    return color && Halvane::Tavrin::Content::ColorSetLibrary::getRandomColor(*color);
}
void PressureTable(int32_t scale, int32_t power)
{
    if (scale == 0 && power == 0)
        scale = pscale, power = ppower;
    CSpooler::getInstance()->tableCalc(true, scale, power);
}
// The cloning control group; the 4-point tiling control (update id 0) only
// while four clone points are in use.
void CloneControls(bool enable, bool redraw)
{
    for (short id : {short(98), short(97), short(100), short(99), short(101), short(242), short(113)})
        enable_disable_objects_in_updt_cat(id, enable, redraw);
    enable_disable_objects_in_updt_cat(0, enable && clone_max == 4, redraw);
}
} // namespace

undo_stack_entry* get_latest_undo(canvas* document)
{
    if (!document || !document->undo_queue.next || document->undo_queue.next == &document->undo_queue)
        return nullptr;
    return static_cast<undo_stack_entry*>(undo_entry_of(document->undo_queue.next));
}

undo_stack_entry* get_latest_redo(canvas* document)
{
    if (!document || !document->redo_queue.next || document->redo_queue.next == &document->redo_queue)
        return nullptr;
    return static_cast<undo_stack_entry*>(undo_entry_of(document->redo_queue.next));
}

void InitBrushEngine()
{
    using Halvane::Tavrin::CurrentColor;
    using Halvane::Tavrin::JitterUI;
    using Halvane::Tavrin::Content::Paper;

    TavrinGlobalContext c{}; // reserved slots stay zero
    c.clone_src = clone_src;
    c.clone_dest = clone_dest;
    c.clone_awaiting = &clone_awaiting;
    c.clone_delta_h = &clone_delta_h;
    c.clone_delta_v = &clone_delta_v;
    c.clone_org_h = clone_org_h;
    c.clone_org_v = clone_org_v;
    c.clone_dest_h = clone_dest_h;
    c.clone_dest_v = clone_dest_v;
    c.master_clone_delta_h = &master_clone_delta_h;
    c.master_clone_delta_v = &master_clone_delta_v;
    c.clone_cnt = &clone_cnt;
    c.clone_max = &clone_max;
    c.clone_following = &clone_following;
    c.grain_x_offset = &grain_x_offset;
    c.grain_y_offset = &grain_y_offset;
    c.sGrainCols = &sGrainCols;
    c.sGrainRows = &sGrainRows;
    c.sGrainTiledCols = &sGrainTiledCols;
    c.sGrainRowOrg = &sGrainRowOrg;
    c.sGrainColOrg = &sGrainColOrg;
    c.sGrainMin = &sGrainMin;
    c.sGrainMax = &sGrainMax;
    c.sGrainMedian = &sGrainMedian;
    c.penpic_nrows = &penpic_nrows;
    c.penpic_ncols = &penpic_ncols;
    c.n_rad_steps = &n_rad_steps;
    c.n_ang_steps = &n_ang_steps;
    c.n_squeeze_steps = &n_squeeze_steps;
    c.clone_buf_height = &clone_buf_height;
    c.clone_buf_width = &clone_buf_width;
    c.wellbuf_rect = &wellbuf_rect;
    c.fore_hsv = &CurrentColor::fore_hsv;
    c.fore_rgb = &CurrentColor::fore_rgb;
    c.back_rgb = &CurrentColor::back_rgb;
    c.nvector = &nvector;
    c.draw_extents_timestamp = &draw_extents_timestamp;
    c.main_rsrcid = &main_rsrcid;
    c.application_rsrcid = &application_rsrcid;
    c.preserve_transparency = &preserve_transparency;
    c.pick_up_underlying_color = &pick_up_underlying_color;
    c.cur_radius = &cur_radius;
    c.last_dab_color = &last_dab_color;
    c.stroke_direc = &stroke_direc;
    c.sample_ramp = &sample_ramp;
    c.standard_colormodifyproc = &standard_colormodifyproc;
    c.colormodifyproc = &colormodifyproc;
    c.onColorVarialityChanged = CurrentColor::onColorVarialityChanged;
    c.storeproc = &storeproc;
    c.fBrushGlobals = &fBrushGlobals;
    c.pen_vector = &pen_vector;
    c.sGrainBody = &sGrainBody;
    c.fBrushes = &fBrushes;
    set_object_brush_cells(&fBrushGlobals, &fBrushes);
    c.clone_source = &clone_source;
    c.main_drawing_picture = &main_drawing_picture;
    c.main_drawing_buffer = &main_drawing_buffer;
    c.main_buffer = &canvas_main_buffer;
    c.main_drawing_mask = &main_drawing_mask;
    c.main_drawing_undo = &main_drawing_undo;
    c.BSR = &BSR;
    c.bdef = &bdef;
    c.built_bdef = &built_bdef;
    c.replaying_stroke = &replaying_stroke;
    c.vpower = &vpower;
    c.vscale = &vscale;
    c.gMulticoreEnabled = &gMulticoreEnabled;

    TavrinGlobalFunctions f{
        fdkTouchCanvas,
        fdkTouchRect,
        PictureSize,
        fdkGetPicturePixel,
        fdkGetPicturePixelInterp,
        fdkGetPictureRow,
        fdkPutPictureRow,
        clone_screen_update,
        MaskSpan<fc_max_mask_flat>,
        MaskSpan<fc_max_mask_norm>,
        MaskSpan<fc_max_mask_inv>,
        MaskSpan<fc_opacity_mask_flat>,
        MaskSpan<fc_opacity_mask_norm>,
        MaskSpan<fc_opacity_mask_inv>,
        load_pixel_layer,
        load_pixel,
        load_averaged_pixel,
        load_averaged_pixel_depth,
        load_averaged_pixel_composited,
        MaskPixel,
        load_pixel_composited,
        CompositedBelow,
        load_median_dye_pixel,
        pixel_combine,
        save_pixel_layer,
        pb_get_tmap,
        pb_get_tmap_alpha,
        pb_get_tmap_composited,
        TmapCompositedBelow,
        pb_get_tmap_dd,
        pb_get_cubic_tmap_alpha,
        CompositedRowBelow,
        EngineNeighborhood,
        pb_get_composited,
        GetOrgX,
        GetOrgY,
        ArrowCursor,
        WaitCursor,
        SetRealBristleGhost,
        inval_picture_rect,
        SaveForUndo,
        SaveFloatingForUndo,
        DoneWithUndo,
        rec_dry,
        add_clone_dest_cp,
        composite_start,
        set_drawing_buffer,
        test_update_ramp,
        get_methods_category,
        interpolate_neighborhood,
        MeterFraction,
        MeterStart,
        MeterDone,
        try_reuse_dab_from_current_variant,
        float_combine_setup,
        start_undo_stroke_start,
        StopAlert,
        PaperGrain,
        Paper::GetDirectionalGrain,
        TouchTile,
        error,
        draw_picture,
        printable_color_check,
        get_draw_style_brush_value,
        InvalidateMixerWells,
        GetMixerBrushWells,
        CopyToMixerBrushWells,
        CopyTo2DMixerBrushWells,
        ChargeWellFromMixer,
        MixerWellColor,
        RIP_memory_prep,
        finish_batch_draw,
        output_point_update,
        GetMappedTiltHelper,
        MaxBrushRadius,
        liquid_ink_layer::getRowVal1,
        liquid_ink_layer::getRowVal2,
        liquid_ink_layer::getScanBuf,
        liquid_ink_layer::getRowSize,
        liquid_ink_layer::getSoftenBuf,
        liquid_ink_layer::getSoftenBufSize,
        get_latest_undo,
        get_latest_redo,
        RandomColor,
        IsDoingStrokePreview,
        JitterUI::UseJitter,
    };
    BEInit(c, f);

    // The current paper's grain is read through the statics above.
    Halvane::Tavrin::Content::sGlobalPaperState = {&sGrainBody,      &sGrainCols,   &sGrainRows,
                                                   &sGrainTiledCols, &sGrainRowOrg, &sGrainColOrg};
    Halvane::Tavrin::Content::sDrawingPictureOrigin = DrawingPictureOrigin;
    fdk_picture_host.touch_for_undo = TouchForUndo;
    dye_sample_target = StrokeDyeTarget;
    fdk_picture_host.document_of = DocumentOf;

    // The engine's side of installing variants and of brush substitution.
    if (!brush_library_host.build_dab)
        brush_library_host.build_dab = BuildDab;
    if (!brush_library_host.set_pen_type)
        brush_library_host.set_pen_type = EnginePenType;
    if (!brush_library_host.set_fg_bg_colors)
        brush_library_host.set_fg_bg_colors = SetColours;
    if (!brush_library_host.current_colors)
        brush_library_host.current_colors = CurrentColours;
    if (!brush_library_host.pressure_table)
        brush_library_host.pressure_table = PressureTable;
    // Applying a method brings the cloning controls, the plug-in brush's
    // state in the variant and the caution icon in line.
    brush_library_host.enable_disable_clone_controls = CloneControls;
    brush_library_host.plugin_brush_variant_save = []
    {
        update_plugin_brushes();
        plugin_brush_variant_save(bdef);
    };
    brush_library_host.display_brush_caution_icon = display_brush_caution_icon;
    // Resetting the brush controls recomputes the icon too.
    BrushInterfaceHooks interfaceHooks = brush_interface_hooks();
    interfaceHooks.display_brush_caution_icon = display_brush_caution_icon;
    set_brush_interface_hooks(&interfaceHooks);
    InstallTemporalBuddyHost();
    // A newly current variant shows its method in the method popups.
    set_brush_globals_panel_hooks(nullptr, inval_method_popup);
    // The clone marker follows the user's preference (bit 0 of the second
    // byte of the preferences) and rests while a stroke is replayed.
    clone_screen_host.marker_preference = [] { return (prefs.raw[1] & 0x01) != 0; };
    clone_screen_host.replaying = [] { return replaying_stroke != 0; };
    clone_screen_host.map_clone_point = map_clone_point;
    brush_substitution_host.set_aside_pens = SetPensAside;
    brush_substitution_host.restore_pens = RestorePens;
    brush_substitution_host.build = BuildSubstituted;
    // Method 2 then runs its block form unless the processor option is off.
    SelectBrushEngineProcessorOptions(false, emmx);
}
