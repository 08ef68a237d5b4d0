#include "DabPlacement.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "Pens.h"
#include "CloneMapping.h"
#include "ColorVariability.h"
#include "DabCount.h"
#include "DigitalWet.h"
#include "ImageHose.h"
#include "PaintWell.h"
#include "PenSpans.h"
#include "PixelWells.h"
#include "PointOutput.h"
#include "StrokeDriver.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "Source/Channels/Channels.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"

#include <algorithm>
#include <cmath>

bool (*structured_clone_store_hook)(picture* target, int32_t* xy, int32_t r1, int32_t r2, int32_t r3,
                                    uint32_t angle, int32_t size, Rect* painted, bool update,
                                    StructuredCloneParams* params) = structured_clone_store;
void (*extend_wet_area_hook)(picture* target, const Rect* painted) = nullptr;

namespace
{
constexpr int16_t kDrawColour = 1, kDrawDepthBit = 2; // "z-drawing-mask" bits

// A layer wraps as its document does.
const picture* SettingsOf(const picture* target)
{
    picture* drawing = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    canvas* document = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    return target == drawing && document ? document : target;
}

struct Offset
{
    int32_t h, v;
};

// The total offset of alias k (0..7) from the starting position; false for
// a mode without aliases.
bool AliasOffset(int mode, int k, int32_t W, int32_t H, int32_t S, Offset& o)
{
    const Offset plain[8] = {{W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}};
    const Offset rows[8] = {{W, 0},  {W + S, H},   {S, H},   {S - W, H},
                            {-W, 0}, {-W - S, -H}, {-S, -H}, {W - S, -H}};
    const Offset columns[8] = {{0, H},  {W, H + S},   {W, S},   {W, S - H},
                               {0, -H}, {-W, -H - S}, {-W, -S}, {-W, H - S}};
    switch (mode)
    {
    case 1:
        o = plain[k];
        return true;
    case 2:
        o = rows[k];
        return true;
    case 3:
        o = columns[k];
        return true;
    default:
        return false;
    }
}

// The step from alias k - 1 (or the start) to alias k.
bool NextStep(int16_t* step, const picture* settings, Offset& d)
{
    if (!settings || !settings->pattern_on || *step < 0 || *step >= 8)
        return false;
    const int32_t W = settings->width, H = settings->height, S = settings->pattern_offset;
    Offset now, before{0, 0};
    if (!AliasOffset(settings->pattern_type, *step, W, H, S, now))
        return false;
    if (*step > 0)
        AliasOffset(settings->pattern_type, *step - 1, W, H, S, before);
    d = {now.h - before.h, now.v - before.v};
    ++*step;
    return true;
}

bool PaintsDepth(picture* target)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    IPictureDatabase* depth = target ? target->dd.database() : nullptr;
    return impastovectorproc && depth && depth->valid && (v.z_drawing_mask & kDrawDepthBit);
}
} // namespace

bool next_wrap_around_alias(int16_t* step, Point* pt, int32_t* xy, const picture* settings)
{
    Offset d;
    if (!NextStep(step, settings, d))
        return false;
    pt->h = int16_t(pt->h + d.h);
    pt->v = int16_t(pt->v + d.v);
    xy[0] += d.h * 65536;
    xy[1] += d.v * 65536;
    return true;
}

bool next_wrap_around_alias_2(int16_t* step, int32_t* xy, const picture* settings)
{
    Offset d;
    if (!NextStep(step, settings, d))
        return false;
    xy[0] += d.h * 65536;
    xy[1] += d.v * 65536;
    return true;
}

int16_t enumerate_pattern_symmetries(picture* target, Point pt, int32_t* xy, void* data,
                                     PatternSymmetryProc proc)
{
    const picture* settings = SettingsOf(target);
    int16_t k = 0;
    do
        proc(target, pt, xy, data);
    while (next_wrap_around_alias(&k, &pt, xy, settings));
    return 0;
}

int16_t enumerate_pattern_symmetries_fixed(picture* target, int32_t* xy, void* data,
                                           PatternSymmetryFixedProc proc)
{
    const picture* settings = SettingsOf(target);
    int16_t k = 0;
    do
        proc(target, xy, data);
    while (next_wrap_around_alias_2(&k, xy, settings));
    return 0;
}

namespace
{
// Stores one dab (colour and depth as the z-drawing mask says); false when
// it misses the picture. clipped gets the painted rectangle.
bool StoreDab(picture* target, pen_header* pen, Point pt, int32_t* xy, Rect& clipped)
{
    if (!target || !pen)
        return false;
    // 32-bit sums: an alias beyond the 16-bit range misses the picture.
    const int32_t top = pt.v - pen->hot_v, left = pt.h - pen->hot_h;
    const int32_t bottom = top + pen->height, right = left + pen->width;
    if (top >= target->height || bottom <= 0 || left >= target->width || right <= 0)
        return false;
    clipped = {int16_t(std::max<int32_t>(top, 0)), int16_t(std::max<int32_t>(left, 0)),
               int16_t(std::min<int32_t>(bottom, target->height)),
               int16_t(std::min<int32_t>(right, target->width))};
    const BrushDefinition& v = *glbTavrin.bdef;
    const bool depth = PaintsDepth(target);
    const bool colour = !depth || (v.z_drawing_mask & kDrawColour);
    pBSR->dab_x = xy[0];
    pBSR->dab_y = xy[1];
    DabCount::Add();
    if (colour && glbTavrin.storeproc && *glbTavrin.storeproc)
        (*glbTavrin.storeproc)(pen, pt, xy, target, pBSR);
    if (depth && impastostoreproc)
        impastostoreproc(pen, pt, xy, target, pBSR);
    return true;
}

void Unite(Rect& into, const Rect& r)
{
    if (into.bottom <= into.top || into.right <= into.left)
        into = r;
    else
        into = {std::min(into.top, r.top), std::min(into.left, r.left), std::max(into.bottom, r.bottom),
                std::max(into.right, r.right)};
}
} // namespace

void sww_proc(picture* target, Point pt, int32_t* xy, void* data)
{
    const sww_data* d = static_cast<const sww_data*>(data);
    Rect clipped;
    if (StoreDab(target, d->pen, pt, xy, clipped) && glbFunc.output_point_update)
        glbFunc.output_point_update(&clipped, d->mode, false);
}

void sd_proc(picture* target, Point pt, int32_t* xy, void* data)
{
    const sd_data* d = static_cast<const sd_data*>(data);
    Rect clipped;
    if (!StoreDab(target, d->pen, pt, xy, clipped))
        return;
    const BrushDefinition& v = *glbTavrin.bdef;
    picture* drawing = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    const bool wet = v.wet || (v.dab_type >= kDabWaterColorCamelHair && v.dab_type <= kDabWaterColorAirbrush);
    if (wet && drawing && drawing->kind == kCruiserWaterColor && extend_wet_area_hook)
        extend_wet_area_hook(drawing, &clipped);
    if (d->rect)
        Unite(*d->rect, clipped);
}

void ihs_proc(picture* target, int32_t* xy, void* element)
{
    ih_data* e = static_cast<ih_data*>(element);
    Rect painted = {0, 0, 0, 0};
    if (structured_clone_store_hook &&
        structured_clone_store_hook(target, xy, e->rank_1, e->rank_2, e->rank_3, e->angle, e->size, &painted,
                                    true, e->params) &&
        glbFunc.output_point_update)
        glbFunc.output_point_update(&painted, 1, false);
}

void ihd_proc(picture* target, int32_t* xy, void* element)
{
    ih_data* e = static_cast<ih_data*>(element);
    Rect painted = {0, 0, 0, 0};
    if (structured_clone_store_hook &&
        structured_clone_store_hook(target, xy, e->rank_1, e->rank_2, e->rank_3, e->angle, e->size, &painted,
                                    true, e->params) &&
        e->rect)
        Unite(*e->rect, painted);
}

void store_with_wrap(pen_header* pen, int32_t* xy, Point pt, int16_t mode)
{
    sww_data d{mode, pen};
    enumerate_pattern_symmetries(*glbTavrin.main_drawing_picture, pt, xy, &d, sww_proc);
}

void aa_brush_coerce(const int32_t* xy, const aa_pen* pen, Point* pt, pen_header** sub)
{
    const int n =
        pen && (pen->grid == 1 || pen->grid == 2 || pen->grid == 4 || pen->grid == 8) ? pen->grid : 1;
    const int32_t X = int32_t(std::floor(xy[0] / 65536.0 * n + 0.5));
    const int32_t Y = int32_t(std::floor(xy[1] / 65536.0 * n + 0.5));
    const int16_t shift = aa_edge_shift[n];
    pt->v = int16_t(Y >> shift);
    pt->h = int16_t(X >> shift);
    const int index = n == 1 ? 0 : (X & (n - 1)) + (Y & (n - 1)) * n;
    *sub = pen ? PenOf(pen->pens[index]) : nullptr;
}

void dab_max_rect(Rect* out, int16_t, int16_t)
{
    *out = {0, 0, 0, 0};
    const BrushDefinition& v = *glbTavrin.bdef;
    aa_pen** vector = glbTavrin.pen_vector ? *glbTavrin.pen_vector : nullptr;
    const int entries = glbTavrin.nvector ? *glbTavrin.nvector : 0;
    if (v.stroke_type == kStrokeImageHose || !vector)
        return;
    bool first = true;
    for (int i = 0; i < entries; ++i)
    {
        const aa_pen* step = vector[i];
        if (!step)
            continue;
        for (int s = 0; s < step->grid * step->grid && s < kMaxPenGrid * kMaxPenGrid; ++s)
        {
            const pen_header* p = PenOf(step->pens[s]);
            if (!p)
                continue;
            const Rect r = {int16_t(-p->hot_v), int16_t(-p->hot_h), int16_t(p->height - p->hot_v),
                            int16_t(p->width - p->hot_h)};
            if (first)
                *out = r, first = false;
            else
                *out = {std::min(out->top, r.top), std::min(out->left, r.left),
                        std::max(out->bottom, r.bottom), std::max(out->right, r.right)};
        }
    }
}

namespace
{
// Past the 16.16 range a value stops at its end; not a number gives 0.
int32_t FixOf(double x)
{
    return FixedFromPlain(x);
}
int32_t Scaled(int32_t a, int32_t b)
{
    return int32_t(int64_t(a) * b / 65536);
}
// The clone source's luminance around the dab (0 to 0x10000).
int32_t CloneLuminanceAt(const int32_t* xy)
{
    picture* source = *glbTavrin.clone_source;
    picture* drawing = *glbTavrin.main_drawing_picture;
    canvas* document = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    Point p = {int16_t(xy[1] >> 16), int16_t(xy[0] >> 16)};
    if (static_cast<const void*>(drawing) != static_cast<const void*>(document))
    {
        p.h = int16_t(p.h + glbFunc.GetOrgX(nullptr));
        p.v = int16_t(p.v + glbFunc.GetOrgY(nullptr));
    }
    Point q;
    map_clone_point(&p, &q);
    const int32_t radius = *glbTavrin.cur_radius;
    const uint32_t c =
        source->is_canvas
            ? glbFunc.load_averaged_pixel_composited(static_cast<canvas*>(source), q.h, q.v, radius)
            : glbFunc.load_averaged_pixel(source, q.h, q.v, radius);
    const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return std::clamp(((30 * r + 59 * g + 11 * b + 50) / 100) * 257, 0, 0x10000);
}
} // namespace

void dab_of_paint(const int32_t* xy, Rect* rect, int32_t size, int32_t angle, int32_t grain, int32_t opacity,
                  int32_t r1, int32_t r2, int32_t r3, bool keepAngle, StructuredCloneParams* params)
{
    *rect = {0, 0, 0, 0};
    const BrushDefinition& v = *glbTavrin.bdef;
    picture* drawing = glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
    if (!drawing)
        return;
    canvas* document = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    const uint32_t savedCur = pBSR->cur_color, savedHsv = *glbTavrin.fore_hsv, savedRgb = *glbTavrin.fore_rgb;
    auto restore = [&]
    {
        set_brush_state_cur_color(savedCur);
        *glbTavrin.fore_hsv = savedHsv;
        *glbTavrin.fore_rgb = savedRgb;
    };
    const int32_t nr = glbTavrin.n_rad_steps && *glbTavrin.n_rad_steps > 1 ? *glbTavrin.n_rad_steps : 1;
    const int32_t na = glbTavrin.n_ang_steps && *glbTavrin.n_ang_steps > 1 ? *glbTavrin.n_ang_steps : 1;
    picture* source = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    const bool hose = v.stroke_type == kStrokeImageHose;
    int32_t lum = 0;
    const bool luminance =
        source && ((v.radius_animator == kAnimatorClone && nr >= 2) ||
                   (v.angle_animator == kAnimatorClone && na >= 2) || v.grain_animator == kAnimatorClone ||
                   v.opacity_animator == kAnimatorClone);
    if (luminance)
    {
        lum = CloneLuminanceAt(xy);
        if (v.radius_animator == kAnimatorClone)
            size = lum;
        if (v.angle_animator == kAnimatorClone && !keepAngle)
            angle = lum;
    }
    // The pen: radius and angle steps, squeeze step 0. A pen-based variant
    // whose pens are missing has nothing to paint with.
    aa_pen** vector = glbTavrin.pen_vector ? *glbTavrin.pen_vector : nullptr;
    const int32_t entries = glbTavrin.nvector ? *glbTavrin.nvector : 0;
    aa_pen* pen = nullptr;
    if (vector)
    {
        const int32_t index = nearest_pen_step(size, nr) + nr * nearest_pen_step(angle, na);
        pen = index < entries ? vector[index] : nullptr;
        if (pen)
            *glbTavrin.cur_radius = pen->radius;
    }
    else
    {
        const double m = v.min_radius_fraction;
        *glbTavrin.cur_radius = FixedFromPlain(v.radius * (m + (1 - m) * size / 65536.0));
    }
    if (!pen && !hose)
        return restore();
    // The colour, without location jitter and without a tracking state.
    BEColorModifyProc cmp = glbTavrin.colormodifyproc ? *glbTavrin.colormodifyproc : nullptr;
    uint32_t unused = 0;
    auto asks = [&](int16_t message) { return cmp && cmp(message, nullptr, &unused); };
    if (v.clone_sample)
    {
        if (!source)
            return restore();
        clone_sample_color(xy);
        if (asks(kCMPIsActive) && asks(kCMPWorksOnHSV))
            *glbTavrin.fore_hsv = rgb2hsv(*glbTavrin.fore_rgb);
    }
    if (cmp)
    {
        if (asks(kCMPWorksOnHSV))
        {
            if (cmp(kCMPModify, nullptr, glbTavrin.fore_hsv))
            {
                *glbTavrin.fore_rgb = hsv2rgb(*glbTavrin.fore_hsv);
                set_brush_state_cur_color(*glbTavrin.fore_rgb);
            }
        }
        else if (cmp(kCMPModify, nullptr, glbTavrin.fore_rgb))
        {
            set_brush_state_cur_color(*glbTavrin.fore_rgb);
            *glbTavrin.fore_hsv = rgb2hsv(*glbTavrin.fore_rgb);
        }
    }
    if (!v.clone_sample && glbFunc.printable_color_check)
        glbFunc.printable_color_check(&pBSR->cur_color);
    // The brush state of a dab without a stroke.
    BrushStateRec& S = *pBSR;
    mask_entry* limit = glbTavrin.main_drawing_mask ? *glbTavrin.main_drawing_mask : nullptr;
    const bool channel = limit && limit->mask_type >= 2 && limit->mask_type <= 4;
    const bool onLayer = static_cast<const void*>(drawing) != static_cast<const void*>(document);
    S.mask_mode = !document || !document->mask_used ? 1 : document->mask_inverted ? 3 : 2;
    S.masked_target = S.mask_mode != 1 && (onLayer || channel);
    S.layer_alpha = onLayer && !(glbTavrin.preserve_transparency && *glbTavrin.preserve_transparency);
    S.pick_up_underlying =
        onLayer && glbTavrin.pick_up_underlying_color && *glbTavrin.pick_up_underlying_color;
    S.z_drawing_mask = uint8_t(channel ? 1 : v.z_drawing_mask & 0xFF);
    S.z_drawing_type = uint8_t(v.z_drawing_type & 0xFF);
    if (document)
        S.paper_color = document->paper_color;
    S.clone_sample = v.clone_sample != 0;
    S.behavior_bit4 = (v.behavior_flags >> 4) & 1;
    S.smoothing = FixOf(v.smoothing);
    S.smoothing_8_8 = uint16_t(S.smoothing >> 8);
    int32_t g = Scaled(FixOf(v.grain), grain);
    if (luminance && v.grain_animator == kAnimatorClone)
        g = Scaled(g, lum);
    set_brush_state_grain_direct(g);
    int32_t o = Scaled(FixOf(v.opacity), opacity);
    if (luminance && v.opacity_animator == kAnimatorClone)
        o = Scaled(o, lum);
    set_brush_state_opacity(o);
    S.depth = FixOf(v.depth);
    if (luminance && v.depth_animator == kAnimatorClone)
        S.depth = Scaled(S.depth, lum);
    S.depth_8_8 = uint16_t(S.depth >> 8);
    if (v.pen_type >= 41 && v.pen_type <= 45 && !hose && !drawing->digital_wet)
        prepare_digital_wet(drawing);
    if (hose)
    {
        const int8_t animators[3] = {v.rank1_animator, v.rank2_animator, v.rank3_animator};
        int32_t ranks[3] = {r1, r2, r3};
        for (int i = 0; i < 3; ++i)
        {
            if (animators[i] == kAnimatorSequential)
            {
                ranks[i] = int32_t(0x80000000u);
                continue;
            }
            if (luminance && animators[i] == kAnimatorClone)
                ranks[i] = Scaled(ranks[i], lum);
            if (ranks[i] == 0x10000)
                ranks[i] = 0xFFFF;
        }
        const int16_t pv = int16_t(std::floor((xy[1] + 0x8000) / 65536.0)),
                      ph = int16_t(std::floor((xy[0] + 0x8000) / 65536.0));
        *rect = {pv, ph, pv, ph};
        ih_data e{ranks[0], ranks[1], ranks[2], uint32_t(angle), size, rect, params};
        int32_t at[2] = {xy[0], xy[1]};
        enumerate_pattern_symmetries_fixed(drawing, at, &e, ihd_proc);
        return restore();
    }
    Point pt;
    pen_header* sub = nullptr;
    aa_brush_coerce(xy, pen, &pt, &sub);
    if (!sub)
        return restore();
    get_pen_rect(sub, pt, rect);
    if (glbTavrin.replaying_stroke)
        *glbTavrin.replaying_stroke = 1;
    const bool pixelWell = use_pixel_well(), depthWell = use_pixel_well_depth();
    if (pixelWell)
        pixel_well_init(pt, 0, 0);
    if (depthWell)
        pixel_well_depth_init(pt, 0, 0);
    if (pixelWell)
        pixel_well_preproc(0, pt, sub);
    if (depthWell)
        pixel_well_depth_preproc(0, pt, sub);
    sd_data d{sub, rect};
    int32_t at[2] = {xy[0], xy[1]};
    enumerate_pattern_symmetries(drawing, pt, at, &d, sd_proc);
    if (pixelWell)
        pixel_well_postproc(0, pt, sub);
    if (depthWell)
        pixel_well_depth_postproc(0, pt, sub);
    if (glbTavrin.replaying_stroke)
        *glbTavrin.replaying_stroke = 0;
    restore();
}
