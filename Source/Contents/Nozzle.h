// A nozzle: a picture of many small pictures (elements) in a grid of equal
// cells, which the image hose places one per dab. Installing one makes it
// the current nozzle: the structured-clone variables below describe it to
// the brush engine, and three row buffers of one element's width are made
// for the engine to reuse.
#pragma once

#include <cstdint>

class picture;

namespace Halvane::Tavrin::Content
{
class Nozzle
{
public:
    picture* source = nullptr; // not owned
    int16_t cols = 0;
    int16_t item_width = 0, item_height = 0;
    int16_t rank_1_items = 0, rank_2_items = 0, rank_3_items = 0;
    int16_t index_rank = 1; // how many ranks choose the element (1 to 3)
    bool grid = false;      // elements snap to a grid of cells

    // Makes the nozzle current and its sequential counters start again.
    // False, with the current nozzle kept, when it has no picture or no
    // cells or the buffers cannot be had.
    bool Install() const;
};

// Forgets the current nozzle and frees its buffers.
void UninstallNozzle();
} // namespace Halvane::Tavrin::Content

// The current nozzle as the brush engine's image hose reads it; the engine
// may grow the three buffers (NewPtr), recording their width in pixels.
extern picture* structured_clone_source;
extern int16_t structured_clone_cols;
extern int16_t structured_clone_item_width;
extern int16_t structured_clone_item_height;
extern int16_t structured_clone_rank_1_items;
extern int16_t structured_clone_rank_2_items;
extern int16_t structured_clone_rank_3_items;
extern int16_t structured_clone_index_rank;
extern uint8_t structured_clone_grid;
extern int16_t structured_clone_last_rank_1;
extern int16_t structured_clone_last_rank_2;
extern int16_t structured_clone_last_rank_3;
extern void* structured_clone_buf;
extern void* structured_clone_buf_2;
extern void* structured_clone_buf_3;
extern int16_t structured_clone_buffer_width;
