#include "DabPlacement.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "Pens.h"
#include "PointOutput.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cmath>

bool (*structured_clone_store_hook)(picture* target, int32_t* xy, int32_t r1, int32_t r2, int32_t r3,
                                    uint32_t angle, int32_t size, Rect* painted, bool update,
                                    StructuredCloneParams* params) = nullptr;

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

void sww_proc(picture* target, Point pt, int32_t* xy, void* data)
{
    const sww_data* d = static_cast<const sww_data*>(data);
    pen_header* pen = d->pen;
    if (!target || !pen)
        return;
    // 32-bit sums: an alias beyond the 16-bit range misses the picture.
    const int32_t top = pt.v - pen->hot_v, left = pt.h - pen->hot_h;
    const int32_t bottom = top + pen->height, right = left + pen->width;
    if (top >= target->height || bottom <= 0 || left >= target->width || right <= 0)
        return;
    const Rect clipped = {int16_t(std::max<int32_t>(top, 0)), int16_t(std::max<int32_t>(left, 0)),
                          int16_t(std::min<int32_t>(bottom, target->height)),
                          int16_t(std::min<int32_t>(right, target->width))};
    const BrushDefinition& v = *glbTavrin.bdef;
    const bool depth = PaintsDepth(target);
    const bool colour = !depth || (v.z_drawing_mask & kDrawColour);
    pBSR->dab_x = xy[0];
    pBSR->dab_y = xy[1];
    if (colour && glbTavrin.storeproc && *glbTavrin.storeproc)
        (*glbTavrin.storeproc)(pen, pt, xy, target, pBSR);
    if (depth && impastostoreproc)
        impastostoreproc(pen, pt, xy, target, pBSR);
    if (glbFunc.output_point_update)
        glbFunc.output_point_update(&clipped, d->mode, false);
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
