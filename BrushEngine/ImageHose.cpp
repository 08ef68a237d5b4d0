#include "ImageHose.h"

#include "BrushEngineHost.h"
#include "BrushEngineInit.h"
#include "BrushState.h"
#include "CoverProcs.h"
#include "PointOutput.h"

#include "Platform/Memory/Memory.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Channels/Channels.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Picture/Picture.h"
#include "Source/Resampling/Mip.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "Utility/ColorOps.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

Afro g_afro;

namespace
{
ITile* LoadForUndo(IPictureDatabase* d, int16_t column, int16_t row)
{
    if (!d || column < 0 || row < 0 || column >= d->tilesAcross || row >= d->tilesDown || !d->controls)
        return nullptr;
    if (ITile* t = d->GetSlot(column, row)->RGetTile(false))
        return t;
    return d->load_tile(column, row, false, false, false);
}
} // namespace

ITile* (*image_hose_undo_tile)(IPictureDatabase* database, int16_t column, int16_t row) = LoadForUndo;
Ptr (*image_hose_new_ptr)(Size bytes) = NewPtr;

namespace
{
constexpr int kPixelTile = 240, kChannelTile = 960;

// The tiles of the element in progress that could not be saved for undo
// (database pixels): nothing of the element is written there.
std::vector<Rect> gUnsaved;

// The span writer's buffers: created on first use, they only grow.
uint32_t* buf2 = nullptr;
uint32_t* buf3 = nullptr;
int32_t buf2_width = 0;
int32_t buf3_width = 0;
// The canvas row under a masked target (the element's values stay in buf3).
uint32_t* under_row = nullptr;
int32_t under_row_width = 0;

int32_t ClampToInt32(double value)
{
    if (!(value > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// trunc(a x b / 65536) in double precision.
int32_t FixMul(int64_t a, int64_t b)
{
    return ClampToInt32(std::trunc(double(a) * double(b) / 65536.0));
}

canvas* MainBuffer()
{
    return glbTavrin.main_buffer ? *glbTavrin.main_buffer : nullptr;
}

// The selected channel or layer mask (mask types 2 to 4) of the drawing
// canvas, or null.
const mask_entry* SelectedChannel()
{
    canvas* document = MainBuffer();
    if (!document || !document->current_mask)
        return nullptr;
    const mask_entry* entry = static_cast<const mask_entry*>(document->current_mask);
    return entry->mask_type >= 2 && entry->mask_type <= 4 ? entry : nullptr;
}

IPictureDatabase* ChannelDatabase()
{
    const mask_entry* entry = SelectedChannel();
    return entry && entry->mask ? entry->mask->pd.database() : nullptr;
}

// (30 R + 59 G + 11 B + 50) / 100.
int Grey(uint32_t p)
{
    return int((30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF) + 50) / 100);
}

// A buffer of at least n pixels: grown (old one freed) when smaller. False
// when the memory cannot be had; the old buffer is then kept.
bool Reserve(uint32_t*& buffer, int32_t& capacity, int32_t n)
{
    if (buffer && capacity >= n)
        return true;
    Ptr fresh = image_hose_new_ptr(Size(std::max(n, 1)) * 4);
    if (!fresh)
        return false;
    if (buffer)
        DisposePtr(reinterpret_cast<Ptr>(buffer));
    buffer = reinterpret_cast<uint32_t*>(fresh);
    capacity = std::max(n, 1);
    return true;
}

// Calls f(offset, length) for each part of the run (row, h .. h + count)
// that lies outside the tiles left unsaved.
template <class F> void ForSavedRuns(int row, int h, int count, F f)
{
    if (gUnsaved.empty())
    {
        f(0, count);
        return;
    }
    std::vector<std::pair<int, int>> cut;
    for (const Rect& r : gUnsaved)
        if (row >= r.top && row < r.bottom)
        {
            const int a = std::max(int(r.left) - h, 0), b = std::min(int(r.right) - h, count);
            if (a < b)
                cut.emplace_back(a, b);
        }
    std::sort(cut.begin(), cut.end());
    int start = 0;
    for (auto [a, b] : cut)
    {
        if (a > start)
            f(start, a - start);
        start = std::max(start, b);
    }
    if (start < count)
        f(start, count - start);
}

// The element's colour tinted toward the background by one minus the
// grain, its transparency kept.
void TintPixels(uint32_t* p, int n)
{
    const BrushStateRec& S = *pBSR;
    for (int i = 0; i < n; ++i)
        p[i] = (mix_colors(S.bkg_color, p[i], S.grain_u16) & 0xFFFFFF) | (p[i] & 0xFF000000u);
}

// Replaces each pixel's low byte by its grey; under grain the grey moves
// toward the background's: Lb + ((grain / 2 x (g - Lb) + 0x4000) >> 15).
void GreyPixels(uint32_t* p, int n, bool grain)
{
    const int Lb = Grey(pBSR->bkg_color);
    const int k = pBSR->grain_u16 >> 1;
    for (int i = 0; i < n; ++i)
    {
        int g = Grey(p[i]);
        if (grain)
            g = Lb + ((k * (g - Lb) + 0x4000) >> 15);
        p[i] = (p[i] & 0xFFFFFF00u) | uint32_t(g & 0xFF);
    }
}

// Writes the greys (low bytes) of values into the channel row, weighted by
// the element's opacity: M + ((w (g - M) + 0x4000) >> 15). mask holds the
// channel's values in its top bytes and takes the result.
void ChannelCombine(uint32_t* mask, const uint32_t* values, int n, bool opacity)
{
    const int F = opacity ? IRIP::GetFloatCombineOpacity() : 0;
    for (int i = 0; i < n; ++i)
    {
        const int g = int(values[i] & 0xFF), t = 255 - int(values[i] >> 24), M = int(mask[i] >> 24);
        int value;
        if (!opacity && t == 255)
            value = g;
        else
        {
            const int w = opacity ? ((((F * t) >> 16) * 257) >> 1) & 0x7FFF : (t * 257) >> 1;
            value = M + ((w * (g - M) + 0x4000) >> 15);
        }
        mask[i] = (mask[i] & 0x00FFFFFFu) | uint32_t(value & 0xFF) << 24;
    }
}

// One channel of x moved toward e by w / 32768.
int Toward(int x, int e, int64_t w)
{
    return x + int(((int64_t(e) - x) * w) >> 15);
}

// Mixes element pixels E into destination pixels D; M (top bytes) are the
// mask values of the rows under a selection.
void ElementCombine(picture* P, uint32_t* D, const uint32_t* E, const uint32_t* M, int n, bool opacity)
{
    const BrushStateRec& S = *pBSR;
    const int64_t k = S.opacity_k257;
    const int mode = S.mask_mode;
    if (S.layer_alpha)
    {
        if (mode < 1 || mode > 3)
            return;
        for (int i = 0; i < n; ++i)
        {
            const int64_t Ea = E[i] >> 24;
            int64_t w, cover;
            if (mode == 1)
            {
                const int64_t W = k * (255 - Ea);
                w = W >> 1, cover = W >> 8;
            }
            else
            {
                const int64_t m = mode == 2 ? int64_t(M[i] >> 24) : 255 - int64_t(M[i] >> 24);
                const int64_t W = k * m * (255 - Ea) + 256;
                w = W >> 9, cover = W >> 16;
            }
            int a, r, g, b;
            if (w == 0 || !trans_mask_load(D[i], int(cover), a, r, g, b))
                continue;
            r = Toward(r, int(E[i] >> 16) & 0xFF, w);
            g = Toward(g, int(E[i] >> 8) & 0xFF, w);
            b = Toward(b, int(E[i]) & 0xFF, w);
            if (a != 0 && a != 255)
            {
                // Back from "seen over white" to a colour and a transparency
                // never above the darkest channel.
                const int m = std::min({r, g, b, a});
                const int q = 0x7F8000 / (255 - m);
                r = ((r - m) * q + 0x4000) >> 15;
                g = ((g - m) * q + 0x4000) >> 15;
                b = ((b - m) * q + 0x4000) >> 15;
                a = m;
            }
            D[i] = uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 |
                   uint32_t(b & 0xFF);
        }
        return;
    }
    if (S.masked_target)
    {
        if (mode != 2 && mode != 3)
            return;
        for (int i = 0; i < n; ++i)
        {
            const int64_t m = mode == 2 ? int64_t(M[i] >> 24) : 255 - int64_t(M[i] >> 24);
            const int64_t w = (k * m * (255 - int64_t(E[i] >> 24)) + 256) >> 9;
            if (w == 0)
                continue;
            const uint32_t x = D[i];
            D[i] = (x & 0xFF000000u) |
                   uint32_t(Toward(int(x >> 16) & 0xFF, int(E[i] >> 16) & 0xFF, w) & 0xFF) << 16 |
                   uint32_t(Toward(int(x >> 8) & 0xFF, int(E[i] >> 8) & 0xFF, w) & 0xFF) << 8 |
                   uint32_t(Toward(int(x) & 0xFF, int(E[i]) & 0xFF, w) & 0xFF);
        }
        return;
    }
    const bool masked = P->mask_used, inverted = P->mask_inverted;
    auto combiner = opacity ? (!masked    ? glbFunc.fc_opacity_mask_flat
                               : inverted ? glbFunc.fc_opacity_mask_inv
                                          : glbFunc.fc_opacity_mask_norm)
                            : (!masked    ? glbFunc.fc_max_mask_flat
                               : inverted ? glbFunc.fc_max_mask_inv
                                          : glbFunc.fc_max_mask_norm);
    if (combiner)
        combiner(D, E, int16_t(n));
}

struct Flags
{
    bool channel = false, grain = false, opacity = false;
};

// The index of the element the ranks choose; only the ranks index_rank
// uses are evaluated.
int16_t ElementIndex(int32_t r1, int32_t r2, int32_t r3, bool advance, StructuredCloneParams& p)
{
    // In 64 bits: a fraction outside 0 .. 0xFFFF (none the expressions
    // give) leaves a cell the nozzle check refuses instead of overflowing.
    auto rank = [&](int32_t r, int16_t items, int16_t* counter) -> int64_t
    {
        if (r == int32_t(0x80000000u))
        {
            if (!counter)
                return 0;
            // A counter beyond a smaller nozzle starts again too.
            if (advance && ++*counter >= items)
                *counter = 0;
            return *counter;
        }
        return (int64_t(r) * items) >> 16;
    };
    const int64_t N1 = p.rank_1_items, N2 = p.rank_2_items;
    switch (p.index_rank)
    {
    case 1:
        return int16_t(rank(r1, p.rank_1_items, p.last_rank_1));
    case 2:
    {
        const int64_t i1 = rank(r1, p.rank_1_items, p.last_rank_1);
        return int16_t(i1 + rank(r2, p.rank_2_items, p.last_rank_2) * N1);
    }
    case 3:
    {
        const int64_t i1 = rank(r1, p.rank_1_items, p.last_rank_1);
        const int64_t i2 = rank(r2, p.rank_2_items, p.last_rank_2);
        return int16_t(i1 + N1 * (i2 + rank(r3, p.rank_3_items, p.last_rank_3) * N2));
    }
    default:
        return 0;
    }
}

// The undo save of the element's rectangle, into the channel or P's pixels.
void SaveForUndo(picture* P, const Rect& r, bool channel)
{
    canvas* drawing = glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
    const bool suspended = drawing && drawing->suspend_undo;
    if (channel)
        save_rt_for_undo(ChannelDatabase(), r, suspended, true);
    else
        save_rt_for_undo(P->pd.database(), r, suspended, false);
}

// The host's three row buffers as pixels; false when the host has none of
// width n and they cannot be grown.
bool HostBuffers(StructuredCloneParams& p, int32_t n)
{
    if (!p.buf || !p.buf_2 || !p.buf_3 || !p.buffer_width)
        return false;
    if (*p.buf && *p.buf_2 && *p.buf_3 && *p.buffer_width >= n)
        return true;
    Ptr a = image_hose_new_ptr(Size(n) * 4), b = image_hose_new_ptr(Size(n) * 4),
        c = image_hose_new_ptr(Size(n) * 4);
    if (!a || !b || !c)
    {
        for (Ptr x : {a, b, c})
            if (x)
                DisposePtr(x);
        return false;
    }
    for (void** old : {p.buf, p.buf_2, p.buf_3})
        if (*old)
            DisposePtr(static_cast<Ptr>(*old));
    *p.buf = a, *p.buf_2 = b, *p.buf_3 = c;
    *p.buffer_width = int16_t(n);
    return true;
}

bool PlaceUpright(picture* P, picture* N, Rect C, int32_t top, int32_t left, const Flags& f, Rect* out,
                  StructuredCloneParams& p)
{
    const int32_t bottom = top + p.item_height, right = left + p.item_width;
    if (bottom <= 0 || right <= 0 || top >= P->height || left >= P->width)
        return false;
    // Clip D and cut the cell by the same amounts.
    int32_t dt = top, dl = left, db = bottom, dr = right;
    int32_t ct = C.top, cl = C.left, cb = C.bottom, cr = C.right;
    if (dt < 0)
        ct -= dt, dt = 0;
    if (dl < 0)
        cl -= dl, dl = 0;
    if (db > P->height)
        cb -= db - P->height, db = P->height;
    if (dr > P->width)
        cr -= dr - P->width, dr = P->width;
    const int n = cr - cl, rows = cb - ct;
    if (!HostBuffers(p, p.item_width))
    {
        glbFunc.stop_alert(kAlertImageHoseMemory);
        return false;
    }
    uint32_t* buf = static_cast<uint32_t*>(*p.buf);
    uint32_t* buf_2 = static_cast<uint32_t*>(*p.buf_2);
    uint32_t* buf_3 = static_cast<uint32_t*>(*p.buf_3);
    const Rect D = {int16_t(dt), int16_t(dl), int16_t(db), int16_t(dr)};
    IPictureDatabase* nozzle = N->pd.database();
    IPictureDatabase* target = f.channel ? ChannelDatabase() : P->pd.database();
    if (!nozzle || !target)
        return false;
    SaveForUndo(P, D, f.channel);
    for (int l = 0; l < rows; ++l)
    {
        const int16_t v = int16_t(dt + l), s = int16_t(ct + l);
        nozzle->pb_get(s, int16_t(cl), int16_t(n), buf);
        if (f.channel)
        {
            GreyPixels(buf, n, f.grain);
            target->pb_get_mask(v, int16_t(dl), int16_t(n), buf_2, 3, false);
            ChannelCombine(buf_2, buf, n, f.opacity);
            ForSavedRuns(v, dl, n,
                         [&](int o, int c)
                         { target->pb_put_mask(v, int16_t(dl + o), int16_t(c), buf_2 + o, 3, false); });
            continue;
        }
        if (f.grain)
            TintPixels(buf, n);
        target->pb_get(v, int16_t(dl), int16_t(n), buf_2);
        // The mask values are the target row as read before mixing.
        std::copy(buf_2, buf_2 + n, buf_3);
        ElementCombine(P, buf_2, buf, buf_3, n, f.opacity);
        ForSavedRuns(v, dl, n,
                     [&](int o, int c) { target->pb_put(v, int16_t(dl + o), int16_t(c), buf_2 + o); });
    }
    *out = D;
    if (glbFunc.fdkTouchCanvas)
        glbFunc.fdkTouchCanvas();
    return true;
}

bool PlaceRotated(picture* P, picture* N, Rect C, int32_t x, int32_t y, uint32_t angle, int32_t size,
                  int16_t index, const Flags& f, Rect* out, StructuredCloneParams& p)
{
    if (N->mip && N->mip->HasLevelPicture())
        C = {0, 0, p.item_height, p.item_width};
    if (p.grid && size > 1)
    {
        const double s = size / 65536.0, ws = p.item_width * s, hs = p.item_height * s;
        x = ClampToInt32(std::trunc(std::floor(x / 65536.0 / ws + 0.5) * ws * 65536.0 + 0.5));
        y = ClampToInt32(std::trunc(std::floor(y / 65536.0 / hs + 0.5) * hs * 65536.0 + 0.5));
    }
    const int32_t sx = C.left * 65536 + ((p.item_width * 65536) >> 1) + 0x8000;
    const int32_t sy = C.top * 65536 + ((p.item_height * 65536) >> 1) + 0x8000;
    Rect B = g_afro.Prepare(C, x, y, sx, sy, size, int32_t(angle & 0xFFFF));
    if (B.bottom <= 0 || B.right <= 0 || B.top >= P->height || B.left >= P->width)
        return false;
    B.top = std::max<int16_t>(B.top, 0);
    B.left = std::max<int16_t>(B.left, 0);
    B.bottom = std::min<int16_t>(B.bottom, P->height);
    B.right = std::min<int16_t>(B.right, P->width);
    const int32_t need = int32_t(B.right) - B.left + 3;
    if ((!p.buffer_width || need > *p.buffer_width) && !HostBuffers(p, need))
    {
        glbFunc.stop_alert(kAlertImageHoseMemory);
        return false;
    }
    // Every buffer the walk needs is had before anything is saved or
    // written, so that a shortage places nothing at all.
    if (!Reserve(buf2, buf2_width, need) || !Reserve(buf3, buf3_width, need) ||
        (pBSR->masked_target && !Reserve(under_row, under_row_width, need)))
    {
        glbFunc.stop_alert(kAlertImageHoseMemory);
        return false;
    }
    SaveForUndo(P, B, f.channel);
    if (!g_afro.RotatePictureClip(P, N, C, x, y, sx, sy, size, int32_t(angle), f.channel, f.grain, f.opacity,
                                  index, p))
        return false;
    *out = B;
    if (glbFunc.fdkTouchCanvas)
        glbFunc.fdkTouchCanvas();
    return true;
}
} // namespace

void Affine::TransformPoint(int32_t h, int32_t v, int32_t& outH, int32_t& outV) const
{
    outH = ClampToInt32(double(FixMul(m11, h)) + tx + FixMul(m12, v));
    outV = ClampToInt32(double(FixMul(m21, h)) + ty + FixMul(m22, v));
}

Rect Afro::Prepare(const Rect& cell, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t size, int32_t turn)
{
    const int32_t s = std::max(size, 256);
    scale_h = scale_v = s;
    angle = turn;
    src_center_h = sx, src_center_v = sy;
    dst_center_h = x, dst_center_v = y;
    const double theta = (turn & 0xFFFF) / 65536.0 * 2.0 * std::numbers::pi;
    const int32_t S = int32_t(std::trunc(std::sin(theta) * 65536.0 + 0.5));
    const int32_t K = int32_t(std::trunc(std::cos(theta) * 65536.0 + 0.5));
    const int32_t inv = ClampToInt32(std::trunc(65536.0 / s * 65536.0));
    to_source.m11 = to_source.m22 = FixMul(K, inv);
    to_source.m12 = FixMul(-S, inv);
    to_source.m21 = FixMul(S, inv);
    to_source.tx =
        ClampToInt32(double(FixMul(-int64_t(x), to_source.m11)) + FixMul(to_source.m12, -int64_t(y)) + sx);
    to_source.ty =
        ClampToInt32(double(FixMul(-int64_t(x), to_source.m21)) + FixMul(-int64_t(y), to_source.m22) + sy);
    to_dest.m11 = to_dest.m22 = FixMul(K, s);
    to_dest.m12 = FixMul(S, s);
    to_dest.m21 = FixMul(-S, s);
    to_dest.tx =
        ClampToInt32(double(FixMul(to_dest.m11, -int64_t(sx))) + FixMul(to_dest.m12, -int64_t(sy)) + x);
    to_dest.ty =
        ClampToInt32(double(FixMul(-int64_t(sx), to_dest.m21)) + FixMul(-int64_t(sy), to_dest.m22) + y);
    SetDabcd(cell);
    auto px = [](int32_t z)
    { return int16_t(std::clamp<int64_t>((int64_t(z) + 0x8000) >> 16, -32768, 32767)); };
    return Rect{px(corners[0].v), px(corners[3].h), px(corners[2].v), px(corners[1].h)};
}

void Afro::SetDabcd(const Rect& cell)
{
    const double x0 =
        dst_center_h - std::trunc((double(src_center_h) - cell.left * 65536.0) * scale_h / 65536.0);
    const double y0 =
        dst_center_v - std::trunc((double(src_center_v) - cell.top * 65536.0) * scale_v / 65536.0);
    const double x1 = x0 + std::trunc((cell.right - cell.left) * 65536.0 * scale_h / 65536.0);
    const double y1 = y0 + std::trunc((cell.bottom - cell.top) * 65536.0 * scale_v / 65536.0);
    const int q = angle & 0xFFFF;
    struct Corner
    {
        double h, v;
    };
    Corner c[4];
    if (q > 0 && q <= 0x4000)
        c[0] = {x1, y0}, c[1] = {x1, y1}, c[2] = {x0, y1}, c[3] = {x0, y0};
    else if (q > 0x4000 && q <= 0x8000)
        c[0] = {x1, y1}, c[1] = {x0, y1}, c[2] = {x0, y0}, c[3] = {x1, y0};
    else if (q > 0x8000 && q <= 0xC000)
        c[0] = {x0, y1}, c[1] = {x0, y0}, c[2] = {x1, y0}, c[3] = {x1, y1};
    else
        c[0] = {x0, y0}, c[1] = {x1, y0}, c[2] = {x1, y1}, c[3] = {x0, y1};
    const double theta = q / 65536.0 * 2.0 * std::numbers::pi;
    const double ch = dst_center_h / 65536.0, cv = dst_center_v / 65536.0;
    for (int i = 0; i < 4; ++i)
    {
        // A positive angle turns the element counter-clockwise on screen.
        const double dh = c[i].h / 65536.0 - ch, dv = c[i].v / 65536.0 - cv;
        const double h = dh * std::cos(theta) + dv * std::sin(theta) + ch;
        const double v = -dh * std::sin(theta) + dv * std::cos(theta) + cv;
        corners[i].h = ClampToInt32(std::trunc(h * 65536.0 + 0.5));
        corners[i].v = ClampToInt32(std::trunc(v * 65536.0 + 0.5));
    }
}

bool Afro::RotatePictureClip(picture* P, picture* N, const Rect&, int32_t, int32_t, int32_t, int32_t,
                             int32_t size, int32_t, bool channel, bool grain, bool opacity, int16_t index,
                             StructuredCloneParams&)
{
    const bool pyramid = N->mip && N->mip->HasLevelPicture();
    const int32_t level =
        pyramid ? ClampToInt32(std::trunc(std::log2(65536.0 / std::max(size, 1)) * 65536.0 + 0.5)) : 0;
    auto sample = [&](int64_t u, int64_t v) -> uint32_t
    {
        const int32_t U = int32_t(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX));
        const int32_t V = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
        if (pyramid)
            return N->mip->MipSample(U, V, level, index);
        return glbFunc.pb_get_tmap_alpha ? glbFunc.pb_get_tmap_alpha(N, U, V) : 0;
    };
    auto px = [](int64_t z) { return int32_t((z + 0x8000) >> 16); };
    const FixedPoint16 T = corners[0], R = corners[1], B = corners[2], L = corners[3];
    const int32_t yT = px(T.v), yR = px(R.v), yB = px(B.v), yL = px(L.v);
    auto slope = [](int32_t a, int32_t b, int32_t rows)
    { return rows == 0 ? 0 : int32_t((int64_t(b) - a) / rows); };
    const int32_t TL = slope(T.h, L.h, yL - yT), TR = slope(T.h, R.h, yR - yT);
    const int32_t LB = slope(L.h, B.h, yB - yL), RB = slope(R.h, B.h, yB - yR);
    const int64_t yc = (int64_t(T.v) & ~int64_t(0xFFFF)) | 0x8000;
    const int32_t f = 0x8000 - (T.v & 0xFFFF);
    int64_t xl = T.h + int64_t(std::trunc(TL / 65536.0 * f));
    int64_t xr = T.h + int64_t(std::trunc(TR / 65536.0 * f));
    int32_t cl = px(xl);
    const Affine& M = to_source;
    int64_t u = int64_t(FixMul(M.m12, yc)) + M.tx + FixMul(M.m11, xl);
    int64_t v = int64_t(FixMul(M.m22, yc)) + M.ty + FixMul(M.m21, xl);
    // The row buffer holds at most one row of P.
    const int32_t length = std::clamp(px(R.h) - px(L.h) + 3, 1, int32_t(P->width) + 3);
    std::vector<uint32_t> row;
    try
    {
        row.resize(size_t(length));
    }
    catch (const std::bad_alloc&)
    {
        glbFunc.stop_alert(kAlertImageHoseMemory);
        return false;
    }
    int32_t leftSlope = TL, rightSlope = TR;
    auto walk = [&](int32_t from, int32_t to)
    {
        for (int32_t j = from; j < to; ++j)
        {
            if (j == yR)
                xr = R.h, rightSlope = RB;
            const int32_t cr = px(xr), n = cr - cl;
            if (n >= 0 && j >= 0 && j < P->height)
            {
                // Only the pixels inside P are sampled: a pixel's sample
                // does not depend on its neighbours.
                const int32_t i0 = std::max(0, -cl), i1 = std::min(n, int32_t(P->width) - 1 - cl);
                const int32_t count = std::min(i1 - i0 + 1, length);
                if (count > 0)
                {
                    int64_t su = u + int64_t(i0) * M.m11, sv = v + int64_t(i0) * M.m21;
                    for (int32_t i = 0; i < count; ++i, su += M.m11, sv += M.m21)
                        row[size_t(i)] = sample(su, sv);
                    output_image_hose_span(P, row.data(), int16_t(cl + i0), int16_t(j), int16_t(count),
                                           channel, grain, opacity);
                }
            }
            u += M.m12, v += M.m22;
            xr += rightSlope;
            xl += leftSlope;
            const int32_t next = px(xl);
            u += int64_t(M.m11) * (next - cl);
            v += int64_t(M.m21) * (next - cl);
            cl = next;
        }
    };
    walk(yT, yL);
    xl = L.h;
    {
        const int32_t next = px(xl);
        u += int64_t(M.m11) * (next - cl);
        v += int64_t(M.m21) * (next - cl);
        cl = next;
    }
    leftSlope = LB;
    walk(yL, yB);
    return true;
}

bool output_image_hose_span(picture* P, const uint32_t* values, int16_t h, int16_t v, int16_t count,
                            bool channel, bool grain, bool opacity)
{
    if (!P || v < 0 || v >= P->height)
        return true;
    int32_t H = h, n = count;
    if (H < 0)
        values -= H, n += H, H = 0;
    if (H + n > P->width)
        n = P->width - H;
    if (n <= 0)
        return true;
    if (!Reserve(buf2, buf2_width, n) || !Reserve(buf3, buf3_width, n))
    {
        glbFunc.stop_alert(kAlertImageHoseMemory);
        return false;
    }
    std::copy(values, values + n, buf3);
    if (channel)
    {
        // The element's grey goes into the channel, as upright elements do.
        IPictureDatabase* d = ChannelDatabase();
        if (!d)
            return true;
        GreyPixels(buf3, n, grain);
        d->pb_get_mask(v, int16_t(H), int16_t(n), buf2, 3, false);
        ChannelCombine(buf2, buf3, n, opacity);
        ForSavedRuns(v, H, n,
                     [&](int o, int c)
                     { d->pb_put_mask(v, int16_t(H + o), int16_t(c), buf2 + o, 3, false); });
        return true;
    }
    IPictureDatabase* d = P->pd.database();
    if (!d)
        return true;
    if (grain)
        TintPixels(buf3, n);
    d->pb_get(v, int16_t(H), int16_t(n), buf2);
    // The mask values under a layer: the document canvas under it.
    const uint32_t* M = buf2;
    if (pBSR->masked_target && glbFunc.fdkGetPictureRow)
    {
        if (!Reserve(under_row, under_row_width, n))
        {
            glbFunc.stop_alert(kAlertImageHoseMemory);
            return false;
        }
        glbFunc.fdkGetPictureRow(P, 5, v, int16_t(H), int16_t(n), under_row);
        M = under_row;
    }
    // The element's pixels are mixed from a copy: the destination row is
    // read into buf2 and the tinted values sit in buf3.
    ElementCombine(P, buf2, buf3, M, n, opacity);
    ForSavedRuns(v, H, n, [&](int o, int c) { d->pb_put(v, int16_t(H + o), int16_t(c), buf2 + o); });
    return true;
}

void save_rt_for_undo(IPictureDatabase* database, const Rect& r, bool suspended, bool wide)
{
    gUnsaved.clear();
    if (!database || r.bottom <= r.top || r.right <= r.left || r.top < 0 || r.left < 0)
        return;
    const int W = wide ? kChannelTile : kPixelTile;
    const bool save = glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo && !suspended;
    for (int row = r.top / kPixelTile; row <= (r.bottom - 1) / kPixelTile; ++row)
        for (int column = r.left / W; column <= (r.right - 1) / W; ++column)
        {
            if (!image_hose_undo_tile || !image_hose_undo_tile(database, int16_t(column), int16_t(row)))
            {
                // Not saved: left unpainted, as the standard stores leave
                // a tile they cannot have.
                gUnsaved.push_back(Rect{int16_t(row * kPixelTile), int16_t(column * W),
                                        int16_t(std::min(32767, (row + 1) * kPixelTile)),
                                        int16_t(std::min(32767, (column + 1) * W))});
                continue;
            }
            if (glbFunc.touch_tile)
                glbFunc.touch_tile(database, int16_t(column), int16_t(row), save, nullptr);
        }
}

bool structured_clone_store(picture* P, int32_t* xy, int32_t r1, int32_t r2, int32_t r3, uint32_t angle,
                            int32_t size, Rect* out, bool advance, StructuredCloneParams* params)
{
    if (!params || !params->source || !P || !xy || !out)
        return false;
    StructuredCloneParams& p = *params;
    picture* N = static_cast<picture*>(p.source);
    gUnsaved.clear();
    const int32_t x = xy[0], y = xy[1];
    const BrushDefinition& V = *glbTavrin.bdef;
    const BrushStateRec& S = *pBSR;
    Flags f;
    f.channel = SelectedChannel() != nullptr;
    f.opacity = !(V.opacity_animator == 1 && S.opacity_u16 == 0xFFFF && !(V.opacity_jitter > 0));
    if (f.opacity)
        IRIP::SetFloatCombineOpacity(S.opacity_u16);
    f.grain = !(V.grain_animator == 1 && S.grain_u16 == 0xFFFF && !(V.grain_jitter > 0));
    const int16_t index = ElementIndex(r1, r2, r3, advance, p);

    const int32_t hh = p.item_height / 2, hw = p.item_width / 2;
    int32_t top = int32_t((int64_t(y) + 0x8000) >> 16) - hh;
    int32_t left = int32_t((int64_t(x) + 0x8000) >> 16) - hw;
    if (p.grid && p.item_height > 0 && p.item_width > 0)
    {
        top = p.item_height * ((top + hh) / p.item_height);
        left = p.item_width * ((left + hw) / p.item_width);
    }
    // The element's cell; a nozzle without cells has no element at all.
    const int32_t cellRow = p.cols > 0 ? index / p.cols : -1, cellColumn = p.cols > 0 ? index % p.cols : -1;
    const int32_t ct = cellRow * p.item_height, cl = cellColumn * p.item_width;
    if (p.cols <= 0 || p.item_height <= 0 || p.item_width <= 0 || ct < 0 || cl < 0 ||
        ct + p.item_height > N->height || cl + p.item_width > N->width)
    {
        glbFunc.stop_alert(kAlertElementOutsideNozzle);
        return false;
    }
    const Rect C = {int16_t(ct), int16_t(cl), int16_t(ct + p.item_height), int16_t(cl + p.item_width)};
    if ((angle & 0xFFFF) == 0 && size == 0x10000)
        return PlaceUpright(P, N, C, top, left, f, out, p);
    return PlaceRotated(P, N, C, x, y, angle, size, index, f, out, p);
}
