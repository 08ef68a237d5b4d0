#include "DigitalWet.h"

#include "BrushEngineHost.h"
#include "DigitalWet_p.h"

#include "Platform/Renderer/WetPaint.h"
#include "Source/Layers/OwnedPart.h"
#include "Source/Picture/Picture.h"
#include "Source/Variants/BrushDefinition.h"
#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/IRIP.h"
#include "TavrinRIPLib/ITile.h"

#include <algorithm>
#include <new>

int32_t global_wet_fringe = 0;

namespace
{
void ReleaseDigitalWet(DigitalWet* wet)
{
    delete wet;
}

IPictureDatabase* Valid(const picture_database& handle)
{
    IPictureDatabase* d = handle.database();
    return d && d->valid ? d : nullptr;
}

bool MarkerVariant()
{
    const BrushDefinition* v = glbTavrin.bdef;
    return v && (v->pen_type == 44 || v->pen_type == 45);
}

// Whole tiles of the pixel database's grid, at most what a short holds.
short GridSide(int tiles)
{
    return short(std::min(tiles * 240, 32767));
}

// The tiles of fd around r: rows top / 240 to (bottom + 238) / 240 + 1 and
// columns alike, end excluded (one tile more than r touches unless its edge
// is one past a multiple of 240), within the pixel database's grid.
template <typename Fn> void ForWetTilesAround(picture* p, const Rect& r, Fn&& fn)
{
    IPictureDatabase* pd = p ? Valid(p->pd) : nullptr;
    IPictureDatabase* fd = p ? Valid(p->fd) : nullptr;
    if (!pd || !fd)
        return;
    const int rowEnd = std::min({(r.bottom + 238) / 240 + 1, int(pd->tilesDown), int(fd->tilesDown)});
    const int columnEnd = std::min({(r.right + 238) / 240 + 1, int(pd->tilesAcross), int(fd->tilesAcross)});
    for (int row = std::max(0, r.top / 240); row < rowEnd; ++row)
        for (int column = std::max(0, r.left / 240); column < columnEnd; ++column)
        {
            // A tile with no paint at all stays as it is (pixels of 0 never change).
            ITileControl* slot = fd->GetSlot(column, row);
            if ((slot->flags.load(std::memory_order_acquire) & kSlotConstant) &&
                slot->value.load(std::memory_order_relaxed) == 0)
                continue;
            if (ITile* t = fd->load_tile(short(column), short(row), true, false, false))
            {
                t->Pin();
                fn(t->Row(0));
                t->Unpin();
            }
        }
}

void SetSettled(picture* p, const Rect& r, bool settled)
{
    ForWetTilesAround(p, r,
                      [settled](uint32_t* cells)
                      {
                          for (int i = 0; i < kTileCells; ++i)
                              if (cells[i] != 0)
                                  cells[i] = settled ? cells[i] | kWetSettled : cells[i] & ~kWetSettled;
                      });
}

} // namespace

namespace DigitalWetRows
{
void ReadRow(IPictureDatabase* d, const picture* p, int row, int col, int count, unsigned* buffer)
{
    if (count <= 0)
        return;
    const int width = p->width, height = p->height;
    if (!d || width <= 0 || height <= 0)
    {
        std::fill_n(buffer, count, 0u);
        return;
    }
    row = std::clamp(row, 0, height - 1);
    // Columns in 64 bits: any int start with any count.
    const int64_t start = col, stop = start + count;
    const int first = int(std::clamp<int64_t>(start, 0, width - 1));
    const int end = int(std::clamp<int64_t>(stop, first + 1, width));
    if (first - start >= count || end - start <= 0)
    {
        // Wholly beyond one edge: that edge's pixel throughout.
        unsigned edge = 0;
        if (!d->pb_get(short(row), short(first), 1, &edge))
            edge = 0;
        std::fill_n(buffer, count, edge);
        return;
    }
    unsigned* at = buffer + (first - start);
    if (!d->pb_get(short(row), short(first), short(end - first), at))
        std::fill_n(at, end - first, 0u);
    std::fill(buffer, at, at[0]);
    std::fill(buffer + (end - start), buffer + count, buffer[end - start - 1]);
}

void WriteRow(IPictureDatabase* d, const picture* p, int row, int col, int count, const unsigned* buffer)
{
    if (!d || row < 0 || row >= p->height || col >= p->width || int64_t(col) + count <= 0)
        return;
    if (col < 0)
    {
        buffer -= col;
        count += col;
        col = 0;
    }
    count = std::min(count, p->width - col);
    if (count > 0)
        d->pb_put(short(row), short(col), short(count), buffer);
}

} // namespace DigitalWetRows

namespace
{
// Composites a database of wet paint into the pixels and empties it.
void DryInto(picture* p, IPictureDatabase* wet, int32_t fringe)
{
    IPictureDatabase* pd = Valid(p->pd);
    if (!pd || !wet)
        return;
    // The pixel database's whole tiles, as far as the wet one reaches.
    const int W = std::min(pd->tilesAcross, wet->tilesAcross) * 240;
    const int H = std::min(pd->tilesDown, wet->tilesDown) * 240;
    // Rows in pieces a short count can carry.
    constexpr int kPiece = 240 * 120;
    const int piece = std::min(W, kPiece);
    if (piece <= 0)
        return;
    unsigned* pixels = new (std::nothrow) unsigned[size_t(piece)];
    unsigned* paint = new (std::nothrow) unsigned[size_t(piece)];
    if (!pixels || !paint)
    {
        delete[] pixels;
        delete[] paint;
        if (glbFunc.stop_alert)
            glbFunc.stop_alert(11);
        return;
    }
    const bool background = !p->floating;
    for (int row = 0; row < H; ++row)
        for (int col = 0; col < W; col += piece)
        {
            const short n = short(std::min(piece, W - col));
            if (!wet->pb_get(short(row), short(col), n, paint))
                continue;
            // A row without paint would be rewritten unchanged.
            if (std::all_of(paint, paint + n, [](unsigned w) { return w == 0; }))
                continue;
            if (!pd->pb_get(short(row), short(col), n, pixels))
                continue;
            if (background)
                DigitalWet::ApplyWetPaint(pixels, paint, n, fringe);
            else
                DigitalWet::ApplyWetPaintLayer(pixels, paint, n, fringe);
            pd->pb_put(short(row), short(col), n, pixels);
            std::fill_n(paint, n, 0u);
            wet->pb_put(short(row), short(col), n, paint);
        }
    delete[] pixels;
    delete[] paint;
}
} // namespace

DigitalWet::DigitalWet(picture* p, int16_t operation, bool alsoWet) : undoOperation(operation)
{
    OwnedPartRelease<DigitalWet>::Install(ReleaseDigitalWet);
    if (!p)
        return;
    const bool markerOnly = MarkerVariant() && !alsoWet;
    if (!Valid(markerOnly ? p->td : p->fd))
    {
        CreateWetDB(p, alsoWet);
        return;
    }
    if (markerOnly)
        return;
    SetWetRect(p);
}

DigitalWet::~DigitalWet() = default;

short DigitalWet::CreateWetDB(picture* p, bool alsoWet)
{
    IPictureDatabase* pd = p ? Valid(p->pd) : nullptr;
    const bool marker = MarkerVariant();
    if (p && marker)
    {
        const short w = pd ? GridSide(pd->tilesAcross) : p->width,
                    h = pd ? GridSide(pd->tilesDown) : p->height;
        // A database whose creation failed is not valid; the next stroke tries again.
        p->td.adopt(RIP_instance()->CreatePictureDatabase(w, h, 0, tile_data_type(0), 0.0, 4294967295.0), p);
    }
    if (p && (!marker || alsoWet))
    {
        p->fd.adopt(RIP_instance()->CreatePictureDatabase(p->width, p->height, 0, tile_data_type(0), 0.0,
                                                          4294967295.0),
                    p);
        allDry = true;
    }
    wetRect = Rect{0, 0, 0, 0};
    return 0;
}

void DigitalWet::SetWetRect(picture* p)
{
    if (!p)
        return;
    IPictureDatabase* fd = Valid(p->fd);
    const int W = fd ? fd->tilesAcross * 240 : 0, H = fd ? fd->tilesDown * 240 : 0;
    int top = H, left = W, bottom = 0, right = 0;
    bool found = false;
    constexpr int kPiece = 240 * 120;
    unsigned* row = W > 0 ? new (std::nothrow) unsigned[size_t(std::min(W, kPiece))] : nullptr;
    for (int i = 0; row && i < H; ++i)
        for (int col = 0; col < W; col += kPiece)
        {
            const int n = std::min(kPiece, W - col);
            if (!fd->pb_get(short(i), short(col), short(n), row))
                continue;
            for (int j = 0; j < n; ++j)
                if (row[j] != 0)
                {
                    top = std::min(top, i);
                    bottom = std::max(bottom, i);
                    left = std::min(left, col + j);
                    right = std::max(right, col + j);
                    found = true;
                }
        }
    delete[] row;
    wetRect = found ? Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)} : Rect{0, 0, 0, 0};
    allDry = !found;
}

void DigitalWet::Translate(int dh, int dv)
{
    // Sixteen-bit edges, as stored; the sums in 64 bits for any offset.
    wetRect.left = int16_t(int64_t(wetRect.left) + dh);
    wetRect.right = int16_t(int64_t(wetRect.right) + dh);
    wetRect.top = int16_t(int64_t(wetRect.top) + dv);
    wetRect.bottom = int16_t(int64_t(wetRect.bottom) + dv);
}

void DigitalWet::ApplyWetPaint(unsigned* dst, const unsigned* wet, long count, int fringe)
{
    Renderer::applyWetPaint(dst, wet, count, float(fringe) * (1.0f / 65536.0f));
}

void DigitalWet::ApplyWetPaintLayer(unsigned* dst, const unsigned* wet, long count, int fringe)
{
    Renderer::applyWetPaintLayer(dst, wet, count, float(fringe) * (1.0f / 65536.0f));
}

short DigitalWet::ActivateTransparency(picture* p, picture_database& database)
{
    IPictureDatabase* pd = p ? Valid(p->pd) : nullptr;
    IPictureDatabase* d = Valid(database);
    if (!pd || !d)
        return 0;
    const int rows = std::min(pd->tilesDown, d->tilesDown),
              columns = std::min(pd->tilesAcross, d->tilesAcross);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (ITile* t = d->load_tile(short(column), short(row), true, false, false))
            {
                t->Pin();
                uint32_t* cells = t->Row(0);
                for (int i = 0; i < kTileCells; ++i)
                    if (cells[i] == 0)
                        cells[i] = 0x00FFFFFFu;
                t->Unpin();
            }
    return 0;
}

void DigitalWet::MarkWetMask(picture* p, const Rect& r)
{
    SetSettled(p, r, false);
}

void DigitalWet::RestoreWetMask(picture* p, const Rect& r)
{
    SetSettled(p, r, true);
}

void DigitalWet::normalize_outside_data(unsigned* row, short count)
{
    for (int i = 0; row && i < count; ++i)
        if (row[i] == 0)
            row[i] = 0xFFFFFFFFu;
}

void DigitalWet::xpb_get_wet(picture* p, int row, int col, short count, unsigned* buffer)
{
    if (p && buffer)
        DigitalWetRows::ReadRow(Valid(p->fd), p, row, col, count, buffer);
}

void DigitalWet::xpb_get(picture* p, int row, int col, short count, unsigned* buffer)
{
    if (p && buffer)
        DigitalWetRows::ReadRow(Valid(p->pd), p, row, col, count, buffer);
}

void DigitalWet::xpb_put(picture* p, int row, int col, short count, const unsigned* buffer)
{
    if (p && buffer)
        DigitalWetRows::WriteRow(Valid(p->fd), p, row, col, count, buffer);
}

void DigitalWet::DryAll(picture* p, int fringe)
{
    if (!p || !Valid(p->fd) || !Valid(p->pd))
        return;
    DryInto(p, Valid(p->fd), fringe);
    effectsPending = false;
    allDry = true;
    wetRect = Rect{0, 0, 0, 0};
    if (glbFunc.rec_dry)
        glbFunc.rec_dry();
}

void DigitalWet::DryMarker(picture* p)
{
    // A picture without a usable marker database has nothing to dry.
    if (!p || !Valid(p->td) || !Valid(p->pd))
        return;
    DryInto(p, Valid(p->td), 0);
}

void prepare_digital_wet(picture* p)
{
    if (!p)
        return;
    if (!p->digital_wet)
    {
        p->digital_wet = make_digital_wet(p, false); // the picture owns it from now on
        return;
    }
    if (!Valid(MarkerVariant() ? p->td : p->fd))
        p->digital_wet->CreateWetDB(p, false);
}

DigitalWet* make_digital_wet(picture* p, bool alsoWet)
{
    return new (std::nothrow) DigitalWet(p, kDigitalWetUndoOperation, alsoWet);
}
