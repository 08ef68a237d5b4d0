#include "CompositedReads.h"

#include "LayerCombine.h"

#include "BrushEngine/DigitalWet.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/ColorConversion.h"
#include "Source/Channels/LayerMask.h"
#include "Source/Layers/CruiserIterator.h"
#include "Source/Picture/Picture.h"
#include "Source/Resampling/PixelNeighborhood.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/RIPCombineKernels.h"
#include "Utility/ColorOps.h"

#include "Platform/Renderer/Impasto.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

CompositeHost composite_host;

namespace
{
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
// 7.5 in 16.16: the most one layer moves the paint surface.
constexpr int32_t kDepthLimit = 0x78000;

// Pixels [start, end) of a row and the index of the item covering them.
struct CoverRun
{
    int start = 0, end = 0;
    int by = -1;
};

// One thread's rows and depth cache.
struct CompositeBuffers
{
    uint32_t* block = nullptr;
    uint32_t* itembuf = nullptr;
    uint32_t* itembuf2 = nullptr;
    uint32_t* itemdepth = nullptr;
    uint32_t* lastitemdepth = nullptr;
    uint8_t* pLMBuf = nullptr;
    // Where a liquid-ink layer has pixels in the row being read.
    uint8_t* inkCover = nullptr;
    // The row's items bottom up; the runs of the row that some of them
    // cover, and the row cut into pieces by the highest item covering each
    // (-1: none).
    std::vector<cruiser*> rowItems;
    std::vector<CoverRun> covers, pieces;
    std::vector<int> edges;
    int32_t lastitemrow = -1, lastitemcol = -1, lastitemleng = -1;

    ~CompositeBuffers()
    {
        delete[] block;
        delete[] pLMBuf;
        delete[] inkCover;
    }
    bool Allocate()
    {
        block = new (std::nothrow) uint32_t[kCompositeBlockWords];
        pLMBuf = new (std::nothrow) uint8_t[kCompositeRowWords + 1];
        inkCover = new (std::nothrow) uint8_t[kCompositeRowWords];
        if (!block || !pLMBuf || !inkCover)
            return false;
        itembuf = block;
        itembuf2 = itembuf + kCompositeRowWords;
        // One spare word: the entry left of the first depth row.
        itemdepth = itembuf2 + kCompositeRowWords + 1;
        lastitemdepth = itemdepth + kCompositeRowWords;
        return true;
    }
};

thread_local std::unique_ptr<CompositeBuffers> tBuffers;

CompositeBuffers* Buffers()
{
    if (!tBuffers)
    {
        auto made = std::unique_ptr<CompositeBuffers>(new (std::nothrow) CompositeBuffers());
        if (!made || !made->Allocate())
            return nullptr;
        tBuffers = std::move(made);
    }
    return tBuffers.get();
}

bool Present(const picture* p, const picture_database picture::*plane)
{
    return p && (p->*plane).present();
}

IPictureDatabase* Plane(const picture* p, const picture_database picture::*plane)
{
    return Present(p, plane) ? (p->*plane).database() : nullptr;
}

// Reads count cells of a plane; parts outside it take its fill value, and a
// missing plane leaves dst as it is.
void ReadRow(IPictureDatabase* db, int row, int column, int count, uint32_t* dst)
{
    if (!db || count <= 0)
        return;
    if (row >= 0 && column >= 0 && row < db->tilesDown * kTileSide &&
        column + count <= db->tilesAcross * kTileSide)
    {
        if (db->pb_get(short(row), short(column), short(count), dst))
            return;
    }
    db->pb_get_extended(short(row), short(column), short(count), dst);
}

void ReadColumn(IPictureDatabase* db, int row, int column, int count, uint32_t* dst)
{
    if (!db || count <= 0)
        return;
    if (row >= 0 && column >= 0 && column < db->tilesAcross * kTileSide &&
        row + count <= db->tilesDown * kTileSide)
    {
        if (db->pb_get_column(short(row), short(column), short(count), dst))
            return;
    }
    db->pb_get_column_extended(short(row), short(column), short(count), dst);
}

bool IsPixelKind(int16_t kind)
{
    return kind == kCruiserPixels || kind == kCruiserPlugin || kind == kCruiserWaterColor ||
           kind == kCruiserLiquidInk;
}

// A picture's wet paint is live: it has a wet-paint state and plane, and
// (unless the dry test is skipped) some of it is still wet.
bool HasWetPaint(const picture* p, bool dry_test)
{
    return p && p->digital_wet && Present(p, &picture::fd) && !(dry_test && p->digital_wet->AllDry());
}

// Lays the wet paint of row (row, column) of p onto dst, reading the wet row
// into scratch.
void ApplyWet(const picture* p, bool as_canvas, int row, int column, int count, uint32_t* dst,
              uint32_t* scratch, bool column_read = false)
{
    IPictureDatabase* wet = Plane(p, &picture::fd);
    if (column_read)
        ReadColumn(wet, row, column, count, scratch);
    else
        ReadRow(wet, row, column, count, scratch);
    if (as_canvas)
        DigitalWet::ApplyWetPaint(dst, scratch, count, global_wet_fringe);
    else
        DigitalWet::ApplyWetPaintLayer(dst, scratch, count, global_wet_fringe);
}

// The part of a run of count pixels from column (or row, for columns) that a
// layer's bounds hold.
struct Span
{
    int skip = 0;  // pixels of the run before the layer's part
    int count = 0; // pixels of the layer's part
};

Span ClipRun(int first, int count, int low, int high)
{
    Span s;
    s.skip = std::max(0, low - first);
    s.count = count - s.skip - std::max(0, first + count - high);
    return s;
}

// Coverage scaled by the mask value m: t' = 255 - ((m (255 - t)) >> 8), so
// mask 128 over an opaque pixel gives 128. A full mask leaves the pixel as
// it is: the shifted product would turn opaque pixels into transparency 1.
void ApplyMaskValues(uint32_t* pixels, const uint8_t* mask, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t t = pixels[i] >> 24;
        if (t == 255 || mask[i] == 255)
            continue;
        const uint32_t shown = (uint32_t(mask[i]) * (255 - t)) >> 8;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((255 - shown) << 24);
    }
}

void CombineRun(layer* l, bool keep_alpha, bool ignore_view_mask, int x, int y, uint32_t* dst, uint32_t* src,
                int count)
{
    float_combine_setup(l, keep_alpha, ignore_view_mask);
    IRIP::SetCombineCoordinates(x, y);
    IRIP::GetFloatCombineProc()(dst, src, int16_t(count));
}

// What float_combine_setup reads of a layer: two layers with the same key
// select the same kernel and opacity, so a run of alike layers needs one
// set-up (outside a parallel region it writes every thread's entry).
struct CombineKey
{
    uint16_t opacity = 0;
    int16_t method = 0;
    uint8_t view_mask = 0, masked = 0, inverted = 0, mask_used = 0, mask_inverted = 0;
    bool keep_alpha = false;
    bool operator==(const CombineKey&) const = default;
};

class CombineSetup
{
public:
    // Sets up the calling thread for l unless the last set-up was alike.
    RIPCombineProc For(layer* l, bool keep_alpha)
    {
        const CombineKey key{l->opacity,
                             l->composite_method,
                             uint8_t(l->view_mask != 0),
                             uint8_t(l->transparency_masked != 0),
                             uint8_t(l->transparency_inverted != 0),
                             uint8_t(l->mask_used != 0),
                             uint8_t(l->mask_inverted != 0),
                             keep_alpha};
        if (!valid || !(key == last))
        {
            float_combine_setup(l, keep_alpha, false);
            last = key;
            valid = true;
        }
        return IRIP::GetFloatCombineProc();
    }
    // Anything else may have set up the thread since.
    void Forget() { valid = false; }

private:
    CombineKey last;
    bool valid = false;
};

// Kernels that leave the destination exactly as it is where the source's
// top byte is 255 (fully transparent): the weight is then 0 and the mix
// returns the destination.
bool TransparentLeavesDestination(RIPCombineProc proc)
{
    return proc == RIP_fc_max_mask_flat || proc == RIP_fc_max_mask_norm || proc == RIP_fc_max_mask_inv ||
           proc == RIP_fc_opacity_mask_flat || proc == RIP_fc_opacity_mask_norm ||
           proc == RIP_fc_opacity_mask_inv || proc == RIP_fc_zero_opacity;
}

// Rows of a tile asked into the second-level cache while this one is
// combined: four rows (a few composited rows' time) cover the memory's
// latency better than pb_get's two.
constexpr int kRowsAhead = 4;

// Combines count pixels of the layer plane db from (lrow, lcol) onto dst
// straight from the tiles' rows: no copy into a row buffer, and constant
// transparent tiles passed over when the kernel would leave them alone.
// False (nothing done) when the run is not wholly inside the plane.
bool CombineInPlace(IPictureDatabase* db, RIPCombineProc proc, int lrow, int lcol, int count, uint32_t* dst,
                    uint32_t* scratch)
{
    if (!db || !db->valid || lrow < 0 || lcol < 0 || lrow >= db->tilesDown * kTileSide ||
        lcol + count > db->tilesAcross * kTileSide)
        return false;
    if (proc == RIP_fc_zero_opacity)
        return true;
    const bool skipTransparent = TransparentLeavesDestination(proc);
    const int tileRow = lrow / kTileSide, cellRow = lrow % kTileSide;
    const int first = lcol / kTileSide, last = (lcol + count - 1) / kTileSide;
    for (int c = first; c <= last; ++c)
    {
        const int start = c == first ? lcol % kTileSide : 0;
        const int end = c == last ? (lcol + count - 1) % kTileSide : kTileSide - 1;
        const int n = end - start + 1;
        ITileControl* slot = db->GetSlot(c, tileRow);
        if (slot->HasFlags(kSlotConstant))
        {
            const uint32_t value = slot->value.load(std::memory_order_relaxed);
            if (!(skipTransparent && (value >> 24) == 255))
            {
                std::fill_n(scratch, n, value);
                proc(dst, scratch, int16_t(n));
            }
        }
        else if (ITile* t = slot->PinTile(false))
        {
            // Read as pb_get reads: pinned while combined, so that no other
            // thread's load writes it out and gives it to another cell.
            t->Touch();
            const uint32_t* cells = t->Row(cellRow) + start;
            if (cellRow + kRowsAhead < kTileSide)
                for (int i = 0; i < n; i += 16)
                    __builtin_prefetch(cells + kRowsAhead * kTileSide + i, 0, 2);
            proc(dst, const_cast<uint32_t*>(cells), int16_t(n));
            t->Unpin();
        }
        else
        {
            // Not in memory: the plain read brings it in.
            ReadRow(db, lrow, c * kTileSide + start, n, scratch);
            proc(dst, scratch, int16_t(n));
        }
        dst += n;
    }
    return true;
}

// Kernels that keep the destination's top byte and read nothing but the two
// pixels: under a layer that covers a pixel, what they did there is lost.
bool KeepsDestinationTop(RIPCombineProc proc)
{
    static const std::vector<RIPCombineProc> kernels = []
    {
        std::vector<RIPCombineProc> all{RIP_fc_zero_opacity};
        for (int family = kRIPCombine_opacity; family <= kRIPCombine_rev; ++family)
            for (int variant = kRIPCombine_unmask_flat; variant <= kRIPCombine_invmask_inv; ++variant)
                if (RIPCombineProc p = RIP_fc_kernel(family, variant))
                    all.push_back(p);
        return all;
    }();
    return std::find(kernels.begin(), kernels.end(), proc) != kernels.end();
}

// Adds to covers the pixels of a run (row pixels [skip, skip + count)) where
// the layer plane db, read from (lrow, lcol) through proc, replaces the
// destination's colour whatever it was: max unmask_flat everywhere in the
// plane, max mask_flat where a constant tile has no transparency (its mix
// weight is then 65535, which returns the source's colour exactly). Tiles
// with pixels are not looked into.
void MarkCovered(IPictureDatabase* db, RIPCombineProc proc, int lrow, int lcol, int skip, int count,
                 int index, std::vector<CoverRun>& covers)
{
    if (!db || !db->valid || lrow < 0 || lcol < 0 || lrow >= db->tilesDown * kTileSide ||
        lcol + count > db->tilesAcross * kTileSide)
        return;
    const bool everywhere = proc == RIP_fc_max_unmask_flat;
    if (!everywhere && proc != RIP_fc_max_mask_flat)
        return;
    const int tileRow = lrow / kTileSide;
    const int first = lcol / kTileSide, last = (lcol + count - 1) / kTileSide;
    int at = skip;
    for (int c = first; c <= last; ++c)
    {
        const int start = c == first ? lcol % kTileSide : 0;
        const int end = c == last ? (lcol + count - 1) % kTileSide : kTileSide - 1;
        const int n = end - start + 1;
        bool covered = everywhere;
        if (!covered)
        {
            ITileControl* slot = db->GetSlot(c, tileRow);
            covered =
                slot->HasFlags(kSlotConstant) && (slot->value.load(std::memory_order_relaxed) >> 24) == 0;
        }
        if (covered)
        {
            if (!covers.empty() && covers.back().by == index && covers.back().end == at)
                covers.back().end = at + n;
            else
                covers.push_back(CoverRun{at, at + n, index});
        }
        at += n;
    }
}

// Cuts [0, count) into pieces by the highest item covering each.
void CutIntoPieces(const std::vector<CoverRun>& covers, int count, std::vector<int>& edges,
                   std::vector<CoverRun>& pieces)
{
    edges.assign({0, count});
    for (const CoverRun& r : covers)
    {
        edges.push_back(r.start);
        edges.push_back(r.end);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    pieces.clear();
    for (size_t k = 0; k + 1 < edges.size(); ++k)
    {
        CoverRun piece{edges[k], edges[k + 1], -1};
        for (const CoverRun& r : covers)
            if (r.start <= piece.start && piece.start < r.end)
                piece.by = std::max(piece.by, r.by);
        if (!pieces.empty() && pieces.back().by == piece.by)
            pieces.back().end = piece.end;
        else
            pieces.push_back(piece);
    }
}

// Visible layers of doc upwards, groups passed through (their members count
// on their own hidden bits), until stop.
template <class Visit> void ForVisibleLayers(picture* doc, cruiser* stop, Visit&& visit)
{
    CruiserIterator it(&doc->members, false, true);
    while (cruiser* c = it.next_item())
    {
        if (c == stop)
            return;
        if (c->flags & kCruiserHidden)
            continue;
        visit(c);
    }
}

// The cached masked rendering stands in for a layer with an enabled mask;
// without a cache the layer asks for one.
cruiser* WithMaskCache(cruiser* c)
{
    if (!c->layer_mask || !c->layer_mask->enabled)
        return c;
    if (c->lm_cache && !c->lm_cache_dirty)
        return c->lm_cache;
    if (!c->lm_cache)
        c->lm_cache_dirty = 1;
    return c;
}

int Clamp16(int count)
{
    return std::clamp(count, 0, kCompositeMaxRow);
}

// Lights a composited row by the depth of everything on the canvas (the
// layers below stop when given), with the depth cache.
void ImpastoRow(CompositeBuffers& b, picture* doc, cruiser* stop, CEmap* map, int row, int col, int count,
                uint32_t* out, bool opaque)
{
    const int left = std::max(col - 1, 0);
    const int entries = col > 0 ? count + 1 : count;
    if (row > 0 && !(b.lastitemrow == row - 1 && b.lastitemcol == left && b.lastitemleng >= count))
        pb_get_depth_composited(doc, stop, int16_t(row - 1), int16_t(left), int16_t(entries),
                                b.lastitemdepth);
    pb_get_depth_composited(doc, stop, int16_t(row), int16_t(left), int16_t(entries), b.itemdepth);
    uint32_t* current = b.itemdepth + (col > 0 ? 1 : 0);
    uint32_t* previous = row > 0 ? b.lastitemdepth + (col > 0 ? 1 : 0) : current;
    // At column 0 the first entry is its own left neighbour.
    if (col == 0)
    {
        current[-1] = current[0];
        previous[-1] = previous[0];
    }
    if (opaque)
        Renderer::apply_impasto(map, out, current, previous, count);
    else
        Renderer::apply_impasto_alpha(map, out, current, previous, count, true);
    b.lastitemrow = row;
    b.lastitemcol = left;
    b.lastitemleng = count;
    std::swap(b.itemdepth, b.lastitemdepth);
}

CEmap* LightingOf(canvas* doc)
{
    if (!doc || !Present(doc, &picture::dd) || !composite_host.impasto_lighting)
        return nullptr;
    return composite_host.impasto_lighting(doc);
}

void RenderShapeRow(shape* s, int row, int col, int count, uint32_t* out, bool stroke, bool depth)
{
    if (!composite_host.render_shape)
        return;
    short area[4] = {short(std::max<int>(row, s->bounds.top)), short(std::max<int>(col, s->bounds.left)),
                     short(std::min<int>(row + 1, s->bounds.bottom)),
                     short(std::min<int>(col + count, s->bounds.right))};
    if (area[0] >= area[2] || area[1] >= area[3])
        return;
    composite_host.render_shape(s, area, -col, -row, out, 1, count, stroke, depth);
}

void RenderTextRect(text_cruiser* t, int top, int left, int rows, int columns, uint32_t* out, bool flag)
{
    if (!composite_host.render_text)
        return;
    short area[4] = {short(std::max<int>(top, t->bounds.top)), short(std::max<int>(left, t->bounds.left)),
                     short(std::min<int>(top + rows, t->bounds.bottom)),
                     short(std::min<int>(left + columns, t->bounds.right))};
    if (area[0] >= area[2] || area[1] >= area[3])
        return;
    const int32_t transform[6] = {0x10000, 0, 0, 0x10000, int32_t(-left) * 65536, int32_t(-top) * 65536};
    short local[4] = {short(area[0] - top), short(area[1] - left), short(area[2] - top),
                      short(area[3] - left)};
    composite_host.render_text(t, transform, out, rows, columns, local, flag);
}

// A shape's fill or stroke over out: its raster layer when it has one, else
// rendered live.
void ShapePart(CompositeBuffers& b, shape* s, bool stroke, int row, int col, int count, const Span& span,
               uint32_t* out, bool keep_alpha)
{
    layer* raster = stroke ? s->stroke_layer : s->fill_layer;
    if (raster)
    {
        ReadRow(Plane(raster, &picture::pd), row - raster->origin_v, col + span.skip - raster->origin_h,
                span.count, b.itembuf);
        CombineRun(raster, keep_alpha, false, col, row, out + span.skip, b.itembuf, span.count);
    }
    else if (s->flags & (stroke ? kCruiserHasStroke : kCruiserHasFill))
        RenderShapeRow(s, row, col, count, out, stroke, false);
}
} // namespace

bool composite_init()
{
    return Buffers() != nullptr;
}

void composite_finalize()
{
    tBuffers.reset();
}

void composite_start()
{
    if (CompositeBuffers* b = Buffers())
        b->lastitemrow = b->lastitemcol = b->lastitemleng = -1;
}

void set_buffer_alpha(uint32_t* buffer, uint8_t alpha, int count)
{
    if (!buffer)
        return;
    for (int i = 0; i < count; ++i)
        buffer[i] = (buffer[i] & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

void get_wet_combined(picture* p, int16_t row, int16_t column, int16_t count, uint32_t* out)
{
    CompositeBuffers* b = Buffers();
    const int n = Clamp16(count);
    if (!p || !out || n == 0)
        return;
    ReadRow(Plane(p, &picture::pd), row, column, n, out);
    if (b && HasWetPaint(p, true))
        ApplyWet(p, p->is_canvas != 0, row, column, n, out, b->itemdepth);
}

void get_wet_combined(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out)
{
    CompositeBuffers* b = Buffers();
    const int n = Clamp16(count);
    if (!document || !out || n == 0)
        return;
    ReadRow(Plane(document, &picture::pd), row, column, n, out);
    if (b && HasWetPaint(document, true))
        ApplyWet(document, true, row, column, n, out, b->itemdepth);
}

void pb_get_composited(canvas* doc, int16_t row, int16_t col, int16_t count_in, uint32_t* out,
                       bool vector_output, bool keep_alpha, bool opaque)
{
    const int count = Clamp16(count_in);
    if (!out || count == 0)
        return;
    std::fill_n(out, count, kEmpty);
    CompositeBuffers* bp = Buffers();
    if (!doc || !bp)
        return;
    CompositeBuffers& b = *bp;
    bool copy_first = false, force_opaque_end = false;
    if (doc->flags & kCruiserHidden)
    {
        copy_first = keep_alpha;
        force_opaque_end = !keep_alpha;
    }
    else
    {
        ReadRow(Plane(doc, &picture::pd), row, col, count, out);
        if (HasWetPaint(doc, true))
            ApplyWet(doc, true, row, col, count, out, b.itemdepth);
        if (opaque)
            set_buffer_alpha(out, 255, count);
    }

    bool any_ink = false;
    CombineSetup setup;
    // The row's items, bottom up.
    std::vector<cruiser*>& items = b.rowItems;
    items.clear();
    ForVisibleLayers(doc, nullptr,
                     [&](cruiser* c)
                     {
                         c = WithMaskCache(c);
                         if (row >= c->bounds.top && row < c->bounds.bottom &&
                             ClipRun(col, count, c->bounds.left, c->bounds.right).count > 0)
                             items.push_back(c);
                     });

    // Where a layer replaces the colour of every pixel beneath it (a
    // constant tile without transparency at full opacity), the items below
    // it are left out there, as long as all of them only mix colours and
    // keep the top byte the canvas gave (which the covering layer keeps
    // too). Shapes, text and liquid ink end the search; so does a hidden
    // canvas, whose row starts from the first layer.
    b.covers.clear();
    RIPCombineProc lastKept = nullptr;
    if (!(doc->flags & kCruiserHidden) && items.size() > 1)
    {
        for (size_t i = 0; i < items.size(); ++i)
        {
            cruiser* c = items[i];
            if (c->kind == kCruiserShape || c->kind == kCruiserText || c->kind == kCruiserLiquidInk)
                break;
            if (!IsPixelKind(c->kind))
                continue;
            auto* l = static_cast<layer*>(c);
            IPictureDatabase* db = Plane(l, &picture::pd);
            const RIPCombineProc proc = setup.For(l, keep_alpha);
            if (i > 0 && db && !HasWetPaint(l, true) && !(l->layer_mask && l->layer_mask->enabled))
            {
                const Span span = ClipRun(col, count, l->bounds.left, l->bounds.right);
                MarkCovered(db, proc, row - l->origin_v, col + span.skip - l->origin_h, span.skip, span.count,
                            int(i), b.covers);
            }
            if (proc != lastKept)
            {
                if (!KeepsDestinationTop(proc))
                    break;
                lastKept = proc;
            }
        }
    }

    const bool anyCovered = !b.covers.empty();
    if (anyCovered)
        CutIntoPieces(b.covers, count, b.edges, b.pieces);

    auto combinePixels = [&](layer* l, const Span& span)
    {
        const int lrow = row - l->origin_v, lcol = col + span.skip - l->origin_h;
        const bool wet = HasWetPaint(l, true);
        const bool masked = l->layer_mask && l->layer_mask->enabled;
        if (!wet && !masked && !copy_first && l->kind != kCruiserLiquidInk)
        {
            IPictureDatabase* db = Plane(l, &picture::pd);
            const RIPCombineProc proc = db ? setup.For(l, keep_alpha) : nullptr;
            if (proc)
            {
                IRIP::SetCombineCoordinates(col, row);
                if (CombineInPlace(db, proc, lrow, lcol, span.count, out + span.skip, b.itembuf))
                {
                    force_opaque_end = false;
                    return;
                }
            }
        }
        setup.Forget();
        uint32_t* item = b.itembuf;
        ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, item);
        if (wet)
            ApplyWet(l, l->is_canvas != 0, lrow, lcol, span.count, item, b.itemdepth);
        if (copy_first)
        {
            ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, out + span.skip);
            if (wet)
                ApplyWet(l, l->is_canvas != 0, lrow, lcol, span.count, out + span.skip, b.itemdepth);
            copy_first = false;
        }
        if (l->layer_mask && l->layer_mask->enabled)
        {
            l->layer_mask->read_row(row, col + span.skip, span.count, b.pLMBuf);
            ApplyMaskValues(item, b.pLMBuf, span.count);
        }
        if (l->kind == kCruiserLiquidInk)
        {
            // Remember where the ink has pixels: only there is the row
            // made opaque at the end.
            if (!any_ink)
                std::fill_n(b.inkCover, count, uint8_t(0));
            any_ink = true;
            for (int i = 0; i < span.count; ++i)
                if ((item[i] >> 24) != 255)
                    b.inkCover[span.skip + i] = 1;
        }
        CombineRun(l, keep_alpha, false, col, row, out + span.skip, item, span.count);
        force_opaque_end = false;
    };

    for (size_t i = 0; i < items.size(); ++i)
    {
        cruiser* c = items[i];
        const Span span = ClipRun(col, count, c->bounds.left, c->bounds.right);
        if (c->kind == kCruiserShape)
        {
            auto* s = static_cast<shape*>(c);
            if (vector_output && !(s->flags & kCruiserNeedsRaster))
                continue;
            setup.Forget();
            ShapePart(b, s, false, row, col, count, span, out, keep_alpha);
            ShapePart(b, s, true, row, col, count, span, out, keep_alpha);
            continue;
        }
        if (c->kind == kCruiserText)
        {
            if (vector_output && !(c->flags & kCruiserNeedsRaster))
                continue;
            setup.Forget();
            RenderTextRect(static_cast<text_cruiser*>(c), row, col, 1, count, out, !copy_first);
            continue;
        }
        if (!IsPixelKind(c->kind))
            continue;
        auto* l = static_cast<layer*>(c);
        if (!anyCovered)
        {
            combinePixels(l, span);
            continue;
        }
        // Only the runs no item above covers.
        const int index = int(i), end = span.skip + span.count;
        int runStart = -1;
        for (const CoverRun& piece : b.pieces)
        {
            const int from = std::max(piece.start, span.skip), to = std::min(piece.end, end);
            if (from >= to)
                continue;
            if (piece.by <= index)
            {
                if (runStart < 0)
                    runStart = from;
                continue;
            }
            if (runStart >= 0)
                combinePixels(l, Span{runStart, from - runStart});
            runStart = -1;
        }
        if (runStart >= 0)
            combinePixels(l, Span{runStart, end - runStart});
    }

    if (CEmap* map = LightingOf(doc))
        ImpastoRow(b, doc, nullptr, map, row, col, count, out, opaque);

    if (force_opaque_end)
        set_buffer_alpha(out, 255, count);
    else if (any_ink)
        for (int i = 0; i < count; ++i)
            if (b.inkCover[i])
                out[i] &= 0x00FFFFFFu;
}

void pb_get_composited_extended(canvas* doc, int16_t row, int16_t col, int16_t count_in, uint32_t* out)
{
    const int count = std::max(0, int(count_in));
    if (!out || count == 0)
        return;
    const uint32_t background = window_background_color;
    if (!doc || row < 0 || row >= doc->height || col >= doc->width || col + count <= 0)
    {
        std::fill_n(out, count, background);
        return;
    }
    const int first = std::max<int>(col, 0), end = std::min<int>(col + count, doc->width);
    std::fill(out, out + (first - col), background);
    std::fill(out + (end - col), out + count, background);
    pb_get_composited(doc, row, int16_t(first), int16_t(end - first), out + (first - col), false, false,
                      false);
}

void pb_get_composited_below_floater(canvas* doc, cruiser* stop, int16_t row, int16_t col, int16_t count_in,
                                     uint32_t* out)
{
    const int count = Clamp16(count_in);
    if (!out || count == 0)
        return;
    std::fill_n(out, count, kEmpty);
    CompositeBuffers* bp = Buffers();
    if (!doc || !bp)
        return;
    CompositeBuffers& b = *bp;
    IPictureDatabase* canvasPixels = Plane(doc, &picture::pd);
    if (canvasPixels)
        canvasPixels->pb_get_extended(row, col, int16_t(count), out);
    if (HasWetPaint(doc, false))
        ApplyWet(doc, true, row, col, count, out, b.itemdepth);
    ForVisibleLayers(doc, stop,
                     [&](cruiser* c)
                     {
                         if (row < c->bounds.top || row >= c->bounds.bottom)
                             return;
                         const Span span = ClipRun(col, count, c->bounds.left, c->bounds.right);
                         if (span.count < 1)
                             return;
                         if (c->kind == kCruiserShape)
                         {
                             ShapePart(b, static_cast<shape*>(c), false, row, col, count, span, out, false);
                             ShapePart(b, static_cast<shape*>(c), true, row, col, count, span, out, false);
                             return;
                         }
                         if (c->kind == kCruiserText)
                         {
                             RenderTextRect(static_cast<text_cruiser*>(c), row, col, 1, count, out, true);
                             return;
                         }
                         if (!IsPixelKind(c->kind))
                             return;
                         auto* l = static_cast<layer*>(c);
                         const int lrow = row - l->origin_v, lcol = col + span.skip - l->origin_h;
                         ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf);
                         if (HasWetPaint(l, false))
                             ApplyWet(l, l->is_canvas != 0, lrow, lcol, span.count, b.itembuf, b.itemdepth);
                         // The layer's own position drives position-dependent methods.
                         CombineRun(l, false, false, lcol, lrow, out + span.skip, b.itembuf, span.count);
                     });
    if (CEmap* map = LightingOf(doc))
        ImpastoRow(b, doc, stop, map, row, col, count, out, true);
}

namespace
{
// Lights a composited column from the depth column here and the one to its
// left, pixel by pixel.
void ImpastoColumn(CompositeBuffers& b, picture* doc, cruiser* stop, CEmap* map, int row, int col, int count,
                   uint32_t* out)
{
    const int top = std::max(row - 1, 0);
    const int entries = row > 0 ? count + 1 : count;
    if (!(col > 0 && b.lastitemcol == col - 1 && b.lastitemrow == top && b.lastitemleng >= count))
    {
        if (col > 0)
            pb_get_column_depth_composited(doc, stop, int16_t(top), int16_t(col - 1), int16_t(entries),
                                           b.lastitemdepth);
    }
    pb_get_column_depth_composited(doc, stop, int16_t(top), int16_t(col), int16_t(entries), b.itemdepth);
    const uint32_t* here = b.itemdepth + (row > 0 ? 1 : 0);
    const uint32_t* left = col > 0 ? b.lastitemdepth + (row > 0 ? 1 : 0) : here;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t lit = here[i] >> 24;
        if (lit == 0)
            continue;
        const uint32_t* above = (row == 0 && i == 0) ? &here[i] : &here[i - 1];
        uint32_t normal, shaded;
        map->compute_normals(&here[i], above, &normal, &left[i], 1);
        map->render_shaded(&out[i], &normal, &shaded, 1);
        if (lit == 255)
            out[i] = shaded;
        else
            out[i] = (out[i] & 0xFF000000u) | (mix_colors(out[i], shaded, uint16_t(lit * 257)) & 0x00FFFFFFu);
    }
    b.lastitemcol = col;
    b.lastitemrow = top;
    b.lastitemleng = count;
    std::swap(b.itemdepth, b.lastitemdepth);
}

void ColumnRead(canvas* doc, cruiser* stop, int row, int col, int count, uint32_t* out, bool below)
{
    std::fill_n(out, count, kEmpty);
    CompositeBuffers* bp = Buffers();
    if (!doc || !bp)
        return;
    CompositeBuffers& b = *bp;
    IPictureDatabase* canvasPixels = Plane(doc, &picture::pd);
    if (below)
    {
        if (canvasPixels)
            canvasPixels->pb_get_column_extended(short(row), short(col), short(count), out);
    }
    else
        ReadColumn(canvasPixels, row, col, count, out);
    if (HasWetPaint(doc, false))
        ApplyWet(doc, true, row, col, count, out, b.itemdepth, true);
    ForVisibleLayers(doc, stop,
                     [&](cruiser* c)
                     {
                         if (col < c->bounds.left || col >= c->bounds.right)
                             return;
                         const Span span = ClipRun(row, count, c->bounds.top, c->bounds.bottom);
                         if (span.count < 1)
                             return;
                         if (c->kind == kCruiserText)
                         {
                             RenderTextRect(static_cast<text_cruiser*>(c), row + span.skip, col, span.count,
                                            1, out + span.skip, true);
                             return;
                         }
                         if (c->kind == kCruiserShape)
                         {
                             auto* s = static_cast<shape*>(c);
                             for (bool stroke : {false, true})
                             {
                                 layer* raster = stroke ? s->stroke_layer : s->fill_layer;
                                 if (!raster)
                                     continue;
                                 ReadColumn(Plane(raster, &picture::pd), row + span.skip - raster->origin_v,
                                            col - raster->origin_h, span.count, b.itembuf);
                                 CombineRun(raster, false, false, col, row, out + span.skip, b.itembuf,
                                            span.count);
                             }
                             return;
                         }
                         if (!IsPixelKind(c->kind))
                             return;
                         auto* l = static_cast<layer*>(c);
                         const int lrow = row + span.skip - l->origin_v, lcol = col - l->origin_h;
                         ReadColumn(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf);
                         if (HasWetPaint(l, false))
                             ApplyWet(l, false, lrow, lcol, span.count, b.itembuf, b.itemdepth, true);
                         CombineRun(l, false, false, below ? lcol : col, below ? lrow : row, out + span.skip,
                                    b.itembuf, span.count);
                     });
    if (CEmap* map = LightingOf(doc))
        ImpastoColumn(b, doc, stop, map, row, col, count, out);
}
} // namespace

void pb_get_column_composited(canvas* doc, int16_t row, int16_t col, int16_t count, uint32_t* out, bool)
{
    const int n = Clamp16(count);
    if (out && n > 0)
        ColumnRead(doc, nullptr, row, col, n, out, false);
}

void pb_get_column_composited_below_floater(canvas* doc, cruiser* stop, int16_t row, int16_t col,
                                            int16_t count, uint32_t* out)
{
    const int n = Clamp16(count);
    if (out && n > 0)
        ColumnRead(doc, stop, row, col, n, out, true);
}

void pb_get_composited_bitmap(canvas* doc, uint32_t* out, int16_t rows, int16_t row_length,
                              const short rect[4])
{
    CompositeBuffers* bp = Buffers();
    if (!doc || !out || !rect || !bp)
        return;
    CompositeBuffers& b = *bp;
    const int top = rect[0], left = rect[1];
    const int height = std::min<int>(rows, rect[2] - rect[0]);
    const int width = std::min({int(row_length), rect[3] - rect[1], kCompositeMaxRow});
    if (height <= 0 || width <= 0)
        return;
    IPictureDatabase* canvasPixels = Plane(doc, &picture::pd);
    for (int y = 0; y < height; ++y)
    {
        uint32_t* line = out + size_t(y) * size_t(row_length);
        std::fill_n(line, width, kEmpty);
        ReadRow(canvasPixels, top + y, left, width, line);
        if (HasWetPaint(doc, true))
            ApplyWet(doc, true, top + y, left, width, line, b.itemdepth);
    }
    ForVisibleLayers(
        doc, nullptr,
        [&](cruiser* c)
        {
            c = WithMaskCache(c);
            if (c->kind == kCruiserShape)
            {
                auto* s = static_cast<shape*>(c);
                for (int y = 0; y < height; ++y)
                    for (bool stroke : {false, true})
                        if (s->flags & (stroke ? kCruiserHasStroke : kCruiserHasFill))
                            RenderShapeRow(s, top + y, left, width, out + size_t(y) * size_t(row_length),
                                           stroke, false);
                return;
            }
            if (c->kind == kCruiserText)
            {
                if (composite_host.render_text)
                    RenderTextRect(static_cast<text_cruiser*>(c), top, left, height, row_length, out, true);
                return;
            }
            if (!IsPixelKind(c->kind))
                return;
            auto* l = static_cast<layer*>(c);
            const Span span = ClipRun(left, width, l->bounds.left, l->bounds.right);
            if (span.count < 1)
                return;
            const uint8_t view_mask = l->view_mask;
            l->view_mask = 0;
            for (int y = std::max(top, int(l->bounds.top)); y < std::min(top + height, int(l->bounds.bottom));
                 ++y)
            {
                const int lrow = y - l->origin_v, lcol = left + span.skip - l->origin_h;
                ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf);
                if (HasWetPaint(l, true))
                    ApplyWet(l, false, lrow, lcol, span.count, b.itembuf, b.itemdepth);
                if (l->layer_mask && l->layer_mask->enabled)
                {
                    l->layer_mask->read_row(y, left + span.skip, span.count, b.pLMBuf);
                    ApplyMaskValues(b.itembuf, b.pLMBuf, span.count);
                }
                CombineRun(l, false, false, lcol, lrow,
                           out + size_t(y - top) * size_t(row_length) + span.skip, b.itembuf, span.count);
            }
            l->view_mask = view_mask;
        });
    if (CEmap* map = LightingOf(doc))
        for (int y = 0; y < height; ++y)
            ImpastoRow(b, doc, nullptr, map, top + y, left, width, out + size_t(y) * size_t(row_length),
                       true);
}

void pb_get_composited_bitmap_preview(canvas* doc, uint32_t* out, int16_t rows, int16_t row_length,
                                      const short rect[4], const uint32_t* preview, bool whole_layer,
                                      picture* replaced)
{
    CompositeBuffers* bp = Buffers();
    if (!out || !rect || rows <= 0 || row_length <= 0)
        return;
    const int height = std::min<int>(rows, rect[2] - rect[0]);
    const int width = std::min<int>(row_length, rect[3] - rect[1]);
    if (height <= 0 || width <= 0)
        return;
    for (int y = 0; y < height; ++y)
        std::fill_n(out + size_t(y) * size_t(row_length), width, window_background_color);
    if (!doc || !bp)
        return;
    CompositeBuffers& b = *bp;
    // The part of the rectangle on the canvas.
    const int top = std::max<int>(rect[0], 0), left = std::max<int>(rect[1], 0);
    const int bottom = std::min<int>(rect[0] + height, doc->height);
    const int right = std::min<int>({rect[1] + width, int(doc->width), left + kCompositeMaxRow});
    if (top >= bottom || left >= right)
        return;
    const int w = right - left;
    auto line = [&](int y) { return out + size_t(y - rect[0]) * size_t(row_length) + (left - rect[1]); };
    // Preview pixels are laid out like the output bitmap.
    auto previewLine = [&](int y)
    { return preview + size_t(y - rect[0]) * size_t(row_length) + (left - rect[1]); };
    for (int y = top; y < bottom; ++y)
    {
        if (replaced == doc && preview)
            std::copy_n(previewLine(y), w, line(y));
        else
            ReadRow(Plane(doc, &picture::pd), y, left, w, line(y));
    }
    const bool channel_shown =
        composite_host.current_channel_type && composite_host.current_channel_type(doc) == 1;
    ForVisibleLayers(
        doc, nullptr,
        [&](cruiser* c)
        {
            if (c->kind == kCruiserShape || c->kind == kCruiserText)
            {
                for (int y = top; y < bottom; ++y)
                {
                    if (c->kind == kCruiserShape)
                    {
                        auto* s = static_cast<shape*>(c);
                        for (bool stroke : {false, true})
                            if (s->flags & (stroke ? kCruiserHasStroke : kCruiserHasFill))
                                RenderShapeRow(s, y, left, w, line(y), stroke, false);
                    }
                    else
                        RenderTextRect(static_cast<text_cruiser*>(c), y, left, 1, w, line(y), true);
                }
                return;
            }
            if (!IsPixelKind(c->kind))
                return;
            auto* l = static_cast<layer*>(c);
            const bool is_replaced = l == replaced && preview;
            if (is_replaced && whole_layer)
            {
                // The preview covers the layer's whole pixel size at its origin.
                const Span span = ClipRun(left, w, l->origin_h, l->origin_h + l->width);
                if (span.count < 1)
                    return;
                for (int y = std::max(top, int(l->origin_v)); y < std::min(bottom, l->origin_v + l->height);
                     ++y)
                {
                    const uint32_t* src = preview + size_t(y - l->origin_v) * size_t(l->width) +
                                          (left + span.skip - l->origin_h);
                    std::copy_n(src, span.count, b.itembuf);
                    CombineRun(l, false, false, left + span.skip - l->origin_h, y - l->origin_v,
                               line(y) + span.skip, b.itembuf, span.count);
                }
                return;
            }
            const Span span = ClipRun(left, w, l->bounds.left, l->bounds.right);
            if (span.count < 1)
                return;
            for (int y = std::max(top, int(l->bounds.top)); y < std::min(bottom, int(l->bounds.bottom)); ++y)
            {
                const int lrow = y - l->origin_v, lcol = left + span.skip - l->origin_h;
                if (is_replaced)
                {
                    const uint32_t* src = previewLine(y) + span.skip;
                    if (l->view_mask || channel_shown)
                    {
                        std::copy_n(src, span.count, line(y) + span.skip);
                        continue;
                    }
                    // The preview's colours under the layer's own transparency.
                    ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf2);
                    for (int i = 0; i < span.count; ++i)
                        b.itembuf[i] = (src[i] & 0x00FFFFFFu) | (b.itembuf2[i] & 0xFF000000u);
                }
                else
                    ReadRow(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf);
                CombineRun(l, false, false, lcol, lrow, line(y) + span.skip, b.itembuf, span.count);
            }
        });
    if (CEmap* map = LightingOf(doc))
    {
        composite_start();
        for (int y = top; y < bottom; ++y)
        {
            const int entries = left > 0 ? w + 1 : w;
            const int first = std::max(left - 1, 0);
            const uint32_t* pv = preview ? previewLine(y) - (left > 0 ? 1 : 0) : nullptr;
            if (y > 0 && !(b.lastitemrow == y - 1 && b.lastitemcol == first))
            {
                const uint32_t* pa =
                    preview && y - 1 >= rect[0] ? previewLine(y - 1) - (left > 0 ? 1 : 0) : nullptr;
                pb_get_depth_composited_preview(doc, int16_t(y - 1), int16_t(first), int16_t(entries),
                                                b.lastitemdepth, pa ? replaced : nullptr, pa);
            }
            pb_get_depth_composited_preview(doc, int16_t(y), int16_t(first), int16_t(entries), b.itemdepth,
                                            pv ? replaced : nullptr, pv);
            uint32_t* current = b.itemdepth + (left > 0 ? 1 : 0);
            uint32_t* previous = y > 0 ? b.lastitemdepth + (left > 0 ? 1 : 0) : current;
            if (left == 0)
                current[-1] = current[0], previous[-1] = previous[0];
            Renderer::apply_impasto(map, line(y), current, previous, w);
            b.lastitemrow = y, b.lastitemcol = first, b.lastitemleng = w;
            std::swap(b.itemdepth, b.lastitemdepth);
        }
    }
}

namespace
{
// The depth of everything on doc below stop (all layers when null), as rows
// or columns; the replaced layer's coverage may come from a preview row.
void DepthRead(picture* doc, cruiser* stop, int row, int col, int count, uint32_t* out, bool column,
               bool ignore_hidden, picture* replaced, const uint32_t* preview)
{
    std::fill_n(out, count, Renderer::kFlatDepth);
    CompositeBuffers* bp = Buffers();
    if (!doc || !bp)
        return;
    CompositeBuffers& b = *bp;
    auto read = [&](IPictureDatabase* db, int r, int c, int n, uint32_t* dst)
    { column ? ReadColumn(db, r, c, n, dst) : ReadRow(db, r, c, n, dst); };
    auto readExtended = [&](IPictureDatabase* db, int r, int c, int n, uint32_t* dst)
    {
        if (!db)
            return;
        if (column)
            db->pb_get_column_extended(short(r), short(c), short(n), dst);
        else
            db->pb_get_extended(short(r), short(c), short(n), dst);
    };
    if (ignore_hidden || !(doc->flags & kCruiserHidden))
    {
        if (IPictureDatabase* depth = Plane(doc, &picture::dd))
        {
            read(depth, row, col, count, b.itembuf);
            Renderer::depth_composite_add(out, b.itembuf, nullptr, 0, count);
        }
    }
    ForVisibleLayers(doc, stop,
                     [&](cruiser* c)
                     {
                         const bool pixelOrPlugin = c->kind == kCruiserPixels || c->kind == kCruiserPlugin;
                         auto* l = IsPixelKind(c->kind) ? static_cast<layer*>(c) : nullptr;
                         const bool hasDepth = l && Present(l, &picture::dd);
                         if (pixelOrPlugin && hasDepth)
                         {
                             const int lrow = row - l->origin_v, lcol = col - l->origin_h;
                             readExtended(Plane(l, &picture::dd), lrow, lcol, count, b.itembuf);
                             if (l == replaced && preview)
                                 std::copy_n(preview, count, b.itembuf2);
                             else
                                 readExtended(Plane(l, &picture::pd), lrow, lcol, count, b.itembuf2);
                             Renderer::depth_combine_setup(l->depth_method);
                             Renderer::call_depth_combine_proc(out, b.itembuf, b.itembuf2, kDepthLimit,
                                                               count);
                         }
                         const int along = column ? row : col;
                         const int across = column ? col : row;
                         const int low = column ? c->bounds.top : c->bounds.left;
                         const int high = column ? c->bounds.bottom : c->bounds.right;
                         const int acrossLow = column ? c->bounds.left : c->bounds.top;
                         const int acrossHigh = column ? c->bounds.right : c->bounds.bottom;
                         if (across < acrossLow || across >= acrossHigh)
                             return;
                         const Span span = ClipRun(along, count, low, high);
                         if (span.count < 1)
                             return;
                         if (c->kind == kCruiserShape && !column)
                         {
                             auto* s = static_cast<shape*>(c);
                             for (bool stroke : {false, true})
                                 if (s->flags & (stroke ? kCruiserHasStroke : kCruiserHasFill))
                                     RenderShapeRow(s, row, col, count, out, stroke, true);
                             return;
                         }
                         if (c->kind == kCruiserText && !column)
                         {
                             RenderTextRect(static_cast<text_cruiser*>(c), row, col, 1, count, out, true);
                             return;
                         }
                         if (!l)
                             return;
                         const uint32_t* item;
                         if (l == replaced && preview)
                             item = preview + span.skip;
                         else
                         {
                             const int lrow = column ? row + span.skip - l->origin_v : row - l->origin_v;
                             const int lcol = column ? col - l->origin_h : col + span.skip - l->origin_h;
                             read(Plane(l, &picture::pd), lrow, lcol, span.count, b.itembuf);
                             item = b.itembuf;
                         }
                         const bool raises = hasDepth && l->depth_method != 0 && pixelOrPlugin;
                         for (int i = 0; i < span.count; ++i)
                         {
                             uint32_t& d = out[span.skip + i];
                             const uint32_t t = item[i] >> 24, top = d >> 24;
                             const uint32_t next = raises ? std::max(top, 255 - t) : std::min(top, t);
                             d = (d & 0x00FFFFFFu) | (next << 24);
                         }
                     });
}
} // namespace

void pb_get_depth_composited(picture* doc, cruiser* stop, int16_t row, int16_t col, int16_t count,
                             uint32_t* out)
{
    const int n = std::clamp<int>(count, 0, kCompositeRowWords);
    if (out && n > 0)
        DepthRead(doc, stop, row, col, n, out, false, false, nullptr, nullptr);
}

void pb_get_depth_composited_preview(picture* doc, int16_t row, int16_t col, int16_t count, uint32_t* out,
                                     picture* replaced, const uint32_t* preview_row)
{
    const int n = std::clamp<int>(count, 0, kCompositeRowWords);
    if (out && n > 0)
        DepthRead(doc, nullptr, row, col, n, out, false, true, replaced, preview_row);
}

void pb_get_column_depth_composited(picture* doc, cruiser* stop, int16_t row, int16_t col, int16_t count,
                                    uint32_t* out)
{
    const int n = std::clamp<int>(count, 0, kCompositeRowWords);
    if (out && n > 0)
        DepthRead(doc, stop, row, col, n, out, true, true, nullptr, nullptr);
}

void pb_get_layer_rendered(canvas* doc, picture* p, int16_t row, int16_t col, int16_t count_in, uint32_t* out)
{
    const int count = Clamp16(count_in);
    CompositeBuffers* bp = Buffers();
    if (!p || !out || count == 0 || !bp)
        return;
    CompositeBuffers& b = *bp;
    ReadRow(Plane(p, &picture::pd), row, col, count, out);
    if (HasWetPaint(p, true))
        ApplyWet(p, p->is_canvas != 0, row, col, count, out, b.itemdepth);
    CEmap* map = LightingOf(doc);
    const bool own = p->is_canvas || p == doc;
    auto* asLayer = own ? nullptr : dynamic_cast<layer*>(p);
    if (!map || !Present(p, &picture::dd) || (!own && (!asLayer || asLayer->depth_method == 0)))
        return;
    const int left = std::max(col - 1, 0);
    const int entries = col > 0 ? count + 1 : count;
    auto depthRow = [&](int r, uint32_t* dst)
    {
        std::fill_n(dst, entries, Renderer::kFlatDepth);
        if (own)
        {
            ReadRow(Plane(p, &picture::dd), r, left, entries, b.itembuf);
            Renderer::depth_composite_add(dst, b.itembuf, nullptr, 0, entries);
            return;
        }
        Plane(p, &picture::dd)->pb_get_extended(short(r), short(left), short(entries), b.itembuf);
        Plane(p, &picture::pd)->pb_get_extended(short(r), short(left), short(entries), b.itembuf2);
        Renderer::depth_combine_setup(asLayer->depth_method);
        Renderer::call_depth_combine_proc(dst, b.itembuf, b.itembuf2, kDepthLimit, entries);
    };
    if (row > 0 && !(b.lastitemrow == row - 1 && b.lastitemcol == left && b.lastitemleng >= count))
        depthRow(row - 1, b.lastitemdepth);
    depthRow(row, b.itemdepth);
    uint32_t* current = b.itemdepth + (col > 0 ? 1 : 0);
    uint32_t* previous = row > 0 ? b.lastitemdepth + (col > 0 ? 1 : 0) : current;
    if (col == 0)
        current[-1] = current[0], previous[-1] = previous[0];
    Renderer::apply_impasto_alpha(map, out, current, previous, count, own);
    b.lastitemrow = row, b.lastitemcol = left, b.lastitemleng = count;
    std::swap(b.itemdepth, b.lastitemdepth);
}

void pb_get_tmap_comp_neighborhood_below_floater(canvas* doc, cruiser* stop, int32_t x, int32_t y,
                                                 uint32_t upper[2], uint32_t lower[2], uint16_t* fx,
                                                 uint16_t* fy)
{
    upper[0] = upper[1] = lower[0] = lower[1] = kEmpty;
    if (!doc)
        return;
    pb_get_tmap_neighborhood(doc, 0, x, y, upper, lower, fx, fy, nullptr, 0);
    if (doc->view_mask)
    {
        for (uint32_t* p : {&upper[0], &upper[1], &lower[0], &lower[1]})
            *p = (*p >> 24) * 0x010101u;
    }
    else if (HasWetPaint(doc, false))
    {
        uint32_t wetUpper[2], wetLower[2];
        pb_get_tmap_neighborhood(doc, 3, x, y, wetUpper, wetLower, nullptr, nullptr, nullptr, 0);
        DigitalWet::ApplyWetPaint(upper, wetUpper, 2, global_wet_fringe);
        DigitalWet::ApplyWetPaint(lower, wetLower, 2, global_wet_fringe);
    }
    const int px = x >> 16, py = y >> 16;
    auto combinePairs = [&](layer* l)
    {
        const int32_t lx = x - int32_t(l->origin_h) * 65536, ly = y - int32_t(l->origin_v) * 65536;
        uint32_t lu[2], ll[2];
        pb_get_tmap_neighborhood(l, 0, lx, ly, lu, ll, nullptr, nullptr, nullptr, 0);
        if (HasWetPaint(l, false))
        {
            uint32_t wu[2], wl[2];
            pb_get_tmap_neighborhood(l, 3, lx, ly, wu, wl, nullptr, nullptr, nullptr, 0);
            DigitalWet::ApplyWetPaintLayer(lu, wu, 2, global_wet_fringe);
            DigitalWet::ApplyWetPaintLayer(ll, wl, 2, global_wet_fringe);
        }
        const int cx = (lx + 0x8000) >> 16, cy = (ly + 0x8000) >> 16;
        CombineRun(l, false, false, cx, cy, upper, lu, 2);
        CombineRun(l, false, false, cx, cy + 1, lower, ll, 2);
    };
    ForVisibleLayers(doc, stop,
                     [&](cruiser* c)
                     {
                         if (px < c->bounds.left || px >= c->bounds.right || py < c->bounds.top ||
                             py >= c->bounds.bottom)
                             return;
                         if (c->kind == kCruiserGroup || c->kind == kCruiserText)
                             return;
                         if (c->kind == kCruiserShape)
                         {
                             auto* s = static_cast<shape*>(c);
                             const bool fills = s->flags & kCruiserHasFill;
                             const bool strokes = (s->flags & kCruiserHasStroke) && s->stroke_width > 0;
                             if ((!fills && !strokes) || s->last_point == 1)
                                 return;
                             if ((fills && !s->fill_layer) || (strokes && !s->stroke_layer))
                             {
                                 layer *fill = nullptr, *stroke = nullptr;
                                 if (!composite_host.rasterize_shape_into_floaters ||
                                     !composite_host.rasterize_shape_into_floaters(s, &fill, &stroke))
                                     return; // left out of this read
                                 if (s->fill_layer)
                                     s->fill_layer->Dispose();
                                 if (s->stroke_layer)
                                     s->stroke_layer->Dispose();
                                 s->fill_layer = fill;
                                 s->stroke_layer = stroke;
                             }
                             if (s->fill_layer)
                                 combinePairs(s->fill_layer);
                             if (s->stroke_layer)
                                 combinePairs(s->stroke_layer);
                             return;
                         }
                         if (IsPixelKind(c->kind))
                             combinePairs(static_cast<layer*>(c));
                     });
}
