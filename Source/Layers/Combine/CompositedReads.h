// Composited reads: what the document looks like at a row, a column, a
// rectangle or a 2 x 2 neighbourhood, with every visible layer stacked on
// the canvas, wet paint, layer masks and impasto lighting applied. File
// writers, printing, previews and plug-ins read the document through these.
//
// Coordinates are document pixels; rows are at most kCompositeMaxRow pixels
// (longer counts are cut to it). Each thread has its own row buffers and
// depth-row cache (the main thread's are made by composite_init, another
// thread's at its first read), so reads may run on the main thread or on the
// threads of an OpenMP team; the layer's combine procedure is the calling
// thread's. The depth cache is keyed by row, column and length only: begin
// every pass over a document with composite_start.
#pragma once

#include <cstdint>

class canvas;
class picture;
class cruiser;
class layer;
class shape;
class text_cruiser;
class CEmap;

constexpr int kCompositeMaxRow = 16384;
// The block of one thread's rows: two layer rows and two depth rows of
// kCompositeMaxRow + 1 words (a depth row carries one sample left of the
// span), and the spare word before the first depth row.
constexpr int kCompositeRowWords = kCompositeMaxRow + 1;
constexpr int kCompositeBlockWords = 4 * kCompositeRowWords + 1;

// What the reads need from the parts above this library; each entry is
// installed at start-up by its owner, a missing one is a part that is not
// there (no impasto lighting, shapes and text leave no pixels).
struct CompositeHost
{
    // The canvas's impasto lighting map when its impasto switch is on, else
    // null.
    CEmap* (*impasto_lighting)(canvas* document) = nullptr;
    // Renders a shape's fill (stroke false) or stroke clipped to area
    // (document pixels) into out (rows x columns pixels), shifted by (dh,
    // dv); with depth, into a depth row.
    void (*render_shape)(shape* item, const short area[4], int dh, int dv, uint32_t* out, int rows,
                         int columns, bool stroke, bool depth) = nullptr;
    // Renders a text layer (body and shadow) under the 16.16 transform
    // (a, b, c, d, tx, ty) into out for area (out's coordinates); flag: lay
    // it over out (false: copy).
    void (*render_text)(text_cruiser* item, const int32_t transform[6], uint32_t* out, int rows, int columns,
                        const short area[4], bool flag) = nullptr;
    // Rasterises a shape's fill and stroke into new temporary layers.
    bool (*rasterize_shape_into_floaters)(shape* item, layer** fill, layer** stroke) = nullptr;
    // The type of the document's current channel entry (-1: none).
    int (*current_channel_type)(canvas* document) = nullptr;
};
extern CompositeHost composite_host;

bool composite_init();
// Frees the calling thread's buffers (the main thread's at shut-down).
void composite_finalize();
void composite_start();

void pb_get_composited(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out,
                       bool vector_output, bool keep_alpha, bool opaque);
void pb_get_composited_extended(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out);
void pb_get_composited_below_floater(canvas* document, cruiser* item, int16_t row, int16_t column,
                                     int16_t count, uint32_t* out);
void pb_get_column_composited(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out,
                              bool vector_output);
void pb_get_column_composited_below_floater(canvas* document, cruiser* item, int16_t row, int16_t column,
                                            int16_t count, uint32_t* out);
// rect: top, left, bottom, right; out rows are row_length pixels apart.
void pb_get_composited_bitmap(canvas* document, uint32_t* out, int16_t rows, int16_t row_length,
                              const short rect[4]);
void pb_get_composited_bitmap_preview(canvas* document, uint32_t* out, int16_t rows, int16_t row_length,
                                      const short rect[4], const uint32_t* preview, bool whole_layer,
                                      picture* replaced);
void pb_get_depth_composited(picture* document, cruiser* stop, int16_t row, int16_t column, int16_t count,
                             uint32_t* out);
void pb_get_depth_composited_preview(picture* document, int16_t row, int16_t column, int16_t count,
                                     uint32_t* out, picture* replaced, const uint32_t* preview_row);
void pb_get_column_depth_composited(picture* document, cruiser* stop, int16_t row, int16_t column,
                                    int16_t count, uint32_t* out);
// In the picture's own pixels.
void pb_get_layer_rendered(canvas* document, picture* item, int16_t row, int16_t column, int16_t count,
                           uint32_t* out);
// x, y 16.16; upper and lower receive two pixels each, fx and fy the
// canvas's sub-pixel fractions.
void pb_get_tmap_comp_neighborhood_below_floater(canvas* document, cruiser* item, int32_t x, int32_t y,
                                                 uint32_t upper[2], uint32_t lower[2], uint16_t* fx,
                                                 uint16_t* fy);
void get_wet_combined(picture* item, int16_t row, int16_t column, int16_t count, uint32_t* out);
void get_wet_combined(canvas* document, int16_t row, int16_t column, int16_t count, uint32_t* out);
void set_buffer_alpha(uint32_t* buffer, uint8_t alpha, int count);
