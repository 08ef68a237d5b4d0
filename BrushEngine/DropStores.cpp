#include "DropStores.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CloneStores.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores.h"

#include "Platform/FixMath/FixMath.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct randomcontext
{
    int16_t span_width = 0;
    int16_t row = 0;
    int16_t mask_mode = 1; // copied, not read
    Rect pen_rect{};
    int16_t pen_top = 0, pen_left = 0;
    uint32_t* out_row = nullptr;
    ::picture* picture = nullptr;
    uint32_t* buffer = nullptr;
    int32_t grain = 0;     // G, the brush state's grain (16.16)
    uint32_t dab_seed = 0; // this dab's seed; each row derives its own
};

// One record per engine thread, made on the main thread before a dab.
std::vector<randomcontext> randomcontext_array;

uint32_t gRandomSeed = 0x2545F491u;
uint32_t gRandomDabs = 0;

// A 32-bit mix (the finaliser of MurmurHash3): nearby inputs give unrelated
// outputs, so neighbouring rows and dabs start far apart.
uint32_t Mix32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// A state of the minimal-standard generator, 1 .. 2^31 - 2, for a row.
int32_t RowSeed(uint32_t dabSeed, int row)
{
    return int32_t(Mix32(dabSeed ^ Mix32(uint32_t(row) + 0x9E3779B9u)) % 0x7FFFFFFEu) + 1;
}

void* random_getdataproc(void*)
{
    int thread = std::min<int>(omp_get_thread_num(), int(randomcontext_array.size()) - 1);
    return &randomcontext_array[size_t(thread)];
}

void random_rectproc(const Rect*, const Rect* relative, Point penTopLeft, int16_t, int16_t, void* context)
{
    randomcontext* C = static_cast<randomcontext*>(context);
    C->pen_rect = *relative;
    C->pen_top = penTopLeft.v;
    C->pen_left = penTopLeft.h;
    C->span_width = int16_t(relative->right - relative->left);
}

void random_rowproc(int16_t r, void* context)
{
    randomcontext* C = static_cast<randomcontext*>(context);
    C->row = int16_t(C->pen_top + r);
    C->out_row = C->buffer + (r - C->pen_rect.top) * C->span_width;
}

// a = m (g - 128) + (s & 0x1FF) - 256; b = a >> 8; n = (b G + ((s >> 12) &
// 0xFFFF) - 32768) >> 16: b G / 65536 with a random dither. Each channel
// moves by n, clamped; the top byte stays.
void random_spanproc(const uint8_t* m, int16_t count, int16_t col, int16_t r, void* context)
{
    randomcontext* C = static_cast<randomcontext*>(context);
    const int16_t h = int16_t(C->pen_left + col);
    uint32_t* out = C->out_row + (col - C->pen_rect.left);
    glbFunc.fdkGetPictureRow(C->picture, 0, C->row, h, count, out);
    const uint8_t* g = brush_get_grain(h, C->row, count);
    if (!g)
        return; // the row stays as it was
    int32_t s = RowSeed(C->dab_seed, C->pen_top + r);
    const int64_t G = C->grain;
    for (int i = 0; i < count; ++i)
    {
        s = rnd_step(s);
        int32_t a = int32_t(m[i]) * (int32_t(g[i]) - 128) + (s & 0x1FF) - 256;
        int32_t b = a >> 8;
        int32_t n = int32_t((int64_t(b) * G + ((s >> 12) & 0xFFFF) - 32768) >> 16);
        uint32_t p = out[i];
        auto ch = [&](int shift)
        { return uint32_t(std::clamp(int((p >> shift) & 0xFF) + n, 0, 255)) << shift; };
        out[i] = (p & 0xFF000000u) | ch(16) | ch(8) | ch(0);
    }
}

void random_storespan(const uint8_t*, int16_t count, int16_t col, int16_t, void* context)
{
    randomcontext* C = static_cast<randomcontext*>(context);
    glbFunc.fdkPutPictureRow(C->picture, 0, C->row, int16_t(C->pen_left + col), count,
                             C->out_row + (col - C->pen_rect.left));
}
struct dropcontext
{
    int16_t span_width = 0;
    int16_t row = 0;
    int16_t mask_mode = 1;
    Rect pen_rect{};
    int16_t pen_top = 0, pen_left = 0;
    int32_t row_y = 0;
    uint32_t* out_row = nullptr;
    const uint32_t* sel_row = nullptr;
    ::picture* picture = nullptr;
    int32_t drop_h = 0, drop_v = 0;
    uint32_t write_mask = 0x00FFFFFFu;
    uint32_t* buffer = nullptr;
    uint32_t* buffer2 = nullptr; // the selection row under a masked layer
    int16_t method = 17;
    bool masked = false;
    uint32_t k = 0; // opacity_k258 (grain drops) or opacity_k257
    uint32_t cur_color = 0;
};

std::vector<dropcontext> dropcontext_array;
std::vector<std::vector<uint32_t>> drop_selection_rows;

constexpr int32_t kNoDirection = 0x640000;

bool Soft(int method)
{
    return method == 17 || method == 31;
}
bool GrainDrop(int method)
{
    return method == 31 || method == 33;
}

void* drop_getdataproc(void*)
{
    int thread = std::min<int>(omp_get_thread_num(), int(dropcontext_array.size()) - 1);
    return &dropcontext_array[size_t(thread)];
}

void drop_rectproc(const Rect*, const Rect* relative, Point penTopLeft, int16_t, int16_t, void* context)
{
    dropcontext* C = static_cast<dropcontext*>(context);
    C->pen_rect = *relative;
    C->pen_top = penTopLeft.v;
    C->pen_left = penTopLeft.h;
    C->span_width = int16_t(relative->right - relative->left);
}

void drop_rowproc2(int16_t r, void* context)
{
    dropcontext* C = static_cast<dropcontext*>(context);
    C->row = int16_t(C->pen_top + r);
    C->row_y = int32_t(uint32_t(C->row) << 16) | (Soft(C->method) ? 32768 : 0);
    C->out_row = C->buffer + (r - C->pen_rect.top) * C->span_width;
}

void drop_rowproc(int16_t r, void* context)
{
    drop_rowproc2(r, context);
    dropcontext* C = static_cast<dropcontext*>(context);
    if (C->masked)
    {
        glbFunc.fdkGetPictureRow(C->picture, 5, C->row, int16_t(C->pen_left + C->pen_rect.left),
                                 C->span_width, C->buffer2);
        C->sel_row = C->buffer2;
    }
    else
        C->sel_row = C->out_row;
}

// The depth drop reads the canvas row under the picture whenever the mask
// mode weighs pixels by it; in mode 1 no selection is read.
void drop_depth_rowproc(int16_t r, void* context)
{
    drop_rowproc2(r, context);
    dropcontext* C = static_cast<dropcontext*>(context);
    if (C->mask_mode != 1)
    {
        glbFunc.fdkGetPictureRow(C->picture, 5, C->row, int16_t(C->pen_left + C->pen_rect.left),
                                 C->span_width, C->buffer2);
        C->sel_row = C->buffer2;
    }
}

// The weight of a covered pixel: w by method and mask mode from the
// coverage m, the grain byte g and the selection value o; false when the
// selection leaves the pixel alone.
inline bool DropWeight(const dropcontext* C, bool grainDrop, uint32_t m, uint32_t g, uint32_t o, uint32_t& w)
{
    const uint32_t base = grainDrop ? g * m : m * 256u;
    if (C->mask_mode == 1)
        w = base;
    else if (C->mask_mode == 2)
    {
        if (o == 0)
            return false;
        w = grainDrop ? (base * o) >> 8 : m * o;
    }
    else
    {
        if (o == 255)
            return false;
        w = grainDrop ? (base * (255 - o)) >> 8 : m * (255 - o);
    }
    return true;
}

// Each covered pixel takes the paint (kind 0) or the depth (kind 4) at a
// point displaced back along the stroke by its weight; paint is tinted
// toward the current colour.
template <int16_t Kind> void DropSpan(const uint8_t* m, int16_t count, int16_t col, void* context)
{
    dropcontext* C = static_cast<dropcontext*>(context);
    const int16_t h = int16_t(C->pen_left + col);
    const uint8_t* g = nullptr;
    const bool grainDrop = GrainDrop(C->method);
    if (grainDrop && !(g = brush_get_grain(h, C->row, count)))
        return;
    uint32_t* out = C->out_row + (col - C->pen_rect.left);
    const uint32_t* sel = C->sel_row ? C->sel_row + (col - C->pen_rect.left) : nullptr;
    glbFunc.fdkGetPictureRow(C->picture, Kind, C->row, h, count, out);
    if (C->mask_mode != 1 && !sel)
        return;
    int32_t x = int32_t(uint32_t(h) << 16) | (Soft(C->method) ? 32768 : 0);
    const double dh = C->drop_h / 65536.0, dv = C->drop_v / 65536.0;
    for (int i = 0; i < count; ++i, x += 65536)
    {
        if (!m[i])
            continue;
        uint32_t w = 0;
        if (!DropWeight(C, grainDrop, m[i], g ? g[i] : 0u, C->mask_mode == 1 ? 0u : sel[i] >> 24, w))
            continue;
        const int32_t dx = int32_t(dh * w), dy = int32_t(dv * w);
        uint32_t p = 0;
        if (Soft(C->method))
            glbFunc.fdkGetPicturePixelInterp(C->picture, Kind, &p, x - dx, C->row_y - dy);
        else
            glbFunc.fdkGetPicturePixel(C->picture, Kind, &p, (x - dx + 32768) >> 16,
                                       (C->row_y - dy + 32768) >> 16);
        if constexpr (Kind == 4)
            out[i] = p;
        else
        {
            uint32_t value = p;
            if (C->k)
            {
                uint16_t t = uint16_t(grainDrop ? (C->k * w) >> 8 : C->k * m[i]);
                value = (p & 0xFF000000u) | (mix_colors(p, C->cur_color, t) & 0x00FFFFFFu);
            }
            out[i] = (out[i] & ~C->write_mask) | (value & C->write_mask);
        }
    }
}

void drop_spanproc(const uint8_t* m, int16_t count, int16_t col, int16_t, void* context)
{
    DropSpan<0>(m, count, col, context);
}

void drop_depth_spanproc(const uint8_t* m, int16_t count, int16_t col, int16_t, void* context)
{
    DropSpan<4>(m, count, col, context);
}

void drop_storespan(const uint8_t*, int16_t count, int16_t col, int16_t, void* context)
{
    dropcontext* C = static_cast<dropcontext*>(context);
    glbFunc.fdkPutPictureRow(C->picture, 0, C->row, int16_t(C->pen_left + col), count,
                             C->out_row + (col - C->pen_rect.left));
}

void drop_depth_storespan(const uint8_t*, int16_t count, int16_t col, int16_t, void* context)
{
    dropcontext* C = static_cast<dropcontext*>(context);
    glbFunc.fdkPutPictureRow(C->picture, 4, C->row, int16_t(C->pen_left + col), count,
                             C->out_row + (col - C->pen_rect.left));
}

// trunc(trunc(trunc(G / 65536 R) / 65536 c) / D 65536), each step in doubles.
int32_t Displacement(int32_t G, int32_t R, int32_t c, double D)
{
    double a = std::trunc(G / 65536.0 * R);
    double b = std::trunc(a / 65536.0 * c);
    // A grain and radius at the ends of their ranges: the largest 16.16 step.
    return TruncateToInt32(std::trunc(b / D * 65536.0));
}
} // namespace

namespace
{
// Both drop stores: the per-thread records, the direction and displacement,
// the undo touch of kind, then the two passes. The first dab of a stroke
// has no direction and is skipped.
void DropDab(pen_header* p, Point a, picture* P, BrushStateRec* S, int16_t kind)
{
    const int threads = std::max(1, BrushEngineThreadCount());
    if (int(dropcontext_array.size()) != threads)
        dropcontext_array.assign(size_t(threads), dropcontext{});
    if (int(drop_selection_rows.size()) != threads)
        drop_selection_rows.assign(size_t(threads), {});
    const int32_t direction = *glbTavrin.stroke_direc;
    if (direction == kNoDirection)
        return;
    update_clone_offsets(a, false);
    update_grain_offsets();
    Rect R;
    get_pen_rect(p, a, &R);
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    const int rows = std::min<int>(R.bottom, height) - std::max<int>(R.top, 0);
    const int columns = std::min<int>(R.right, width) - std::max<int>(R.left, 0);
    const int method = glbTavrin.bdef->pen_type;
    const bool grainDrop = GrainDrop(method);
    const double D =
        grainDrop ? (S->mask_mode == 1 ? 65025.0 : 64770.0) : (S->mask_mode == 1 ? 65280.0 : 65025.0);
    const int32_t radius = *glbTavrin.cur_radius;
    const int32_t cos16 = FracCos(direction) >> 14, sin16 = FracSin(direction) >> 14;
    for (int t = 0; t < threads; ++t)
    {
        dropcontext& C = dropcontext_array[size_t(t)];
        C = dropcontext{};
        C.picture = P;
        C.mask_mode = S->mask_mode;
        C.method = int16_t(method);
        C.masked = S->masked_target != 0;
        C.k = grainDrop ? S->opacity_k258 : S->opacity_k257;
        C.cur_color = S->cur_color;
        C.write_mask = S->layer_alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
        C.drop_h = Displacement(S->grain, radius, cos16, D);
        C.drop_v = Displacement(S->grain, radius, sin16, D);
        uint8_t* composite = nullptr;
        int16_t bh = 0, bw = 0, cw = 0;
        get_brush_buffers(&C.buffer, &bh, &bw, &composite, &cw, int16_t(t));
        if (!C.buffer || int64_t(std::max(rows, 0)) * std::max(columns, 0) > int64_t(bh) * bw)
            return;
        std::vector<uint32_t>& sel = drop_selection_rows[size_t(t)];
        if (int(sel.size()) < std::max(columns, 1))
            sel.resize(size_t(std::max(columns, 1)));
        C.buffer2 = sel.data();
    }
    if (R.top >= height || R.bottom < 0 || R.left >= width || R.right < 0)
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    glbFunc.fdkTouchRect(&R, P, kind);
    Rect clip = {0, 0, height, width};
    if (kind == 4)
    {
        for_all_pen_spans(p, a, &clip, nullptr, drop_rectproc, drop_depth_rowproc, drop_depth_spanproc,
                          drop_getdataproc);
        for_all_pen_spans(p, a, &clip, nullptr, drop_rectproc, drop_rowproc2, drop_depth_storespan,
                          drop_getdataproc);
        return;
    }
    for_all_pen_spans(p, a, &clip, nullptr, drop_rectproc, drop_rowproc, drop_spanproc, drop_getdataproc);
    for_all_pen_spans(p, a, &clip, nullptr, drop_rectproc, drop_rowproc2, drop_storespan, drop_getdataproc);
}
} // namespace

void drop_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    picture* P = static_cast<picture*>(target);
    if (!p || !P || !S || !glbTavrin.bdef)
        return;
    DropDab(p, a, P, S, 0);
}

void drop_depth_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    picture* P = static_cast<picture*>(target);
    if (!p || !P || !S || !glbTavrin.bdef)
        return;
    // Without a depth plane there is nothing to drag.
    IPictureDatabase* depth = P->dd.database();
    if (!depth || !depth->valid)
        return;
    DropDab(p, a, P, S, 4);
}

void set_random_store_seed(uint32_t seed)
{
    gRandomSeed = seed;
    gRandomDabs = 0;
}

void random_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    picture* P = static_cast<picture*>(target);
    if (!p || !P || !S)
        return;
    const int threads = std::max(1, BrushEngineThreadCount());
    if (int(randomcontext_array.size()) != threads)
        randomcontext_array.assign(size_t(threads), randomcontext{});
    // Each dab its own seed, whatever thread paints which row.
    const uint32_t dabSeed = Mix32(gRandomSeed ^ Mix32(gRandomDabs++));
    update_clone_offsets(a, false);
    update_grain_offsets();
    Rect R;
    get_pen_rect(p, a, &R);
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    // Every thread's buffer must hold the clipped dab, addressed as a whole.
    const int rows = std::min<int>(R.bottom, height) - std::max<int>(R.top, 0);
    const int columns = std::min<int>(R.right, width) - std::max<int>(R.left, 0);
    for (int t = 0; t < threads; ++t)
    {
        randomcontext& C = randomcontext_array[size_t(t)];
        C = randomcontext{};
        C.picture = P;
        C.mask_mode = S->mask_mode;
        C.grain = S->grain;
        C.dab_seed = dabSeed;
        uint8_t* composite = nullptr;
        int16_t bh = 0, bw = 0, cw = 0;
        get_brush_buffers(&C.buffer, &bh, &bw, &composite, &cw, int16_t(t));
        if (!C.buffer || int64_t(std::max(rows, 0)) * std::max(columns, 0) > int64_t(bh) * bw)
            return;
    }
    if (R.top >= height || R.bottom < 0 || R.left >= width || R.right < 0)
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    glbFunc.fdkTouchRect(&R, P, 0);
    Rect clip = {0, 0, height, width};
    for_all_pen_spans(p, a, &clip, nullptr, random_rectproc, random_rowproc, random_spanproc,
                      random_getdataproc);
    for_all_pen_spans(p, a, &clip, nullptr, random_rectproc, random_rowproc, random_storespan,
                      random_getdataproc);
}
