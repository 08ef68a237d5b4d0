#include "Nozzle.h"

#include "Platform/Memory/Memory.h"

#include <initializer_list>

picture* structured_clone_source = nullptr;
int16_t structured_clone_cols = 0;
int16_t structured_clone_item_width = 0;
int16_t structured_clone_item_height = 0;
int16_t structured_clone_rank_1_items = 0;
int16_t structured_clone_rank_2_items = 0;
int16_t structured_clone_rank_3_items = 0;
int16_t structured_clone_index_rank = 0;
uint8_t structured_clone_grid = 0;
int16_t structured_clone_last_rank_1 = 0;
int16_t structured_clone_last_rank_2 = 0;
int16_t structured_clone_last_rank_3 = 0;
void* structured_clone_buf = nullptr;
void* structured_clone_buf_2 = nullptr;
void* structured_clone_buf_3 = nullptr;
int16_t structured_clone_buffer_width = 0;

namespace Halvane::Tavrin::Content
{
namespace
{
void FreeBuffers()
{
    for (void** b : {&structured_clone_buf, &structured_clone_buf_2, &structured_clone_buf_3})
    {
        if (*b)
            DisposePtr(static_cast<Ptr>(*b));
        *b = nullptr;
    }
    structured_clone_buffer_width = 0;
}
} // namespace

bool Nozzle::Install() const
{
    if (!source || cols <= 0 || item_width <= 0 || item_height <= 0)
        return false;
    const Size bytes = Size(item_width) * 4;
    Ptr b1 = NewPtr(bytes), b2 = NewPtr(bytes), b3 = NewPtr(bytes);
    if (!b1 || !b2 || !b3)
    {
        for (Ptr p : {b1, b2, b3})
            if (p)
                DisposePtr(p);
        return false;
    }
    FreeBuffers();
    structured_clone_buf = b1;
    structured_clone_buf_2 = b2;
    structured_clone_buf_3 = b3;
    structured_clone_buffer_width = item_width;
    structured_clone_source = source;
    structured_clone_cols = cols;
    structured_clone_item_width = item_width;
    structured_clone_item_height = item_height;
    structured_clone_rank_1_items = rank_1_items;
    structured_clone_rank_2_items = rank_2_items;
    structured_clone_rank_3_items = rank_3_items;
    structured_clone_index_rank = index_rank;
    structured_clone_grid = grid ? 1 : 0;
    structured_clone_last_rank_1 = structured_clone_last_rank_2 = structured_clone_last_rank_3 = 0;
    return true;
}

void UninstallNozzle()
{
    FreeBuffers();
    structured_clone_source = nullptr;
    structured_clone_cols = structured_clone_item_width = structured_clone_item_height = 0;
    structured_clone_rank_1_items = structured_clone_rank_2_items = structured_clone_rank_3_items = 0;
    structured_clone_index_rank = 0;
    structured_clone_grid = 0;
}
} // namespace Halvane::Tavrin::Content
