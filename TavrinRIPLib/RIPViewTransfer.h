// Tile-to-view transfers: the routines the display code turns tiles into
// screen cells with. All share one signature (RIPTileToViewProc) so that a
// caller can hold any of them in one pointer and call it once per visible
// tile. Each copies the area of the tile (tile-local cells: top, left,
// bottom, right, bottom and right exclusive) into a 32-bit view buffer,
// taking every zoom-th row and column, and changes each cell on the way:
// through the transfer tables, with a red overlay where the selection mask
// (the cell's top byte) is partly or fully off, as a grey of the mask, or
// blended with further tiles for tracing paper.
//
// The view position starts at view + left / zoom + (top / zoom) * viewStride;
// after each row the source moves sourceStep cells (240 * zoom to take every
// zoom-th row) and the view viewStride cells. tile2..tile5 are read only by
// the tracing routines. A null tile, view or area, a zoom below 1 or an
// empty area writes nothing; an area is clipped to the tile, and rows whose
// source would lie outside the tile are not read.
#pragma once

#include "IRIP.h"

#include <cstdint>

// One block of 1,024 bytes: the red, green, blue and alpha tables of 256
// entries each, in that order. The block starts zeroed and
// RIP_setup_transfer_tables makes each table the identity; the other three
// pointers point at the block's second, third and fourth quarter.
extern uint8_t _transfer_table_red[1024];
extern uint8_t* _transfer_table_green;
extern uint8_t* _transfer_table_blue;
extern uint8_t* _transfer_table_alpha;

// Each table applied to its channel; top byte 0.
void tile_to_view_transfer(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);

// Red overlay where the mask is off: mask 255 keeps the cell, 0 gives red,
// between mixes towards red by (255 - mask) * 257.
void tile_to_view_frisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5, uint32_t* view,
                          int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
// At most half-way to red: (255 - mask) * 129, and 0x8000 where the mask is 0.
void tile_to_view_tfrisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
// The same two with the mask read inverted.
void tile_to_view_frisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                   uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                   Rect* area);
void tile_to_view_tfrisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                    uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                    Rect* area);

// The four overlays on the transferred colour.
void tile_to_view_transfer_frisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                   uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                   Rect* area);
void tile_to_view_transfer_tfrisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                    uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                    Rect* area);
void tile_to_view_transfer_frisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4,
                                            ITile* tile5, uint32_t* view, int16_t sourceStep,
                                            int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_transfer_tfrisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4,
                                             ITile* tile5, uint32_t* view, int16_t sourceStep,
                                             int16_t viewStride, int16_t zoom, Rect* area);
// Transferred where the mask is 0, the cell as it is where it is 255, mixed
// from the one to the other by mask * 257 between.
void tile_to_view_btransfer_frisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4,
                                             ITile* tile5, uint32_t* view, int16_t sourceStep,
                                             int16_t viewStride, int16_t zoom, Rect* area);

// Tracing paper, level 2: half (cell) + half (cell2), half (x) = (x >> 1) & 0x7F7F7F7F;
// then optionally one of the four overlays, the mask taken from tile.
void tile_to_view_tracing(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5, uint32_t* view,
                          int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_tracing_frisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                  uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                  Rect* area);
void tile_to_view_tracing_tfrisket(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                   uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                   Rect* area);
void tile_to_view_tracing_frisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4,
                                           ITile* tile5, uint32_t* view, int16_t sourceStep,
                                           int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_tracing_tfrisket_inverted(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4,
                                            ITile* tile5, uint32_t* view, int16_t sourceStep,
                                            int16_t viewStride, int16_t zoom, Rect* area);
// Levels 3 to 5: half (cell) plus the cells of two, three or four further
// tiles added as 32-bit numbers.
void tile_to_view_tracing3(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_tracing4(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_tracing5(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                           uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);

// The mask as grey (mask * 0x010101), directly or through the alpha table.
void tile_to_view_mask(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5, uint32_t* view,
                       int16_t sourceStep, int16_t viewStride, int16_t zoom, Rect* area);
void tile_to_view_mask_transfer(ITile* tile, ITile* tile2, ITile* tile3, ITile* tile4, ITile* tile5,
                                uint32_t* view, int16_t sourceStep, int16_t viewStride, int16_t zoom,
                                Rect* area);
