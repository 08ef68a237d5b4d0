#include "CombStores.h"

#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CloneStores.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores.h"

#include "Platform/FixMath/FixMath.h"
#include "Utility/ColorOps.h"
#include "Utility/FixedMath.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct combcontext
{
    int16_t span_width = 0;
    int16_t row = 0;
    int16_t mask_mode = 1;
    Rect pen_rect{};
    int16_t pen_top = 0, pen_left = 0;
    int32_t row_y = 0;
    uint32_t* out_row = nullptr;
    ::picture* picture = nullptr;
    int32_t drop_h = 0, drop_v = 0;
    uint32_t* buffer = nullptr;
    uint32_t opacity_k257 = 0;
    // Clone comb: the clone source and the thread's row of it, kept apart
    // from the output row (which holds the target row).
    ::picture* clone_picture = nullptr;
    uint32_t* clone_row = nullptr;
};

std::vector<combcontext> combcontext_array;
std::vector<combcontext> clonecombcontext_array;
// One clone row per thread, as wide as the widest clipped dab so far.
std::vector<std::vector<uint32_t>> clonecomb_rows;

// The stroke has no direction yet: 100.0.
constexpr int32_t kNoDirection = 0x640000;

void* comb_getdataproc(void*)
{
    int thread = std::min<int>(omp_get_thread_num(), int(combcontext_array.size()) - 1);
    return &combcontext_array[size_t(thread)];
}

void* clonecomb_getdataproc(void*)
{
    int thread = std::min<int>(omp_get_thread_num(), int(clonecombcontext_array.size()) - 1);
    return &clonecombcontext_array[size_t(thread)];
}

void comb_rectproc(const Rect*, const Rect* relative, Point penTopLeft, int16_t, int16_t, void* context)
{
    combcontext* C = static_cast<combcontext*>(context);
    C->pen_rect = *relative;
    C->pen_top = penTopLeft.v;
    C->pen_left = penTopLeft.h;
    C->span_width = int16_t(relative->right - relative->left);
}

void comb_rowproc(int16_t r, void* context)
{
    combcontext* C = static_cast<combcontext*>(context);
    C->row = int16_t(C->pen_top + r);
    C->row_y = int32_t(uint32_t(C->row) << 16) | 32768;
    C->out_row = C->buffer + (r - C->pen_rect.top) * C->span_width;
}

// The combed channel: q = (A + B + P + 2) / 3, then 2q - 128 clamped.
inline uint32_t Combed(uint32_t a, uint32_t b, uint32_t p)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int q = int(((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((p >> shift) & 0xFF) + 2) / 3;
        out |= uint32_t(std::clamp(2 * q - 128, 0, 255)) << shift;
    }
    return out;
}

// Pass 1. The comb: A and B one displacement before and after the pixel,
// P the pixel itself. The clone comb takes all three from the clone source
// (its row is read apart from the output row, which holds the target row):
// the pixel moves from its own colour toward the combed clone, and the
// selection value and the kept top byte are the target's.
template <bool Clone> void CombSpan(const uint8_t* m, int16_t count, int16_t col, void* context)
{
    combcontext* C = static_cast<combcontext*>(context);
    uint32_t* out = C->out_row + (col - C->pen_rect.left);
    glbFunc.fdkGetPictureRow(C->picture, 0, C->row, int16_t(C->pen_left + col), count, out);
    const uint32_t* material = out;
    ::picture* source = C->picture;
    if constexpr (Clone)
    {
        glbFunc.fdkGetPictureRow(C->clone_picture, 0, C->row, int16_t(C->pen_left + col), count,
                                 C->clone_row);
        material = C->clone_row;
        source = C->clone_picture;
    }
    int32_t x = int32_t(uint32_t(C->pen_left + col) << 16) | 32768;
    const double dh = C->drop_h / 65536.0, dv = C->drop_v / 65536.0;
    for (int i = 0; i < count; ++i, x += 65536)
    {
        const uint32_t P = out[i];
        if (C->mask_mode == 1)
        {
            // Every pixel, coverage 0 included.
            const int32_t w = int32_t(m[i]) * 256;
            const int32_t dx = int32_t(dh * w), dy = int32_t(dv * w);
            uint32_t A = 0, B = 0;
            glbFunc.fdkGetPicturePixel(source, 0, &A, (x - dx) >> 16, (C->row_y - dy) >> 16);
            glbFunc.fdkGetPicturePixel(source, 0, &B, (x + dx) >> 16, (C->row_y + dy) >> 16);
            const uint32_t H = Combed(A, B, material[i]);
            const uint16_t t = uint16_t(C->opacity_k257 * m[i]);
            out[i] = (P & 0xFF000000u) | (mix_colors(P, H, t) & 0x00FFFFFFu);
            continue;
        }
        const uint32_t o = P >> 24;
        int32_t w;
        if (C->mask_mode == 2)
        {
            if (o == 0)
                continue;
            w = int32_t(o * m[i]);
        }
        else
        {
            if (o == 255)
                continue;
            w = int32_t((255 - o) * m[i]);
        }
        const int32_t dx = int32_t(dh * w), dy = int32_t(dv * w);
        uint32_t sample = 0;
        glbFunc.fdkGetPicturePixelInterp(C->picture, 0, &sample, x - dx, C->row_y - dy);
        out[i] = (P & 0xFF000000u) | (sample & 0x00FFFFFFu);
    }
}

void comb_spanproc(const uint8_t* m, int16_t count, int16_t col, int16_t, void* context)
{
    CombSpan<false>(m, count, col, context);
}

void clonecomb_spanproc(const uint8_t* m, int16_t count, int16_t col, int16_t, void* context)
{
    CombSpan<true>(m, count, col, context);
}

void comb_storespan(const uint8_t*, int16_t count, int16_t col, int16_t, void* context)
{
    combcontext* C = static_cast<combcontext*>(context);
    glbFunc.fdkPutPictureRow(C->picture, 0, C->row, int16_t(C->pen_left + col), count,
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
template <bool Clone> void CombStore(pen_header* p, Point a, void* target, BrushStateRec* S)
{
    picture* P = static_cast<picture*>(target);
    if (!p || !P || !S)
        return;
    std::vector<combcontext>& records = Clone ? clonecombcontext_array : combcontext_array;
    const int threads = std::max(1, BrushEngineThreadCount());
    if (int(records.size()) != threads)
        records.assign(size_t(threads), combcontext{});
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
    const double D = S->mask_mode == 1 ? 65280.0 : 65025.0;
    const int32_t radius = *glbTavrin.cur_radius;
    const int32_t cos16 = FracCos(direction) >> 14, sin16 = FracSin(direction) >> 14;
    picture* source = nullptr;
    if constexpr (Clone)
    {
        int16_t dh = 0, dv = 0;
        bool pattern = false;
        get_clone_info(&source, &dh, &dv, &pattern);
        if (!source)
            return;
        if (int(clonecomb_rows.size()) != threads)
            clonecomb_rows.assign(size_t(threads), {});
    }
    for (int t = 0; t < threads; ++t)
    {
        combcontext& C = records[size_t(t)];
        C = combcontext{};
        C.picture = P;
        C.mask_mode = S->mask_mode;
        C.opacity_k257 = S->opacity_k257;
        C.drop_h = Displacement(S->grain, radius, cos16, D);
        C.drop_v = Displacement(S->grain, radius, sin16, D);
        uint8_t* composite = nullptr;
        int16_t bh = 0, bw = 0, cw = 0;
        get_brush_buffers(&C.buffer, &bh, &bw, &composite, &cw, int16_t(t));
        // The buffer is addressed as if it held the whole clipped dab.
        if (!C.buffer || int64_t(std::max(rows, 0)) * std::max(columns, 0) > int64_t(bh) * bw)
            return;
        if constexpr (Clone)
        {
            std::vector<uint32_t>& row = clonecomb_rows[size_t(t)];
            if (int(row.size()) < std::max(columns, 1))
                row.resize(size_t(std::max(columns, 1)));
            C.clone_picture = source;
            C.clone_row = row.data();
        }
    }
    if (R.top >= height || R.bottom < 0 || R.left >= width || R.right < 0)
        return;
    if (Clone || S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    glbFunc.fdkTouchRect(&R, P, 0);
    Rect clip = {0, 0, height, width};
    PenSpanGetDataProc getData = Clone ? clonecomb_getdataproc : comb_getdataproc;
    for_all_pen_spans(p, a, &clip, nullptr, comb_rectproc, comb_rowproc,
                      Clone ? clonecomb_spanproc : comb_spanproc, getData);
    for_all_pen_spans(p, a, &clip, nullptr, comb_rectproc, comb_rowproc, comb_storespan, getData);
}
} // namespace

void comb_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    CombStore<false>(p, a, target, S);
}

void clone_comb_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    CombStore<true>(p, a, target, S);
}
