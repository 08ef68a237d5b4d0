#include "StandardStores.h"

#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "BrushState.h"
#include "CoverProcs.h"
#include "PenSpans.h"
#include "Pens.h"
#include "StandardStores_p.h"
#include "StoreContexts.h"
#include "StrokeDriver.h"

#include "Platform/Events/Ticks.h"
#include "Platform/FixMath/FixMath.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Picture/Picture.h"
#include "Source/Undo/UndoOperations.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "Utility/FixedMath.h"
#include "Utility/Random.h"

#include <omp.h>

#include <algorithm>

int32_t z_average = 0;
int32_t last_clone_jitter_time = 0;

namespace
{
void GrainOffsets()
{
    const BrushDefinition& v = *glbTavrin.bdef;
    if (v.behavior_flags & 4) // "RandomGrainLookup"
    {
        *glbTavrin.grain_x_offset = int16_t((int32_t(*glbTavrin.sGrainCols) * FixRand()) >> 16);
        *glbTavrin.grain_y_offset = int16_t((int32_t(*glbTavrin.sGrainRows) * FixRand()) >> 16);
    }
    else
    {
        *glbTavrin.grain_x_offset = *glbTavrin.sGrainColOrg;
        *glbTavrin.grain_y_offset = *glbTavrin.sGrainRowOrg;
    }
}

// A dab's clone and grain offsets, as update_clone_offsets (without jitter)
// and update_grain_offsets set them: without jitter the clone offsets change
// only while a clone point is awaited, so most dabs make no call.
void DabOffsets(Point a)
{
    if (*glbTavrin.clone_awaiting)
        update_clone_offsets(a, false);
    GrainOffsets();
}

canvas* DrawingCanvas()
{
    return glbTavrin.main_drawing_buffer ? *glbTavrin.main_drawing_buffer : nullptr;
}

IPictureDatabase* SavedOf(picture_database undo_stack_entry::*handle)
{
    canvas* document = DrawingCanvas();
    if (!document || !BrushUndoOn())
        return nullptr;
    undo_stack_entry* entry = glbFunc.get_latest_undo(document);
    return entry ? (entry->*handle).database() : nullptr;
}

// The undo touch; false when it failed and the tile must be left alone.
bool Touch(IPictureDatabase* d, const tileinfo* t, bool undo, IPictureDatabase* saved)
{
    // touch_tile returns nothing through this table: a failed save shows as
    // the host's undo error count, which the tile procedures cannot see, so
    // every touched tile is painted.
    glbFunc.touch_tile(d, t->col, t->row, undo, saved);
    return true;
}

// The undo touch of a tile the caller holds pinned (the pin keeps it in its
// cell). The repeats, most of a stroke's touches, need no host call: with
// undo off a tile already in its cell is loaded for writing as load_tile
// does it (caches stale, use stamped, marked changed) without the tile-load
// section; with undo on a tile already saved costs the saved cell's flag
// test, and is marked changed too. Else the host's touch.
bool TouchPinned(IPictureDatabase* d, ITile* pinned, const tileinfo* t, bool undo, IPictureDatabase* saved)
{
    const int column = t->col, row = t->row;
    if (pinned && d->controls && column >= 0 && row >= 0 && column < d->tilesAcross && row < d->tilesDown)
    {
        ITileControl* slot = d->GetSlot(column, row);
        const bool saveDone =
            !undo || (saved && saved->valid && saved->controls && column < saved->tilesAcross &&
                      row < saved->tilesDown && saved->GetSlot(column, row)->HasFlags(kSlotUndoTouched));
        if (saveDone && slot->tile.load(std::memory_order_acquire) == pinned)
        {
            slot->MarkCachesStale();
            pinned->Touch();
            slot->DirtyTile(pinned);
            return true;
        }
    }
    return Touch(d, t, undo, saved);
}

// The pen rectangle's common start of a store; false when the dab misses
// the picture. The picture's size is given back for the store's own clip.
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R, int16_t& height, int16_t& width)
{
    // get_pen_rect in place: this runs once a dab.
    R.top = int16_t(a.v - p->hot_v);
    R.left = int16_t(a.h - p->hot_h);
    R.bottom = int16_t(R.top + p->height);
    R.right = int16_t(R.left + p->width);
    height = 0;
    width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    // Bottom and right are compared with "below 0": a pen ending at row 0
    // is left to the tile procedure.
    return !(R.top >= height || R.bottom < 0 || R.left >= width || R.right < 0);
}
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R)
{
    int16_t height, width;
    return StoreStart(p, a, P, R, height, width);
}

contextinfo Request(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p)
{
    contextinfo request{};
    request.picture = P;
    request.type = type;
    request.rect = &R;
    request.state = S;
    request.pen = p;
    return request;
}

void Walk(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p, TileWalkProc proc)
{
    contextinfo request = Request(P, type, R, S, p);
    for_all_tiles_touching_rect(&request, proc);
}

void CallTileProc(BETileProc proc, contextinfo* request, tileinfo* t)
{
    if (!proc)
        return;
    Point corner;
    corner.v = int16_t(request->rect->top - t->org_v);
    corner.h = int16_t(request->rect->left - t->org_h);
    proc(static_cast<pen_header*>(request->pen), corner, t, request->picture, request->state);
}

// The tile and picture clip of a tile visit, tile pixels.
Rect ClipOf(const tileinfo* t, picture* P, int16_t tileWidth)
{
    int16_t height = 0, width = 0;
    glbFunc.fdkGetPictureSize(P, &height, &width);
    Rect clip;
    clip.top = 0;
    clip.left = 0;
    clip.bottom = int16_t(std::min<int>(240, height - t->org_v));
    clip.right = int16_t(std::min<int>(tileWidth, width - t->org_h));
    return clip;
}

bool Overlaps(const pen_header* p, Point c, const tileinfo* t)
{
    return !(c.h >= t->width || c.h + p->width <= 0 || c.v >= t->height || c.v + p->height <= 0);
}

// The selection row of a span: fetched from the canvas under a layer while
// the target is masked, else the given row.
const uint32_t* SelectionRow(const BrushStateRec* S, int tileRow, int16_t org_v, int16_t org_h, int16_t count,
                             const uint32_t* fallback)
{
    if (!S->masked_target)
        return fallback;
    uint32_t* buffer = frisket_tile_row[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
    glbFunc.fdkGetPictureRow(*glbTavrin.main_drawing_picture, 5, int16_t(tileRow + org_v), org_h, count,
                             buffer);
    return buffer;
}

template <bool Grain> regtilecontext* RegArray()
{
    return Grain ? graintilecontext_array : regtilecontext_array;
}

template <bool Grain> void* RegGetData(void* data)
{
    regtilecontext* own = &RegArray<Grain>()[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
    *own = *static_cast<regtilecontext*>(data);
    return own;
}

void RegRow(int16_t r, void* context)
{
    regtilecontext* C = static_cast<regtilecontext*>(context);
    int t = r + C->pen_v;
    C->row = C->tile->Row(t);
    if (C->type == 4 && C->depth_tile)
        C->depth_row = C->depth_tile->Row(t);
    C->frisket_row = SelectionRow(C->state, t, C->org_v, C->org_h, 240, C->row);
}

template <bool Grain> void RegSpan(const uint8_t* coverage, int16_t n, int16_t k, int16_t r, void* context)
{
    regtilecontext* C = static_cast<regtilecontext*>(context);
    int x = k + C->pen_h;
    VectorBrushMessage m;
    m.mode = uint16_t(C->mode | (Grain ? 0x8000 : 0));
    m.count = n;
    m.dest = C->row + x;
    m.coverage = coverage;
    m.frisket = C->frisket_row + x;
    m.h = int16_t(x + C->org_h);
    m.v = int16_t(r + C->pen_v + C->org_v);
    m.grain = Grain ? brush_get_grain(m.h, m.v, n) : nullptr;
    m.clone = nullptr;
    m.depth = nullptr;
    m.aux = Grain && C->depth_row ? C->depth_row : nullptr;
    // The same columns a few rows down, asked for now: a dab's rows are short
    // pieces of a tile's rows that the hardware prefetcher follows badly, and
    // the procedures read every pixel before writing it.
    const int ahead = r + C->pen_v + kSpanRowsAhead;
    if (ahead < 240)
    {
        const uint32_t* next = C->tile->Row(ahead) + x;
        for (int i = 0; i < n; i += 16)
            __builtin_prefetch(next + i, 1, 3);
        __builtin_prefetch(next + n - 1, 1, 3);
    }
    if (C->type == 0)
    {
        // The grain procedures read a byte for every pixel.
        if (vectorproc && (!Grain || m.grain))
            vectorproc(&m, C->state);
    }
    else if (C->type == 4)
    {
        m.depth = C->depth_row ? C->depth_row + x : nullptr;
        if (impastovectorproc && m.depth)
            impastovectorproc(&m, C->state);
    }
}

// The rows form of the installed procedure: looked up again only when
// another procedure is installed (the look-up compares it with every
// procedure that has one, on each dab otherwise).
BEVectorRowsProc InstalledRowsForm(BEVectorProc proc)
{
    thread_local BEVectorProc looked = nullptr;
    thread_local BEVectorRowsProc form = nullptr;
    if (proc != looked)
    {
        form = VectorRowsFormOf(proc);
        looked = proc;
    }
    return form;
}

// The rows of a serial pixel visit without grain: what RegRow and RegSpan
// do for each row, with the selection row the destination row itself; all
// rows in one call where the procedure has a rows form.
void PlainRows(pen_header* p, const PenSpanClip& g, const regtilecontext& C)
{
    const BEVectorProc proc = vectorproc;
    const int n = g.relative.right - g.relative.left;
    const int rows = g.relative.bottom - g.relative.top;
    if (!proc || n <= 0 || rows <= 0)
        return;
    const int x = g.relative.left + C.pen_h, t = g.relative.top + C.pen_v;
    uint32_t* line = C.tile->Row(t) + x;
    VectorBrushMessage m;
    m.mode = uint16_t(C.mode);
    m.count = int16_t(n);
    m.dest = line;
    m.coverage = PenMask(p) + g.relative.top * p->width + g.relative.left;
    m.frisket = line;
    m.h = int16_t(x + C.org_h);
    m.v = int16_t(t + C.org_v);
    m.grain = nullptr;
    m.clone = nullptr;
    m.depth = nullptr;
    m.aux = nullptr;
    const VectorRows shape{rows, kTileSide, p->width, kTileSide - t};
    if (BEVectorRowsProc rowsForm = InstalledRowsForm(proc))
        rowsForm(&m, shape, C.state);
    else
        VectorRowsEach(proc, &m, shape, C.state);
}

// The rows of a serial pixel visit with grain: what RegRow and RegSpan<true>
// do for each row, each row with its grain run (a row without one is
// passed over: the grain procedures read a byte for every pixel).
void GrainRowsInPlace(pen_header* p, const PenSpanClip& g, const regtilecontext& C)
{
    const BEVectorProc proc = vectorproc;
    const int n = g.relative.right - g.relative.left;
    if (!proc || n <= 0)
        return;
    const int x = g.relative.left + C.pen_h;
    const uint8_t* coverage = PenMask(p) + g.relative.top * p->width + g.relative.left;
    for (int r = g.relative.top; r < g.relative.bottom; ++r, coverage += p->width)
    {
        const int t = r + C.pen_v;
        uint32_t* row = C.tile->Row(t);
        VectorBrushMessage m{};
        m.mode = uint16_t(C.mode | 0x8000);
        m.count = int16_t(n);
        m.dest = row + x;
        m.coverage = coverage;
        m.frisket = row + x;
        m.h = int16_t(x + C.org_h);
        m.v = int16_t(t + C.org_v);
        m.grain = brush_get_grain(m.h, m.v, int16_t(n));
        if (t + kSpanRowsAhead < kTileSide)
        {
            const uint32_t* next = C.tile->Row(t + kSpanRowsAhead) + x;
            for (int i = 0; i < n; i += 16)
                __builtin_prefetch(next + i, 1, 3);
            __builtin_prefetch(next + n - 1, 1, 3);
        }
        if (m.grain)
            proc(&m, C.state);
    }
}

template <bool Grain> void RegTile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    if (!T->tile[0] || !Overlaps(p, c, T))
        return;
    picture* P = static_cast<picture*>(target);
    Rect clip = ClipOf(T, P, 240);
    regtilecontext shared{};
    shared.tile = T->tile[0];
    shared.depth_tile = T->type == 4 ? T->tile[2] : nullptr;
    shared.mode = S->mask_mode;
    shared.type = T->type;
    shared.pen_v = c.v;
    shared.pen_h = c.h;
    shared.org_h = T->org_h;
    shared.org_v = T->org_v;
    shared.state = S;
    Point anchor;
    anchor.v = int16_t(c.v + p->hot_v);
    anchor.h = int16_t(c.h + p->hot_h);
    // The common visit (pixels, no canvas selection under a layer, rows
    // not shared) walks its rows here: no per-row calls through the span
    // walk, no per-thread record.
    const PenSpanClip g = ClipPenSpans(p, anchor, &clip);
    if (T->type == 0 && !S->masked_target && !PenSpansShareRows(g))
    {
        if constexpr (Grain)
            GrainRowsInPlace(p, g, shared);
        else
            PlainRows(p, g, shared);
        return;
    }
    for_all_pen_spans(p, anchor, &clip, &shared, nullptr, RegRow, RegSpan<Grain>, RegGetData<Grain>);
}

template <bool Grain> void* MaskGetData(void* data)
{
    regmasktilecontext* array = Grain ? grainmasktilecontext_array : regmasktilecontext_array;
    regmasktilecontext* own = &array[std::min(omp_get_thread_num(), g_max_num_threads - 1)];
    *own = *static_cast<regmasktilecontext*>(data);
    return own;
}

void MaskRow(int16_t r, void* context)
{
    regmasktilecontext* C = static_cast<regmasktilecontext*>(context);
    int t = r + C->pen_v;
    C->row = reinterpret_cast<uint8_t*>(C->tile->Row(t));
    C->frisket_row =
        SelectionRow(C->state, t, C->org_v, C->org_h, 960, reinterpret_cast<const uint32_t*>(C->row));
}

template <bool Grain> void MaskSpan(const uint8_t* coverage, int16_t n, int16_t k, int16_t r, void* context)
{
    regmasktilecontext* C = static_cast<regmasktilecontext*>(context);
    const BrushStateRec* S = C->state;
    int x = k + C->pen_h;
    VectorBrushMessage m{};
    m.mode = uint16_t(C->mode | (Grain ? 0x8000 : 0));
    m.count = n;
    m.dest = C->row + x * S->mask_step + S->mask_offset;
    m.coverage = coverage;
    m.frisket = C->frisket_row + x;
    m.h = int16_t(x + C->org_h);
    m.v = int16_t(r + C->pen_v + C->org_v);
    m.grain = Grain ? brush_get_grain(m.h, m.v, n) : nullptr;
    if (Grain && !m.grain)
        return; // the grain procedures read a byte for every pixel
    if (vectorproc)
        vectorproc(&m, C->state);
}

// The rows of a serial mask visit: what MaskRow and MaskSpan do for each
// row, the selection row the tile row itself; with grain each row with its
// grain run (a row without one passed over).
void MaskRowsInPlace(pen_header* p, const PenSpanClip& g, const regmasktilecontext& C, bool grain)
{
    const BEVectorProc proc = vectorproc;
    const BrushStateRec* S = C.state;
    const int n = g.relative.right - g.relative.left;
    if (!proc || n <= 0)
        return;
    const int x = g.relative.left + C.pen_h;
    const uint8_t* coverage = PenMask(p) + g.relative.top * p->width + g.relative.left;
    // The message of tile row t, its coverage from cov.
    auto message = [&](int t, const uint8_t* cov)
    {
        uint8_t* row = reinterpret_cast<uint8_t*>(C.tile->Row(t));
        VectorBrushMessage m{};
        m.mode = uint16_t(C.mode | (grain ? 0x8000 : 0));
        m.count = int16_t(n);
        m.dest = row + x * S->mask_step + S->mask_offset;
        m.coverage = cov;
        m.frisket = reinterpret_cast<const uint32_t*>(row) + x;
        m.h = int16_t(x + C.org_h);
        m.v = int16_t(t + C.org_v);
        m.grain = grain ? brush_get_grain(m.h, m.v, int16_t(n)) : nullptr;
        return m;
    };
    BEVectorRowsProc rowsForm = grain ? nullptr : InstalledRowsForm(proc);
    if (rowsForm)
    {
        // All rows in one call; a tile row is kTileSide 32-bit words in
        // both layouts (pixels, and channels of 960 bytes).
        const int t = g.relative.top + C.pen_v;
        VectorBrushMessage m = message(t, coverage);
        rowsForm(&m, VectorRows{g.relative.bottom - g.relative.top, kTileSide, p->width, kTileSide - t},
                 C.state);
        return;
    }
    for (int r = g.relative.top; r < g.relative.bottom; ++r, coverage += p->width)
    {
        VectorBrushMessage m = message(r + C.pen_v, coverage);
        if (!grain || m.grain)
            proc(&m, C.state);
    }
}

template <bool Grain> void MaskTile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    if (!T->tile[0] || !Overlaps(p, c, T))
        return;
    picture* P = static_cast<picture*>(target);
    Rect clip = ClipOf(T, P, T->width);
    if (T->width == 960)
    {
        // A channel is as wide as its picture in values, not in cells.
        clip.bottom = T->height;
        clip.right = T->width;
    }
    regmasktilecontext shared{};
    shared.tile = T->tile[0];
    shared.mode = S->mask_mode;
    shared.pen_v = c.v;
    shared.pen_h = c.h;
    shared.org_h = T->org_h;
    shared.org_v = T->org_v;
    shared.state = S;
    Point anchor;
    anchor.v = int16_t(c.v + p->hot_v);
    anchor.h = int16_t(c.h + p->hot_h);
    const PenSpanClip g = ClipPenSpans(p, anchor, &clip);
    if (!S->masked_target && !PenSpansShareRows(g))
    {
        MaskRowsInPlace(p, g, shared, Grain);
        return;
    }
    for_all_pen_spans(p, anchor, &clip, &shared, nullptr, MaskRow, MaskSpan<Grain>, MaskGetData<Grain>);
}
} // namespace

namespace StoreSteps
{
LentTiles::~LentTiles()
{
    // The slots go back empty before the held tiles are let go.
    for (int i = 0; i < 4; ++i)
        if (own[i])
            visit->tile[i] = nullptr;
}
ITile* LentTiles::Get(int slot, IPictureDatabase* database)
{
    if (!visit->tile[slot] && database)
    {
        own[slot] = database->load_held_tile(visit->col, visit->row, false, false);
        visit->tile[slot] = own[slot];
    }
    return visit->tile[slot];
}
IPictureDatabase* SavedOf(picture_database undo_stack_entry::*handle)
{
    return ::SavedOf(handle);
}
bool Touch(IPictureDatabase* d, const tileinfo* t, bool undo, IPictureDatabase* saved)
{
    return ::Touch(d, t, undo, saved);
}
bool TouchPinned(IPictureDatabase* d, ITile* pinned, const tileinfo* t, bool undo, IPictureDatabase* saved)
{
    return ::TouchPinned(d, pinned, t, undo, saved);
}
void DabOffsets(Point a)
{
    ::DabOffsets(a);
}
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R)
{
    return ::StoreStart(p, a, P, R);
}
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R, int16_t& height, int16_t& width)
{
    return ::StoreStart(p, a, P, R, height, width);
}
contextinfo Request(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p)
{
    return ::Request(P, type, R, S, p);
}

void Walk(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p, TileWalkProc proc)
{
    ::Walk(P, type, R, S, p, proc);
}
void CallTileProc(BETileProc proc, contextinfo* request, tileinfo* t)
{
    ::CallTileProc(proc, request, t);
}
Rect ClipOf(const tileinfo* t, picture* P, int16_t tileWidth)
{
    return ::ClipOf(t, P, tileWidth);
}
bool Overlaps(const pen_header* p, Point corner, const tileinfo* t)
{
    return ::Overlaps(p, corner, t);
}
const uint32_t* SelectionRow(const BrushStateRec* S, int tileRow, int16_t org_v, int16_t org_h, int16_t count,
                             const uint32_t* fallback)
{
    return ::SelectionRow(S, tileRow, org_v, org_h, count, fallback);
}
} // namespace StoreSteps

void regular_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    RegTile<false>(p, c, T, target, S);
}
void grain_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    RegTile<true>(p, c, T, target, S);
}
void regular_mask_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    MaskTile<false>(p, c, T, target, S);
}
void grain_mask_tile(pen_header* p, Point c, tileinfo* T, void* target, BrushStateRec* S)
{
    MaskTile<true>(p, c, T, target, S);
}

// The visit's pixel tile held for the touch and the tile procedure: the
// walker's pin when it found the tile (no second pin), else a tile loaded
// here and pinned until the visit ends.
class VisitTile
{
public:
    VisitTile(IPictureDatabase* d, tileinfo* t) : tile(t->tile[0])
    {
        if (tile || !d)
            return;
        tile = d->load_held_tile(t->col, t->row, false, false, false).release();
        own = tile != nullptr;
    }
    ~VisitTile()
    {
        if (own)
            tile->Unpin();
    }
    VisitTile(const VisitTile&) = delete;
    VisitTile& operator=(const VisitTile&) = delete;
    ITile* get() const { return tile; }

private:
    ITile* tile;
    bool own = false;
};

// The undo touch's arguments, with undo asked about once; pinned is the
// visit's tile of d, held by the caller.
static bool TouchForPainting(IPictureDatabase* d, ITile* pinned, const tileinfo* t,
                      picture_database undo_stack_entry::*handle)
{
    const bool undo = BrushUndoOn();
    IPictureDatabase* saved = nullptr;
    if (undo)
        if (canvas* document = DrawingCanvas())
            if (undo_stack_entry* entry = glbFunc.get_latest_undo(document))
                saved = (entry->*handle).database();
    return TouchPinned(d, pinned, t, undo, saved);
}

namespace
{
// The whole pen as the clip of a dab that lies inside its tile and picture.
PenSpanClip WholePen(const pen_header* p, const Rect& R)
{
    PenSpanClip g;
    g.clipped = R;
    g.relative = Rect{0, 0, p->height, p->width};
    g.penTopLeft.v = R.top;
    g.penTopLeft.h = R.left;
    return g;
}

// Whether the rows of a whole pen would be shared among threads: the area
// first, so that a small dab never asks about the team.
bool SharesRows(const pen_header* p)
{
    return int32_t(p->height) * p->width >= gParallelSpanPixels && PenSpansRunParallel();
}

// A dab wholly inside the picture and one resident tile, with the plain or
// grain pixel visit installed: one pin, the undo touch, the pen's rows straight
// into the tile's rows (no tile walk, no clip of the pen, no span walk).
// False, nothing done, for any other dab: the walk paints it.
bool OneTilePixelDab(pen_header* p, picture* P, Rect& R, int16_t height, int16_t width, BrushStateRec* S)
{
    const bool grain = tileproc == grain_tile;
    if ((tileproc != regular_tile && !grain) || !vectorproc || S->masked_target || R.bottom > height ||
        R.right > width)
        return false;
    contextinfo request = Request(P, 0, R, S, p);
    tileinfo t;
    if (!pin_single_tile(&request, &t))
        return false;
    if (TouchForPainting(t.database[0], t.tile[0], &t, &undo_stack_entry::pd))
    {
        if (SharesRows(p))
            CallTileProc(tileproc, &request, &t);
        else
        {
            regtilecontext C{};
            C.tile = t.tile[0];
            C.mode = S->mask_mode;
            C.type = 0;
            C.pen_v = int16_t(R.top - t.org_v);
            C.pen_h = int16_t(R.left - t.org_h);
            C.org_h = t.org_h;
            C.org_v = t.org_v;
            C.state = S;
            if (grain)
                GrainRowsInPlace(p, WholePen(p, R), C);
            else
                PlainRows(p, WholePen(p, R), C);
        }
    }
    unpin_single_tile(&t);
    return true;
}

// The same for the plain and grain mask visits.
bool OneTileMaskDab(pen_header* p, picture* P, Rect& R, int16_t height, int16_t width, BrushStateRec* S)
{
    const bool grain = tileproc == grain_mask_tile;
    if ((tileproc != regular_mask_tile && !grain) || !vectorproc || S->masked_target || R.bottom > height ||
        R.right > width)
        return false;
    contextinfo request = Request(P, 2, R, S, p);
    tileinfo t;
    if (!pin_single_tile(&request, &t))
        return false;
    const bool undo = glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo;
    if (TouchPinned(t.database[0], t.tile[0], &t, undo, nullptr))
    {
        if (SharesRows(p))
            CallTileProc(tileproc, &request, &t);
        else
        {
            regmasktilecontext C{};
            C.tile = t.tile[0];
            C.mode = S->mask_mode;
            C.pen_v = int16_t(R.top - t.org_v);
            C.pen_h = int16_t(R.left - t.org_h);
            C.org_h = t.org_h;
            C.org_v = t.org_v;
            C.state = S;
            MaskRowsInPlace(p, WholePen(p, R), C, grain);
        }
    }
    unpin_single_tile(&t);
    return true;
}
} // namespace

void pen_store_tile_proc(contextinfo* request, tileinfo* t)
{
    IPictureDatabase* d = t->database[0];
    if (!d)
        return;
    VisitTile tile(d, t);
    if (!tile.get())
        return;
    // A tile loaded here is lent to the tile procedure and taken back, so
    // that the walker unpins only what it pinned.
    const bool lent = t->tile[0] == nullptr;
    t->tile[0] = tile.get();
    if (TouchForPainting(d, tile.get(), t, &undo_stack_entry::pd))
        CallTileProc(tileproc, request, t);
    if (lent)
        t->tile[0] = nullptr;
}

void pen_depth_store_tile_proc(contextinfo* request, tileinfo* t)
{
    if (!t->database[0] || !t->database[2])
        return;
    VisitTile tile(t->database[0], t);
    if (!tile.get())
        return;
    if (TouchForPainting(t->database[2], t->tile[2], t, &undo_stack_entry::dd) && t->tile[2])
        CallTileProc(impastotileproc, request, t);
}

void pen_mask_store_tile_proc(contextinfo* request, tileinfo* t)
{
    if (!t->database[0])
        return;
    bool undo = glbTavrin.main_drawing_undo && *glbTavrin.main_drawing_undo;
    // The walk's tile is pinned by the walk.
    if (!t->tile[0])
    {
        Touch(t->database[0], t, undo, nullptr);
        return;
    }
    if (TouchPinned(t->database[0], t->tile[0], t, undo, nullptr))
        CallTileProc(tileproc, request, t);
}

void pen_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    DabOffsets(a);
    picture* P = static_cast<picture*>(target);
    Rect R;
    int16_t height, width;
    if (!p || !StoreStart(p, a, P, R, height, width))
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    if (OneTilePixelDab(p, P, R, height, width, S))
        return;
    Walk(P, 0, R, S, p, pen_store_tile_proc);
}

void pen_depth_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    update_clone_offsets(a, false);
    update_grain_offsets();
    picture* P = static_cast<picture*>(target);
    Rect R;
    if (!p || !StoreStart(p, a, P, R))
        return;
    glbFunc.fdkTouchCanvas();
    // A 16.16 radius: the product in single precision, then widened.
    float radius = glbTavrin.bdef->radius * 0.66f;
    int32_t r = FixedFromPlain(double(radius)); // a radius that is not a number gives 0
    z_average = int32_t(glbFunc.load_averaged_pixel_depth(P, a.h, a.v, r));
    if (!impastovectorproc || !P->dd.database() || !P->dd.database()->valid)
        return;
    Walk(P, 4, R, S, p, pen_depth_store_tile_proc);
}

void pen_mask_store(pen_header* p, Point a, int32_t*, void* target, BrushStateRec* S)
{
    DabOffsets(a);
    picture* P = static_cast<picture*>(target);
    Rect R;
    int16_t height, width;
    if (!p || !StoreStart(p, a, P, R, height, width))
        return;
    if (S->clone_sample)
        glbFunc.clone_screen_update(a);
    glbFunc.fdkTouchCanvas();
    if (OneTileMaskDab(p, P, R, height, width, S))
        return;
    Walk(P, 2, R, S, p, pen_mask_store_tile_proc);
}

void update_grain_offsets()
{
    GrainOffsets();
}

void update_clone_offsets(Point a, bool withJitter)
{
    const BrushDefinition& v = *glbTavrin.bdef;
    TavrinGlobalContext& g = glbTavrin;
    if (*g.clone_awaiting)
    {
        Point moved = a;
        moved.h = int16_t(moved.h + glbFunc.GetOrgX(nullptr));
        moved.v = int16_t(moved.v + glbFunc.GetOrgY(nullptr));
        if (v.clone_type == 0)
        {
            *g.clone_delta_h = *g.master_clone_delta_h = 0;
            *g.clone_delta_v = *g.master_clone_delta_v = 0;
            *g.clone_cnt = 0;
            *g.clone_awaiting = 0;
        }
        else if (*g.clone_max <= 1 && *g.clone_cnt == 1)
            glbFunc.add_clone_dest_cp(moved);
    }
    if (!withJitter)
        return;
    if (g.clone_following && *g.clone_following && g.stroke_direc)
    {
        // The source trails the brush against its direction, by the amount
        // the stroke driver took from the pressure:
        // -((trunc(cos16 k / 65536) + 0x8000) >> 16), and likewise with the sine.
        const int32_t d = *g.stroke_direc;
        const double k = double(clone_following_amount);
        const int32_t h = int32_t(double(FracCos(d) >> 14) * k / 65536.0);
        const int32_t w = int32_t(double(FracSin(d) >> 14) * k / 65536.0);
        *g.clone_delta_h = int16_t(-((int64_t(h) + 0x8000) >> 16));
        *g.clone_delta_v = int16_t(-((int64_t(w) + 0x8000) >> 16));
    }
    int32_t j = TruncateToInt32(v.clone_jitter_amount);
    if (j > 0)
    {
        int32_t now = int32_t(TickCount());
        if (last_clone_jitter_time != 0 &&
            int64_t(now) <= int64_t(last_clone_jitter_time) + TruncateToInt32(v.clone_jitter_time_threshold))
            return;
        last_clone_jitter_time = now;
        int32_t r1 = FixRand();
        (void)FixRand();
        int32_t r3 = FixRand();
        // In 64 bits: a stored amount reaches 65535, whose product with a
        // draw does not fit 32.
        const int16_t dh = int16_t(((int64_t(j) * r1) >> 16) - j / 2);
        const int16_t dv = int16_t(((int64_t(j) * r3) >> 16) - j / 2);
        if (*g.clone_max <= 1)
        {
            *g.clone_delta_h = int16_t(*g.master_clone_delta_h + dh);
            *g.clone_delta_v = int16_t(*g.master_clone_delta_v + dv);
        }
        else
        {
            *g.clone_delta_h = dh;
            *g.clone_delta_v = dv;
        }
    }
}

const uint8_t* brush_get_grain(int16_t x, int16_t y, int16_t n)
{
    const int rows = *glbTavrin.sGrainRows, cols = *glbTavrin.sGrainCols;
    const int oh = glbFunc.GetOrgX(nullptr), ov = glbFunc.GetOrgY(nullptr);
    int row = rows > 0 ? (y + *glbTavrin.grain_y_offset + ov) % rows : 0;
    int col = cols > 0 ? (x + *glbTavrin.grain_x_offset + oh) % cols : 0;
    if (row < 0)
        row += rows;
    if (col < 0)
        col += cols;
    Handle body = *glbTavrin.sGrainBody;
    // Each body row runs at least 249 bytes past any column.
    if (n < 250 && body && *body)
        return reinterpret_cast<const uint8_t*>(*body) + row * *glbTavrin.sGrainTiledCols + col;
    uint8_t* buffer =
        grain_buffers ? grain_buffers[std::min(omp_get_thread_num(), BrushEngineThreadCount() - 1)] : nullptr;
    // The host writes the whole run: one longer than the buffer gets none.
    if (!buffer || n > grain_buffer_length)
        return nullptr;
    glbFunc.GetGrain(row - ov, col - oh, n, buffer);
    return buffer;
}
