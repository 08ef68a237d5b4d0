// Tile walks and the store procedures' per-thread records. A walk turns the
// rectangle a dab covers into tile visits: for each tile position it finds
// the tile of each database the walk type names, pins it while the tile
// procedure works on it, and hands the procedure a record of the visit.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

struct BrushStateRec;
class undo_stack_entry;
class picture;
class IPictureDatabase;
class ITile;

// A walk request; the caller's, usually on its stack.
struct contextinfo
{
    class picture* picture;
    int16_t type; // 0 pixels, 1 wet, 2 mask, 3 fd alone, 4 depth, 6 all databases
    Rect* rect;   // picture pixels, bottom and right exclusive
    BrushStateRec* state;
    void* pen;
    uint8_t proc_flag;
};

// One tile visit, valid during the call of the tile procedure.
struct tileinfo
{
    IPictureDatabase* database[4];
    ITile* tile[4];
    int16_t type;
    int16_t org_h, org_v;
    int16_t width, height; // 240 x 240, or 960 x 240 for an 8-bit channel
    int16_t col, row;
};

typedef void (*TileWalkProc)(contextinfo* request, tileinfo* visit);

void for_all_tiles_touching_rect(contextinfo* request, TileWalkProc proc);
// The visit of a rectangle that lies in one tile position of the walk's
// grid whose tiles are all resident: each pinned (one pin a database), the
// visit filled and the state's layout written as for_all_tiles_touching_rect
// does. False, with nothing pinned, for any other rectangle or a tile that
// must be loaded: the caller walks. unpin_single_tile ends the visit.
bool pin_single_tile(contextinfo* request, tileinfo* visit);
void unpin_single_tile(tileinfo* visit);
// Loads, pins and touches for undo every tile of the rectangle; they stay
// pinned until unlock_tiles_touching_rect with the same request. Writes the
// state's mask layout once, so that the visits below need not.
void preload_tiles_touching_rect(contextinfo* request, undo_stack_entry* undo);
// Visits the tiles a preload made resident, without loading or pinning;
// several threads may visit at once.
void for_all_preloaded_tiles_touching_rect(contextinfo* request, TileWalkProc proc);
void unlock_tiles_touching_rect(contextinfo* request);

// Whether the painting goes into a channel or mask (a drawing mask whose
// type is not 0).
bool BrushPaintsIntoChannel();
// Undo for painting: the host's main_drawing_undo is set and the drawing
// canvas has not suspended it.
bool BrushUndoOn();

// The tile procedures' per-thread records (one per engine thread each).
struct regtilecontext
{
    ITile* tile;
    ITile* depth_tile;
    uint32_t* row;
    uint32_t* depth_row;
    const uint32_t* frisket_row;
    int16_t mode, type, pen_v, pen_h, org_h, org_v;
    BrushStateRec* state;
};
struct regmasktilecontext
{
    ITile* tile;
    uint8_t* row;
    const uint32_t* frisket_row;
    int16_t mode, pen_v, pen_h, org_h, org_v;
    BrushStateRec* state;
};
struct regclonetilecontext
{
    ITile* tile;
    uint32_t* row;
    const uint32_t* frisket_row;
    const uint32_t* clone_row;
    int16_t mode, type, pen_v, pen_h, org_h, org_v;
    BrushStateRec* state;
    int16_t clone_top, clone_left, clone_bottom, clone_right;
};
struct regclonedepthtilecontext
{
    ITile* tile;
    ITile* depth_tile;
    uint32_t* row;
    uint32_t* depth_row;
    const uint32_t* frisket_row;
    const uint32_t* clone_row;
    int16_t mode, type, pen_v, pen_h, org_h, org_v;
    BrushStateRec* state;
    int16_t clone_top, clone_left, clone_bottom, clone_right;
};
struct grainclonetilecontext
{
    ITile* tile;
    ITile* depth_tile;
    uint32_t* row;
    uint32_t* depth_row;
    const uint32_t* frisket_row;
    const uint32_t* clone_row;
    int16_t mode, type, pen_v, pen_h, org_h, org_v, layer_h, layer_v;
    BrushStateRec* state;
    int16_t clone_top, clone_left, clone_bottom, clone_right;
};
struct grainwettilecontext
{
    ITile* tile_a;
    ITile* tile_b;
    ITile* tile_c;
    uint32_t* row_a;
    uint32_t* row_b;
    uint32_t* row_c;
    const uint32_t* frisket_row;
    int16_t mode, type, pen_v, pen_h, org_h, org_v;
    BrushStateRec* state;
};

extern int g_max_num_threads;
extern regtilecontext* regtilecontext_array;
extern regtilecontext* graintilecontext_array;
extern regmasktilecontext* regmasktilecontext_array;
extern regmasktilecontext* grainmasktilecontext_array;
extern regclonetilecontext* regclonetilecontext_array;
extern regclonedepthtilecontext* regclonedepthtilecontext_array;
extern grainclonetilecontext* grainclonetilecontext_array;
extern grainwettilecontext* grainwettilecontext_array;
extern uint32_t** frisket_tile_row; // per thread: 960 pixels

// One record of each kind and a selection row for each engine thread.
// False (and nothing allocated) when memory runs out.
bool allocate_store_contexts();
void dispose_store_contexts();

// (Re)fills the brush state's mask table: 256 colours from the background
// colour (entry 0) to the current colour (entry 255). Allocates the table on
// first use; without memory the table stays absent.
void build_mask_table();
