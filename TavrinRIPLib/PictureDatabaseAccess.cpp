// Run, column, mask and rectangle access to picture databases.
#include "IPictureDatabase.h"

#include "ITile.h"
#include "ITileManager.h"
#include "RIPInternal_p.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kMaskPerRow = kTileSide * 4; // mask values in one tile row of a packed mask

uint8_t* MaskRow(ITile* t, int cellRow)
{
    return reinterpret_cast<uint8_t*>(t->pixels) + cellRow * kMaskPerRow;
}

// Floor division for positions left of or above the grid.
int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool Report(bool ok)
{
    if (!ok)
        ITileManager::instance()->ReportTileAccessFailure();
    return ok;
}
} // namespace

// ---------------------------------------------------------------------------
// Row runs that touch part of each cell

bool IPictureDatabase::pb_put_alpha(short row, short column, short count, const uint32_t* src)
{
    if (!valid || !src || row < 0 || row >= tilesDown * kTileSide || count < 0 || column < 0 ||
        column + count > tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kTileSide, last = (column + count - 1) / kTileSide;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kTileSide : 0;
        int n = (c == last ? (column + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(c, tileRow), c, tileRow))
        {
            uint32_t* cells = t->Row(cellRow) + start;
            for (int i = 0; i < n; ++i)
                cells[i] = (cells[i] & 0x00FFFFFFu) | (src[i] & 0xFF000000u);
        }
        else
            ok = false;
        src += n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_put_nomask(short row, short column, short count, const uint32_t* src)
{
    if (!valid || !src || row < 0 || row >= tilesDown * kTileSide || count < 0 || column < 0 ||
        column + count > tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kTileSide, last = (column + count - 1) / kTileSide;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kTileSide : 0;
        int n = (c == last ? (column + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(c, tileRow), c, tileRow))
        {
            uint32_t* cells = t->Row(cellRow) + start;
            for (int i = 0; i < n; ++i)
                cells[i] = (cells[i] & 0xFF000000u) | (src[i] & 0x00FFFFFFu);
        }
        else
            ok = false;
        src += n;
    }
    return Report(ok);
}

// ---------------------------------------------------------------------------
// Runs that may reach beyond the grid

bool IPictureDatabase::pb_get_extended(short row, short column, short count, uint32_t* dst)
{
    if (!valid || !dst || count <= 0)
        return valid && dst;
    int col = column, n = count;
    if (col < 0)
    {
        int k = std::min(-col, n);
        std::fill_n(dst, k, fillValue);
        n -= -col;
        if (n < 1)
            return true;
        dst += k;
        col = 0;
    }
    if (row < 0 || row / kTileSide >= tilesDown || col / kTileSide >= tilesAcross)
    {
        std::fill_n(dst, n, fillValue);
        return true;
    }
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = col / kTileSide, last = (col + n - 1) / kTileSide;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? col % kTileSide : 0;
        int len = (c == last ? (col + n - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (c >= tilesAcross)
            std::fill_n(dst, len, fillValue);
        else
        {
            ITileControl* slot = GetSlot(c, tileRow);
            if (slot->HasFlags(kSlotConstant))
                std::fill_n(dst, len, slot->value.load());
            else if (HeldTile t = SegmentTileForRead(slot, c, tileRow))
                std::memcpy(dst, t->Row(cellRow) + start, size_t(len) * 4);
            else
                ok = false;
        }
        dst += len;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_get_combined(IPictureDatabase* other, short row, short column, short count,
                                       uint32_t* dst)
{
    if (!valid || !dst || !other || !other->valid || other->tilesAcross != tilesAcross ||
        other->tilesDown != tilesDown || row < 0 || row >= tilesDown * kTileSide || column < 0 || count < 0 ||
        column + count > tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kTileSide, last = (column + count - 1) / kTileSide;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kTileSide : 0;
        int n = (c == last ? (column + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        ITileControl* own = GetSlot(c, tileRow);
        IPictureDatabase* from = own->HasFlags(kSlotUndoTouched) ? this : other;
        ITileControl* slot = from->GetSlot(c, tileRow);
        if (slot->HasFlags(kSlotConstant))
            std::fill_n(dst, n, slot->value.load());
        else if (HeldTile t = from->SegmentTileForRead(slot, c, tileRow))
            std::memcpy(dst, t->Row(cellRow) + start, size_t(n) * 4);
        else
            ok = false;
        dst += n;
    }
    return Report(ok);
}

// ---------------------------------------------------------------------------
// Vertical runs

bool IPictureDatabase::pb_get_column(short row, short column, short count, uint32_t* dst)
{
    if (!valid || !dst || row < 0 || count < 0 || row + count > tilesDown * kTileSide || column < 0 ||
        column >= tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileColumn = column / kTileSide, cellColumn = column % kTileSide;
    const int first = row / kTileSide, last = (row + count - 1) / kTileSide;
    ReserveForColumn(tileColumn, first, last);
    bool ok = true;
    for (int r = first; r <= last; ++r)
    {
        int start = r == first ? row % kTileSide : 0;
        int n = (r == last ? (row + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        ITileControl* slot = GetSlot(tileColumn, r);
        if (slot->HasFlags(kSlotConstant))
            std::fill_n(dst, n, slot->value.load());
        else if (HeldTile t = SegmentTileForRead(slot, tileColumn, r))
        {
            const uint32_t* cell = t->pixels + start * kTileSide + cellColumn;
            for (int i = 0; i < n; ++i)
                dst[i] = cell[i * kTileSide];
        }
        else
            ok = false;
        dst += n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_put_column(short row, short column, short count, const uint32_t* src)
{
    if (!valid || !src || row < 0 || count < 0 || row + count > tilesDown * kTileSide || column < 0 ||
        column >= tilesAcross * kTileSide)
        return false;
    if (count == 0)
        return true;
    const int tileColumn = column / kTileSide, cellColumn = column % kTileSide;
    const int first = row / kTileSide, last = (row + count - 1) / kTileSide;
    bool ok = true;
    for (int r = first; r <= last; ++r)
    {
        int start = r == first ? row % kTileSide : 0;
        int n = (r == last ? (row + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(tileColumn, r), tileColumn, r))
        {
            uint32_t* cell = t->pixels + start * kTileSide + cellColumn;
            for (int i = 0; i < n; ++i)
                cell[i * kTileSide] = src[i];
        }
        else
            ok = false;
        src += n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_get_column_extended(short row, short column, short count, uint32_t* dst)
{
    if (!valid || !dst || count <= 0)
        return valid && dst;
    int r0 = row, n = count;
    if (r0 < 0)
    {
        int k = std::min(-r0, n);
        std::fill_n(dst, k, fillValue);
        n -= -r0;
        if (n < 1)
            return true;
        dst += k;
        r0 = 0;
    }
    if (column < 0 || column / kTileSide >= tilesAcross || r0 / kTileSide >= tilesDown)
    {
        std::fill_n(dst, n, fillValue);
        return true;
    }
    const int tileColumn = column / kTileSide, cellColumn = column % kTileSide;
    const int first = r0 / kTileSide, last = (r0 + n - 1) / kTileSide;
    bool ok = true;
    for (int r = first; r <= last; ++r)
    {
        int start = r == first ? r0 % kTileSide : 0;
        int len = (r == last ? (r0 + n - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (r >= tilesDown)
            std::fill_n(dst, len, fillValue);
        else
        {
            ITileControl* slot = GetSlot(tileColumn, r);
            if (slot->HasFlags(kSlotConstant))
                std::fill_n(dst, len, slot->value.load());
            else if (HeldTile t = SegmentTileForRead(slot, tileColumn, r))
            {
                const uint32_t* cell = t->pixels + start * kTileSide + cellColumn;
                for (int i = 0; i < len; ++i)
                    dst[i] = cell[i * kTileSide];
            }
            else
                ok = false;
        }
        dst += len;
    }
    return Report(ok);
}

// ---------------------------------------------------------------------------
// Packed masks: four mask values per cell, 960 per tile row.

bool IPictureDatabase::pb_get_mask(short row, short column, short count, uint32_t* dst, short byte,
                                   bool invert)
{
    if (!valid || !dst || byte < 0 || byte > 3 || row < 0 || row >= tilesDown * kTileSide || column < 0 ||
        count < 0 || column + count > tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kMaskPerRow, last = (column + count - 1) / kMaskPerRow;
    ReserveForRow(tileRow, first, last);
    const uint8_t flip = invert ? 0xFF : 0x00;
    auto* out = reinterpret_cast<uint8_t*>(dst) + byte;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kMaskPerRow : 0;
        int n = (c == last ? (column + count - 1) % kMaskPerRow : kMaskPerRow - 1) - start + 1;
        ITileControl* slot = GetSlot(c, tileRow);
        if (slot->HasFlags(kSlotConstant))
        {
            uint8_t v = uint8_t(slot->value.load() & 0xFF) ^ flip;
            for (int i = 0; i < n; ++i)
                out[4 * i] = v;
        }
        else if (HeldTile t = SegmentTileForRead(slot, c, tileRow))
        {
            const uint8_t* mask = MaskRow(t, cellRow) + start;
            for (int i = 0; i < n; ++i)
                out[4 * i] = mask[i] ^ flip; // 255 - v is v ^ 255 for bytes
        }
        else
            ok = false;
        out += 4 * n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_put_mask(short row, short column, short count, const uint32_t* src, short byte,
                                   bool invert)
{
    if (!valid || !src || byte < 0 || byte > 3 || row < 0 || row >= tilesDown * kTileSide || column < 0 ||
        count < 0 || column + count > tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kMaskPerRow, last = (column + count - 1) / kMaskPerRow;
    const uint8_t flip = invert ? 0xFF : 0x00;
    const auto* in = reinterpret_cast<const uint8_t*>(src) + byte;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kMaskPerRow : 0;
        int n = (c == last ? (column + count - 1) % kMaskPerRow : kMaskPerRow - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(c, tileRow), c, tileRow))
        {
            uint8_t* mask = MaskRow(t, cellRow) + start;
            for (int i = 0; i < n; ++i)
                mask[i] = in[4 * i] ^ flip;
        }
        else
            ok = false;
        in += 4 * n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_get_mask_column(short row, short column, short count, uint32_t* dst, short byte)
{
    if (!valid || !dst || byte < 0 || byte > 3 || row < 0 || count < 0 ||
        row + count > tilesDown * kTileSide || column < 0 || column >= tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileColumn = column / kMaskPerRow, inRow = column % kMaskPerRow;
    const int first = row / kTileSide, last = (row + count - 1) / kTileSide;
    ReserveForColumn(tileColumn, first, last);
    auto* out = reinterpret_cast<uint8_t*>(dst) + byte;
    bool ok = true;
    for (int r = first; r <= last; ++r)
    {
        int start = r == first ? row % kTileSide : 0;
        int n = (r == last ? (row + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        ITileControl* slot = GetSlot(tileColumn, r);
        if (slot->HasFlags(kSlotConstant))
        {
            uint8_t v = uint8_t(slot->value.load() & 0xFF);
            for (int i = 0; i < n; ++i)
                out[4 * i] = v;
        }
        else if (HeldTile t = SegmentTileForRead(slot, tileColumn, r))
        {
            const uint8_t* mask = MaskRow(t, start) + inRow;
            for (int i = 0; i < n; ++i)
                out[4 * i] = mask[i * kMaskPerRow];
        }
        else
            ok = false;
        out += 4 * n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_put_mask_column(short row, short column, short count, const uint32_t* src,
                                          short byte)
{
    if (!valid || !src || byte < 0 || byte > 3 || row < 0 || count < 0 ||
        row + count > tilesDown * kTileSide || column < 0 || column >= tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileColumn = column / kMaskPerRow, inRow = column % kMaskPerRow;
    const int first = row / kTileSide, last = (row + count - 1) / kTileSide;
    const auto* in = reinterpret_cast<const uint8_t*>(src) + byte;
    bool ok = true;
    for (int r = first; r <= last; ++r)
    {
        int start = r == first ? row % kTileSide : 0;
        int n = (r == last ? (row + count - 1) % kTileSide : kTileSide - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(tileColumn, r), tileColumn, r))
        {
            uint8_t* mask = MaskRow(t, start) + inRow;
            for (int i = 0; i < n; ++i)
                mask[i * kMaskPerRow] = in[4 * i];
        }
        else
            ok = false;
        in += 4 * n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_get_mask_packed(short row, short column, short count, uint8_t* dst, bool invert)
{
    if (!valid || !dst || row < 0 || row >= tilesDown * kTileSide || count < 0 || column < 0 ||
        column + count > tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kMaskPerRow, last = (column + count - 1) / kMaskPerRow;
    ReserveForRow(tileRow, first, last);
    const uint8_t flip = invert ? 0xFF : 0x00;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kMaskPerRow : 0;
        int n = (c == last ? (column + count - 1) % kMaskPerRow : kMaskPerRow - 1) - start + 1;
        ITileControl* slot = GetSlot(c, tileRow);
        if (slot->HasFlags(kSlotConstant))
            std::memset(dst, uint8_t(slot->value.load() & 0xFF) ^ flip, size_t(n));
        else if (HeldTile t = SegmentTileForRead(slot, c, tileRow))
        {
            const uint8_t* mask = MaskRow(t, cellRow) + start;
            for (int i = 0; i < n; ++i)
                dst[i] = mask[i] ^ flip;
        }
        else
            ok = false;
        dst += n;
    }
    return Report(ok);
}

bool IPictureDatabase::pb_put_mask_packed(short row, short column, short count, const uint8_t* src)
{
    if (!valid || !src || row < 0 || row >= tilesDown * kTileSide || count < 0 || column < 0 ||
        column + count > tilesAcross * kMaskPerRow)
        return false;
    if (count == 0)
        return true;
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = column / kMaskPerRow, last = (column + count - 1) / kMaskPerRow;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        int start = c == first ? column % kMaskPerRow : 0;
        int n = (c == last ? (column + count - 1) % kMaskPerRow : kMaskPerRow - 1) - start + 1;
        if (HeldTile t = SegmentTileForWrite(GetSlot(c, tileRow), c, tileRow))
            std::memcpy(MaskRow(t, cellRow) + start, src, size_t(n));
        else
            ok = false;
        src += n;
    }
    return Report(ok);
}

bool IPictureDatabase::invert_mask_database(int rows, int width)
{
    if (!valid || rows <= 0 || width <= 0)
        return valid;
    rows = std::min(rows, tilesDown * kTileSide);
    width = std::min(width, tilesAcross * kMaskPerRow);
    bool ok = true;
    for (int row = 0; row < rows; ++row)
    {
        const int tileRow = row / kTileSide, cellRow = row % kTileSide;
        for (int c = 0; c * kMaskPerRow < width; ++c)
        {
            int n = std::min(kMaskPerRow, width - c * kMaskPerRow);
            if (HeldTile t = SegmentTileForWrite(GetSlot(c, tileRow), c, tileRow))
            {
                uint8_t* mask = MaskRow(t, cellRow);
                for (int i = 0; i < n; ++i)
                    mask[i] = uint8_t(255 - mask[i]);
            }
            else
                ok = false;
        }
    }
    return Report(ok);
}

// ---------------------------------------------------------------------------
// Rectangles

bool IPictureDatabase::pb_get_rect(const Rect* rect, uint32_t* dst)
{
    if (!valid || !rect || !dst || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    const int top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
    int c0 = FloorDiv(left, kTileSide), c1 = FloorDiv(right - 1, kTileSide);
    int r0 = FloorDiv(top, kTileSide), r1 = FloorDiv(bottom - 1, kTileSide);
    if (c0 >= tilesAcross || c1 < 0 || r0 >= tilesDown || r1 < 0)
        return true;
    c0 = std::max(c0, 0), c1 = std::min(c1, tilesAcross - 1);
    r0 = std::max(r0, 0), r1 = std::min(r1, tilesDown - 1);
    const int stride = right - left;
    for (int tr = r0; tr <= r1; ++tr)
        for (int tc = c0; tc <= c1; ++tc)
        {
            HeldTile t = load_held_tile(short(tc), short(tr), false, false);
            if (!t)
                return Report(false);
            int y0 = std::max(tr * kTileSide, top), y1 = std::min(tr * kTileSide + kTileSide, bottom);
            int x0 = std::max(tc * kTileSide, left), x1 = std::min(tc * kTileSide + kTileSide, right);
            for (int y = y0; y < y1; ++y)
                std::memcpy(dst + (y - top) * stride + (x0 - left),
                            t->Row(y - tr * kTileSide) + (x0 - tc * kTileSide), size_t(x1 - x0) * 4);
        }
    return true;
}

bool IPictureDatabase::pb_put_rect(const Rect* rect, const uint32_t* src)
{
    if (!valid || !rect || !src || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    const int top = rect->top, left = rect->left, bottom = rect->bottom, right = rect->right;
    int c0 = FloorDiv(left, kTileSide), c1 = FloorDiv(right - 1, kTileSide);
    int r0 = FloorDiv(top, kTileSide), r1 = FloorDiv(bottom - 1, kTileSide);
    if (c0 >= tilesAcross || c1 < 0 || r0 >= tilesDown || r1 < 0)
        return true;
    c0 = std::max(c0, 0), c1 = std::min(c1, tilesAcross - 1);
    r0 = std::max(r0, 0), r1 = std::min(r1, tilesDown - 1);
    const int stride = right - left;
    for (int tr = r0; tr <= r1; ++tr)
        for (int tc = c0; tc <= c1; ++tc)
        {
            int y0 = std::max(tr * kTileSide, top), y1 = std::min(tr * kTileSide + kTileSide, bottom);
            int x0 = std::max(tc * kTileSide, left), x1 = std::min(tc * kTileSide + kTileSide, right);
            // A tile the rectangle covers whole is not read before it is overwritten.
            bool whole = y1 - y0 == kTileSide && x1 - x0 == kTileSide;
            HeldTile t = load_held_tile(short(tc), short(tr), true, whole);
            if (!t)
                return Report(false);
            for (int y = y0; y < y1; ++y)
                std::memcpy(t->Row(y - tr * kTileSide) + (x0 - tc * kTileSide),
                            src + (y - top) * stride + (x0 - left), size_t(x1 - x0) * 4);
        }
    return true;
}

// ---------------------------------------------------------------------------
// Zero-copy rows

uint32_t ScanLineIter::dummyCurrent = 0;
uint32_t ScanLineIter::dummyIndex = 0;
uint32_t ScanLineIter::dummyCall = 0;

ScanLineIter::ScanLineIter()
    : starts(inlineCells), ends(inlineCells + kInlineSegments + 1), currentEnd(nullptr), segmentCount(0),
      current(nullptr), pinned(inlineTiles), inlineCells{}, inlineTiles{}, segmentIndex(0), capacity(0),
      onHeap(false)
{
}

ScanLineIter::~ScanLineIter()
{
    ReleaseTiles();
    if (onHeap)
    {
        delete[] starts;
        delete[] pinned;
    }
}

void ScanLineIter::ReleaseTiles()
{
    if (!pinned)
        return;
    for (ITile** t = pinned; *t; ++t)
        (*t)->Unpin();
    pinned[0] = nullptr;
}

void ScanLineIter::Init(uint32_t wanted)
{
    ReleaseTiles();
    if (wanted > capacity)
    {
        if (wanted > kInlineSegments)
        {
            auto* cells = new uint32_t*[2 * (size_t(wanted) + 1)]();
            auto* tiles = new ITile*[size_t(wanted) + 1]();
            if (onHeap)
            {
                delete[] starts;
                delete[] pinned;
            }
            starts = cells;
            ends = cells + wanted + 1;
            pinned = tiles;
            onHeap = true;
            capacity = wanted;
        }
        else
            capacity = kInlineSegments;
    }
    pinned[0] = nullptr;
    segmentCount = 0;
    segmentIndex = 0;
    current = currentEnd = nullptr;
}

void ScanLineIter::SetSegments(uint32_t count)
{
    segmentCount = count;
    segmentIndex = 0;
    if (count)
    {
        current = starts[0];
        currentEnd = ends[0];
    }
    else
        current = currentEnd = nullptr;
}

ScanLineIter& ScanLineIter::operator+=(int n)
{
    while (n > 0 && segmentIndex < segmentCount)
    {
        ptrdiff_t left = currentEnd - current;
        if (n < left)
        {
            current += n;
            return *this;
        }
        n -= int(left);
        if (++segmentIndex < segmentCount)
        {
            current = starts[segmentIndex];
            currentEnd = ends[segmentIndex];
        }
    }
    return *this;
}

uint32_t* ScanLineIter::Ahead(int n, uint32_t* dummy) const
{
    if (segmentIndex >= segmentCount || n < 0)
        return dummy;
    ptrdiff_t left = currentEnd - current;
    if (n < left)
        return current + n;
    if (segmentIndex + 1 < segmentCount)
    {
        ptrdiff_t into = n - left;
        if (into < ends[segmentIndex + 1] - starts[segmentIndex + 1])
            return starts[segmentIndex + 1] + into;
    }
    return dummy;
}

uint32_t* ScanLineIter::operator[](int n) const
{
    return Ahead(n, &dummyIndex);
}

uint32_t* ScanLineIter::operator()(int n) const
{
    return Ahead(n, &dummyCall);
}

bool IPictureDatabase::pb_get_scanline(short row, short column, short count, uint32_t* pad,
                                       ScanLineIter& iter)
{
    iter.Init(uint32_t(std::max<int>(count, 0) / kTileSide + 3));
    if (!valid || !pad || count <= 0)
        return valid && pad;
    uint32_t segments = 0;
    uint32_t* padAt = pad;
    int col = column, n = count;
    if (col < 0)
    {
        int k = std::min(-col, n);
        std::fill_n(padAt, k, fillValue);
        iter.starts[segments] = padAt;
        iter.ends[segments] = padAt + k;
        ++segments;
        padAt += k;
        n -= -col;
        col = 0;
        if (n < 1)
        {
            iter.SetSegments(segments);
            return true;
        }
    }
    if (row < 0 || row / kTileSide >= tilesDown || col / kTileSide >= tilesAcross)
    {
        std::fill_n(padAt, n, fillValue);
        iter.starts[0] = pad;
        iter.ends[0] = padAt + n;
        iter.SetSegments(1);
        return true;
    }
    const int tileRow = row / kTileSide, cellRow = row % kTileSide;
    const int first = col / kTileSide;
    int last = (col + n - 1) / kTileSide;
    int rightMargin = 0;
    if (last >= tilesAcross)
    {
        last = tilesAcross - 1;
        rightMargin = col + n - tilesAcross * kTileSide;
    }
    uint32_t pinnedCount = 0;
    bool ok = true;
    for (int c = first; c <= last; ++c)
    {
        ITileControl* slot = GetSlot(c, tileRow);
        // Pinned from the cell on: between a plain look and a pin the tile
        // could leave for another cell.
        ITile* t = slot->PinTile(false);
        if (t)
            t->Touch();
        else
            // A constant slot gets a real block holding its value.
            t = load_held_tile(short(c), short(tileRow), slot->HasFlags(kSlotConstant), false).release();
        if (!t)
        {
            ok = false;
            break;
        }
        iter.pinned[pinnedCount++] = t;
        int start = c == first ? col % kTileSide : 0;
        int end = c == last && !rightMargin ? (col + n - 1) % kTileSide : kTileSide - 1;
        iter.starts[segments] = t->Row(cellRow) + start;
        iter.ends[segments] = t->Row(cellRow) + end + 1;
        ++segments;
    }
    iter.pinned[pinnedCount] = nullptr;
    if (ok && rightMargin > 0)
    {
        std::fill_n(padAt, rightMargin, fillValue);
        iter.starts[segments] = padAt;
        iter.ends[segments] = padAt + rightMargin;
        ++segments;
    }
    iter.SetSegments(segments);
    return Report(ok);
}

// ---------------------------------------------------------------------------
// A tile-sized block at any position

ITile* IPictureDatabase::load_unaligned_tile(const Rect* rect, bool force)
{
    if (!valid || !rect)
        return nullptr;
    const int tr = FloorDiv(rect->top, kTileSide), tc = FloorDiv(rect->left, kTileSide);
    const int dy = rect->top - tr * kTileSide, dx = rect->left - tc * kTileSide;
    if (dy == 0 && dx == 0 && !force)
    {
        if (tr < 0 || tc < 0 || tr >= tilesDown || tc >= tilesAcross)
            return nullptr;
        return load_tile(short(tc), short(tr), false, false, false);
    }
    ITileManager* manager = ITileManager::instance();
    ITile* temp = nullptr;
    InTilesPool(
        [&]
        {
            temp = manager->GetFreeTileLocked(gft_use, 0);
            if (temp)
                temp->flags.store(kTileTemporary | kTilePinned | kTilePinUnit | kTileLeaving);
        });
    ReportSwapFileError();
    if (!temp)
        return nullptr;

    bool haveFirst = false, allEqual = true;
    uint32_t first = 0;
    // One quarter: rows [y0, y1) and columns [x0, x1) of the block come from
    // source tile (sr, sc) starting at its row sy and column sx.
    auto copyPart = [&](int sr, int sc, int y0, int y1, int x0, int x1, int sy, int sx) -> bool
    {
        if (y1 <= y0 || x1 <= x0)
            return true;
        const uint32_t* source = nullptr;
        uint32_t value = fillValue;
        HeldTile held; // for the whole copy
        if (sr >= 0 && sc >= 0 && sr < tilesDown && sc < tilesAcross)
        {
            ITileControl* slot = GetSlot(sc, sr);
            if (slot->HasFlags(kSlotConstant))
                value = slot->value.load();
            else
            {
                held = SegmentTileForRead(slot, sc, sr);
                if (!held)
                    return false;
                source = held->pixels;
            }
        }
        if (!haveFirst)
        {
            first = source ? source[sy * kTileSide + sx] : value;
            haveFirst = true;
        }
        for (int y = y0; y < y1; ++y)
        {
            uint32_t* out = temp->Row(y) + x0;
            uint32_t differ = 0;
            if (source)
            {
                const uint32_t* in = source + (sy + y - y0) * kTileSide + sx;
                std::memcpy(out, in, size_t(x1 - x0) * 4);
                for (int x = 0; x < x1 - x0; ++x)
                    differ |= in[x] ^ first;
            }
            else
            {
                std::fill_n(out, x1 - x0, value);
                differ = value ^ first;
            }
            if (differ)
                allEqual = false;
        }
        return true;
    };
    bool ok = copyPart(tr, tc, 0, kTileSide - dy, 0, kTileSide - dx, dy, dx) &&
              copyPart(tr, tc + 1, 0, kTileSide - dy, kTileSide - dx, kTileSide, dy, 0) &&
              copyPart(tr + 1, tc, kTileSide - dy, kTileSide, 0, kTileSide - dx, 0, dx) &&
              copyPart(tr + 1, tc + 1, kTileSide - dy, kTileSide, kTileSide - dx, kTileSide, 0, 0);
    if (!ok)
    {
        manager->ungrab_tile(temp);
        Report(false);
        return nullptr;
    }
    temp->value = first;
    if (allEqual)
        temp->flags.fetch_or(kTileConstant);
    manager->UpdateConstiness(temp);
    // It stays pinned while the caller uses it: ungrab_tile gives it back.
    return temp;
}
