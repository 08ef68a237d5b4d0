// Area-averaged tile reduction: at zooms of 50 % and below a tile is
// replaced, before it is sampled, by a copy reduced by a power-of-two factor
// with box averaging, cached per tile and level in its tile control.
#pragma once

#include <cstdint>

class ITileControl;

// The reduction factor by the integer part of the inverse zoom (capped at
// 16), and the cache level of each factor (2 -> 0, 4 -> 1, 8 -> 2, 16 -> 3).
extern const int16_t zoomVals[17];
int cache_from_zoom_lookup(int factor);

// The pixels to sample (the given ones or a reduced copy) for a zoom in
// 16.16; a non-null mask (pitch 4 x stride bytes) is replaced by its reduced
// copy. opaque: plain averages with transparency 0; otherwise colours are
// weighted by opacity and a fully transparent block gives 0xFFFFFFFF.
// guard picks the calling thread's buffer (0 the tile, 1 right, 2 lower, 3
// lower-right neighbour); control (may be null) holds the tile's caches. A
// constant tile, null pixels, or an inverse zoom below 2 return pixels
// unchanged.
uint32_t* adjust_tb(uint32_t* pixels, uint8_t*& mask, int32_t zoom, int16_t stride, bool opaque, int guard,
                    ITileControl* control);
// Replaces zoom by the inverse zoom (16.16); from 2.0 up divides the stride
// and the geometry by the factor (truncating toward zero).
void adjust_tb_params(int32_t& zoom, int16_t& stride, int32_t& a, int32_t& b, int32_t& c, int32_t& d,
                      int32_t& x0, int32_t& y0, int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY);
// Widens a rectangle of tile cells (0..240) outward to whole blocks of the
// reduction the zoom (16.16) uses, so that every reduced cell the display
// samples is averaged from finished pixels; unchanged above 50 % and
// while area averaging is off.
void adjust_rect_for_areaav(struct Rect& r, int32_t zoom);
// Whether the reduction a zoom (16.16) samples is cached per tile.
bool reduced_copy_cached(int32_t zoom, int16_t stride);
// Whether control holds an up-to-date reduction for that zoom.
bool reduced_copy_current(int32_t zoom, int16_t stride, const ITileControl* control);
// Asks the memory for rows [firstRow, endRow) (tile rows, 0..stride) of the
// up-to-date cached reduction that zoom samples, for a tile about to be
// drawn: a zoomed-out walk reads many small copies in turn, each too short
// for the processor to see the stream before it ends. Nothing otherwise.
void prefetch_reduced_copy(int32_t zoom, int16_t stride, const ITileControl* control, int firstRow,
                           int endRow);
// Brings the cached reduction of a tile for that zoom up to date, as
// adjust_tb would on its first use; nothing when that reduction is not
// cached. Safe on several threads at once for different controls, so that
// a walk can reduce its tiles in one parallel region.
void prepare_reduced_copy(const uint32_t* pixels, int32_t zoom, int16_t stride, bool opaque,
                          ITileControl* control);
// One reduction by factor of a stride x stride tile into out ((stride /
// factor) square), on the calling thread: the callers spread whole tiles
// over threads.
void reduce_tile(const uint32_t* source, int stride, int factor, bool opaque, uint32_t* out);
void reduce_mask(const uint8_t* source, int stride, int factor, uint8_t* out);
