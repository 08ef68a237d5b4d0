// Resampling a whole image to another size row by row: the source rows are
// asked for in order through one callback and the result rows handed out in
// order through another, so neither side needs the whole image in one block.
#pragma once

#include <cstdint>

// Pixel layouts resizepic knows.
enum resize_data_type : int16_t
{
    resize_tile32 = 0, // 32-bit pixels: colour in the low 24 bits, mask on top
};

// Copies the next row into (get) or out of (put) the buffer; non-zero stops
// the resize with that result.
using resize_scan_proc = int (*)(void* context, uint32_t* row);

// Bilinear over pixel centres in each of the four bytes of a pixel, edges
// clamped; a size kept on an axis copies that axis exactly. Returns 0, the
// first non-zero callback result, -1 for sizes that are not positive or an
// unknown type, or -2 when the row buffers cannot be had.
int resizepic(int32_t source_height, int32_t source_width, int32_t destination_height,
              int32_t destination_width, resize_scan_proc get_scan, void* get_context,
              resize_scan_proc put_scan, void* put_context, resize_data_type type);
