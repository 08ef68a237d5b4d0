// The steps the standard stores share, for the stores kept in files of
// their own.
#pragma once

#include "BrushEngineHost.h"
#include "StoreContexts.h"

#include "Source/Undo/UndoOperations.h"
#include "TavrinRIPLib/ITile.h"

class IPictureDatabase;
class ITile;

namespace StoreSteps
{
// The tiles a store's visit loads itself where the walk could not give
// them: held for the visit and given back at its end, so that the walk
// unpins only what it pinned (never another holder's pin).
class LentTiles
{
public:
    explicit LentTiles(tileinfo* visit) : visit(visit) {}
    ~LentTiles();
    LentTiles(const LentTiles&) = delete;
    LentTiles& operator=(const LentTiles&) = delete;
    // The visit's tile of slot, loaded and held here when the walk gave
    // none; none when it cannot be loaded.
    ITile* Get(int slot, IPictureDatabase* database);

private:
    tileinfo* visit;
    HeldTile own[4];
};

// The database of handle in the drawing canvas's latest undo entry; null
// when undo is off.
IPictureDatabase* SavedOf(picture_database undo_stack_entry::*handle);
// The undo touch of one tile; false when the tile must be left alone.
bool Touch(IPictureDatabase* d, const tileinfo* t, bool undo, IPictureDatabase* saved);
// The undo touch of a tile the caller holds pinned: the repeats (undo off
// and the tile in its cell, or the tile saved already) without a host call.
bool TouchPinned(IPictureDatabase* d, ITile* pinned, const tileinfo* t, bool undo, IPictureDatabase* saved);
// A dab's clone offsets (no jitter) and grain offsets, as the two
// update procedures set them.
void DabOffsets(Point a);
// The pen rectangle of a dab; false when the dab misses the picture.
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R);
// The same, with the picture's size.
bool StoreStart(pen_header* p, Point a, picture* P, Rect& R, int16_t& height, int16_t& width);
// The walk's request for a dab's rectangle R (kept by reference) in P.
contextinfo Request(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p);
void Walk(picture* P, int16_t type, Rect& R, BrushStateRec* S, pen_header* p, TileWalkProc proc);
// proc with the pen rectangle's top-left relative to the tile.
void CallTileProc(BETileProc proc, contextinfo* request, tileinfo* t);
// The tile and picture clip of a tile visit, tile pixels.
Rect ClipOf(const tileinfo* t, picture* P, int16_t tileWidth);
// Whether a pen with its top-left at corner (tile pixels) reaches the tile.
bool Overlaps(const pen_header* p, Point corner, const tileinfo* t);
// The selection row of a span: the canvas row under a layer, fetched into
// the calling thread's buffer, while the target is masked; else fallback.
const uint32_t* SelectionRow(const BrushStateRec* S, int tileRow, int16_t org_v, int16_t org_h, int16_t count,
                             const uint32_t* fallback);
} // namespace StoreSteps
