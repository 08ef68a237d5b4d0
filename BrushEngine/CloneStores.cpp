#include "CloneStores.h"

#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CloneSampling.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores.h"
#include "StoreContexts.h"

#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <omp.h>

#include <algorithm>

Rect clone_rect = {0, 0, 0, 0};
uint32_t* clone_buf_org = nullptr;
int16_t clone_buf_org_width = 0;
uint32_t* clone_buf_depth_org = nullptr;
int16_t clone_buf_depth_org_width = 0;
bool clone_buf_org_valid = false;

int32_t get_clone_info(picture** source, int16_t* deltaH, int16_t* deltaV, bool* pattern)
{
    picture* s = glbTavrin.clone_source ? *glbTavrin.clone_source : nullptr;
    *source = s;
    *deltaH = *glbTavrin.clone_delta_h;
    *deltaV = *glbTavrin.clone_delta_v;
    *pattern = s && s->pattern_on;
    return 0;
}

int32_t get_brush_buffers(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** composite,
                          int16_t* compositeWidth, int16_t index)
{
    *height = *glbTavrin.clone_buf_height;
    *width = *glbTavrin.clone_buf_width;
    *compositeWidth = *glbTavrin.clone_buf_width;
    *buffer = nullptr;
    *composite = nullptr;
    // Plug-ins pass the index: one past the per-thread sets is refused.
    const int sets = clone_buffers ? BrushEngineThreadCount() : 0;
    if (index < 0 || (clone_buffers && index >= sets))
        return kPluginParamError;
    if (clone_buffers)
    {
        *buffer = clone_buffers[index];
        *composite = clone_composite_buffers ? clone_composite_buffers[index] : nullptr;
    }
    return 0;
}

namespace
{
picture* DrawingPicture()
{
    return glbTavrin.main_drawing_picture ? *glbTavrin.main_drawing_picture : nullptr;
}

bool DrawingOnLayer()
{
    picture* P = DrawingPicture();
    canvas* C = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    return P && static_cast<const void*>(P) != static_cast<const void*>(C);
}

void OffsetRect(Rect* r, int dh, int dv)
{
    r->left = int16_t(r->left + dh);
    r->right = int16_t(r->right + dh);
    r->top = int16_t(r->top + dv);
    r->bottom = int16_t(r->bottom + dv);
}

int ThreadIndex()
{
    return std::min(omp_get_thread_num(), g_max_num_threads - 1);
}

// The selection row of a span: the canvas row under a masked layer, else
// the destination row itself.
const uint32_t* SelectionRow(const BrushStateRec* S, int tileRow, int16_t org_v, int16_t org_h,
                             const uint32_t* fallback)
{
    if (!S->masked_target)
        return fallback;
    uint32_t* buffer = frisket_tile_row[ThreadIndex()];
    glbFunc.fdkGetPictureRow(*glbTavrin.main_drawing_picture, 5, int16_t(tileRow + org_v), org_h, 240,
                             buffer);
    return buffer;
}

enum class CloneTile
{
    Regular, // colour from the clone buffer
    Grain,   // with paper grain, and the depth pass of type 4
    Depth    // depth from the depth clone buffer
};

template <CloneTile K> struct ContextOf;
template <> struct ContextOf<CloneTile::Regular>
{
    using type = regclonetilecontext;
    static regclonetilecontext* Array() { return regclonetilecontext_array; }
};
template <> struct ContextOf<CloneTile::Grain>
{
    using type = grainclonetilecontext;
    static grainclonetilecontext* Array() { return grainclonetilecontext_array; }
};
template <> struct ContextOf<CloneTile::Depth>
{
    using type = regclonedepthtilecontext;
    static regclonedepthtilecontext* Array() { return regclonedepthtilecontext_array; }
};

template <CloneTile K> void* CloneGetData(void* data)
{
    using C = typename ContextOf<K>::type;
    C* own = &ContextOf<K>::Array()[ThreadIndex()];
    *own = *static_cast<C*>(data);
    return own;
}

template <CloneTile K> void CloneRow(int16_t r, void* context)
{
    auto* C = static_cast<typename ContextOf<K>::type*>(context);
    const int t = r + C->pen_v;
    C->row = C->tile->Row(t);
    if constexpr (K != CloneTile::Regular)
        C->depth_row = C->depth_tile ? C->depth_tile->Row(t) : nullptr;
    C->frisket_row = SelectionRow(C->state, t, C->org_v, C->org_h, C->row);
    // The buffer row of tile row t; the span adds its column less clone_left.
    if constexpr (K == CloneTile::Depth)
        C->clone_row = clone_buf_depth_org + (t - C->clone_top) * clone_buf_depth_org_width;
    else
        C->clone_row = clone_buf_org + (t - C->clone_top) * clone_buf_org_width;
}

template <CloneTile K> void CloneSpan(const uint8_t* coverage, int16_t n, int16_t k, int16_t r, void* context)
{
    auto* C = static_cast<typename ContextOf<K>::type*>(context);
    const int x = k + C->pen_h;
    VectorBrushMessage m;
    m.mode = uint16_t(C->mode | 0x4000 | (K == CloneTile::Grain ? 0x8000 : 0));
    m.count = n;
    m.dest = C->row + x;
    m.coverage = coverage;
    m.frisket = C->frisket_row + x;
    m.h = int16_t(x + C->org_h);
    m.v = int16_t(r + C->pen_v + C->org_v);
    m.clone = C->clone_row + (x - C->clone_left);
    m.grain = nullptr;
    m.depth = nullptr;
    m.aux = nullptr;
    if constexpr (K == CloneTile::Regular)
    {
        if (warpproc)
            warpproc(&m, C->state);
        vectorproc(&m, C->state);
    }
    else if constexpr (K == CloneTile::Grain)
    {
        m.grain = brush_get_grain(m.h, m.v, n);
        if (!m.grain)
            return; // the grain procedures read a byte for every pixel
        if (C->type == 4)
        {
            m.depth = C->depth_row ? C->depth_row + x : nullptr;
            if (impastovectorproc && m.depth)
                impastovectorproc(&m, C->state);
            return;
        }
        if (warpproc)
            warpproc(&m, C->state);
        vectorproc(&m, C->state);
    }
    else
    {
        m.depth = C->depth_row ? C->depth_row + x : nullptr;
        if (impastovectorproc && m.depth)
            impastovectorproc(&m, C->state);
    }
}

template <CloneTile K> void CloneTileProc(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    if (!T->tile[0] || !p)
        return;
    if (c.h >= T->width || c.h + p->width <= 0 || c.v >= T->height || c.v + p->height <= 0)
        return;
    const uint32_t* buffer = K == CloneTile::Depth ? clone_buf_depth_org : clone_buf_org;
    // Without a hand-over prepared for this dab there is no source to read.
    if (!buffer || (K != CloneTile::Depth && !clone_buf_org_valid))
        return;
    picture* P = static_cast<picture*>(target);
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    using Ctx = typename ContextOf<K>::type;
    Ctx shared{};
    shared.tile = T->tile[0];
    if constexpr (K != CloneTile::Regular)
        shared.depth_tile = T->type == 4 ? T->tile[2] : nullptr;
    shared.mode = S->mask_mode;
    shared.type = T->type;
    shared.pen_v = c.v;
    shared.pen_h = c.h;
    shared.org_h = T->org_h;
    shared.org_v = T->org_v;
    shared.state = S;
    shared.clone_top = int16_t(clone_rect.top - T->org_v);
    shared.clone_left = int16_t(clone_rect.left - T->org_h);
    shared.clone_bottom = int16_t(clone_rect.bottom - T->org_v);
    shared.clone_right = int16_t(clone_rect.right - T->org_h);
    if constexpr (K == CloneTile::Grain)
    {
        shared.layer_h = DrawingOnLayer() ? glbFunc.GetOrgX(dynamic_cast<layer*>(DrawingPicture())) : 0;
        shared.layer_v = DrawingOnLayer() ? glbFunc.GetOrgY(dynamic_cast<layer*>(DrawingPicture())) : 0;
    }
    // The tile, the picture and the rectangle the clone buffer covers.
    Rect clip;
    clip.top = std::max<int16_t>(0, shared.clone_top);
    clip.left = std::max<int16_t>(0, shared.clone_left);
    clip.bottom = int16_t(std::min({240, height - T->org_v, int(shared.clone_bottom)}));
    clip.right = int16_t(std::min({240, width - T->org_h, int(shared.clone_right)}));
    if (clip.bottom <= clip.top || clip.right <= clip.left)
        return;
    Point anchor;
    anchor.v = int16_t(c.v + p->hot_v);
    anchor.h = int16_t(c.h + p->hot_h);
    for_all_pen_spans(p, anchor, &clip, &shared, nullptr, CloneRow<K>, CloneSpan<K>, CloneGetData<K>);
}

// Fills the clone buffer for source rectangle src (pen rectangle R on P):
// where the source does not reach, the target's own pixels, so that those
// pixels clone onto themselves.
void FillCloneBuffer(uint32_t* buffer, int16_t stride, const Rect& src, const Rect& R, picture* P, int16_t ph,
                     int16_t pw, picture* Q, int16_t qh, int16_t qw, bool pattern)
{
    const int w = src.right - src.left;
    IPictureDatabase* own = P ? P->pd.database() : nullptr;
    for (int i = src.top; i < src.bottom; ++i)
    {
        uint32_t* row = buffer + (i - src.top) * stride;
        const bool inside = i >= 0 && i < qh && src.left >= 0 && src.right <= qw;
        if (pattern || inside)
        {
            clone_get_composited(int16_t(i), src.left, int16_t(w), row);
            continue;
        }
        const int targetRow = R.top + i - src.top;
        const int left = std::max<int>(R.left, 0), right = std::min<int>(R.right, pw);
        if (own && targetRow >= 0 && targetRow < ph && left < right)
            own->pb_get(short(targetRow), short(left), short(right - left), row + (left - R.left));
        if (i >= 0 && i < qh)
            clone_get_composited(int16_t(i), src.left, int16_t(w), row);
    }
    (void)Q;
}

template <bool Depth> void CloneStore(pen_header* p, Point a, void* target, BrushStateRec* S)
{
    update_clone_offsets(a, true);
    update_grain_offsets();
    picture* P = static_cast<picture*>(target);
    if (!p || !P)
        return;
    Rect R;
    get_pen_rect(p, a, &R);
    int16_t ph = 0, pw = 0;
    glbFunc.fdkGetPictureSize(P, &ph, &pw);
    picture* Q = nullptr;
    int16_t dh = 0, dv = 0;
    bool pattern = false;
    get_clone_info(&Q, &dh, &dv, &pattern);
    if (!Q)
        return;
    int16_t qh = 0, qw = 0;
    glbFunc.fdkGetPictureSize(Q, &qh, &qw);
    uint32_t* B = nullptr;
    uint8_t* composite = nullptr;
    int16_t bh = 0, bw = 0, cw = 0;
    if (get_brush_buffers(&B, &bh, &bw, &composite, &cw, 0) != 0 || !B || !composite)
        return;
    if (R.top >= ph || R.bottom < 0 || R.left >= pw || R.right < 0)
        return;
    if (!S->behavior_bit4 && !warpproc)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    Rect src = R;
    if (DrawingOnLayer())
    {
        layer* L = dynamic_cast<layer*>(DrawingPicture());
        int16_t oh = glbFunc.GetOrgX(L), ov = glbFunc.GetOrgY(L);
        OffsetRect(&src, oh, ov);
    }
    if (!warpproc)
        OffsetRect(&src, dh, dv);
    const int srcHeight = src.bottom - src.top, srcWidth = src.right - src.left;
    if (srcHeight > bh || srcWidth > bw)
    {
        glbFunc.stop_alert(24);
        return;
    }
    if (S->behavior_bit4 && srcWidth < qw && srcHeight < qh)
    {
        // A random source position of the same size, horizontal first.
        int16_t left = int16_t((int32_t(qw - srcWidth) * FixRand()) >> 16);
        int16_t top = int16_t((int32_t(qh - srcHeight) * FixRand()) >> 16);
        src = {top, left, int16_t(top + srcHeight), int16_t(left + srcWidth)};
    }
    glbFunc.composite_start();
    if constexpr (!Depth)
    {
        if (glbTavrin.bdef->resat == 1.0f)
        {
            clone_buf_org = B;
            clone_buf_org_width = *glbTavrin.clone_buf_width;
            clone_buf_org_valid = true;
            if (!warpproc)
                FillCloneBuffer(B, bw, src, R, P, ph, pw, Q, qh, qw, pattern);
        }
        else if (!clone_buf_org_valid || !clone_buf_org)
            return; // the well did not prepare this dab's source
    }
    else
    {
        clone_buf_depth_org = B;
        clone_buf_depth_org_width = *glbTavrin.clone_buf_width;
        FillCloneBuffer(B, bw, src, R, P, ph, pw, Q, qh, qw, pattern);
    }
    clone_rect = R;
    contextinfo request{};
    request.picture = P;
    request.rect = &R;
    request.state = S;
    request.pen = p;
    if constexpr (!Depth)
    {
        request.type = 0;
        for_all_tiles_touching_rect(&request, pen_store_tile_proc);
    }
    else
    {
        float radius = glbTavrin.bdef->radius * 0.66f;
        int32_t r = FixedFromPlain(double(radius)); // a radius that is not a number gives 0
        z_average = int32_t(glbFunc.load_averaged_pixel_depth(P, a.h, a.v, r));
        if (!impastovectorproc || !P->dd.database() || !P->dd.database()->valid)
            return;
        request.type = 4;
        for_all_tiles_touching_rect(&request, pen_depth_store_tile_proc);
    }
}
} // namespace

void clone_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    CloneStore<false>(p, a, target, S);
}

void clone_depth_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    CloneStore<true>(p, a, target, S);
}

void regular_clone_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    CloneTileProc<CloneTile::Regular>(p, c, T, target, S);
}

void grain_clone_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    CloneTileProc<CloneTile::Grain>(p, c, T, target, S);
}

void regular_clone_depth_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    CloneTileProc<CloneTile::Depth>(p, c, T, target, S);
}

void drop_clone_tile(pen_header*, Point, tileinfo*, void*, BrushStateRec*) {}
