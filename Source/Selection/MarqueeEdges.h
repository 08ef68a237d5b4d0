// The traced outline of a selection: the marching-ants marquee's edges, in
// picture coordinates, taken from the mask bytes of the document's pixels.
// Edge records come in blocks of a thousand per document, recycled through
// a free list, so that tracing allocates once per thousand edges.
#pragma once

#include "Platform/MacTypes/MacTypes.h"
#include "Utility/queue.h"

#include <cstdint>

class canvas;
class IPictureDatabase;

struct marquee_edge_block;

// One straight piece of the outline: 16.16 picture coordinates in which
// integers are pixel corners (pixel (x, y) covers x .. x+1, y .. y+1).
struct marquee_edge
{
    queue link; // in the list that holds it now
    int32_t x1, y1;
    int32_t x2, y2;
    marquee_edge_block* block;
};

constexpr int kMarqueeEdgesPerBlock = 1000;

// Appends the outline of the selection inside area (picture pixels) to
// edges, drawing records from document's blocks, and returns the bounds of
// the pixels of area whose mask byte is not 255 (right and bottom
// exclusive); (0, 0, 0, 0) when there are none or memory ran out. A pixel is
// inside when its mask byte is below 0x80; pixels outside area are outside.
Rect trace_marquee(const canvas* document, IPictureDatabase* db, const Rect* area, queue* edges);
// Returns every edge of the list to its block's free list; a block whose
// records are all free is freed. The rectangle is not used. A list never
// set up (both links null) is set up.
void invalidate_marquee(const Rect* ignored, queue* edges);

// One edge from (from_x, from_y) to (to_x, to_y); a horizontal edge that
// continues the list's last horizontal edge at the same height extends it.
// False when memory ran out: the document's edges are all gone then.
bool add_edge(const canvas* document, int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y,
              queue* edges);
// The edges of one cell of the tracing grid, by its 4-bit code (8 top-left,
// 4 top-right, 2 bottom-left, 1 bottom-right pixel inside); (x, y) is the
// centre of the cell's top-left pixel, 16.16.
bool do_sel_edges(const canvas* document, int16_t code, int32_t x, int32_t y, queue* edges);

// Marks the rendered marquee stale.
void inval_marquee_bits();
// 1 while the rendered marquee matches the edges.
extern uint8_t gMarqueeRendered;

// The edge blocks of each document: set up by init_edges, freed by
// cleanup_edges (records leave whatever list holds them).
namespace MarqueeEdges
{
void SetUp(const canvas* document);
// True when the document then holds no block.
bool FreeBlocks(const canvas* document);
int BlockCount(const canvas* document);
int FreeCount(const canvas* document);
// Where blocks come from (tests make it fail).
extern Ptr (*allocate)(Size bytes);
} // namespace MarqueeEdges
