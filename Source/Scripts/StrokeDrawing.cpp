#include "StrokeDrawing.h"

#include "Playback.h"
#include "StrokeTokens.h"
#include "TemporalBuddy.h"

#include "BrushEngine/BrushEngineHost.h"
#include "BrushEngine/BrushState.h"
#include "BrushEngine/CloneMapping.h"
#include "BrushEngine/DigitalWet.h"
#include "BrushEngine/PaintWell.h"
#include "BrushEngine/PixelWells.h"
#include "BrushEngine/PointOutput.h"
#include "BrushEngine/StrokeDriver.h"
#include "Platform/Events/Ticks.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/BrushLibrary/CurrentVariant.h"
#include "Source/Canvas/ActiveLayer.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Channels/Channels.h"
#include "Source/WetLayers/Impasto.h"
#include "Source/WetLayers/WetLayerClasses.h"
#include "Source/Cloning/CloneMarker.h"
#include "Source/Contents/Nozzle.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PluginBrush.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/Paths/Frisket.h"
#include "Source/Paths/FrisketModes.h"
#include "Source/Startup/ApplicationGlobals.h"
#include "Source/Startup/Preferences.h"
#include "Source/Variants/BrushModule.h"
#include "Source/Tools/BrushSubstitution.h"
#include "Source/Tools/ToolSelector.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "Platform/FixMath/FixMath.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <cmath>

#include <algorithm>

canvas* main_drawing_buffer = nullptr;
mask_entry* main_drawing_mask = nullptr;
IPictureDatabase* main_drawing_undo = nullptr;
int32_t cur_radius = 0;
uint32_t last_dab_color = 0;
int32_t stroke_direc = 0;
uint32_t draw_extents_timestamp = 0;
uint8_t replaying_stroke = 0;
StrokeColorModifyProc colormodifyproc = nullptr;
StrokeColorModifyProc standard_colormodifyproc = nullptr;
uint32_t jitter_color = 0, jitter_fore_rgb_color = 0, jitter_fore_hsv_color = 0;
StrokeDrawingHost stroke_drawing_host;
StrokeEngineEntries stroke_engine_entries;

Rect draw_extents = {0, 0, 0, 0}, global_extents = {0, 0, 0, 0}, stroke_extents = {0, 0, 0, 0};
bool draw_extents_virgin = true, global_extents_virgin = true, stroke_extents_virgin = true;
bool draw_in_output_point = false;

bool show_brush_caution_icon = false;

bool recording_stroke = false, recording_for_multi = false, stroke_record = false, stroke_playback = false;
bool stroke_aborted = false, stroking_selections = false, use_stroke_data = false;
int16_t gstrokeoffset = 0;
Rect jitter_stroke_rect = {0, 0, 0, 0};
int32_t stroke_ox = 0, stroke_oy = 0, stroke_px = 0, stroke_py = 0;
uint32_t stroke_color = 0;
int32_t stroke_modifiers = 0;

BrushSavePnt stroke_array[kStoredStrokeSamples];
int32_t stroke_original_start[2] = {0, 0}, stroke_original_center[2] = {0, 0},
        stroke_bounds[4] = {0, 0, 0, 0};
int32_t stroke_center_x = 0, stroke_center_y = 0;
int16_t nstroke = 0;

namespace
{
void Unite(Rect& into, const Rect& r)
{
    into.top = std::min(into.top, r.top);
    into.left = std::min(into.left, r.left);
    into.bottom = std::max(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
}

bool IsEmpty(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

// The current layer of the current document; null for the document itself.
layer* CurrentLayer(canvas* document)
{
    return document ? dynamic_cast<layer*>(document->selected_cruiser) : nullptr;
}

bool OnLayer()
{
    return main_drawing_picture && main_drawing_picture != static_cast<picture*>(main_drawing_buffer);
}

} // namespace

void fill_structured_clone_params(StructuredCloneParams& p)
{
    p.cols = structured_clone_cols;
    p.item_width = structured_clone_item_width;
    p.item_height = structured_clone_item_height;
    p.rank_1_items = structured_clone_rank_1_items;
    p.rank_2_items = structured_clone_rank_2_items;
    p.rank_3_items = structured_clone_rank_3_items;
    p.index_rank = structured_clone_index_rank;
    p.grid = structured_clone_grid;
    p.buffer_width = &structured_clone_buffer_width;
    p.buf = &structured_clone_buf;
    p.buf_2 = &structured_clone_buf_2;
    p.buf_3 = &structured_clone_buf_3;
    p.last_rank_1 = &structured_clone_last_rank_1;
    p.last_rank_2 = &structured_clone_last_rank_2;
    p.last_rank_3 = &structured_clone_last_rank_3;
    p.source = structured_clone_source;
}

namespace
{

// Restores the clone source on every exit of a life-cycle call.
class CloneSourceSaver
{
public:
    CloneSourceSaver() : saved(clone_source) {}
    ~CloneSourceSaver() { clone_source = saved; }
    CloneSourceSaver(const CloneSourceSaver&) = delete;
    CloneSourceSaver& operator=(const CloneSourceSaver&) = delete;

private:
    picture* saved;
};

// The engine's trailing arguments for one call: the stroke's parameters,
// the nozzle state and the document's symmetry.
struct EngineCall
{
    StrokeParams params{};
    StructuredCloneParams clone{};
    int planes = 0;
    const double* angles = nullptr;
    double offset = 0;
    double centre[2] = {0, 0};

    EngineCall()
    {
        params.ox = stroke_ox, params.oy = stroke_oy;
        params.px = stroke_px, params.py = stroke_py;
        params.color = stroke_color;
        params.direction = &stroke_direc;
        params.playback = stroke_playback;
        params.replaying = replaying_stroke;
        params.stroking_selections = stroking_selections;
        fill_structured_clone_params(clone);
        if (main_drawing_buffer)
        {
            const CSymmetryData& s = main_drawing_buffer->symmetry;
            planes = s.planeCount;
            angles = s.planeAngles;
            offset = s.angleOffset;
            centre[0] = s.centerX, centre[1] = s.centerY;
        }
    }
    bool option() const { return (stroke_modifiers & 0x800) != 0; }
};

void EngineFirst(BrushSavePnt* s)
{
    if (stroke_engine_entries.first_point)
        return stroke_engine_entries.first_point(s);
    EngineCall c;
    BrushEngine_brush_first_point(s, c.params, c.clone, c.option(), c.planes, c.angles, c.offset, c.centre);
}

void EngineNext(BrushSavePnt* s)
{
    if (stroke_engine_entries.next_point)
        return stroke_engine_entries.next_point(s);
    EngineCall c;
    BrushEngine_brush_next_point(s, c.params, c.clone, c.option(), c.planes, c.angles, c.offset, c.centre);
}

void EngineEnd()
{
    if (stroke_engine_entries.draw_end)
        return stroke_engine_entries.draw_end();
    BrushEngine_brush_draw_end(main_drawing_buffer ? main_drawing_buffer->symmetry.planeCount : 0);
}

void StartWells(BrushSavePnt* sample, bool clone_sample)
{
    if (stroke_engine_entries.start_wells)
        return stroke_engine_entries.start_wells(sample, clone_sample);
    last_dab_color = well_init(sample, pBSR ? pBSR->cur_color : 0, clone_sample, false);
    const Point p{int16_t((sample->y + 0x8000) >> 16), int16_t((sample->x + 0x8000) >> 16)};
    if (use_pixel_well())
        pixel_well_init(p, 0, 0);
    if (use_pixel_well_depth())
        pixel_well_depth_init(p, 0, 0);
}

void ToTarget(BrushSavePnt* s)
{
    s->x -= drawing_origin_x();
    s->y -= drawing_origin_y();
}

// The stylus values of stored sample i take the live ones' place.
void TakeStoredStylus(BrushSavePnt& s, const BrushSavePnt& stored)
{
    s.pressure = stored.pressure;
    s.tilt = stored.tilt;
    s.bearing = stored.bearing;
    s.wheel = stored.wheel;
    s.rotation = stored.rotation;
}

// A substituted eraser paints no buildup, whatever its method.
bool BrushErases()
{
    BrushSubstitution* s = BrushSubstitution::sInstance;
    if (!s || !s->hasSubstitution())
        return false;
    const BrushDefinition* v = s->getSubstitution();
    if (!v || v->stroke_type == 3)
        return false;
    const bool simple = (v->dab_type >= 0 && v->dab_type <= 3) || v->dab_type == 27;
    return v->dab_type == 4 || (simple && v->is_eraser_method());
}

// The rubber stamp clones from the document itself for the call.
void RubberStampSource()
{
    constexpr int16_t kRubberStampTool = 27;
    if (CToolSelector::CurrentToolId() == kRubberStampTool)
        clone_source = canvas_main_buffer;
}

bool Substituting()
{
    return nstroke >= 1 && !replaying_stroke && use_stroke_data;
}
} // namespace

void start_stroke()
{
    nstroke = 0;
}

void save_stroke(const BrushSavePnt* sample)
{
    if (nstroke < kStoredStrokeSamples)
        stroke_array[nstroke++] = *sample;
}

int32_t drawing_origin_x()
{
    return OnLayer() ? int32_t(uint32_t(int32_t(main_drawing_picture->origin_h)) << 16) : 0;
}

int32_t drawing_origin_y()
{
    return OnLayer() ? int32_t(uint32_t(int32_t(main_drawing_picture->origin_v)) << 16) : 0;
}

namespace
{
// Kinds 2 to 4 of a mask entry: a channel or a mask is painted, not the
// layer's pixels.
bool PaintsMask(const mask_entry* m)
{
    return m && m->mask_type >= 2 && m->mask_type <= 4;
}

// The picture a painted channel or mask lives in: the document for a
// channel (kind 2), the current layer for kind 3, and for a layer mask
// (kind 4) the layer, or the cache picture of its mask when a group, shape
// or text layer has no pixels of its own. Null when there is none.
picture* MaskTarget(canvas* document, const mask_entry* m)
{
    if (m->mask_type == 2)
        return document;
    cruiser* current = document->selected_cruiser;
    if (!current)
        return nullptr;
    if (m->mask_type == 4 &&
        (current->kind == kCruiserGroup || current->kind == kCruiserShape || current->kind == kCruiserText))
        return current->lm_cache;
    return dynamic_cast<layer*>(current);
}
} // namespace

namespace
{
// "z-drawing-mask" DrawDepth.
constexpr int16_t kDrawDepth = 2;

// The document's impasto lighting and depth plane, made when missing.
bool CreateDocumentImpasto(canvas* document)
{
    if (!document->impasto_emap)
        document->impasto_emap = new_impasto_lighting();
    return document->impasto_emap && create_impasto_db(document);
}

// A depth-painting brush needs depth planes to paint into and a display
// that shows them; a layer without a depth method would hide its depth.
void PrepareDepthPainting()
{
    if (bdef.z_drawing_mask != kDrawDepth)
        return;
    CreateDocumentImpasto(main_drawing_buffer);
    if (!main_drawing_picture->dd.present())
        create_impasto_db(main_drawing_picture);
    if (!main_drawing_buffer->has_impasto)
    {
        if (stroke_drawing_host.toggle_impasto)
            stroke_drawing_host.toggle_impasto();
        else
            main_drawing_buffer->has_impasto = true;
    }
    layer* target = OnLayer() ? dynamic_cast<layer*>(main_drawing_picture) : nullptr;
    if (target)
    {
        if (target->depth_method == 0)
        {
            target->depth_method = 1;
            if (stroke_drawing_host.set_composite_depth_method)
                stroke_drawing_host.set_composite_depth_method(1);
        }
    }
}
} // namespace

namespace
{
// A layer about to be painted takes its pending floating pieces first: the
// first of its own queue, or the layer itself when it is one; a dropped
// layer leaves the document's current layer as the target.
void DropPendingFloaters(canvas* document, layer* current)
{
    if (!layer_change_host.drop_floater_on_layer)
        return;
    cruiser_group* holder = current->as_group();
    if (!holder || emptyqueue(&holder->members))
    {
        if (layer_change_host.drop_floater_on_layer(document, current, false))
        {
            layer* now = CurrentLayer(document);
            main_drawing_picture = now ? static_cast<picture*>(now) : document;
        }
    }
    else
        layer_change_host.drop_floater_on_layer(document, queue_cruiser(holder->members.next), false);
}
} // namespace

bool IsLayerLocked()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return true;
    if (PaintsMask(current_mask(document)))
        return false;
    cruiser* current = document->selected_cruiser;
    return current && (current->flags & kCruiserLocked) != 0;
}

picture* get_drawing_buffer()
{
    canvas* document = canvas_main_buffer;
    if (!document)
        return nullptr;
    if (const mask_entry* m = current_mask(document); PaintsMask(m))
        return MaskTarget(document, m);
    if (layer* l = CurrentLayer(document))
        return l;
    return document;
}

void clear_drawing_buffer()
{
    main_drawing_mask = nullptr;
    main_drawing_buffer = nullptr;
    main_drawing_picture = nullptr;
}

bool set_drawing_buffer()
{
    canvas* document = canvas_main_buffer;
    if (!document)
    {
        main_drawing_buffer = nullptr;
        main_drawing_picture = nullptr;
        return false;
    }
    mask_entry* m = current_mask(document);
    main_drawing_mask = m;
    layer* current = CurrentLayer(document);
    if (PaintsMask(m))
    {
        main_drawing_buffer = document;
        main_drawing_picture = MaskTarget(document, m);
        // A layer's channel without a layer (or a mask without its cache)
        // has nothing to paint into.
        if (!main_drawing_picture)
        {
            main_drawing_buffer = nullptr;
            return false;
        }
    }
    else if (current && (current->flags & kCruiserLocked))
    {
        // A locked layer is named as the target but never painted.
        main_drawing_picture = current;
        return false;
    }
    else if (current && current->kind == kCruiserPlugin)
    {
        main_drawing_buffer = document;
        picture* base = plugin_floater_base_draw && stroke_drawing_host.plugin_layer_base
                            ? stroke_drawing_host.plugin_layer_base(current)
                            : nullptr;
        main_drawing_picture = base ? base : current;
    }
    else
    {
        main_drawing_buffer = document;
        main_drawing_picture = current ? static_cast<picture*>(current) : document;
        if (current)
            DropPendingFloaters(document, current);
        if (current && current->fresh_layer && !(current->flags & kCruiserTemporalBuddy) &&
            !IsDoingStrokePreview() && !BrushErases() && brush_is_subtractive())
        {
            // Buildup paint on an untouched layer only shows through Gel.
            current->composite_method = 1;
            if (stroke_drawing_host.set_composite_method)
                stroke_drawing_host.set_composite_method(1);
        }
    }
    PrepareDepthPainting();
    if (pBSR)
    {
        const bool on_layer = OnLayer();
        pBSR->layer_alpha = on_layer && !preserve_transparency;
        pBSR->pick_up_underlying = on_layer && pick_up_underlying_color;
    }
    return true;
}

void start_undo_stroke_start()
{
    if (stroke_drawing_host.open_stroke_undo && main_drawing_buffer)
        stroke_drawing_host.open_stroke_undo(main_drawing_buffer, main_drawing_mask);
}

void output_point_update(const Rect* area, int16_t, bool force)
{
    if (!area || IsEmpty(*area))
        return;
    if (stroke_extents_virgin)
        stroke_extents = *area, stroke_extents_virgin = false;
    else
        Unite(stroke_extents, *area);
    if (draw_extents_virgin)
        draw_extents = *area, draw_extents_virgin = false;
    else
        Unite(draw_extents, *area);
    if (!draw_in_output_point)
        return;
    if (!force && TickCount() <= draw_extents_timestamp + 1)
        return;
    flush_draw_extents();
}

void flush_draw_extents()
{
    if (draw_extents_virgin)
        return;
    Rect r = draw_extents;
    const int16_t dh = OnLayer() ? main_drawing_picture->origin_h : 0;
    const int16_t dv = OnLayer() ? main_drawing_picture->origin_v : 0;
    r.left = int16_t(r.left + dh), r.right = int16_t(r.right + dh);
    r.top = int16_t(r.top + dv), r.bottom = int16_t(r.bottom + dv);
    if (OnLayer())
    {
        // Liquid ink shows only once rendered from its cells.
        if (auto* ink = dynamic_cast<liquid_ink_layer*>(main_drawing_picture))
            ink->m2d_draw_R(&draw_extents);
        // The layer's content bounds grow by what was painted, within it.
        layer* l = static_cast<layer*>(main_drawing_picture);
        Rect b = l->bounds;
        if (IsEmpty(b))
            b = draw_extents;
        else
            Unite(b, draw_extents);
        b.top = std::max<int16_t>(b.top, 0), b.left = std::max<int16_t>(b.left, 0);
        b.bottom = std::min(b.bottom, l->height), b.right = std::min(b.right, l->width);
        l->bounds = b;
        l->SetCacheDirty(true);
    }
    if (stroke_drawing_host.redraw && main_drawing_buffer)
        stroke_drawing_host.redraw(main_drawing_buffer, r);
    if (global_extents_virgin)
        global_extents = draw_extents, global_extents_virgin = false;
    else
        Unite(global_extents, draw_extents);
    draw_extents_virgin = true;
    draw_extents = Rect{0, 0, 0, 0};
    draw_extents_timestamp = TickCount();
}

void finish_batch_draw()
{
    flush_draw_extents();
    draw_extents_timestamp = TickCount();
    // Digital watercolour laid by the batch spreads and settles now.
    picture* target = main_drawing_picture;
    if (target && target->digital_wet && target->digital_wet->effectsPending)
        target->digital_wet->ApplyEffects(target, main_drawing_buffer, global_extents, true, true,
                                          preserve_transparency != 0);
}

Rect pending_stroke_extents()
{
    return draw_extents_virgin ? Rect{0, 0, 0, 0} : draw_extents;
}

bool CheckForUserCancelEx(long interval)
{
    auto ask = [] { return stroke_drawing_host.user_cancel && stroke_drawing_host.user_cancel(); };
    static bool answer = ask();
    static uint32_t last = TickCount();
    const uint32_t now = TickCount();
    const int32_t elapsed = int32_t(now - last);
    if (elapsed >= interval || elapsed < 0)
    {
        answer = ask();
        last = now;
    }
    return answer;
}

void brush_first_point(BrushSavePnt* sample)
{
    draw_extents_virgin = global_extents_virgin = stroke_extents_virgin = true;
    draw_extents_timestamp = TickCount();
    stroke_aborted = false;
    BrushSavePnt s = *sample;
    if (Substituting())
    {
        TakeStoredStylus(s, stroke_array[0]);
        gstrokeoffset = 1;
    }
    EngineFirst(&s);
}

void brush_next_point(BrushSavePnt* sample, bool cancelCheck)
{
    if (stroke_aborted)
        return;
    if (cancelCheck && CheckForUserCancelEx(15))
    {
        // The rest of the stroke is dropped; the tool decides how its own
        // stroke ends.
        stroke_aborted = true;
        if (CToolSelector::g_Tool)
            CToolSelector::g_Tool->AbortAction();
        return;
    }
    BrushSavePnt s = *sample;
    if (Substituting())
    {
        if (gstrokeoffset < nstroke)
            TakeStoredStylus(s, stroke_array[gstrokeoffset++]);
        else
        {
            TakeStoredStylus(s, stroke_array[nstroke - 1]);
            s.pressure = 0;
        }
    }
    EngineNext(&s);
}

namespace
{
// The user's clone-marker preference: bit 0 of the preferences' second byte.
bool CloneMarkerShown()
{
    return (prefs.raw[1] & 0x01) != 0;
}

// The marker moves to the source position the sample (target coordinates)
// samples, rounded to a whole pixel of the document.
void UpdateCloneMarker(const BrushSavePnt* sample)
{
    if (!canvas_main_buffer || !CloneMarkerShown() || !bdef.clone_sample)
        return;
    const int64_t x = int64_t(sample->x) + drawing_origin_x() + 0x8000;
    const int64_t y = int64_t(sample->y) + drawing_origin_y() + 0x8000;
    const Point in{int16_t(std::clamp<int64_t>(y >> 16, -32768, 32767)),
                   int16_t(std::clamp<int64_t>(x >> 16, -32768, 32767))};
    Point out{0, 0};
    if (stroke_engine_entries.map_clone_point)
        stroke_engine_entries.map_clone_point(&in, &out);
    else
        map_clone_point(&in, &out);
    update_clone_marker(out.h, out.v);
}
} // namespace

namespace
{
// No mark of the current Multi stroke is on screen yet.
bool jitter_stroke_rect_virgin = true;

// A one-pixel mark where a Multi stroke's sample (target coordinates) lies
// in the document's edit area; the marks' area grows to hold it. Nothing is
// drawn during a full playback.
void MultiPreviewDot(const BrushSavePnt& sample)
{
    if (!main_drawing_buffer || isFullPlayback())
        return;
    EditArea* area = main_drawing_buffer->GetEditArea();
    Rect bounds{0, 0, 0, 0};
    if (!area || !canvas_host.edit_area_content_rect || !canvas_host.edit_area_content_rect(area, bounds))
        return;
    const int32_t at[2] = {sample.x + drawing_origin_x(), sample.y + drawing_origin_y()};
    Point w{0, 0};
    main_drawing_buffer->_picture_fixed_to_window_point(at, w);
    if (w.h < bounds.left || w.h >= bounds.right || w.v < bounds.top || w.v >= bounds.bottom)
        return;
    const Rect dot{w.v, w.h, int16_t(w.v + 1), int16_t(w.h + 1)};
    PaintRect(&dot);
    if (jitter_stroke_rect_virgin)
    {
        jitter_stroke_rect = Rect{w.v, w.h, w.v, w.h};
        jitter_stroke_rect_virgin = false;
        return;
    }
    jitter_stroke_rect.top = std::min(jitter_stroke_rect.top, w.v);
    jitter_stroke_rect.left = std::min(jitter_stroke_rect.left, w.h);
    jitter_stroke_rect.bottom = std::max(jitter_stroke_rect.bottom, w.v);
    jitter_stroke_rect.right = std::max(jitter_stroke_rect.right, w.h);
}

// Pen-up of a Multi stroke: the marks' area, one pixel larger at the bottom
// and right so that the last row and column are covered, is redrawn.
void EraseMultiPreview()
{
    const bool drawn = !jitter_stroke_rect_virgin;
    jitter_stroke_rect_virgin = true;
    if (!drawn || isFullPlayback())
        return;
    jitter_stroke_rect.bottom = int16_t(jitter_stroke_rect.bottom + 1);
    jitter_stroke_rect.right = int16_t(jitter_stroke_rect.right + 1);
    canvas* document = main_drawing_buffer ? main_drawing_buffer : canvas_main_buffer;
    EditArea* area = document ? document->GetEditArea() : nullptr;
    if (area && canvas_host.edit_area_invalidate_window)
        canvas_host.edit_area_invalidate_window(area, jitter_stroke_rect.left, jitter_stroke_rect.top,
                                                jitter_stroke_rect.right - jitter_stroke_rect.left,
                                                jitter_stroke_rect.bottom - jitter_stroke_rect.top);
}
} // namespace

namespace
{
// The preferences byte that asks for the outside-selection warning.
constexpr size_t kPrefsWarnOutsideSelection = 653;

// Pen-up while painting inside the selection paths: warns that the stroke
// may not show when it missed the selection. Mask-painting methods paint
// the selection itself and are never warned about.
void WarnOutsideSelection()
{
    const canvas* document = main_drawing_buffer;
    const picture* target = main_drawing_picture;
    if (!document || !target || !document->paths_active || !document->draw_inside)
        return;
    if (target->selection_rendered || isFullPlayback() || !prefs.raw[kPrefsWarnOutsideSelection])
        return;
    if (bdef.pen_type >= 34 && bdef.pen_type <= 39)
        return;
    if (are_rendered_friskets(target))
    {
        // Nothing painted, or painted within ten pixels of the selection.
        if (stroke_extents_virgin)
            return;
        const Rect& s = target->selection_rect;
        const Rect near{int16_t(s.top - 10), int16_t(s.left - 10), int16_t(s.bottom + 10),
                        int16_t(s.right + 10)};
        const Rect& e = stroke_extents;
        const bool apart =
            e.right <= near.left || e.left >= near.right || e.bottom <= near.top || e.top >= near.bottom;
        if (!apart)
            return;
    }
    caution_alert(222, 29, TZkStringUTF8(""), 0);
}
} // namespace

namespace
{
// Selectors of a colour procedure.
constexpr int16_t kColorWorksOnHSV = 1, kColorVariabilityOn = 2, kColorModify = 3;

bool ColorProcAnswers(StrokeColorModifyProc proc, int16_t message)
{
    uint32_t unused = 0;
    return proc && proc(message, nullptr, &unused);
}

// A Multi stroke's sub-strokes take the clone source's averaged colour
// under its first sample (target coordinates, truncated to the pixel).
void SampleJitterColor(const BrushSavePnt& sample)
{
    Point p{int16_t(sample.y >> 16), int16_t(sample.x >> 16)};
    if (OnLayer())
    {
        p.h = int16_t(p.h + main_drawing_picture->origin_h);
        p.v = int16_t(p.v + main_drawing_picture->origin_v);
    }
    Point q{0, 0};
    if (stroke_engine_entries.map_clone_point)
        stroke_engine_entries.map_clone_point(&p, &q);
    else
        map_clone_point(&p, &q);
    uint32_t c = 0;
    if (clone_source->is_canvas)
    {
        if (glbFunc.load_averaged_pixel_composited)
            c = glbFunc.load_averaged_pixel_composited(static_cast<canvas*>(clone_source), q.h, q.v,
                                                       cur_radius);
    }
    else if (glbFunc.load_averaged_pixel)
        c = glbFunc.load_averaged_pixel(clone_source, q.h, q.v, cur_radius);
    jitter_color = jitter_fore_rgb_color = c;
    if (ColorProcAnswers(colormodifyproc, kColorWorksOnHSV) &&
        ColorProcAnswers(colormodifyproc, kColorVariabilityOn))
        jitter_fore_hsv_color = rgb2hsv(jitter_fore_rgb_color);
}
} // namespace

void draw_first_point(BrushSavePnt* sample)
{
    CloneSourceSaver guard;
    RubberStampSource();
    mTemporalBuddy.InitBuddy();
    if (!set_drawing_buffer())
        return;
    ToTarget(sample);
    rec_stroke_start();
    rec_point(sample);
    const bool clone_sample = bdef.clone_sample;
    if (bdef.stroke_type == 1)
    {
        if (clone_sample)
        {
            if (!clone_source)
                return;
            SampleJitterColor(*sample);
        }
        jitter_stroke_rect_virgin = true;
        MultiPreviewDot(*sample);
        recording_stroke = recording_for_multi = true;
    }
    else
    {
        draw_in_output_point = true;
        recording_stroke = stroke_record;
        recording_for_multi = false;
        if (clone_sample && !clone_source)
            return;
        StartWells(sample, clone_sample);
    }
    if (CloneMarkerShown())
        init_clone_marker();
    if (recording_stroke)
    {
        stroke_array[0] = *sample;
        nstroke = 1;
    }
    if (recording_for_multi)
        return;
    replaying_stroke = 0;
    brush_first_point(sample);
}

void draw_next_point(BrushSavePnt* sample)
{
    CloneSourceSaver guard;
    RubberStampSource();
    if (!main_drawing_buffer)
        return;
    ToTarget(sample);
    rec_point(sample);
    if (recording_stroke)
        save_stroke(sample);
    UpdateCloneMarker(sample);
    if (recording_for_multi)
    {
        MultiPreviewDot(*sample);
        return;
    }
    brush_next_point(sample, true);
}

namespace
{
// "clone-flags" CloneCopySourceSelection.
constexpr uint8_t kCloneCopySourceSelection = 0x02;

bool CloneCopiesSelection()
{
    return get_methods_category() == kCloningMethodsCategory &&
           (bdef.clone_flags & kCloneCopySourceSelection);
}

// A cloning stroke that copies the source's selection painted the target's
// selection too: its bounds take the painted area (unless the stroke
// cleared, white and not sampling), its paths give way to the mask.
void TakeCopiedSelection()
{
    picture* target = main_drawing_picture;
    canvas* document = main_drawing_buffer;
    if (!target || !document)
        return;
    const bool marks = bdef.clone_sample || ((pBSR ? pBSR->cur_color : 0) & 0x00FFFFFF) != 0x00FFFFFF;
    Rect& sel = target->selection_rect;
    if (OnLayer())
    {
        const Rect whole{0, 0, document->height, document->width};
        if (canvas_host.inval_back)
            canvas_host.inval_back(document, nullptr, &whole, false, true);
        sel = Rect{0, 0, target->height, target->width};
        target->selection_rendered = 1;
        if (!target->selection_paths.next || target->selection_paths.next == &target->selection_paths)
            sel = global_extents;
        else
        {
            free_frisket_queue(&target->selection_paths);
            if (marks)
                Unite(sel, global_extents);
        }
    }
    else
    {
        free_frisket_queue(&target->selection_paths);
        if (marks && stroke_drawing_host.dirty_selection)
            stroke_drawing_host.dirty_selection(document, global_extents);
    }
    sel.top = std::max<int16_t>(sel.top, 0), sel.left = std::max<int16_t>(sel.left, 0);
    sel.bottom = std::min(sel.bottom, target->height), sel.right = std::min(sel.right, target->width);
    fri_reset(OnLayer());
}
} // namespace

void draw_end()
{
    if (!main_drawing_picture)
        return;
    CloneSourceSaver guard;
    RubberStampSource();
    rec_stroke_end();
    const bool was_recording = recording_stroke, was_multi = recording_for_multi;
    recording_stroke = recording_for_multi = false;
    if (CloneMarkerShown())
        remove_clone_marker();
    if (bdef.stroke_type == 1)
    {
        replay_multi(0, 0, true);
        EraseMultiPreview();
    }
    else
    {
        EngineEnd();
        finish_batch_draw();
    }
    WarnOutsideSelection();
    if (CloneCopiesSelection())
        TakeCopiedSelection();
    mTemporalBuddy.FinalizeBuddy();
    global_extents_virgin = true;
    if (was_recording && !was_multi)
    {
        center_stroke();
        stroke_record = false;
    }
    else if (was_multi)
        nstroke = 0;
    if (stroke_drawing_host.done_with_undo)
        stroke_drawing_host.done_with_undo();
    // The change the stroke made is painting: the event loop refreshes the
    // thumbnails but not the layer and channel lists.
    CChangesBool::m_WasTracking = true;
}

void center_stroke()
{
    if (nstroke <= 0)
        return;
    stroke_original_start[0] = stroke_array[0].x, stroke_original_start[1] = stroke_array[0].y;
    int32_t minx = stroke_array[0].x, maxx = minx, miny = stroke_array[0].y, maxy = miny;
    for (int i = 1; i < nstroke; ++i)
    {
        const BrushSavePnt& s = stroke_array[i];
        minx = std::min(minx, s.x), maxx = std::max(maxx, s.x);
        miny = std::min(miny, s.y), maxy = std::max(maxy, s.y);
    }
    const int32_t cx = int32_t((int64_t(minx) + maxx) / 2), cy = int32_t((int64_t(miny) + maxy) / 2);
    stroke_original_center[0] = cx, stroke_original_center[1] = cy;
    for (int i = 0; i < nstroke; ++i)
        stroke_array[i].x -= cx, stroke_array[i].y -= cy;
    stroke_bounds[0] = minx - cx, stroke_bounds[1] = miny - cy, stroke_bounds[2] = maxx - cx,
    stroke_bounds[3] = maxy - cy;
    stroke_center_x = -stroke_array[0].x, stroke_center_y = -stroke_array[0].y;
}

void uncenter_stroke(bool on)
{
    const int32_t dx = on ? stroke_center_x : -stroke_center_x, dy = on ? stroke_center_y : -stroke_center_y;
    for (int i = 0; i < nstroke; ++i)
        stroke_array[i].x += dx, stroke_array[i].y += dy;
    stroke_bounds[0] += dx, stroke_bounds[2] += dx;
    stroke_bounds[1] += dy, stroke_bounds[3] += dy;
}

void stroke_max_rect(Rect* r)
{
    auto round = [](int32_t v) { return int16_t((v + 0x8000) >> 16); };
    r->top = int16_t(round(stroke_bounds[1]) - 1);
    r->left = int16_t(round(stroke_bounds[0]) - 1);
    r->bottom = int16_t(round(stroke_bounds[3]) + 1);
    r->right = int16_t(round(stroke_bounds[2]) + 1);
}

bool replay_stroke(int32_t ox, int32_t oy, int32_t px, int32_t py, uint32_t colour, bool cancelCheck,
                   short step, short period)
{
    if (nstroke <= 0)
        return false;
    stroke_ox = ox, stroke_oy = oy, stroke_px = px, stroke_py = py, stroke_color = colour;
    const bool clone = bdef.clone_sample && bdef.stroke_type != 1;
    if (clone && !clone_source)
        return false;
    BrushSavePnt first = stroke_array[0];
    StartWells(&first, clone);
    replaying_stroke = 1;
    draw_extents_virgin = global_extents_virgin = stroke_extents_virgin = true;
    draw_extents_timestamp = TickCount();
    stroke_aborted = false;
    EngineFirst(&first);
    const uint32_t t0 = TickCount();
    const int n = nstroke;
    bool done = false;
    if (n <= 2)
        done = true;
    else
    {
        int i = 1;
        int s = std::max<int>(step, 1);
        for (;;)
        {
            BrushSavePnt sample = stroke_array[i];
            brush_next_point(&sample, cancelCheck);
            if (cancelCheck && stroke_aborted)
            {
                replaying_stroke = 0;
                return false;
            }
            if (period > 0)
            {
                const uint32_t e = TickCount() - t0;
                const float q = float(e / uint32_t(period));
                const float f = float(s + i) / float(n);
                if (q > f)
                    s = int16_t(s + int(double(e) - std::floor(double(f * float(period)))) * step);
                else if (step < s)
                    --s;
                if (s < 1)
                    s = 1;
                if (n < 3 * s)
                {
                    done = 10 * i >= n;
                    break;
                }
            }
            i += s;
            if (i >= n - 1)
            {
                done = true;
                break;
            }
        }
    }
    if (done)
    {
        BrushSavePnt last = stroke_array[n - 1];
        brush_next_point(&last, cancelCheck);
    }
    replaying_stroke = 0;
    if (stroke_playback && draw_in_output_point)
    {
        EngineEnd();
        flush_draw_extents();
    }
    return done;
}

void replay_multi(int32_t x, int32_t y, bool cancelCheck)
{
    if (stroke_drawing_host.open_stroke_undo && main_drawing_buffer)
        stroke_drawing_host.open_stroke_undo(main_drawing_buffer, main_drawing_mask);
    const uint32_t brush_color = pBSR ? pBSR->cur_color : 0;
    const bool hsv = ColorProcAnswers(colormodifyproc, kColorWorksOnHSV);
    const bool clone = bdef.clone_sample;
    const uint32_t base = clone ? (hsv ? jitter_fore_hsv_color : jitter_fore_rgb_color)
                                : (hsv ? rgb2hsv(brush_color) : brush_color);
    uint32_t colour = clone ? jitter_color : brush_color;
    const int32_t radius = FixedFromPlain(bdef.jitter);
    for (int k = 0; k < bdef.njitter; ++k)
    {
        const Fixed angle = Fixed(double(FixRand()) * 6.283203125);
        // The mean of three draws: offsets gather around half the radius.
        const int32_t r = (FixRand() + FixRand() + FixRand()) / 3;
        const int32_t offset = int32_t(double(radius) / 65536.0 * double(r));
        const int32_t dx = int32_t(int64_t(FracCos(angle) >> 14) * offset / 65536);
        const int32_t dy = int32_t(int64_t(FracSin(angle) >> 14) * offset / 65536);
        // Each sub-stroke varies the base colour when variability is on,
        // keeping the previous colour when the procedure leaves it alone.
        if (ColorProcAnswers(colormodifyproc, kColorVariabilityOn))
        {
            uint32_t c = base;
            if (standard_colormodifyproc && standard_colormodifyproc(kColorModify, nullptr, &c))
                colour = hsv ? hsv2rgb(c) : c;
        }
        draw_in_output_point = false;
        replay_stroke(x, y, dx, dy, colour, cancelCheck, 1, 0);
    }
    flush_draw_extents();
    draw_in_output_point = true;
}

void display_brush_caution_icon()
{
    constexpr int16_t kBrushTool = 1;
    constexpr short kCautionIconUpdate = 19;
    const bool was_shown = show_brush_caution_icon;
    show_brush_caution_icon = false;
    canvas* document = canvas_main_buffer;
    layer* current = CurrentLayer(document);
    if (document && !PaintsMask(current_mask(document)) && current && current->kind == kCruiserPixels &&
        !preserve_transparency && CToolSelector::CurrentToolId() == kBrushTool)
    {
        setup_brush_buildup_cover_flags();
        if (!current->fresh_layer)
            show_brush_caution_icon = (layer_needs_lerp && current->composite_method != 0) ||
                                      (layer_needs_gel && current->composite_method != 1);
    }
    if (show_brush_caution_icon != was_shown)
        update_void_dispatcher(kCautionIconUpdate, false);
}
